// --animation FILE.gif: the picture as it grows, as a looping GIF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/output_file.hpp"
#include "platform/picture_frames.hpp"

namespace orbigon::frontends {

// The most frames a selection's picture gives, its finished picture included.
inline constexpr std::size_t kMaxAnimationFrames = 600;
inline constexpr int kFrameDelay_cs = 4;            // 40 ms a frame
inline constexpr int kFinishedFrameDelay_cs = 300;  // the finished picture stays 3 s

// Which displayed steps of a picture of `displayedSteps` steps become frames: every
// `every`-th from the first, the smallest stride that keeps the frames, with the finished
// picture as the last, to kMaxAnimationFrames.
std::size_t FrameStride(std::size_t displayedSteps);

// A GIF of the 16 colours, looping: one frame per displayed step (or per FrameStride
// steps), each holding only the rectangle that changed since the frame before (in it the
// unchanged pixels transparent), shown 40 ms; each finished picture 3 s. The frames go to a
// temporary file beside `path` that Close renames into place, so that `path` holds the whole
// animation or what it held before.
class GifAnimation : public platform::PictureFrames {
 public:
  explicit GifAnimation(std::string path);
  ~GifAnimation() override;
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  void Begin(std::size_t displayedSteps) override;
  void Step(const platform::Machine& machine) override;
  void Finish(const platform::Machine& machine) override;

  // Writes the last frame and the end of the file and puts it in place; throws
  // ProgramEnd "cannot write PATH: REASON" (status 1) when anything failed. A file the
  // run read as an input is left as it was.
  void Close(const platform::Machine& machine);

 private:
  void Add(const platform::Machine& machine, int delay_cs);
  void WritePending();
  [[noreturn]] void Fail(const std::string& reason);

  platform::OutputFile file_;
  void* gif_ = nullptr;                // giflib's GifFileType, kept out of this header
  std::vector<std::uint8_t> shown_;    // the picture as the frames so far leave it
  std::vector<std::uint8_t> pending_;  // the pixels of the frame not yet written
  int pendingLeft_ = 0, pendingTop_ = 0, pendingWidth_ = 0, pendingHeight_ = 0;
  int pendingDelay_cs_ = 0;
  int pendingTransparent_ = -1;  // the colour index left transparent, if any
  bool hasPending_ = false;
  bool firstFrameDone_ = false;
  std::size_t stride_ = 1;
  std::size_t stepIndex_ = 0;
  std::size_t displayedSteps_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace orbigon::frontends
