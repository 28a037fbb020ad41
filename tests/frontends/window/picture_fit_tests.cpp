#include "frontends/window/picture_fit.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orbigon::frontends {
namespace {

TEST(PictureFit, LargestWholeScaleCentredElseLargest4To3Area) {
  struct Case {
    int width, height;
    PictureRect expected;
  };
  const std::vector<Case> cases{
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1279, 960, {319, 240, 640, 480}},  // not quite two: one, centred
      {1920, 1080, {320, 60, 1280, 960}},
      {1000, 1000, {180, 260, 640, 480}},
      {2560, 1440, {320, 0, 1920, 1440}},
      // Smaller than the screen: shrink keeping 4:3.
      {320, 240, {0, 0, 320, 240}},
      {639, 480, {0, 0, 639, 479}},
      {400, 400, {0, 50, 400, 300}},
      {800, 300, {200, 0, 400, 300}},
      {0, 0, {0, 0, 0, 0}},
      {-5, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PictureRect fit = FitPicture(c.width, c.height);
    EXPECT_EQ(fit, c.expected) << c.width << "x" << c.height << " gives " << fit.x << "," << fit.y
                               << " " << fit.width << "x" << fit.height;
  }
}

TEST(PictureFit, StartsAtTwiceTheSizeOnlyWhenThatFits) {
  EXPECT_EQ(InitialWindowScale(1920, 1050), 2);
  EXPECT_EQ(InitialWindowScale(1280, 960), 2);
  EXPECT_EQ(InitialWindowScale(1279, 1200), 1);
  EXPECT_EQ(InitialWindowScale(1366, 738), 1);
  EXPECT_EQ(InitialWindowScale(0, 0), 1);
}

}  // namespace
}  // namespace orbigon::frontends
