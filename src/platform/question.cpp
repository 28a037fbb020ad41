#include "platform/question.hpp"

namespace orbigon::platform {

void ShowQuestion(Machine& machine, const Question& question) {
  if (question.clearFirst) machine.ClearScreen();
  machine.Locate(question.firstRow, 1);
  for (std::string_view line : question.lines) machine.PrintLine(line);
}

void AskUntilAccepted(Machine& machine, const Question& question,
                      const std::function<bool()>& readAndAccept,
                      const std::optional<std::string>& typed) {
  ShowQuestion(machine, question);
  if (typed) machine.TypeAhead(*typed + '\r');
  while (!readAndAccept()) {
    if (!question.clearFirst) {
      machine.BlankRows(question.firstRow + static_cast<int>(question.lines.size()),
                        machine.rows());
    }
    ShowQuestion(machine, question);
  }
}

}  // namespace orbigon::platform
