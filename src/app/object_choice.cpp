#include "app/object_choice.hpp"

#include <optional>
#include <string_view>

namespace orbigon::app {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A catalogue number without its leading zeros; std::nullopt when `entry` is none. The
// Alpha-5 form is a letter (A to Z without I and O, 10 to 33) and four digits.
std::optional<std::string> CatalogueNumber(std::string_view entry) {
  if (AllDigits(entry)) {
    const std::size_t first = entry.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(entry.substr(first));
  }
  if (entry.size() == 5 && AllDigits(entry.substr(1))) {
    const char letter = UpperAscii(entry.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z' || letter == 'I' || letter == 'O') return std::nullopt;
    int value = 10 + (letter - 'A');
    if (letter > 'I') --value;
    if (letter > 'O') --value;
    return std::to_string(value) + std::string(entry.substr(1));
  }
  return std::nullopt;
}

// "1998-067A" as a TLE writes it, "98067A"; other texts upper-cased as they are.
std::string Designator(std::string_view entry) {
  if (entry.size() >= 9 && entry[4] == '-' && AllDigits(entry.substr(0, 4)) &&
      AllDigits(entry.substr(5, 3))) {
    return UpperAscii(std::string(entry.substr(2, 2)).append(entry.substr(5)));
  }
  return UpperAscii(entry);
}

std::string SetLabel(const orbit::MeanElements& set) {
  return set.name.empty() ? set.catalogNumber : set.name;
}

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

template <typename Matches>
std::optional<std::size_t> FirstMatch(std::span<const orbit::MeanElements> sets, Matches matches) {
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (matches(sets[i])) return i;
  }
  return std::nullopt;
}

std::variant<std::size_t, ObjectChoiceError> ChooseOne(std::span<const orbit::MeanElements> sets,
                                                       std::string_view entry) {
  if (const auto number = CatalogueNumber(entry)) {
    const auto found = FirstMatch(sets, [&](const orbit::MeanElements& set) {
      return CatalogueNumber(set.catalogNumber) == number;
    });
    if (found) return *found;
  }
  const std::string designator = Designator(entry);
  if (const auto found = FirstMatch(sets, [&](const orbit::MeanElements& set) {
        return !set.designator.empty() && UpperAscii(set.designator) == designator;
      })) {
    return *found;
  }
  const std::string name = UpperAscii(entry);
  if (const auto found = FirstMatch(
          sets, [&](const orbit::MeanElements& set) { return UpperAscii(set.name) == name; })) {
    return *found;
  }
  std::vector<std::size_t> parts;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (UpperAscii(sets[i].name).find(name) != std::string::npos) parts.push_back(i);
  }
  if (parts.size() == 1) return parts.front();
  if (parts.empty()) return ObjectChoiceError{"no element set matches " + Quoted(entry)};
  std::string message =
      Quoted(entry) + " matches " + std::to_string(parts.size()) + " element sets:";
  for (std::size_t k = 0; k < parts.size() && k < kMostMatchesListed; ++k) {
    message += (k == 0 ? " " : ", ") + SetLabel(sets[parts[k]]);
  }
  if (parts.size() > kMostMatchesListed) {
    message += ", and " + std::to_string(parts.size() - kMostMatchesListed) + " more";
  }
  return ObjectChoiceError{message};
}

}  // namespace

std::variant<std::vector<std::size_t>, ObjectChoiceError> ChooseObjects(
    std::span<const orbit::MeanElements> sets, std::span<const std::string> entries) {
  std::vector<std::size_t> chosen;
  for (const std::string& entry : entries) {
    auto one = ChooseOne(sets, entry);
    if (auto* error = std::get_if<ObjectChoiceError>(&one)) return std::move(*error);
    chosen.push_back(std::get<std::size_t>(one));
  }
  return chosen;
}

bool MayBeChosen(const orbit::MeanElements& set, std::span<const std::string> entries) {
  for (const std::string& entry : entries) {
    if (std::holds_alternative<std::vector<std::size_t>>(
            ChooseObjects(std::span(&set, 1), std::span(&entry, 1)))) {
      return true;
    }
  }
  return false;
}

}  // namespace orbigon::app
