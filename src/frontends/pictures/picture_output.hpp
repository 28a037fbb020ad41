// --picture FILE.png: the finished picture written, and the run ended there.
#pragma once

#include <string>

#include "platform/host.hpp"

namespace orbigon::frontends {

// A host that shows the program through another one and, when the wait after the finished
// picture begins (Machine::pictureFinished), writes the graphics screen as a PNG to `path`
// (through a temporary file renamed over it) and ends the program with status 0 instead
// of waiting. A file that cannot be written ends it with status 1 and the reason.
class PictureHost : public platform::Host {
 public:
  PictureHost(platform::Host& shown, std::string path) : shown_(shown), path_(std::move(path)) {}

  void WaitBegins(const platform::Machine& machine) override;
  std::optional<std::string> NextKey(const platform::Machine& machine, bool wait) override {
    return shown_.NextKey(machine, wait);
  }
  std::optional<platform::Input> NextInput(const platform::Machine& machine, bool wait) override {
    return shown_.NextInput(machine, wait);
  }
  void ScreenChanged(const platform::Machine& machine) override { shown_.ScreenChanged(machine); }
  void RefreshPoint(const platform::Machine& machine) override { shown_.RefreshPoint(machine); }
  void GraphicsOpened(const platform::Machine& machine) override { shown_.GraphicsOpened(machine); }
  void Notice(std::string_view message) override { shown_.Notice(message); }
  void ProgramEnds(const platform::Machine& machine, int status) override {
    shown_.ProgramEnds(machine, status);
  }

  bool written() const { return written_; }
  const std::string& path() const { return path_; }

 private:
  platform::Host& shown_;
  std::string path_;
  bool written_ = false;
};

}  // namespace orbigon::frontends
