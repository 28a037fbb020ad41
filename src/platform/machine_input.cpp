// The keyboard of the virtual PC: key reading and typed answer lines.
#include <string>

#include "platform/keys.hpp"
#include "platform/machine.hpp"

namespace orbigon::platform {
namespace {

// Longest answer line; further typed characters are ignored.
constexpr std::size_t kMaxLineLength = 255;

}  // namespace

void Machine::TypeAhead(std::string_view keys) {
  if (!typingAhead()) {
    typedKeys_.clear();
    typedNext_ = 0;
  }
  typedKeys_ += keys;
}

void Machine::BeginTypedLineWait() {
  typedLineWait_ = false;
  WaitBegins();
}

std::optional<std::string> Machine::NextKey(bool wait) {
  if (typingAhead()) {
    std::string key(1, typedKeys_[typedNext_++]);
    if (typedLineWait_ && key[0] == kEnter) BeginTypedLineWait();
    return key;
  }
  if (typedLineWait_) BeginTypedLineWait();  // the typed keys ended inside the line
  for (;;) {
    std::optional<std::string> key = host_.NextKey(*this, wait);
    if (!key) {
      if (!wait) return std::nullopt;
      continue;  // a host that blocks never returns empty-handed; ask again if it does
    }
    return key;
  }
}

std::string Machine::InKey() {
  std::optional<std::string> key = NextKey(false);
  return key ? *key : std::string();
}

std::string Machine::WaitKey(KeyWait purpose) {
  keyWait_ = purpose;
  WaitBegins();
  std::string key = *NextKey(true);
  keyWait_.reset();
  return key;
}

Input Machine::WaitInput() {
  keyWait_ = KeyWait::Picture;
  WaitBegins();
  for (;;) {
    if (std::optional<Input> input = host_.NextInput(*this, true)) {
      keyWait_.reset();
      return std::move(*input);
    }
  }
}

// ---- Answer lines

std::vector<AnswerItem> Machine::InputLine(std::span<const ItemKind> kinds) {
  for (;;) {
    text_.Print("? ");
    readingLine_ = true;
    // A line typed ahead begins its wait when its Enter comes, so that what the wait
    // shows (a snapshot) is the answer as typed.
    if (typingAhead()) {
      typedLineWait_ = true;
    } else {
      WaitBegins();
    }
    const std::string line = ReadTypedLine();
    readingLine_ = false;
    text_.EndLine();
    Changed();
    if (auto items = ParseAnswerLine(line, kinds)) return std::move(*items);
    text_.PrintLine("Redo from start");
  }
}

double Machine::InputNumber() {
  static constexpr ItemKind kKinds[] = {ItemKind::Real};
  return std::get<double>(InputLine(kKinds)[0]);
}

std::array<double, 3> Machine::InputNumbers3() {
  static constexpr ItemKind kKinds[] = {ItemKind::Real, ItemKind::Real, ItemKind::Real};
  const std::vector<AnswerItem> items = InputLine(kKinds);
  return {std::get<double>(items[0]), std::get<double>(items[1]), std::get<double>(items[2])};
}

std::string Machine::InputText() {
  static constexpr ItemKind kKinds[] = {ItemKind::Text};
  return std::get<std::string>(InputLine(kKinds)[0]);
}

std::string Machine::ReadTypedLine() {
  std::string typed;
  for (;;) {
    const std::string key = *NextKey(true);
    if (key.size() != 1) continue;  // extended keys have no part in a typed line
    const auto c = static_cast<unsigned char>(key[0]);
    if (c == static_cast<unsigned char>(kEnter)) return typed;
    if (c == static_cast<unsigned char>(kBackspace)) {
      if (!typed.empty()) {
        typed.pop_back();
        text_.EraseBack();
      }
    } else if (c == static_cast<unsigned char>(kEscape)) {
      while (!typed.empty()) {
        typed.pop_back();
        text_.EraseBack();
      }
    } else if (c >= 32 && typed.size() < kMaxLineLength) {
      typed += static_cast<char>(c);
      text_.PutCharacter(c);
    } else {
      continue;  // other control characters, or the line is full
    }
    Changed();
  }
}

}  // namespace orbigon::platform
