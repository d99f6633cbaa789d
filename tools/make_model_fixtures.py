#!/usr/bin/env python3
"""Writes keyed archives of track points in older and current forms with
Python's plistlib into tests/data/model. Run it again only when the fixtures
are meant to change:  tools/make_model_fixtures.py [output folder]"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402

POINT = ("TrackPoint", "NSObject")
COORDINATE = ("GeoCoordinate", "NSObject")


def date(a, seconds):
    return a.obj(("NSDate", "NSObject"), **{"NS.time": seconds})


def legacy_points(a):
    s = a.add
    # Numbers as their 8 in-memory bytes; integers under plain keys; flags as booleans;
    # the balance as the right side's share.
    old_coordinate = a.obj(COORDINATE, latitude=struct.pack("<d", 47.25), longitude=struct.pack("<d", 8.5),
                           altitudeRaw=struct.pack("<d", 412.5), altitude=struct.pack("<d", 410.0), isIgnored=True)
    first = a.obj(POINT, coordinate=old_coordinate, timeStamp=date(a, 600000000.0), heartrate=15, cadence=-1,
                  power=210, isStop=True, isSplitPoint=True, leftRightBalance=s(48))
    # A latitude of the wrong length reads as 0; a missing cadence reads as 0.
    short_coordinate = a.obj(COORDINATE, GD=False, latitude=struct.pack("<f", 47.25),
                             longitude=struct.pack("<d", 8.5))
    second = a.obj(POINT, coordinate=short_coordinate, heartrate=150, pointFlags=2, nheartrate=s(99))
    return a.array([first, second])


def current_point(a):
    s = a.add
    coordinate = a.obj(COORDINATE, GD=True, latitude=47.5, longitude=8.25, altitudeRaw=400.0)
    backup = a.obj(POINT, coordinate=a.obj(COORDINATE, GD=True), timeStamp=date(a, 5.0), pointFlags=0,
                   nheartrate=s(140))
    return a.obj(POINT, coordinate=coordinate, timeStamp=date(a, 600000010.0), timeStampOffset=0.25,
                 distance=s(12.5), speed=s(3), nheartrate=s(150), ncadence=s(88.5), pointFlags=4, backup=backup,
                 leftRightBalance_leftBased=s(51), gearInfo=285684226)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "model")
    os.makedirs(folder, exist_ok=True)
    a = Archive()
    top = {"legacy": legacy_points(a), "current": current_point(a)}
    a.write(os.path.join(folder, "points.archive"), top)


if __name__ == "__main__":
    main()
