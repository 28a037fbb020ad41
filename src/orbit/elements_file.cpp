#include "orbit/elements_file.hpp"

#include <string>

#include "common/constants.hpp"
#include "platform/sequential_file.hpp"

namespace orbigon::orbit {

namespace {

double ReadLabelledReal(platform::SequentialFile& file) {
  file.ReadText();
  return file.ReadReal();
}

std::int16_t ReadLabelledInteger(platform::SequentialFile& file) {
  file.ReadText();
  return file.ReadInteger();
}

}  // namespace

double ReadElementsFile(platform::Machine& machine, std::string_view fileName,
                        SatelliteTable& table) {
  platform::SequentialFile file(machine, fileName);

  const double aspectRatio = ReadLabelledReal(file);
  if (!(aspectRatio > 0.0)) machine.Fatal("Aspect ratio must be greater than zero");

  const std::int16_t count = ReadLabelledInteger(file);
  if (count < 0) machine.Fatal("Subscript out of range");
  if (count > MaxSatellites) {
    machine.Fatal("Too many satellites: at most " + std::to_string(MaxSatellites));
  }

  // The angles are read in degrees and converted once the file is closed.
  SatelliteTable read = table;
  read.count = count;
  for (int k = 1; k <= count; ++k) {
    SatelliteRecord& satellite = read.record(k);
    satellite.colour = ReadLabelledInteger(file);
    ElementSet& e = satellite.elements;
    e.semimajorAxis = ReadLabelledReal(file);
    e.eccentricity = ReadLabelledReal(file);
    e.inclination = ReadLabelledReal(file);
    e.argumentOfPerigee = ReadLabelledReal(file);
    e.rightAscension = ReadLabelledReal(file);
    e.trueAnomaly = ReadLabelledReal(file);
  }
  file.Close();

  for (int k = 1; k <= count; ++k) {
    ElementSet& e = read.record(k).elements;
    e.inclination *= kRadiansPerDegree;
    e.argumentOfPerigee *= kRadiansPerDegree;
    e.rightAscension *= kRadiansPerDegree;
    e.trueAnomaly *= kRadiansPerDegree;
  }
  table = read;
  return aspectRatio;
}

}  // namespace orbigon::orbit
