#include "frontends/web/browser_keys.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"
#include "platform/keys.hpp"

namespace orbigon::frontends {
namespace {

struct NamedKey {
  std::string_view name;
  char character;          // the key's character, or 0 for an extended key
  unsigned char scanCode;  // the extended key's scan code
};

constexpr std::array kNamedKeys{
    NamedKey{"Enter", platform::kEnter, 0},        NamedKey{"Backspace", platform::kBackspace, 0},
    NamedKey{"Escape", platform::kEscape, 0},      NamedKey{"Tab", platform::kTab, 0},
    NamedKey{"ArrowUp", 0, platform::kScanUp},     NamedKey{"ArrowDown", 0, platform::kScanDown},
    NamedKey{"ArrowLeft", 0, platform::kScanLeft}, NamedKey{"ArrowRight", 0, platform::kScanRight},
    NamedKey{"Home", 0, platform::kScanHome},      NamedKey{"End", 0, platform::kScanEnd},
    NamedKey{"PageUp", 0, platform::kScanPageUp},  NamedKey{"PageDown", 0, platform::kScanPageDown},
    NamedKey{"Insert", 0, platform::kScanInsert},  NamedKey{"Delete", 0, platform::kScanDelete},
};

// The one code point `text` spells in UTF-8, if it spells exactly one.
std::optional<char32_t> SingleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    length = 1;
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  return codePoint;
}

}  // namespace

std::optional<std::string> PcKeyOfBrowserKey(std::string_view key) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != key) continue;
    if (named.character != 0) return std::string(1, named.character);
    return platform::ExtendedKey(named.scanCode);
  }
  const std::optional<char32_t> codePoint = SingleCodePoint(key);
  // Control characters are never a key's printed character; a key name of one letter is.
  if (!codePoint || *codePoint < 0x20 || *codePoint == 0x7F) return std::nullopt;
  const std::optional<unsigned char> byte = platform::UnicodeToCp437(*codePoint);
  if (!byte) return std::nullopt;
  return std::string(1, static_cast<char>(*byte));
}

std::vector<std::string> BrowserKeysWithPcKey() {
  std::vector<std::string> names;
  for (const NamedKey& named : kNamedKeys) names.emplace_back(named.name);
  for (int byte = 0; byte < 256; ++byte) {
    const std::string character = platform::Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    // Byte 0 is shown as a blank: the blank's key is listed once.
    if (PcKeyOfBrowserKey(character) &&
        std::find(names.begin(), names.end(), character) == names.end()) {
      names.push_back(character);
    }
  }
  return names;
}

}  // namespace orbigon::frontends
