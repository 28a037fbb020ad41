#include "frontends/pictures/gif_animation.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <string_view>

#include "platform/machine.hpp"
#include "platform/program_end.hpp"
#include "platform/render.hpp"

namespace orbigon::frontends {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

GifFileType* Gif(void* gif) {
  return static_cast<GifFileType*>(gif);
}

int WriteBytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* file = static_cast<platform::OutputFile*>(gif->UserData);
  file->Write(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)));
  return file->ok() ? length : 0;
}

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "GIF error " + std::to_string(code);
}

}  // namespace

std::size_t FrameStride(std::size_t displayedSteps) {
  // Frames come from steps 0, k, 2k, ... before the last, which the finished picture is.
  if (displayedSteps <= kMaxAnimationFrames) return 1;
  const std::size_t before = displayedSteps - 1, room = kMaxAnimationFrames - 1;
  return (before + room - 1) / room;
}

GifAnimation::GifAnimation(std::string path)
    : file_(std::move(path), platform::OutputFile::Mode::Replace),
      shown_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0) {
  int error = 0;
  GifFileType* gif = EGifOpen(&file_, WriteBytes, &error);
  if (gif == nullptr) {
    failure_ = GifError(error);
    return;
  }
  gif_ = gif;
  EGifSetGifVersion(gif, true);
  GifColorType colours[16];
  for (int i = 0; i < 16; ++i) {
    const platform::Rgb rgb = platform::PaletteColour(i);
    colours[i] = {rgb.r, rgb.g, rgb.b};
  }
  ColorMapObject* map = GifMakeMapObject(16, colours);
  const bool written =
      map != nullptr && EGifPutScreenDesc(gif, kScreenWidth, kScreenHeight, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Looping for ever: the application extension that browsers and viewers read.
  static constexpr GifByteType kLoopForEver[] = {1, 0, 0};
  if (!written || EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif, 3, kLoopForEver) != GIF_OK ||
      EGifPutExtensionTrailer(gif) != GIF_OK) {
    failure_ = file_.ok() ? GifError(gif->Error) : file_.error();
  }
}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(Gif(gif_), &error);
  }
}

void GifAnimation::Begin(std::size_t displayedSteps) {
  displayedSteps_ = displayedSteps;
  stride_ = FrameStride(displayedSteps);
  stepIndex_ = 0;
}

void GifAnimation::Step(const platform::Machine& machine) {
  const std::size_t index = stepIndex_++;
  // The last displayed step's frame is the finished picture.
  if (index % stride_ != 0 || index + 1 >= displayedSteps_) return;
  Add(machine, kFrameDelay_cs);
}

void GifAnimation::Finish(const platform::Machine& machine) {
  Add(machine, kFinishedFrameDelay_cs);
  stepIndex_ = displayedSteps_;
}

void GifAnimation::Add(const platform::Machine& machine, int delay_cs) {
  if (failure_ || machine.mode() != platform::ScreenMode::Graphics) return;
  WritePending();
  const platform::FrameBuffer& frame = machine.raster().frame();
  // The rectangle that changed since the frame before (the whole screen for the first).
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (firstFrameDone_ && frame[row + x] == shown_[row + x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {  // nothing changed: one pixel as it was
    left = right = top = bottom = 0;
  }
  pendingLeft_ = left;
  pendingTop_ = top;
  pendingWidth_ = right - left + 1;
  pendingHeight_ = bottom - top + 1;
  // Inside the rectangle, the pixels that did not change are left as they were (a colour
  // none of the changed pixels has, made transparent), so that a frame of a few markers
  // and a caption compresses to almost nothing.
  unsigned used = 0;
  for (int y = top; y <= bottom && firstFrameDone_; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = left; x <= right; ++x) {
      if (frame[row + x] != shown_[row + x]) used |= 1u << (frame[row + x] & 0x0Fu);
    }
  }
  pendingTransparent_ = -1;
  for (int colour = 15; colour >= 0 && firstFrameDone_; --colour) {
    if ((used & (1u << colour)) == 0) {
      pendingTransparent_ = colour;
      break;
    }
  }
  pending_.resize(static_cast<std::size_t>(pendingWidth_) * pendingHeight_);
  for (int y = 0; y < pendingHeight_; ++y) {
    const std::size_t row = static_cast<std::size_t>(top + y) * kScreenWidth + left;
    for (int x = 0; x < pendingWidth_; ++x) {
      const std::uint8_t now = frame[row + x];
      pending_[static_cast<std::size_t>(y) * pendingWidth_ + x] =
          pendingTransparent_ >= 0 && now == shown_[row + x]
              ? static_cast<std::uint8_t>(pendingTransparent_)
              : now;
    }
  }
  std::copy(frame.begin(), frame.end(), shown_.begin());
  pendingDelay_cs_ = delay_cs;
  hasPending_ = true;
  firstFrameDone_ = true;
}

void GifAnimation::WritePending() {
  if (!hasPending_ || failure_) return;
  hasPending_ = false;
  GifFileType* gif = Gif(gif_);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = pendingDelay_cs_;
  control.TransparentColor = pendingTransparent_ >= 0 ? pendingTransparent_ : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  bool written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                 EGifPutImageDesc(gif, pendingLeft_, pendingTop_, pendingWidth_, pendingHeight_,
                                  false, nullptr) == GIF_OK;
  for (int y = 0; y < pendingHeight_ && written; ++y) {
    written = EGifPutLine(gif, &pending_[static_cast<std::size_t>(y) * pendingWidth_],
                          pendingWidth_) == GIF_OK;
  }
  if (!written) failure_ = file_.ok() ? GifError(gif->Error) : file_.error();
}

void GifAnimation::Close(const platform::Machine& machine) {
  if (machine.runFiles().ReadAsInput(file_.path())) {
    file_.Discard();
    return;
  }
  WritePending();
  if (gif_ != nullptr) {
    int error = 0;
    const bool closed = EGifCloseFile(Gif(gif_), &error) == GIF_OK;
    gif_ = nullptr;
    if (!closed && !failure_) failure_ = file_.ok() ? GifError(error) : file_.error();
  }
  if (!failure_ && !file_.Commit()) failure_ = file_.error();
  if (failure_) Fail(*failure_);
}

void GifAnimation::Fail(const std::string& reason) {
  const platform::ProgramEnd end = platform::CannotWrite(file_.path(), reason);
  file_.Discard();
  throw end;
}

}  // namespace orbigon::frontends
