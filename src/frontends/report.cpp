#include "frontends/report.hpp"

#include <cstdio>
#include <string>

namespace orbigon::frontends {

void Report(std::string_view message) {
  std::string line = "orbigon: ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orbigon::frontends
