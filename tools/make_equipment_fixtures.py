#!/usr/bin/env python3
"""Writes keyed archives of the equipment store in older forms with Python's plistlib
into tests/data/library. Run it again only when the fixtures are meant to change:
tools/make_equipment_fixtures.py [output folder]"""

import os
import sys
from datetime import datetime, timezone

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402
from make_library_fixtures import tiff_rgba  # noqa: E402

STORE = ("TarvikEquipment", "NSObject")
ITEM = ("Equipment", "NSObject")
CHECK = ("MaintenanceCheck", "NSObject")
MUTABLE_ARRAY = ("NSMutableArray", "NSArray", "NSObject")
SET = ("NSSet", "NSObject")
REFERENCE = datetime(2001, 1, 1, tzinfo=timezone.utc)
SHOES = "0D6F1E2A-3B4C-4D5E-8F60-718293A4B5C6"
BIKE = "7A8B9C0D-1E2F-4A3B-8C4D-5E6F7A8B9C0D"
GONE = "11111111-2222-4333-8444-555555555555"


def seconds(year, month, day):
    return (datetime(year, month, day, 8, 0, tzinfo=timezone.utc) - REFERENCE).total_seconds()


def date(a, time):
    return a.obj(("NSDate", "NSObject"), **{"NS.time": time})


def image(a, tiff_bytes):
    bitmap = a.obj(("NSBitmapImageRep", "NSImageRep", "NSObject"), NSTIFFRepresentation=a.add(tiff_bytes))
    representation = a.array([a.add(0), bitmap])
    return a.obj(("NSImage", "NSObject"), NSReps=a.array([representation], MUTABLE_ARRAY), NSImageFlags=0)


def decimal(a, mantissa, exponent):
    return a.obj(("NSDecimalNumber", "NSNumber", "NSValue", "NSObject"),
                 **{"NS.mantissa": mantissa.to_bytes(16, "little"), "NS.mantissa.bo": 1, "NS.exponent": exponent,
                    "NS.length": 1, "NS.negative": False, "NS.compact": True})


def check(a, check_type, value, fired=False, message=None):
    fields = {"type": check_type, "fired": fired, "value": value}
    if message is not None:
        fields["message"] = a.add(message)
    return a.obj(CHECK, **fields)


def store(a, path, items, **keys):
    fields = {"items": a.array(items, MUTABLE_ARRAY)}
    fields.update(keys)
    a.write(path, {"equipment": a.obj(STORE, **fields)})


def legacy_forms(path):
    """Before the type ids: a type name under "activityType", the picture as an image object,
    formatted notes, a price in the decimal form, tombstones of a present and a gone item."""
    a = Archive()
    s = a.add
    notes = a.obj(("NSAttributedString", "NSObject"), NSString=s("New laces\nin May"))
    shoes = a.obj(ITEM, uniqueId=s(SHOES), name=s("Pegasus"), brand=s("Nike"), activityType=s("Running"),
                  picture=image(a, tiff_rgba(6, 4, (30, 90, 200, 255))), notes=notes, price=decimal(a, 1999, -2),
                  purchasedOn=date(a, seconds(2019, 4, 2)), distance=s(412000.5), usageCount=s(57),
                  initialDistance=s(12000), tags=a.array([s("road"), s("race")]), rating=s(4),
                  maintenanceChecks=a.array([check(a, 0, s(500000.0), message="Replace the shoes"),
                                             check(a, 3, date(a, seconds(2020, 1, 1)), fired=True)], MUTABLE_ARRAY))
    bike = a.obj(ITEM, uniqueId=s(BIKE), name=s("Domane"), activityType=s("Biking"), retired=s(True), weight=s(8.5),
                 partIds=a.array([s(SHOES)]))
    store(a, path, [shoes, bike],
          deletedEquipmentIdsGlobal=a.array([s(SHOES), s(GONE)], SET),
          deletedEquipmentIdsLocal=a.array([s(BIKE)], SET))


def wrong_class(path):
    """A name that is a number: the part cannot be read."""
    a = Archive()
    store(a, path, [a.obj(ITEM, uniqueId=a.add(SHOES), name=a.add(7))], didUpgradeActivityTypesToV3=True)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    legacy_forms(os.path.join(folder, "equipment-legacy-forms.archive"))
    wrong_class(os.path.join(folder, "equipment-wrong-class.archive"))


if __name__ == "__main__":
    main()
