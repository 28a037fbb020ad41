#include "frontends/startup/report.hpp"

#include <cstdio>
#include <string>

#include "common/clean_text.hpp"

namespace orbigon::frontends {

void Report(std::string_view message) {
  std::string line = "orbigon: ";
  line += CleanText(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orbigon::frontends
