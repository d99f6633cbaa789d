#!/usr/bin/env python3
"""Writes a small legacy single-file document with Python's plistlib into
tests/data/import: two activities with inline tracks, one of a type the built-in
types lack and both with equipment as free text, as the oldest files stored them
(no type or equipment store of their own). Run it again only when the fixture is
meant to change:  tools/make_import_fixtures.py [output folder]"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402

POINT = ("TrackPoint", "NSObject")
COORDINATE = ("GeoCoordinate", "NSObject")
ACTIVITY = ("Activity", "NSObject")


def date(a, seconds):
    return a.obj(("NSDate", "NSObject"), **{"NS.time": seconds})


def track(a, start, latitude, count):
    points = []
    for index in range(count):
        coordinate = a.obj(COORDINATE, GD=True, latitude=latitude + index * 0.0005, longitude=8.5,
                           altitudeRaw=400.0 + index)
        points.append(a.obj(POINT, coordinate=coordinate, timeStamp=date(a, start + index * 10.0),
                            timeStampOffset=float(index * 10), nheartrate=a.add(120 + index), pointFlags=0))
    return a.array(points)


def activity(a, unique_id, start, type_name, equipment, latitude):
    s = a.add
    return a.obj(ACTIVITY, uniqueId=s(unique_id), date=date(a, start), activityType=s(type_name),
                 equipment=s(equipment), track=track(a, start, latitude, 6))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "import")
    os.makedirs(folder, exist_ok=True)
    a = Archive()
    activities = a.array([
        activity(a, "LEGACY-ACTIVITY-1", 650000000.0, "Running", "Red Shoes", 47.25),
        activity(a, "LEGACY-ACTIVITY-2", 650090000.0, "Underwater Hockey", "Red Shoes, Snorkel", 47.5),
    ], chain=("NSMutableArray", "NSArray", "NSObject"))
    document = a.obj(("TarvikData", "NSObject"), activities=activities)
    a.write(os.path.join(folder, "legacy.tarvik"), {"data": document})


if __name__ == "__main__":
    main()
