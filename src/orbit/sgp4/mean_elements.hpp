// One element set of the SGP4 theory, as published in the catalogues: a two-line element
// set (TLE) or an Orbit Mean-Elements Message (OMM). These are mean elements of that
// theory, not osculating ones: only SGP4 turns them into a state.
#pragma once

#include <string>

namespace orbigon::orbit {

// Units are those of the TLE; angles in degrees.
struct MeanElements {
  std::string name;           // object name (TLE line 0, OBJECT_NAME); may be empty
  std::string catalogNumber;  // NORAD catalogue number in digits (Alpha-5 decoded)
  std::string designator;     // international designator ("98067A"); may be empty
  char classification = 'U';
  // The epoch (UTC) as a Julian date split in two, so that minutes from it keep their
  // precision: epochJd + epochJdFraction, epochJd a whole day plus 0.5.
  double epochJd = 0;
  double epochJdFraction = 0;
  double meanMotionDot = 0;   // first derivative of the mean motion / 2, rev/day^2
  double meanMotionDdot = 0;  // second derivative / 6, rev/day^3
  double bstar = 0;           // drag term, 1/Earth radii
  double inclination_deg = 0;
  double rightAscension_deg = 0;  // of the ascending node
  double eccentricity = 0;
  double argumentOfPerigee_deg = 0;
  double meanAnomaly_deg = 0;
  double meanMotion_revPerDay = 0;
  int elementSetNumber = 0;
  long revolutionNumber = 0;  // at the epoch
};

}  // namespace orbigon::orbit
