// The program's run control: start-up, the title screen, the nine questions of a
// selection and the closing question.
#pragma once

#include <string>
#include <string_view>

#include "app/program.hpp"

namespace orbigon::app {

// The maker's notice, the third line of the title screen.
inline constexpr std::string_view kMakersNotice = "Copyright (C) 2026 The ORBIGON Developers";

// Sets up the program's fixed data, then runs selections until the closing question is
// answered "N", then ends the program without a message. Does not return.
[[noreturn]] void StartUp(Program& program);

// One selection: title screen, the nine questions, the display run, the closing
// question. Returns whether another selection is wanted.
bool RunSelection(Program& program);

// Asks the nine questions into program.settings.
void AskSelectionQuestions(Program& program);

// Shows the title screen's prompt on row 25, then waits for a key.
void PressAnyKey(platform::Machine& machine);

// The column, counted from 1, at which a title text of `length` characters starts.
constexpr int CentredColumn(int length) {
  return (80 - length) / 2;
}

}  // namespace orbigon::app
