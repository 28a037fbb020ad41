// Parsing of one typed answer line into its comma-separated items.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orbigon::platform {

enum class ItemKind { Real, Text };
using AnswerItem = std::variant<double, std::string>;

// The items of `line` as `kinds` asks, or std::nullopt when the line does not hold
// exactly those items (the caller then says "Redo from start"). Text items lose their
// leading and trailing blanks; a text in double quotes may hold commas; an empty item
// is 0 or the empty text. A number must be finite: an overflow is refused like a
// non-number.
std::optional<std::vector<AnswerItem>> ParseAnswerLine(std::string_view line,
                                                       std::span<const ItemKind> kinds);

// A number in the form the program accepts (sign, digits, point, E or D exponent),
// surrounded by blanks at most; std::nullopt for anything else or a non-finite value.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace orbigon::platform
