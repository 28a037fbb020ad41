// The viewpoint and the display window: the two viewpoint questions, the view matrix, the
// switch to the graphics screen with its coordinate window, the viewpoint caption in the
// top-right corner and the graticule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/globe.hpp"
#include "display/matrix.hpp"
#include "platform/machine.hpp"

namespace orbigon::display {

struct View {
  double viewLatitude;   // degrees, positive north, -90 .. 90
  double viewLongitude;  // degrees east, 0 .. 360
  ViewMatrix matrix;     // Earth-fixed to view coordinates
};

inline constexpr std::string_view kLatitudePicture = "Latitude  ###.##";
inline constexpr std::string_view kLongitudePicture = "Longitude####.##";

// The rotation from Earth-fixed to view coordinates for a viewpoint in degrees: first by
// -longitude about the polar axis, then by +latitude about the new axis 2, so that the
// viewpoint lies on view axis 1, east at the viewpoint on axis 2 and north on axis 3.
ViewMatrix MakeViewMatrix(double viewLatitude, double viewLongitude);

// The window's corners (-a z, -z) and (a z, z), each product formed in double precision
// and handed over in single precision.
struct WindowCorners {
  float left, bottom, right, top;
};
WindowCorners DisplayWindowCorners(double zoom, double aspectRatio);
// Why the corners cannot make a window (a pair equal or not finite), if they cannot.
std::optional<std::string_view> WindowFault(const WindowCorners& corners, double aspectRatio);

// Answers typed for the user to the two viewpoint questions, as the keyboard would type
// them; each is typed once, and a refused one leaves its question to the keyboard.
struct TypedViewpoint {
  std::string latitude;
  std::string longitude;
};

// Opens the graphics screen (it starts empty) with the window for `zoom` and `aspectRatio`,
// prints the viewpoint caption of `view` and draws the graticule. A zoom or aspect ratio
// that leaves no usable window ends the program with a message before the screen changes.
void OpenPicture(platform::Machine& machine, const GlobeTemplates& templates,
                 const GlobeColours& colours, const View& view, double zoom, double aspectRatio);

// Asks the viewpoint on the text screen, builds the view matrix, opens the graphics screen
// with the window for `zoom` and `aspectRatio`, prints the viewpoint caption and draws the
// graticule. A zoom or aspect ratio that leaves no usable window ends the program with a
// message before the screen changes.
View SetUpView(platform::Machine& machine, const GlobeTemplates& templates,
               const GlobeColours& colours, double zoom, double aspectRatio,
               const TypedViewpoint* typed = nullptr);

}  // namespace orbigon::display
