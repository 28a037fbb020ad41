// Key codes as the virtual PC's keyboard delivers them: one character, or NUL followed
// by the scan code of an extended key.
#pragma once

#include <string>

namespace orbigon::platform {

inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';
inline constexpr char kEscape = '\x1b';
inline constexpr char kTab = '\t';

// Scan codes of the extended keys.
inline constexpr unsigned char kScanUp = 72;
inline constexpr unsigned char kScanDown = 80;
inline constexpr unsigned char kScanLeft = 75;
inline constexpr unsigned char kScanRight = 77;
inline constexpr unsigned char kScanHome = 71;
inline constexpr unsigned char kScanEnd = 79;
inline constexpr unsigned char kScanPageUp = 73;
inline constexpr unsigned char kScanPageDown = 81;
inline constexpr unsigned char kScanInsert = 82;
inline constexpr unsigned char kScanDelete = 83;
inline constexpr unsigned char kScanF1 = 59;  // F1..F10 are 59..68
inline constexpr unsigned char kScanF11 = 133;
inline constexpr unsigned char kScanF12 = 134;

inline std::string ExtendedKey(unsigned char scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
inline std::string FunctionKey(int n) {  // n = 1..12
  return ExtendedKey(n <= 10 ? static_cast<unsigned char>(kScanF1 + n - 1)
                             : static_cast<unsigned char>(kScanF11 + n - 11));
}

}  // namespace orbigon::platform
