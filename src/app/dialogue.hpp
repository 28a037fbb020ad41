// The program's run control: start-up, the title screen, the nine questions of a
// selection and the closing question.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/program.hpp"
#include "app/typed_selection.hpp"

namespace orbigon::app {

// The maker's notice, the third line of the title screen.
inline constexpr std::string_view kMakersNotice = "Copyright (C) 2026 The ORBIGON Developers";

// Sets up the program's fixed data, then runs selections until the closing question is
// answered "N", then ends the program without a message. Does not return. The first
// selection's answers are typed for the user with `typedSelection`.
[[noreturn]] void StartUp(platform::Machine& machine, const RunOptions& options,
                          const RunOutputs& outputs,
                          std::optional<TypedSelection> typedSelection = std::nullopt);

// One selection: title screen, the nine questions, the display run, the closing
// question. Returns whether another selection is wanted. With `typed`, its answers are
// typed for the user.
bool RunSelection(Program& program, const TypedSelection* typed = nullptr);

// Asks the nine questions into `settings`.
void AskSelectionQuestions(platform::Machine& machine, SelectionSettings& settings);

// Shows the title screen's prompt on row 25, then waits for a key.
void PressAnyKey(platform::Machine& machine);

// The column, counted from 1, at which a title text of `length` characters starts.
constexpr int CentredColumn(int length) {
  return (80 - length) / 2;
}

}  // namespace orbigon::app
