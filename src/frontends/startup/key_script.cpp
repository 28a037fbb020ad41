#include "frontends/startup/key_script.hpp"

#include <array>
#include <optional>
#include <vector>

#include "platform/keys.hpp"

namespace orbigon::frontends {
namespace {

constexpr std::string_view kEnterKey(&platform::kEnter, 1);

struct NamedKey {
  std::string_view name;  // lower case
  std::string key;
};

const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = [] {
    using namespace platform;
    std::vector<NamedKey> list{
        {"up", ExtendedKey(kScanUp)},      {"down", ExtendedKey(kScanDown)},
        {"left", ExtendedKey(kScanLeft)},  {"right", ExtendedKey(kScanRight)},
        {"esc", std::string(1, kEscape)},  {"backspace", std::string(1, kBackspace)},
        {"enter", std::string(1, kEnter)}, {"tab", std::string(1, kTab)},
    };
    static constexpr std::array<std::string_view, 12> kFunctionNames{
        "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int n = 1; n <= 12; ++n) {
      list.push_back({kFunctionNames[static_cast<std::size_t>(n - 1)], FunctionKey(n)});
    }
    return list;
  }();
  return keys;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<std::string> LookUpKeyName(std::string_view name) {
  for (const NamedKey& named : NamedKeys()) {
    if (named.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = AsciiLower(name[i]) == named.name[i];
    }
    if (same) return named.key;
  }
  return std::nullopt;
}

// The name as it can be shown in a message: printable ASCII, at most 20 characters.
std::string Printable(std::string_view name) {
  constexpr std::size_t kShown = 20;
  std::string shown;
  for (std::size_t i = 0; i < name.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    shown.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
  }
  if (name.size() > kShown) shown += "...";
  return shown;
}

bool SameWord(std::string_view text, std::string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (AsciiLower(text[i]) != lowerWord[i]) return false;
  }
  return true;
}

// A whole number of at most 6 digits with an optional sign, and nothing else.
std::optional<int> WholeNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  if (i == text.size() || text.size() - i > 6) return std::nullopt;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// "Drag DX,DY" or "Wheel N" (the word in any case, one blank after it), if `name` is one.
std::optional<platform::Gesture> LookUpGesture(std::string_view name) {
  const std::size_t blank = name.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view word = name.substr(0, blank), values = name.substr(blank + 1);
  if (SameWord(word, "wheel")) {
    if (const auto notches = WholeNumber(values)) return platform::Gesture{0, 0, *notches};
    return std::nullopt;
  }
  if (!SameWord(word, "drag")) return std::nullopt;
  const std::size_t comma = values.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto dx = WholeNumber(values.substr(0, comma));
  const auto dy = WholeNumber(values.substr(comma + 1));
  if (!dx || !dy) return std::nullopt;
  return platform::Gesture{static_cast<double>(*dx), static_cast<double>(*dy), 0};
}

KeyScriptError ErrorAt(std::size_t offset, const std::string& what) {
  return KeyScriptError{offset, what + " at byte offset " + std::to_string(offset)};
}

}  // namespace

constexpr char kGestureMark = '\xFF';

void KeySequence::Append(std::string_view key) {
  bytes_.append(key);
}

void KeySequence::Append(const platform::Gesture& gesture) {
  bytes_.push_back('\0');
  bytes_.push_back(kGestureMark);
  gestures_.push_back(gesture);
}

std::size_t KeySequence::size() const {
  std::size_t count = 0;
  for (std::size_t i = next_; i < bytes_.size(); i += bytes_[i] == '\0' ? 2 : 1) ++count;
  return count;
}

platform::Input KeySequence::PopInput() {
  const std::size_t length = bytes_[next_] == '\0' ? 2 : 1;
  if (length == 2 && bytes_[next_ + 1] == kGestureMark) {
    next_ += 2;
    return gestures_[nextGesture_++];
  }
  std::string key = bytes_.substr(next_, length);
  next_ += length;
  return key;
}

std::optional<std::string> KeySequence::PopKey() {
  while (!empty()) {
    platform::Input input = PopInput();
    if (auto* key = std::get_if<std::string>(&input)) return std::move(*key);
  }
  return std::nullopt;
}

std::variant<KeySequence, KeyScriptError> ParseKeyScript(std::string_view script) {
  KeySequence keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\n') {
      keys.Append(kEnterKey);
    } else if (c == '\r') {
      if (i + 1 < script.size() && script[i + 1] == '\n') continue;  // CR LF is one Enter
      keys.Append(kEnterKey);
    } else if (c == '\0') {
      return ErrorAt(i, "NUL byte in key script (write extended keys as {Name})");
    } else if (c == '{') {
      if (i + 1 < script.size() && script[i + 1] == '{') {
        keys.Append("{");
        ++i;
        continue;
      }
      // A name ends on its line, before any other brace.
      const std::size_t close = script.find_first_of("{}\r\n", i + 1);
      if (close == std::string_view::npos || script[close] != '}') {
        return ErrorAt(i, "unterminated key name");
      }
      const std::string_view name = script.substr(i + 1, close - i - 1);
      if (const std::optional<platform::Gesture> gesture = LookUpGesture(name)) {
        keys.Append(*gesture);
        i = close;
        continue;
      }
      std::optional<std::string> key = LookUpKeyName(name);
      if (!key) {
        return ErrorAt(i, "unknown key name {" + Printable(name) + "}");
      }
      keys.Append(*key);
      i = close;
    } else {
      keys.Append(std::string_view(&script[i], 1));
    }
  }
  return keys;
}

}  // namespace orbigon::frontends
