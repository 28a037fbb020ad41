// The window's screenshot file: named by the time, never overwriting.
#include "frontends/pictures/screenshot.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>

#include "frontends/test_support.hpp"
#include "platform/machine.hpp"

namespace orbigon::frontends {
namespace {

using testing::ReadFile;
using testing::ReadPngSize;
using testing::TemporaryDirectory;

std::string Stamp(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

TEST(Screenshot, NamedByTheLocalTimeAndNeverOverwriting) {
  TemporaryDirectory folder;
  testing::SilentHost host;
  platform::Machine machine(host);
  machine.ShowGraphicsScreen();
  const std::time_t now = std::time(nullptr);
  const std::string first = "orbigon-" + Stamp(now) + ".png";
  testing::WriteFile(folder.path() / first, "keep");

  std::vector<std::string> names;
  for (int i = 0; i < 2; ++i) {
    const auto saved = SaveScreenshot(machine, folder.path(), now);
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(saved))
        << std::get<std::string>(saved);
    const std::filesystem::path& path = std::get<std::filesystem::path>(saved);
    EXPECT_EQ(path.parent_path(), folder.path());
    names.push_back(path.filename().string());
    EXPECT_EQ(ReadPngSize(path).width, 640);
    EXPECT_EQ(ReadPngSize(path).height, 480);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"orbigon-" + Stamp(now) + "-2.png",
                                             "orbigon-" + Stamp(now) + "-3.png"}));
  EXPECT_EQ(ReadFile(folder.path() / first), "keep");
}

TEST(Screenshot, AFolderThatCannotBeWrittenGivesTheReason) {
  TemporaryDirectory folder;
  testing::SilentHost host;
  platform::Machine machine(host);
  const auto saved = SaveScreenshot(machine, folder.path() / "missing", std::time(nullptr));
  ASSERT_TRUE(std::holds_alternative<std::string>(saved));
  EXPECT_TRUE(std::regex_search(std::get<std::string>(saved),
                                std::regex("^cannot write .*/missing/orbigon-[0-9]{8}-[0-9]{6}"
                                           "\\.png: No such file or directory$")))
      << std::get<std::string>(saved);
}

}  // namespace
}  // namespace orbigon::frontends
