#!/usr/bin/env python3
"""Writes keyed archives of activity types in older forms with Python's plistlib
into tests/data/library. Run it again only when the fixtures are meant to
change:  tools/make_library_fixtures.py [output folder]"""

import os
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402

STORE = ("TarvikActivityTypes", "NSObject")
TYPE = ("TarvikActivityType", "NSObject")
FLAGS = ["updated_v322", "updated_v340", "updated_v400", "updated_v400_nauticalUnits", "updated_v440",
         "updated_v500", "updated_v512_alwaysUsesLocalTimezone", "updated_v531"]


def tiff_rgba(width, height, pixel):
    """An uncompressed little-endian RGBA TIFF filled with one colour."""
    data = bytes(pixel) * (width * height)
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 4, None), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, None), (277, 3, 1, 4), (278, 3, 1, height), (279, 4, 1, len(data)), (284, 3, 1, 1),
               (338, 3, 1, 2)]
    ifd_size = 2 + 12 * len(entries) + 4
    bits_at = 8 + ifd_size
    data_at = bits_at + 8
    out = b"II*\x00" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
        elif tag == 273:
            value = data_at
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0) + struct.pack("<4H", 8, 8, 8, 8) + data
    return out


def activity_type(a, uid=None, name=None, category="AC:Misc", image_name="atb_other", **keys):
    s = a.add
    fields = {"imageName": s(image_name), "category": s(category)}
    if uid is not None:
        fields["uniqueId"] = s(uid)
    if name is not None:
        fields["name"] = s(name)
    fields.update(keys)
    return a.obj(TYPE, **fields)


def store(a, path, types, missing=(), **keys):
    fields = {"items": a.array(types, ("NSMutableArray", "NSArray", "NSObject"))}
    for flag in FLAGS:
        if flag not in missing:
            fields[flag] = True
    fields.update(keys)
    a.write(path, {"activityTypes": a.obj(STORE, **fields)})


def before_v531(path):
    a = Archive()
    types = [activity_type(a, "Biking", "Biking", "AC:Biking", "atb_biking", intensityAssignment=2),
             activity_type(a, "Running", "Running", "AC:Running", "atb_running", intensityAssignment=4)]
    store(a, path, types, missing=("updated_v531",), defaultTypeId=a.add("Running"))


def before_nautical_units(path):
    """Fishing was removed by the user; the other three types get nautical units."""
    a = Archive()
    types = [activity_type(a, uid, uid, "AC:Water Sports", usesNauticalUnits=False)
             for uid in ("Sailing", "Power Boating")]
    types.append(activity_type(a, "Flying", "Flying", "AC:Misc"))
    store(a, path, types, missing=("updated_v400_nauticalUnits",))


def legacy_forms(path):
    a = Archive()
    s = a.add
    counter = a.obj(("TarvikActivityTypeAchievementCounter", "NSObject"), numberOfActivities=3, sumDistance=12000.0,
                    sumDuration=3600.0)
    pending = a.array([s("kTarvikActivityTypeAchievementDistanceKey")], ("NSSet", "NSObject"))
    types = [
        activity_type(a, "A", None, image_name="atb_biking.png"),
        activity_type(a, "B", "Named", image_name="atb_biking.png.png", inactive=True),
        activity_type(a, "C", "", pendingAchievements=pending, importCounter=counter, numberOfAchievements=2),
        activity_type(a, None, "Without Id"),
    ]
    store(a, path, types)


def legacy_images(path):
    a = Archive()
    s = a.add

    def image(tiff_bytes):
        bitmap = a.obj(("NSBitmapImageRep", "NSImageRep", "NSObject"), NSTIFFRepresentation=s(tiff_bytes))
        representation = a.array([s(0), bitmap])
        return a.obj(("NSImage", "NSObject"), NSReps=a.array([representation], ("NSMutableArray", "NSArray", "NSObject")),
                     NSImageFlags=0)

    types = [activity_type(a, "Pictured", "Pictured", image=image(tiff_rgba(4, 3, (200, 40, 20, 255)))),
             activity_type(a, "Damaged", "Damaged", image=image(b"II*\x00not a tiff"))]
    store(a, path, types)


def wrong_class(path):
    a = Archive()
    store(a, path, [activity_type(a, "Biking", "Biking")], defaultTypeId=a.add(7))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    before_v531(os.path.join(folder, "types-before-v531.archive"))
    before_nautical_units(os.path.join(folder, "types-before-nautical-units.archive"))
    legacy_forms(os.path.join(folder, "types-legacy-forms.archive"))
    legacy_images(os.path.join(folder, "types-legacy-images.archive"))
    wrong_class(os.path.join(folder, "types-wrong-class.archive"))


if __name__ == "__main__":
    main()
