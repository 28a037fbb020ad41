#include "display/track.hpp"

#include "platform/cp437.hpp"

namespace orbigon::display {
namespace {

constexpr unsigned char kUnknown = '?';

// The code page 437 characters of UTF-8 `text`, at most `limit` of them.
std::string ToCp437(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && out.size() < limit) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    int extra = 0;
    char32_t codePoint = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
      extra = 3;
      codePoint = lead & 0x07u;
    } else if (lead >= 0xE0) {
      extra = 2;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      extra = 1;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0x80) {
      out.push_back(static_cast<char>(kUnknown));  // a stray continuation or a bad lead
      continue;
    }
    bool whole = lead < 0xF8;
    for (int k = 0; k < extra && whole; ++k) {
      if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        whole = false;
      } else {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
      }
    }
    const auto c = whole && codePoint >= 0x20 && codePoint != 0x7F
                       ? platform::UnicodeToCp437(codePoint)
                       : std::nullopt;
    out.push_back(static_cast<char>(c ? *c : kUnknown));
  }
  return out;
}

}  // namespace

std::string LegendText(const LegendRow& row) {
  std::string text = ToCp437(row.name, kLegendNameLength);
  if (row.flyingWith > 0) text += "  = with " + std::to_string(row.flyingWith);
  return text;
}

void DrawLegend(platform::Machine& machine, std::span<const LegendRow> rows) {
  platform::TextScreen& screen = machine.textScreen();
  const int count = static_cast<int>(rows.size());
  for (int k = 0; k < count; ++k) {
    const std::string text = LegendText(rows[static_cast<std::size_t>(k)]);
    if (text.empty()) continue;
    screen.SetTextColour(rows[static_cast<std::size_t>(k)].colour);
    screen.Locate(platform::kGraphicsRows - count + 1 + k, 1);
    screen.Print(text);
  }
  screen.SetTextColour(platform::kGraphicsTextForeground);
}

void JoinTrack(platform::Machine& machine, TrackLine& line, const ViewPoint& point, bool drawn,
               std::int16_t lineColour, std::int16_t markerColour) {
  if (drawn && line.lastDrawn) {
    const auto x0 = static_cast<float>(line.last.east), y0 = static_cast<float>(line.last.north);
    const auto x1 = static_cast<float>(point.east), y1 = static_cast<float>(point.north);
    platform::Raster& raster = machine.raster();
    raster.Line(x0, y0, x1, y1, lineColour);
    if (line.lastColour != lineColour) raster.SetPoint(x0, y0, line.lastColour);
    if (markerColour != lineColour) raster.SetPoint(x1, y1, markerColour);
  }
  line.lastDrawn = drawn;
  line.last = point;
  line.lastColour = markerColour;
}

void DrawNowRing(platform::Machine& machine, const ViewPoint& point, std::int16_t colour) {
  machine.raster().Ring(static_cast<float>(point.east), static_cast<float>(point.north),
                        kNowRingRadius_px, colour);
}

}  // namespace orbigon::display
