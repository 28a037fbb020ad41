// Where the 4:3 picture of the screen goes in a window of any size.
#pragma once

namespace orbigon::frontends {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in an output of the given size in pixels: 640 x 480 times the
// largest whole scale that fits, centred; in an output smaller than 640 x 480, the
// largest 4:3 area that fits, centred. An empty output gives an empty picture.
PictureRect FitPicture(int outputWidth, int outputHeight);

// The window's first scale: 2 (1280 x 960) when that fits the usable area of the display,
// else 1.
int InitialWindowScale(int usableWidth, int usableHeight);

}  // namespace orbigon::frontends
