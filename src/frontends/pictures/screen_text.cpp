#include "frontends/pictures/screen_text.hpp"

#include "platform/cp437.hpp"
#include "platform/machine.hpp"

namespace orbigon::frontends {

std::string ScreenText(const platform::Machine& machine) {
  std::string text;
  const platform::TextGrid& grid = machine.textScreen().text();
  for (int row = 0; row < machine.textScreen().rows(); ++row) {
    std::string cells;
    for (const unsigned char c : grid[static_cast<std::size_t>(row)]) {
      cells.push_back(static_cast<char>(c == 0 ? ' ' : c));
    }
    cells.erase(cells.find_last_not_of(' ') + 1);
    text += platform::Cp437ToUtf8(cells);
    text += '\n';
  }
  return text;
}

}  // namespace orbigon::frontends
