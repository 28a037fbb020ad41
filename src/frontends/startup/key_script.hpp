// Key scripts: the bytes of a file typed as keys.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host.hpp"

namespace orbigon::frontends {

// Keys as the machine's keyboard delivers them, each one character or NUL + scan code,
// stored back to back: at most two bytes a key, whatever the length of the script; and
// among them gestures (drags, wheel notches) for the wait of the finished picture.
class KeySequence {
 public:
  void Append(std::string_view key);
  void Append(const platform::Gesture& gesture);
  bool empty() const { return next_ == bytes_.size(); }
  std::size_t size() const;  // the keys and gestures not yet taken
  // Takes the next key, passing over the gestures before it (a wait that takes no
  // gesture ignores them); std::nullopt when no key is left.
  std::optional<std::string> PopKey();
  // Takes the next key or gesture; the sequence must not be empty.
  platform::Input PopInput();

 private:
  std::string bytes_;  // a NUL begins a two-byte key; NUL + 0xFF stands for a gesture
  std::vector<platform::Gesture> gestures_;
  std::size_t next_ = 0;
  std::size_t nextGesture_ = 0;
};

// The largest key script read: 16 MiB.
inline constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;

struct KeyScriptError {
  std::size_t offset;   // byte offset of the fault, from 0
  std::string message;  // names the offset
};

// The keys of a script. Every byte is one key of the same code page 437 value, except:
// a line feed is Enter, and so is a carriage return, which is dropped when a line feed
// follows it; "{{" types "{"; "{Name}" is a named key, the name compared without regard
// to case: Up Down Left Right Esc Backspace Enter Tab F1..F12; "{Drag DX,DY}" is a drag by
// DX, DY picture pixels (right and down positive) and "{Wheel N}" N wheel notches (forward
// positive), whole numbers of at most 6 digits with an optional sign, honoured at the wait
// of the finished picture and ignored at any other. A "{" that starts an
// unknown name, or one not closed by "}" on its line before any other brace, is an
// error, and so is a NUL byte (the keyboard never delivers one alone: it begins an
// extended key). An empty script is no keys.
std::variant<KeySequence, KeyScriptError> ParseKeyScript(std::string_view script);

}  // namespace orbigon::frontends
