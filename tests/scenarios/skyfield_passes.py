#!/usr/bin/python3
"""Passes of element sets over observers by python3-skyfield, an independent tracker library,
for the pass tests.

Reads lines of: the two TLE lines (separated by '|'), latitude (deg), longitude (deg),
height (m), horizon (deg), start and end as Julian dates of Universal Time, separated by ';'.
Universal Time is taken as both UTC and UT1 (a fixed delta T that makes them equal), as the
program takes it. Writes for each line the elevations (deg) at the start and the end, then
the passes found, one per line: rise, culmination, set (Julian dates; '-' where the pass is
cut by the span), azimuth at rise, elevation and azimuth at the culmination, azimuth at set
(degrees), then the start and the end of the first stretch in which the satellite can be
seen by eye ('-' '-' when none): its Sun's centre above the Earth's limb (a sphere of
6378.14 km, the program's shadow) while the Sun is 6 degrees or more below the observer's
horizon, the Sun from ERFA's Earth ephemeris (eraEpv00) in skyfield's GCRS; then a line
'end'. Skyfield's event times (good to about a second) are refined here by bisection on
its own elevations, to a millisecond.
"""
import math
import sys

import erfa
from skyfield.api import EarthSatellite, load, wgs84

AU_KM = 149597870.7
EARTH_RADIUS_KM = 6378.14

SECOND = 1 / 86400.0

for line in sys.stdin:
    tle, lat, lon, height, horizon, start, end = line.rstrip('\n').split(';')
    horizon = float(horizon)
    # TT - UT1 = 32.184 s + the leap seconds of the day makes UT1 = UTC.
    leap = round(float(load.timescale().ut1_jd(float(start))._leap_seconds()))
    ts = load.timescale(delta_t=32.184 + leap)
    line1, line2 = tle.split('|')
    satellite = EarthSatellite(line1, line2, 'sat', ts)
    place = wgs84.latlon(float(lat), float(lon), elevation_m=float(height))
    difference = satellite - place

    def altitude(jd):
        return difference.at(ts.ut1_jd(jd)).altaz()[0].degrees

    def crossing(jd):
        a, b = jd - 3 * SECOND, jd + 3 * SECOND
        fa = altitude(a) - horizon
        if fa * (altitude(b) - horizon) > 0:
            return jd
        while b - a > 1e-3 * SECOND:
            m = 0.5 * (a + b)
            if (altitude(m) - horizon) * fa > 0:
                a = m
            else:
                b = m
        return 0.5 * (a + b)

    def top(jd):
        a, b = jd - 5 * SECOND, jd + 5 * SECOND
        while b - a > 1e-3 * SECOND:
            m1, m2 = a + (b - a) / 3, b - (b - a) / 3
            if altitude(m1) < altitude(m2):
                a = m1
            else:
                b = m2
        return 0.5 * (a + b)

    t0 = ts.ut1_jd(float(start))
    t1 = ts.ut1_jd(float(end))
    print('%.6f %.6f' % (altitude(float(start)), altitude(float(end))))
    times, events = satellite.find_events(place, t0, t1, altitude_degrees=horizon)
    passes = []
    current = None
    for t, event in zip(times, events):
        jd = crossing(t.ut1) if event != 1 else top(t.ut1)
        t = ts.ut1_jd(jd)
        alt, az, _ = difference.at(t).altaz()
        if event == 0:
            current = {'rise': t.ut1, 'rise_az': az.degrees}
        elif event == 1:
            if current is None:
                current = {}
            if alt.degrees > current.get('top', -99):
                current.update(top=alt.degrees, top_az=az.degrees, top_t=t.ut1)
        else:
            if current is None:
                current = {}
            current.update(set=t.ut1, set_az=az.degrees)
            passes.append(current)
            current = None
    if current is not None:
        passes.append(current)
    def visible(jd):
        t = ts.ut1_jd(jd)
        heliocentric, _ = erfa.epv00(t.tdb, 0.0)
        sun = [-AU_KM * x for x in heliocentric[0]]
        sat = satellite.at(t).position.km
        # The Sun's centre hidden: the segment from the satellite toward it meets the sphere.
        d = [sun[i] - sat[i] for i in range(3)]
        dd = sum(x * x for x in d)
        k = -sum(sat[i] * d[i] for i in range(3)) / dd
        if 0 < k < 1:
            closest = [sat[i] + k * d[i] for i in range(3)]
            if sum(x * x for x in closest) < EARTH_RADIUS_KM ** 2:
                return False
        observer = place.at(t).position.km
        local = place.rotation_at(t).dot([sun[i] - observer[i] for i in range(3)])
        return local[2] / math.sqrt(sum(x * x for x in local)) <= math.sin(math.radians(-6))

    def stretch(rise, set_):
        step = 5 * SECOND
        t, start, previous = rise, None, visible(rise)
        if previous:
            start = rise
        while t < set_:
            u = min(t + step, set_)
            now = visible(u)
            if now != previous:
                a, b = t, u
                while b - a > 1e-2 * SECOND:
                    m = 0.5 * (a + b)
                    if visible(m) == previous:
                        a = m
                    else:
                        b = m
                if now:
                    start = 0.5 * (a + b)
                else:
                    return start, 0.5 * (a + b)
            t, previous = u, now
        return (start, set_) if start is not None else (None, None)

    for p in passes:
        rise = p.get('rise', float(start))
        set_ = p.get('set', float(end))
        p['vis'] = stretch(rise, set_)
        fields = [p.get('rise'), p.get('top_t'), p.get('set'), p.get('rise_az'), p.get('top'),
                  p.get('top_az'), p.get('set_az'), p['vis'][0], p['vis'][1]]
        print(' '.join('-' if f is None else '%.10f' % f for f in fields))
    print('end')
    sys.stdout.flush()
