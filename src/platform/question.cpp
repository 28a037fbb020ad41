#include "platform/question.hpp"

namespace orbigon::platform {

void ShowQuestion(Machine& machine, const Question& question) {
  TextScreen& screen = machine.textScreen();
  if (question.clearFirst) screen.Clear();
  screen.Locate(question.firstRow, 1);
  for (std::string_view line : question.lines) screen.PrintLine(line);
}

void AskUntilAccepted(Machine& machine, const Question& question,
                      const std::function<bool()>& readAndAccept,
                      const std::optional<std::string>& typed) {
  ShowQuestion(machine, question);
  if (typed) machine.TypeAhead(*typed + '\r');
  while (!readAndAccept()) {
    if (!question.clearFirst) {
      TextScreen& screen = machine.textScreen();
      screen.BlankRows(question.firstRow + static_cast<int>(question.lines.size()), screen.rows());
    }
    ShowQuestion(machine, question);
  }
}

}  // namespace orbigon::platform
