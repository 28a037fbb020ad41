// The window front end on SDL's "dummy" video driver: no display is needed, and events
// are pushed into SDL's queue as a user's keyboard and window manager would send them.
#include "frontends/window/sdl_host.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "frontends/startup/run.hpp"
#include "frontends/test_support.hpp"
#include "frontends/window/native_host.hpp"
#include "platform/machine.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {
namespace {

using namespace std::string_literals;
using testing::Lines;
using testing::ReadFile;
using testing::TemporaryDirectory;
using testing::WriteFile;

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { ::unsetenv("SDL_VIDEODRIVER"); }
};

int RunWindowed(std::vector<std::string> arguments, const ProgramBody& program) {
  arguments.insert(arguments.begin(), "orbigon");
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  NativeFrontend frontend;
  return RunProgram(static_cast<int>(arguments.size()), argv.data(), frontend, program);
}

void PushKey(SDL_Keycode sym, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

TEST_F(SdlHostTest, ScriptKeysComeFirstThenTheKeyboard) {
  TemporaryDirectory temporary;
  WriteFile(temporary.path() / "keys.txt", "s\n");
  std::vector<std::string> typed;
  const int status = RunWindowed(
      {"--keys", (temporary.path() / "keys.txt").string(), "--snapshots",
       (temporary.path() / "shots").string()},
      [&typed](platform::Machine& m, const Options&) {
        m.textScreen().Print("title");
        // Typed while the script still runs: they wait behind it.
        PushKey(SDLK_UP);
        PushText("\xc3\xa9\xe2\x82\xac\xc2\xb0");  // e acute, euro sign (not in the page), degree
        PushKey(SDLK_F11);                         // full screen, not a key for the program
        PushKey(SDLK_RETURN, KMOD_LALT);           // the same
        PushKey(SDLK_KP_ENTER);
        PushKey(SDLK_F1);
        PushKey(SDLK_DELETE);
        for (int i = 0; i < 8; ++i) typed.push_back(m.WaitKey());
        m.End();
      });
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected{"s",    "\r", "\0\x48"s, "\x82",
                                          "\xf8", "\r", "\0\x3b"s, "\0\x53"s};
  EXPECT_EQ(typed, expected);
  // Snapshots work in the window too: eight waits and the end.
  EXPECT_EQ(Lines(ReadFile(temporary.path() / "shots" / "0009.txt"))[0], "title");
  EXPECT_FALSE(std::filesystem::exists(temporary.path() / "shots" / "0010.txt"));
}

TEST_F(SdlHostTest, F12WritesAScreenshotWhereItSaysAndIsNotDelivered) {
  TemporaryDirectory folder;
  SdlHost host(testing::KeysOf({}), nullptr, folder.path());
  platform::Machine machine(host);
  machine.textScreen().Print("title");
  PushKey(SDLK_F12);
  PushText("k");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(machine.WaitKey(), "k");
  const std::string err = ::testing::internal::GetCapturedStderr();
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    shots.push_back(entry.path());
  }
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(testing::ReadPngSize(shots[0]).height, 400);
  EXPECT_EQ(err, "orbigon: screenshot " + shots[0].filename().string() + " written in " +
                     folder.path().string() + "\n");
}

TEST_F(SdlHostTest, AFailedScreenshotIsToldAtOnceAndTheRunEndsWithStatus1) {
  TemporaryDirectory temporary;
  WriteFile(temporary.path() / "plain", "");
  const std::filesystem::path folder = temporary.path() / "plain" / "shots";
  bool wentOn = false;
  ::testing::internal::CaptureStderr();
  const int status =
      RunWindowed({"--screenshots", folder.string()}, [&](platform::Machine& m, const Options&) {
        PushKey(SDLK_F12);
        PushText("k");
        m.WaitKey();
        wentOn = true;
      });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(wentOn) << "the program goes on after the message";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "orbigon: cannot write screenshots to " + folder.string() + ": Not a directory\n");
}

TEST_F(SdlHostTest, ClosingTheWindowEndsTheProgramWithStatus0) {
  bool passedTheWait = false;
  EXPECT_EQ(RunWindowed({},
                        [&](platform::Machine& m, const Options&) {
                          PushQuit();
                          m.WaitKey();
                          passedTheWait = true;
                        }),
            0);
  EXPECT_FALSE(passedTheWait);

  // During drawing too, within a few frames, without waiting for the drawing to finish.
  bool finishedDrawing = false;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunWindowed({},
                        [&](platform::Machine& m, const Options&) {
                          m.ShowGraphicsScreen();
                          PushQuit();
                          for (int i = 0; i < 100000000; ++i)
                            m.raster().SetPoint(static_cast<float>(i % 640), 10, 14);
                          finishedDrawing = true;
                        }),
            0);
  EXPECT_FALSE(finishedDrawing);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(SdlHostTest, FatalMessageStaysUntilAKeyIsPressed) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::thread user([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PushKey(SDLK_SPACE);
  });
  const int status =
      RunWindowed({}, [](platform::Machine& m, const Options&) { m.Fatal("Path not found"); });
  const auto ended = Clock::now();
  user.join();
  EXPECT_EQ(status, 1);
  EXPECT_GE(ended - start, std::chrono::milliseconds(300)) << "ended before the key";
}

TEST_F(SdlHostTest, NormalEndClosesAtOnce) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  EXPECT_EQ(RunWindowed({}, [](platform::Machine& m, const Options&) { m.End(); }), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(SdlHost, NoDisplayIsAClearErrorSuggestingHeadless) {
  // A driver that cannot start, and no display at all: SDL would then fall back to a
  // driver that shows nothing, and the program would wait for keys nobody can type.
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display != nullptr ? display : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland != nullptr ? wayland : "";
  // An empty driver name counts as none.
  for (const char* driver : {"no-such-driver", "unset", ""}) {
    if (std::strcmp(driver, "no-such-driver") == 0) {
      ::setenv("SDL_VIDEODRIVER", driver, 1);
    } else {
      if (*driver == 0) {
        ::setenv("SDL_VIDEODRIVER", "", 1);
      } else {
        ::unsetenv("SDL_VIDEODRIVER");
      }
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
    }
    ::testing::internal::CaptureStderr();
    bool ran = false;
    const int status = RunWindowed({}, [&ran](platform::Machine&, const Options&) { ran = true; });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << driver;
    EXPECT_FALSE(ran) << driver;
    EXPECT_NE(err.find("orbigon: cannot open a display ("), std::string::npos) << err;
    EXPECT_NE(err.find("use --headless"), std::string::npos) << err;
  }
  ::unsetenv("SDL_VIDEODRIVER");
  if (display != nullptr) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland != nullptr) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

}  // namespace
}  // namespace orbigon::frontends
