#include "platform/answer_line.hpp"

#include "platform/number_syntax.hpp"

namespace orbigon::platform {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads one raw item from `rest` and leaves `rest` at its terminating comma or at the end.
// A quoted text must be followed by nothing but blanks up to the comma or the end.
std::optional<std::string> TakeItem(std::string_view& rest, ItemKind kind) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  if (kind == ItemKind::Text && i < rest.size() && rest[i] == '"') {
    const std::size_t open = i + 1;
    const std::size_t close = rest.find('"', open);
    if (close == std::string_view::npos) {  // an unclosed quote takes the rest of the line
      std::string item(rest.substr(open));
      rest = {};
      return item;
    }
    std::string item(rest.substr(open, close - open));
    std::size_t after = close + 1;
    while (after < rest.size() && IsBlank(rest[after])) ++after;
    if (after < rest.size() && rest[after] != ',') return std::nullopt;
    rest.remove_prefix(after);
    return item;
  }
  const std::size_t end = std::min(rest.find(','), rest.size());
  std::string item(TrimBlanks(rest.substr(0, end)));
  rest.remove_prefix(end);
  return item;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  const std::string_view number = TrimBlanks(text);
  if (number.empty() || NumberPrefixLength(number) != number.size()) return std::nullopt;
  return ConvertNumber(number);
}

std::optional<std::vector<AnswerItem>> ParseAnswerLine(std::string_view line,
                                                       std::span<const ItemKind> kinds) {
  std::vector<AnswerItem> items;
  std::string_view rest = line;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (k > 0) {
      if (rest.empty()) return std::nullopt;  // too few items
      rest.remove_prefix(1);                  // the comma
    }
    std::optional<std::string> item = TakeItem(rest, kinds[k]);
    if (!item) return std::nullopt;
    if (kinds[k] == ItemKind::Text) {
      items.emplace_back(std::move(*item));
    } else if (item->empty()) {
      items.emplace_back(0.0);
    } else {
      const std::optional<double> value = ParseNumber(*item);
      if (!value) return std::nullopt;
      items.emplace_back(*value);
    }
  }
  if (!rest.empty()) return std::nullopt;  // a comma is left: too many items
  return items;
}

}  // namespace orbigon::platform
