// Where a run's time goes outside the propagation: the program's start, against a static C
// "hello" started the same way in the same run, and the world map, read and drawn, against
// reading the file's bytes alone.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/globe.hpp"
#include "display/view.hpp"
#include "platform/host.hpp"
#include "platform/machine.hpp"
#include "timed_run.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A host that shows nothing and has no keys.
class QuietHost final : public orbigon::platform::Host {
 public:
  void WaitBegins(const orbigon::platform::Machine&) override {}
  std::optional<std::string> NextKey(const orbigon::platform::Machine&, bool) override {
    return std::nullopt;
  }
  void ScreenChanged(const orbigon::platform::Machine&) override {}
  void Notice(std::string_view) override {}
  void ProgramEnds(const orbigon::platform::Machine&, int) override {}
};

// Seconds from starting the program in a window on `display` to its first wait for a key
// (the title screen's, when its snapshot is written), with `environment` added; nullopt
// when it ended before.
std::optional<double> TimeWindowTitle(const std::string& display,
                                      const std::vector<std::string>& environment,
                                      const fs::path& directory) {
  std::vector<std::string> variables = environment;
  variables.push_back("DISPLAY=" + display);
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("DISPLAY=")) continue;
    variables.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const fs::path snapshots = directory / "window-snapshots";
  fs::remove_all(snapshots);
  std::string binary = ORBIGON_BINARY, option = "--snapshots", folder = snapshots.string();
  char* argv[] = {binary.data(), option.data(), folder.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  std::optional<double> seconds;
  int status = 0;
  while (Since(start) < 10) {
    if (fs::exists(snapshots / "0001.txt")) {
      seconds = Since(start);
      break;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;
    usleep(100);
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  return seconds;
}

}  // namespace

int main() {
  const fs::path directory =
      fs::temp_directory_path() / ("orbigon-system-bench-" + std::to_string(::getpid()));
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path map = fs::path(ORBIGON_SOURCE_DIR) / "data" / "XYZMAP.DAT";
  fs::copy_file(map, directory / "XYZMAP.DAT");
  std::ofstream(directory / "title.keys") << ' ';

  // The starts alternate, so that a disturbance of the machine shows in all of them; the
  // best of each is its cost.
  struct Start {
    const char* what;
    std::vector<std::string> arguments;
    double best_s = 1e300;
  };
  Start starts[] = {
      {"static C hello", {ORBIGON_HELLO}},
      {"orbigon --version", {ORBIGON_BINARY, "--version"}},
      {"headless title screen", {ORBIGON_BINARY, "--headless", "--keys", "title.keys"}},
  };
  constexpr int kStarts = 60;
  for (int n = 0; n < kStarts; ++n) {
    for (Start& start : starts) {
      const std::optional<double> seconds = orbigon::bench::TimeRun(start.arguments, directory);
      if (!seconds) {
        std::fprintf(stderr, "%s could not be run\n", start.what);
        return 1;
      }
      start.best_s = std::min(start.best_s, *seconds);
    }
  }
  std::printf("start-up, best of %d alternating starts:\n", kStarts);
  for (const Start& start : starts) {
    std::printf("  %-24s %6.2f ms, %5.2fx the static C hello\n", start.what, start.best_s * 1e3,
                start.best_s / starts[0].best_s);
  }

  // The window's title screen on a private X server, when there is one to start: as the
  // program draws it, and with SDL told to draw the window's surface by OpenGL.
  if (fs::exists("/usr/bin/Xvfb")) {
    const std::string display = ":" + std::to_string(200 + ::getpid() % 500);
    const fs::path socket = "/tmp/.X11-unix/X" + display.substr(1);
    pid_t server = 0;
    std::string xvfb = "/usr/bin/Xvfb", screen = "-screen", number = "0", size = "1600x1200x24",
                nolisten = "-nolisten", tcp = "tcp", name = display;
    char* argv[] = {xvfb.data(), name.data(),     screen.data(), number.data(),
                    size.data(), nolisten.data(), tcp.data(),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool started = posix_spawn(&server, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int n = 0; started && n < 100 && !fs::exists(socket); ++n) usleep(50000);
    if (started && fs::exists(socket)) {
      constexpr int kWindows = 8;
      double software_s = 1e300, openGl_s = 1e300;
      for (int n = 0; n < kWindows; ++n) {
        if (const auto s1 = TimeWindowTitle(display, {}, directory)) {
          software_s = std::min(software_s, *s1);
        }
        if (const auto s2 = TimeWindowTitle(
                display, {"SDL_FRAMEBUFFER_ACCELERATION=1", "SDL_RENDER_DRIVER=opengl"},
                directory)) {
          openGl_s = std::min(openGl_s, *s2);
        }
      }
      std::printf(
          "window title screen (Xvfb), best of %d alternating starts: %.1f ms, %.1f ms "
          "drawn through OpenGL (%.2fx)\n",
          kWindows, software_s * 1e3, openGl_s * 1e3, openGl_s / software_s);
    } else {
      std::printf("window title screen: not measured (no X server started)\n");
    }
    if (started) {
      kill(server, SIGTERM);
      int status = 0;
      waitpid(server, &status, 0);
    }
  }

  // The world map of a picture, read and drawn, against reading the file's bytes alone.
  QuietHost host;
  orbigon::platform::Machine machine{host};
  const orbigon::display::WindowCorners corners =
      orbigon::display::DisplayWindowCorners(2, 4.0 / 3);
  const orbigon::display::ViewMatrix view = orbigon::display::MakeViewMatrix(35, 330);
  const std::string mapFile = (directory / "XYZMAP.DAT").string();
  double draw_s = 1e300, bytes_s = 1e300;
  std::size_t size = 0;
  constexpr int kMaps = 30;
  for (int n = 0; n < kMaps; ++n) {
    machine.ShowGraphicsScreen();
    machine.raster().SetWindow(corners.left, corners.bottom, corners.right, corners.top);
    auto start = Clock::now();
    orbigon::display::DrawWorldMap(machine, view, orbigon::display::GlobeColours{}, mapFile);
    draw_s = std::min(draw_s, Since(start));

    start = Clock::now();
    std::FILE* file = std::fopen(mapFile.c_str(), "rb");
    std::vector<char> buffer(64 * 1024);
    size = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
      size += got;
    std::fclose(file);
    bytes_s = std::min(bytes_s, Since(start));
  }
  std::printf("world map (%zu bytes), best of %d: read and drawn %.2f ms, its bytes read %.2f ms\n",
              size, kMaps, draw_s * 1e3, bytes_s * 1e3);
  fs::remove_all(directory);
  return 0;
}
