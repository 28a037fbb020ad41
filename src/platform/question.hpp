// A question on the text screen, asked until its answer is accepted.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.hpp"

namespace orbigon::platform {

// How a question is laid out: whether the screen is cleared first (also when it is asked
// again), its first row, and its lines of text.
struct Question {
  bool clearFirst;
  int firstRow;
  std::initializer_list<std::string_view> lines;
};

// Shows `question` on the text screen.
void ShowQuestion(Machine& machine, const Question& question);

// Asks `question` until `readAndAccept` reads an answer it accepts. A refused answer
// prints nothing: the question is simply shown again. Asked again in place, the rows of
// the old answer (and of any "Redo from start") are blanked first, so that the row shows
// only what is typed now. A `typed` answer is typed for the user, with Enter, the first
// time the question is asked; asked again, the question is the keyboard's.
void AskUntilAccepted(Machine& machine, const Question& question,
                      const std::function<bool()>& readAndAccept,
                      const std::optional<std::string>& typed = std::nullopt);

}  // namespace orbigon::platform
