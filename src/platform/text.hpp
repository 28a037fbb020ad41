// Text helpers of the virtual PC.
#pragma once

#include <string>
#include <string_view>

namespace orbigon::platform {

// Upper-cases the letters a to z only; every other byte stays as it is.
std::string UpperCase(std::string_view text);

}  // namespace orbigon::platform
