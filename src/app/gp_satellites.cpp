#include "app/gp_satellites.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <variant>
#include <vector>

#include "app/object_choice.hpp"
#include "app/program.hpp"
#include "common/constants.hpp"
#include "orbit/files/elements_file.hpp"
#include "orbit/files/orbit_file.hpp"
#include "orbit/sgp4/teme_frame.hpp"
#include "platform/sequential_file.hpp"
#include "time/sidereal_time.hpp"

namespace orbigon::app {
namespace {

// Larger than any catalogue of the whole sky in any layout; a larger file is refused
// rather than held in memory.
constexpr std::size_t kLargestGpFile = 256u << 20;
// Enough of a file to tell its layout; a classical elements file is not read further here.
constexpr std::size_t kLayoutPrefix = 64u << 10;
constexpr double kMinutesPerDay = 1440;
// The "left out" notice names this many sets at most, so that it stays a line.
constexpr std::size_t kLeftOutNamed = 20;

// "Satellite 2 (ISS (ZARYA))", or "Satellite 2" for a set without a name or number.
std::string SatelliteLabel(int k, const GpSatellite& satellite) {
  const std::string name = MessageName(satellite);
  return "Satellite " + std::to_string(k) + (name.empty() ? "" : " (" + name + ")");
}

std::string DaysText(double days) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", days);
  return text;
}

// A notice names the sets after the fifth, which are not shown.
void ReportLeftOut(platform::Machine& machine, const std::string& fileName,
                   const std::vector<orbit::MeanElements>& sets) {
  const std::size_t leftOut = sets.size() - orbit::MaxSatellites;
  std::ostringstream notice;
  notice << fileName << " holds " << sets.size() << " element sets; the first "
         << orbit::MaxSatellites << " are shown and " << leftOut << (leftOut == 1 ? " is" : " are")
         << " left out:";
  const std::size_t named = std::min(leftOut, kLeftOutNamed);
  for (std::size_t i = orbit::MaxSatellites; i < orbit::MaxSatellites + named; ++i) {
    const orbit::MeanElements& set = sets[i];
    const std::string name = !set.name.empty()            ? set.name
                             : !set.catalogNumber.empty() ? set.catalogNumber
                                                          : "set " + std::to_string(i + 1);
    notice << (i == orbit::MaxSatellites ? " " : ", ") << name;
  }
  if (leftOut > named) notice << " and " << leftOut - named << " more";
  machine.Notice(notice.str());
}

}  // namespace

std::string MessageName(const GpSatellite& satellite) {
  return satellite.name.empty() ? satellite.catalogNumber : satellite.name;
}

Sgp4State GpState(GpSatellite& satellite, double epochJd, double time_s) {
  return GpStateAt(satellite, time_s, time::EquationOfEquinoxes(epochJd + time_s / kSecondsPerDay));
}

Sgp4State GpStateAt(GpSatellite& satellite, double time_s, double equationOfEquinoxes) {
  const orbit::TemeState teme = orbit::PropagateSgp4(
      satellite.model, satellite.epochFromSet_min + time_s / 60, satellite.resonance);
  return {orbit::TemeToTrueEquinox(teme, equationOfEquinoxes), teme.error};
}

