#!/usr/bin/python3
"""States of python-sgp4 (an independent SGP4, 'improved' mode, WGS72) for the SGP4 tests.

Reads lines of: epoch Julian date, its fraction, bstar (1/Earth radii), inclination, node,
eccentricity, perigee, mean anomaly (degrees), mean motion (rev/day), minutes from the epoch.
Writes for each: the error at the epoch, the error at the time, position (km), velocity (km/s).
"""
import math
import sys

from sgp4.api import WGS72, Satrec

for line in sys.stdin:
    jd, fraction, bstar, incl, node, ecc, perigee, anomaly, motion, minutes = map(float, line.split())
    satellite = Satrec()
    satellite.sgp4init(WGS72, 'i', 1, (jd + fraction) - 2433281.5, bstar, 0.0, 0.0, ecc,
                       math.radians(perigee), math.radians(incl), math.radians(anomaly),
                       motion / (1440.0 / (2.0 * math.pi)), math.radians(node))
    epoch_error, _, _ = satellite.sgp4_tsince(0.0)
    error, position, velocity = satellite.sgp4_tsince(minutes)
    print(epoch_error, error, *('%.17g' % x for x in (*position, *velocity)))
