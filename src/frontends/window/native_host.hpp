// The front end of a native run: the window, or none with --headless.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "frontends/pictures/picture_output.hpp"
#include "frontends/pictures/snapshot_writer.hpp"
#include "frontends/startup/run.hpp"

namespace orbigon::frontends {

// A HeadlessHost with --headless, else an SdlHost saving screenshots in --screenshots DIR
// (the working directory by default); either writes snapshots to --snapshots DIR when it
// is given, and removes an earlier run's snapshots there at the end. With --picture the
// finished picture is written and the run ends there.
class NativeFrontend : public Frontend {
 public:
  bool IsSnapshotFile(const std::string& folder, const std::string& output) const override;
  // Throws ProgramEnd when the snapshot folder cannot be written or no display opens.
  platform::Host& MakeHost(const Options& options, KeySequence keys,
                           platform::RunFiles& files) override;
  // Exit status 0 says that every output was written: a run that ended before its picture
  // was finished did not write it, and gives 1.
  int RunEnded(int status) override;

 private:
  // In the order they are made; each is destroyed before those it writes to.
  std::optional<SnapshotWriter> snapshots_;
  std::unique_ptr<platform::Host> host_;
  std::optional<PictureHost> picture_;
};

}  // namespace orbigon::frontends
