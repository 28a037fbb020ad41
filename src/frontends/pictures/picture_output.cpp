#include "frontends/pictures/picture_output.hpp"

#include "frontends/pictures/snapshot_writer.hpp"
#include "platform/machine.hpp"
#include "platform/output_file.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {

void PictureHost::WaitBegins(const platform::Machine& machine) {
  shown_.WaitBegins(machine);
  if (!machine.pictureFinished() || machine.mode() != platform::ScreenMode::Graphics) return;
  const std::string png = ScreenPng(machine);
  if (png.empty()) throw platform::CannotWrite(path_, "the picture could not be encoded");
  platform::OutputFile file(path_, platform::OutputFile::Mode::Replace);
  file.Write(png);
  if (!file.Commit()) throw platform::CannotWrite(path_, file.error());
  written_ = true;
  throw platform::ProgramEnd{platform::kExitNormal, ""};
}

}  // namespace orbigon::frontends
