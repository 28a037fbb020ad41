#include "display/view.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "common/constants.hpp"
#include "platform/cp437.hpp"
#include "platform/question.hpp"

namespace orbigon::display {

namespace {

constexpr std::string_view kZoomFault = "Zoom factor out of range for the display window";
constexpr std::string_view kAspectFault = "Aspect ratio out of range for the display window";

std::string DegreeSignWith(std::string_view hemisphere) {
  std::string text(1, static_cast<char>(platform::kDegreeSign));
  text += hemisphere;
  return text;
}

bool UsablePair(float low, float high) {
  return std::isfinite(low) && std::isfinite(high) && low != high;
}

std::optional<std::string> Typed(const std::string* answer) {
  return answer != nullptr ? std::optional<std::string>(*answer) : std::nullopt;
}

double AskLatitude(platform::Machine& machine, const std::string* typed) {
  double latitude = 0;
  platform::AskUntilAccepted(
      machine,
      {true,
       5,
       {"Please input the viewpoint latitude (+ north, - south; degrees)",
        "(-90 <= latitude <= 90)"}},
      [&] {
        latitude = machine.InputNumber();
        return std::fabs(latitude) <= 90.0;
      },
      Typed(typed));
  return latitude;
}

// Asked in place below the latitude question, which stays in view; asked again, the rows
// of the refused answer are blanked first.
double AskLongitude(platform::Machine& machine, const std::string* typed) {
  double longitude = 0;
  platform::AskUntilAccepted(
      machine,
      {false,
       10,
       {"Please input the viewpoint east longitude (degrees)", "(0 <= east longitude <= 360)"}},
      [&] {
        longitude = machine.InputNumber();
        return longitude >= 0.0 && longitude <= 360.0;
      },
      Typed(typed));
  return longitude;
}

// The texts that follow the pictures in the caption: the degree sign (code page 437) with
// " N" / " S" (" E" / " W"), or the degree sign alone on the equator (prime meridian).
std::string LatitudeMark(double viewLatitude) {
  if (viewLatitude > 0.0) return DegreeSignWith(" N");
  if (viewLatitude < 0.0) return DegreeSignWith(" S");
  return DegreeSignWith("");
}

std::string LongitudeMark(double viewLongitude) {
  if (viewLongitude > 180.0) return DegreeSignWith(" W");
  if (viewLongitude > 0.0) return DegreeSignWith(" E");
  return DegreeSignWith("");
}

// The longitude as the caption shows it: 0 .. 180 degrees east or west.
double CaptionLongitude(double viewLongitude) {
  return viewLongitude > 180.0 ? 360.0 - viewLongitude : viewLongitude;
}

void PrintCaption(platform::Machine& machine, double viewLatitude, double viewLongitude) {
  platform::TextScreen& screen = machine.textScreen();
  screen.Locate(1, 65);
  screen.PrintLine("Viewpoint");
  screen.Locate(2, 61);
  screen.PrintUsing(kLatitudePicture, std::fabs(viewLatitude));
  screen.Locate(2, 77);
  screen.Print(LatitudeMark(viewLatitude));
  screen.Locate(3, 61);
  screen.PrintUsing(kLongitudePicture, CaptionLongitude(viewLongitude));
  screen.Locate(3, 77);
  screen.Print(LongitudeMark(viewLongitude));
}

}  // namespace

ViewMatrix MakeViewMatrix(double viewLatitude, double viewLongitude) {
  ViewMatrix tilt;  // +latitude about axis 2: the viewpoint onto axis 1
  ViewMatrix turn;  // -longitude about the polar axis: the viewpoint's meridian to x-z
  PlaneRotation(3, 1, viewLatitude * kRadiansPerDegree, tilt);
  PlaneRotation(2, 1, viewLongitude * kRadiansPerDegree, turn);
  ViewMatrix view;
  MatrixProduct(tilt, turn, view, 3, 3, 3);
  return view;
}

WindowCorners DisplayWindowCorners(double zoom, double aspectRatio) {
  const double halfWidth = aspectRatio * zoom;
  return WindowCorners{static_cast<float>(-halfWidth), static_cast<float>(-zoom),
                       static_cast<float>(halfWidth), static_cast<float>(zoom)};
}

std::optional<std::string_view> WindowFault(const WindowCorners& corners, double aspectRatio) {
  if (!UsablePair(corners.bottom, corners.top)) return kZoomFault;
  if (!UsablePair(corners.left, corners.right)) {
    // The height is fine: blame the aspect ratio when it alone leaves no width.
    const float aspect = static_cast<float>(aspectRatio);
    return (aspect == 0.0f || !std::isfinite(aspect)) ? kAspectFault : kZoomFault;
  }
  return std::nullopt;
}

View SetUpView(platform::Machine& machine, const GlobeTemplates& templates,
               const GlobeColours& colours, double zoom, double aspectRatio,
               const TypedViewpoint* typed) {
  View view{};
  view.viewLatitude = AskLatitude(machine, typed ? &typed->latitude : nullptr);
  view.viewLongitude = AskLongitude(machine, typed ? &typed->longitude : nullptr);
  view.matrix = MakeViewMatrix(view.viewLatitude, view.viewLongitude);
  OpenPicture(machine, templates, colours, view, zoom, aspectRatio);
  return view;
}

void OpenPicture(platform::Machine& machine, const GlobeTemplates& templates,
                 const GlobeColours& colours, const View& view, double zoom, double aspectRatio) {
  const WindowCorners corners = DisplayWindowCorners(zoom, aspectRatio);
  if (const auto fault = WindowFault(corners, aspectRatio)) machine.Fatal(*fault);

  machine.textScreen().Clear();
  machine.ShowGraphicsScreen();
  machine.raster().SetWindow(corners.left, corners.bottom, corners.right, corners.top);
  PrintCaption(machine, view.viewLatitude, view.viewLongitude);
  DrawGraticule(machine, templates, view.matrix, view.viewLatitude, colours);
}

}  // namespace orbigon::display
