#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace orbigon::platform {
namespace {

TEST(UpperCase, ChangesTheLettersAToZOnly) {
  EXPECT_EQ(UpperCase("orbit.dat"), "ORBIT.DAT");
  EXPECT_EQ(UpperCase("y"), "Y");
  EXPECT_EQ(UpperCase("MiXeD 09"), "MIXED 09");
  // The neighbours of a and z in ASCII, and code page 437 letters, stay as they are.
  EXPECT_EQ(UpperCase("`az{"), "`AZ{");
  EXPECT_EQ(UpperCase("\x81\x82\xe1"), "\x81\x82\xe1");
  EXPECT_EQ(UpperCase(std::string_view("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(UpperCase(""), "");
}

}  // namespace
}  // namespace orbigon::platform
