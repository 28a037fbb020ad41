#include "frontends/pictures/window_title.hpp"

#include <cmath>

#include "platform/machine.hpp"

namespace orbigon::frontends {
namespace {

std::string WithName(std::string_view state) {
  std::string title(kWindowName);
  title += " - ";
  title += state;
  return title;
}

}  // namespace

std::string StateTitle(const platform::Machine& machine) {
  if (const std::optional<platform::KeyWait> wait = machine.keyWait()) {
    return WithName(*wait == platform::KeyWait::NextStep ? "Enter: next step, X: stop"
                                                         : "press any key");
  }
  if (const std::optional<double> share = machine.progress(); share && !machine.readingLine()) {
    const int percent = static_cast<int>(std::floor(*share * 100));
    return WithName(std::to_string(percent) + " %");
  }
  return std::string(kWindowName);
}

std::string SavedTitle(std::string_view fileName) {
  return WithName("saved " + std::string(fileName));
}

}  // namespace orbigon::frontends
