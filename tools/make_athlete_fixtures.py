#!/usr/bin/env python3
"""Writes keyed archives of the athlete and its log in older forms with Python's
plistlib into tests/data/library. Run it again only when the fixtures are meant
to change:  tools/make_athlete_fixtures.py [output folder]"""

import os
import sys
from datetime import datetime, timezone

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402
from make_library_fixtures import tiff_rgba  # noqa: E402

ATHLETE = ("TarvikAthlete", "NSObject")
ENTRY = ("TarvikAthleteWeightHistoryItem", "NSObject")
MUTABLE_ARRAY = ("NSMutableArray", "NSArray", "NSObject")
MUTABLE_SET = ("NSMutableSet", "NSSet", "NSObject")
FLAGS = ["didCleanupHistoryVersion302", "historyUpdatedV23", "historyUpdatedV503"]
REFERENCE = datetime(2001, 1, 1, tzinfo=timezone.utc)
YEAR = 31557600.0


def seconds(year, month, day, hour=8, minute=0):
    return (datetime(year, month, day, hour, minute, tzinfo=timezone.utc) - REFERENCE).total_seconds()


def date(a, time):
    return a.obj(("NSDate", "NSObject"), **{"NS.time": time})


def entry(a, time, flags=0, inline=None, **values):
    """Numbers become number objects (ints stay integers); texts and objects are passed as UIDs.
    `inline` values are written into the entry itself, as plain doubles and integers are."""
    fields = {"date": date(a, time), "flags": flags}
    fields.update(inline or {})
    for key, value in values.items():
        fields[key] = a.add(value) if isinstance(value, (int, float, str)) else value
    return a.obj(ENTRY, **fields)


def athlete(a, path, entries, missing=(), birthday=None, removed=None, **keys):
    fields = {"name": a.add("Kim"), "gender": 1, "birthDayIsDefault": False,
              "weightHistory": a.array(entries, MUTABLE_ARRAY)}
    if birthday is not None:
        fields["birthDay"] = date(a, birthday)
    if removed is not None:
        fields["removedHistoryItemDates"] = a.array([date(a, t) for t in removed], MUTABLE_SET)
    for flag in FLAGS:
        if flag not in missing:
            fields[flag] = True
    fields.update(keys)
    a.write(path, {"athlete": a.obj(ATHLETE, **fields)})


def image(a, tiff_bytes):
    bitmap = a.obj(("NSBitmapImageRep", "NSImageRep", "NSObject"), NSTIFFRepresentation=a.add(tiff_bytes))
    representation = a.array([a.add(0), bitmap])
    return a.obj(("NSImage", "NSObject"), NSReps=a.array([representation], MUTABLE_ARRAY), NSImageFlags=0)


def zero_resting_rates(path, with_one_value):
    """Before "historyUpdatedV23" a resting heart rate of 0 stood for none."""
    a = Archive()
    entries = [entry(a, seconds(2012, 3, day), nweight=70.0 + day, restingHeartrate=0, maximumHeartrate=180)
               for day in (1, 2, 3)]
    if with_one_value:
        entries.append(entry(a, seconds(2012, 3, 4), nweight=74.0, restingHeartrate=52))
    athlete(a, path, entries, missing=("historyUpdatedV23",))


def duplicates(path):
    """Before the clean-up of version 3.0.2: duplicates of 1 May, and two entries of 2 May
    that differ only in their notes."""
    a = Archive()
    first, second = seconds(2020, 5, 1), seconds(2020, 5, 2)
    entries = [
        entry(a, first, nweight=70.0),
        entry(a, first, nweight=70.0, restingHeartrate=52),
        entry(a, first, nweight=70.0),
        entry(a, second, nweight=71.0, plainNotes="after the race"),
        entry(a, second, nweight=71.0),
        entry(a, second, nweight=71.0, plainNotes="sore legs"),
    ]
    athlete(a, path, entries, missing=("didCleanupHistoryVersion302",))


def implausible_maximum_rates(path):
    """Before "historyUpdatedV503": born 30 years before the entries, whose limit is 161."""
    a = Archive()
    day = seconds(2020, 6, 1)
    entries = [entry(a, day, maximumHeartrate=160), entry(a, day + 86400, maximumHeartrate=161)]
    athlete(a, path, entries, missing=("historyUpdatedV503",), birthday=day - 30 * YEAR)


def legacy_forms(path):
    """Keys of earlier versions: "weight" as a plain double, formatted "notes", image objects,
    no removed dates, no service time stamps."""
    a = Archive()
    notes = a.obj(("NSAttributedString", "NSObject"), NSString=a.add("Felt strong\non the hills"))
    entries = [
        entry(a, seconds(2011, 1, 10), inline={"weight": 0.0}, restingHeartrate=48),
        entry(a, seconds(2011, 1, 11), inline={"weight": 72.5}, notes=notes, flags=6, flagNotes="knee",
              picture=image(a, tiff_rgba(4, 3, (20, 200, 40, 255)))),
        entry(a, seconds(2011, 1, 12), bloodPressureSystolic=120, bodyFatPercent=18.5),
    ]
    athlete(a, path, entries, birthday=seconds(1980, 2, 29), size=a.add(1.82),
            picture=image(a, tiff_rgba(5, 2, (200, 40, 20, 255))))


def current_form(path):
    """The keys this version writes, with a removed date and service time stamps."""
    a = Archive()
    entries = [entry(a, seconds(2023, 9, 1), nweight=68.25, VO2max=55, mood=3.0, lactateThresholdPace=4.2,
                     thresholdSourceActivityTypeId="Running", hemoglobinA1c=5.4)]
    athlete(a, path, entries, birthday=seconds(1990, 7, 1), removed=[seconds(2023, 8, 30)], syncUsingFitbit=True,
            lastWithingsTimeStamp=date(a, seconds(2023, 9, 1, 6)))


def wrong_class(path):
    """A birthday that is a number: the part cannot be read."""
    a = Archive()
    athlete(a, path, [entry(a, seconds(2020, 1, 1), nweight=70.0)], birthDay=a.add(7))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    zero_resting_rates(os.path.join(folder, "athlete-before-v23.archive"), False)
    zero_resting_rates(os.path.join(folder, "athlete-before-v23-with-value.archive"), True)
    duplicates(os.path.join(folder, "athlete-duplicates.archive"))
    implausible_maximum_rates(os.path.join(folder, "athlete-before-v503.archive"))
    legacy_forms(os.path.join(folder, "athlete-legacy-forms.archive"))
    current_form(os.path.join(folder, "athlete-current-form.archive"))
    wrong_class(os.path.join(folder, "athlete-wrong-class.archive"))


if __name__ == "__main__":
    main()
