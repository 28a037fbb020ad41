/* The peer of the program's start-up: the least a program can do, linked statically. */
#include <stdio.h>

int main(void) {
  puts("hello");
  return 0;
}
