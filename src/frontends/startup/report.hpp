// The program's messages on standard error, each one line after "orbigon: ".
#pragma once

#include <string_view>

namespace orbigon::frontends {

void Report(std::string_view message);

}  // namespace orbigon::frontends
