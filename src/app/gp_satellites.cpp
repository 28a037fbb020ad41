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
#include "orbit/files/gp_fields.hpp"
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

// The name a notice gives set `number` (from 1) of a file.
std::string NoticeName(const orbit::MeanElements& set, std::size_t number) {
  return !set.name.empty()            ? set.name
         : !set.catalogNumber.empty() ? set.catalogNumber
                                      : "set " + std::to_string(number);
}

// A notice names the sets after the fifth, which are not shown (`named`: the first
// kLeftOutNamed of them).
void ReportLeftOut(platform::Machine& machine, const std::string& fileName, std::size_t total,
                   const std::vector<std::string>& named) {
  const std::size_t leftOut = total - orbit::MaxSatellites;
  std::ostringstream notice;
  notice << fileName << " holds " << total << " element sets; the first " << orbit::MaxSatellites
         << " are shown and " << leftOut << (leftOut == 1 ? " is" : " are") << " left out:";
  for (std::size_t i = 0; i < named.size(); ++i) notice << (i == 0 ? " " : ", ") << named[i];
  if (leftOut > named.size()) notice << " and " << leftOut - named.size() << " more";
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
FileSatellites ReadSatellites(platform::Machine& machine, const RunOptions& options,
                              const std::string& name, bool notices,
                              orbit::SatelliteTable& classicalTable) {
  FileSatellites file;
  std::string text = platform::ReadFileStart(machine, name, kLayoutPrefix);
  const std::string fileName = platform::PathOnDisk(name).value_or(name);
  const orbit::OrbitFileLayout layout = orbit::RecogniseLayout(text);
  // A classical file: read as one, or (`tried`) already read into `classicalTable`.
  const auto classical = [&](std::optional<double> tried) {
    if (options.sgp4AtEveryStep) {
      machine.Fatal("--propagator sgp4 needs element sets (TLE or OMM); " + fileName +
                    " holds classical elements");
    }
    if (!options.objects.empty()) {
      machine.Fatal("--objects needs element sets (TLE or OMM); " + fileName +
                    " holds classical elements");
    }
    // A file that is neither (a web page, a message of the catalogue's server) is said
    // to be so before the classical reader's message.
    std::string preface;
    if (!tried && !orbit::PlausiblyClassical(text)) {
      std::string_view start = text;
      preface = fileName + " is not a TLE or OMM file (it begins " +
                orbit::QuotedForMessage(orbit::TrimBlanks(orbit::NextLine(start))) +
                "); read as a classical elements file: ";
    }
    file.classical = true;
    file.aspectRatio =
        tried ? *tried : orbit::ReadElementsFile(machine, fileName, classicalTable, preface);
    file.table = classicalTable;
    return file;
  };
  if (layout == orbit::OrbitFileLayout::Classical) return classical(std::nullopt);

  // The file is read as a stream, and only the sets that can be shown are kept: the
  // first five, or those that --objects may name; of the rest, a count and a few names.
  platform::SequentialFile stream(machine, fileName);
  if (stream.Size() > kLargestGpFile) {
    machine.Fatal("File too large", stream.path() + " is larger than " +
                                        std::to_string(kLargestGpFile >> 20) +
                                        " MiB, the most an element-set file may hold");
  }
  std::vector<orbit::MeanElements> kept;
  std::vector<std::string> leftOutNames;
  std::size_t total = 0;
  const orbit::SetSink keep = [&](orbit::MeanElements&& set) {
    ++total;
    if (!options.objects.empty()) {
      if (MayBeChosen(set, options.objects)) kept.push_back(std::move(set));
    } else if (kept.size() < orbit::MaxSatellites) {
      kept.push_back(std::move(set));
    } else if (leftOutNames.size() < kLeftOutNamed) {
      leftOutNames.push_back(NoticeName(set, total));
    }
  };
  orbit::GpElementsRead read = orbit::ReadGpElements(stream.Bytes(), layout, keep);
  stream.CheckReadError();
  stream.Close();
  read.sets = std::move(kept);
  if (notices) {
    for (const std::string& warning : read.warnings) {
      machine.Notice(fileName + ": " + warning);
    }
    if (read.unkeptWarnings > 0) {
      machine.Notice(fileName + ": " + std::to_string(read.unkeptWarnings) + " more warnings");
    }
  }
  if (!read.ok()) {
    // A classical file whose first label only begins like an XML, JSON or KVN file.
    if (orbit::MayBeClassicalAfterAll(layout)) {
      orbit::SatelliteTable table = classicalTable;
      if (const std::optional<double> ratio =
              orbit::TryReadElementsFile(machine, fileName, table)) {
        classicalTable = table;
        return classical(ratio);
      }
    }
    machine.Fatal(std::string(orbit::LayoutName(layout)) + " file " + fileName + ": " + read.error);
  }
  if (!options.objects.empty()) {
    const auto chosen = ChooseObjects(read.sets, options.objects);
    if (const auto* error = std::get_if<ObjectChoiceError>(&chosen)) {
      machine.Fatal("--objects: " + fileName + ": " + error->message);
    }
    for (const std::size_t index : std::get<std::vector<std::size_t>>(chosen)) {
      file.sets.push_back(read.sets[index]);
    }
    return file;
  }
  if (notices && total > orbit::MaxSatellites)
    ReportLeftOut(machine, fileName, total, leftOutNames);
  file.sets = std::move(read.sets);
  return file;
}

}  // namespace

FileSatellites PreviewSatellites(platform::Machine& machine, const RunOptions& options,
                                 const orbit::SatelliteTable& current,
                                 const std::string& fileName) {
  orbit::SatelliteTable table = current;
  return ReadSatellites(machine, options, fileName, false, table);
}

double LoadSatellites(platform::Machine& machine, const RunOptions& options, Selection& selection) {
  const std::string& fileName = selection.settings.elementsFileName;
  selection.gpSatellites = {};

  const FileSatellites file =
      ReadSatellites(machine, options, fileName, true, selection.satellites);
  if (file.classical) return file.aspectRatio;

  const double epochJd = selection.epoch.epochJd;
  const int count = static_cast<int>(file.sets.size());
  selection.satellites.count = static_cast<std::int16_t>(count);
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
    orbit::SatelliteRecord& record = selection.satellites.record(k);
    record.colour = kGpColours[static_cast<std::size_t>(k - 1)];
    record.elements = {};
    record.state = epochState.state;
    selection.gpSatellites[static_cast<std::size_t>(k - 1)] = std::move(satellite);
  }
  return kGpAspectRatio;
}

}  // namespace orbigon::app
