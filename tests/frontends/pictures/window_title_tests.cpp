#include "frontends/pictures/window_title.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/test_support.hpp"
#include "platform/machine.hpp"

namespace orbigon::frontends {
namespace {

// Reads the title at every wait, as the window shows it when the wait begins.
class TitleHost : public testing::SilentHost {
 public:
  void WaitBegins(const platform::Machine& machine) override {
    testing::SilentHost::WaitBegins(machine);
    titles.push_back(StateTitle(machine));
  }
  std::vector<std::string> titles;
};

TEST(WindowTitle, SaysWhatTheProgramIsDoing) {
  TitleHost host;
  platform::Machine machine(host);
  EXPECT_EQ(StateTitle(machine), "ORBIGON");
  host.Type("1\r");
  machine.InputNumber();  // a dialogue answer
  machine.ShowGraphicsScreen();
  EXPECT_EQ(StateTitle(machine), "ORBIGON - 0 %");
  machine.Refresh(0.429);
  EXPECT_EQ(StateTitle(machine), "ORBIGON - 42 %");
  machine.Refresh(0.99999);
  EXPECT_EQ(StateTitle(machine), "ORBIGON - 99 %");
  host.Type("ab");
  machine.WaitKey(platform::KeyWait::NextStep);
  EXPECT_EQ(StateTitle(machine), "ORBIGON - 99 %");  // the wait is over: drawing again
  machine.Refresh(1);
  EXPECT_EQ(StateTitle(machine), "ORBIGON - 100 %");
  machine.WaitKey();
  machine.ShowTextScreen();
  EXPECT_EQ(StateTitle(machine), "ORBIGON");
  EXPECT_EQ(host.titles, (std::vector<std::string>{"ORBIGON", "ORBIGON - Enter: next step, X: stop",
                                                   "ORBIGON - press any key"}));
  EXPECT_EQ(SavedTitle("orbigon-20261222-183000.png"),
            "ORBIGON - saved orbigon-20261222-183000.png");
}

}  // namespace
}  // namespace orbigon::frontends