namespace {

// The file's layout, its classical contents or its chosen sets; notices only when asked.
// Messages name the file by its path on disk, not by the upper-cased name it was found by.
FileSatellites ReadSatellites(Program& program, const std::string& name, bool notices,
                              orbit::SatelliteTable& classicalTable) {
  platform::Machine& machine = program.machine;
  FileSatellites file;
  std::string text = platform::ReadFileStart(machine, name, kLayoutPrefix);
  const std::string fileName = platform::PathOnDisk(name).value_or(name);
  const orbit::OrbitFileLayout layout = orbit::RecogniseLayout(text);
  if (layout == orbit::OrbitFileLayout::Classical) {
    if (program.sgp4AtEveryStep) {
      machine.Fatal("--propagator sgp4 needs element sets (TLE or OMM); " + fileName +
                    " holds classical elements");
    }
    if (!program.objects.empty()) {
      machine.Fatal("--objects needs element sets (TLE or OMM); " + fileName +
                    " holds classical elements");
    }
    file.classical = true;
    file.aspectRatio = orbit::ReadElementsFile(machine, fileName, classicalTable);
    file.table = classicalTable;
    return file;
  }
  if (text.size() == kLayoutPrefix) {
    text = platform::ReadFileStart(machine, fileName, kLargestGpFile + 1);
    if (text.size() > kLargestGpFile) machine.Fatal("File too large");
  }

  orbit::GpElementsRead read = orbit::ReadGpElements(text, layout);
  if (notices) {
    for (const std::string& warning : read.warnings) {
      machine.Notice(fileName + ": " + warning);
    }
  }
  if (!read.ok()) {
    machine.Fatal(std::string(orbit::LayoutName(layout)) + " file " + fileName + ": " + read.error);
  }
  if (!program.objects.empty()) {
    const auto chosen = ChooseObjects(read.sets, program.objects);
    if (const auto* error = std::get_if<ObjectChoiceError>(&chosen)) {
      machine.Fatal("--objects: " + fileName + ": " + error->message);
    }
    for (const std::size_t index : std::get<std::vector<std::size_t>>(chosen)) {
      file.sets.push_back(read.sets[index]);
    }
    return file;
  }
  if (notices && read.sets.size() > orbit::MaxSatellites)
    ReportLeftOut(machine, fileName, read.sets);
  if (read.sets.size() > orbit::MaxSatellites) read.sets.resize(orbit::MaxSatellites);
  file.sets = std::move(read.sets);
  return file;
}

}  // namespace

FileSatellites PreviewSatellites(Program& program, const std::string& fileName) {
  orbit::SatelliteTable table = program.satellites;
  return ReadSatellites(program, fileName, false, table);
}

double LoadSatellites(Program& program) {
  platform::Machine& machine = program.machine;
  const std::string& fileName = program.settings.elementsFileName;
  program.gpSatellites = {};

  const FileSatellites file = ReadSatellites(program, fileName, true, program.satellites);
  if (file.classical) return file.aspectRatio;

  const double epochJd = program.settings.epochJd;
  const int count = static_cast<int>(file.sets.size());
  program.satellites.count = static_cast<std::int16_t>(count);
  for (int k = 1; k <= count; ++k) {
    const orbit::MeanElements& set = file.sets[static_cast<std::size_t>(k - 1)];
    GpSatellite satellite{
        .name = set.name,
        .catalogNumber = set.catalogNumber,
        .model = orbit::InitializeSgp4(set),
        .epochFromSet_min = ((epochJd - set.epochJd) - set.epochJdFraction) * kMinutesPerDay,
    };
    const double days = satellite.epochFromSet_min / kMinutesPerDay;
    if (std::fabs(days) > kGpFreshDays) {
      std::ostringstream notice;
      notice << SatelliteLabel(k, satellite) << ": the epoch is " << DaysText(std::fabs(days))
             << " days " << (days > 0 ? "after" : "before")
             << " that of its element set (more than " << kGpFreshDays
             << "): expect errors of kilometres or more";
      machine.Notice(notice.str());
    }
    const Sgp4State epochState = GpState(satellite, epochJd, 0);
    if (epochState.error != orbit::Sgp4Error::None) {
      machine.Fatal(SatelliteLabel(k, satellite) +
                    ": its element set cannot be propagated to the epoch (" +
                    orbit::Describe(epochState.error) + ")");
    }
    orbit::SatelliteRecord& record = program.satellites.record(k);
    record.colour = kGpColours[static_cast<std::size_t>(k - 1)];
    record.elements = {};
    record.state = epochState.state;
    program.gpSatellites[static_cast<std::size_t>(k - 1)] = std::move(satellite);
  }
  return kGpAspectRatio;
}

}  // namespace orbigon::app
