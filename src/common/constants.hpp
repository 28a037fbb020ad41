// Physical and conversion constants shared by the time, orbit and app layers.
#pragma once

namespace orbigon {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kRadiansPerArcsecond = 4.84813681109536e-06;
inline constexpr double kFullTurn = 6.283185307179586;
inline constexpr double kSecondsPerDay = 86400.0;

inline constexpr double EarthRadius = 6378.14;                 // km, equatorial
inline constexpr double EarthGravParameter = 398600.5;         // km^3/s^2
inline constexpr double EarthRotationRate = 7.2921151467e-05;  // rad/s
inline constexpr double J2 = 0.00108263;                       // the oblateness term
inline constexpr double SunRadius = 696000.0;                  // km

}  // namespace orbigon
