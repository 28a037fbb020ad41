#include "frontends/window/native_host.hpp"

#include <utility>

#include "frontends/startup/headless_host.hpp"
#include "frontends/startup/report.hpp"
#include "frontends/window/sdl_host.hpp"
#include "platform/program_end.hpp"

namespace orbigon::frontends {

bool NativeFrontend::IsSnapshotFile(const std::string& folder, const std::string& output) const {
  return IsSnapshotFileOf(folder, output);
}

platform::Host& NativeFrontend::MakeHost(const Options& options, KeySequence keys,
                                         platform::RunFiles& files) {
  if (options.snapshotDir) snapshots_.emplace(*options.snapshotDir, &files);
  SnapshotWriter* snapshots = snapshots_ ? &*snapshots_ : nullptr;
  if (options.headless) {
    host_ = std::make_unique<HeadlessHost>(std::move(keys), snapshots);
  } else {
    host_ =
        std::make_unique<SdlHost>(std::move(keys), snapshots, options.screenshotDir.value_or("."));
  }
  if (!options.pictureFile) return *host_;
  return picture_.emplace(*host_, *options.pictureFile);
}

int NativeFrontend::RunEnded(int status) {
  if (snapshots_) snapshots_->RemoveEarlierSnapshots();
  if (status == platform::kExitNormal && picture_ && !picture_->written()) {
    Report("no picture was finished, so " + picture_->path() + " was not written");
    return platform::kExitFatal;
  }
  return status;
}

}  // namespace orbigon::frontends
