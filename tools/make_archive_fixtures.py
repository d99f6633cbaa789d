#!/usr/bin/env python3
"""Writes small keyed archives with Python's plistlib, an implementation
independent of ours, into tests/data/archive. Run it again only when the
fixtures are meant to change:  tools/make_archive_fixtures.py [output folder]"""

import os
import plistlib
import sys
import uuid
from plistlib import UID


def as_xml_references(value):
    """plistlib writes no UIDs in XML; keyed archives spell them {"CF$UID": n} there."""
    if isinstance(value, UID):
        return {"CF$UID": value.data}
    if isinstance(value, dict):
        return {k: as_xml_references(v) for k, v in value.items()}
    if isinstance(value, list):
        return [as_xml_references(v) for v in value]
    return value


class Archive:
    """Builds the object table of a keyed archive by hand."""

    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def reserve(self):
        return self.add(None)

    def put(self, uid, value):
        self.objects[uid.data] = value

    def cls(self, *chain):
        if chain[0] not in self.classes:
            self.classes[chain[0]] = self.add({"$classname": chain[0], "$classes": list(chain)})
        return self.classes[chain[0]]

    def obj(self, chain, **keys):
        keys["$class"] = self.cls(*chain)
        return self.add(keys)

    def array(self, items, chain=("NSArray", "NSObject")):
        return self.obj(chain, **{"NS.objects": list(items)})

    def dictionary(self, pairs, chain=("NSDictionary", "NSObject")):
        return self.obj(chain, **{"NS.keys": [k for k, _ in pairs], "NS.objects": [v for _, v in pairs]})

    def write(self, path, top, fmt=plistlib.FMT_BINARY, header=None):
        archive = {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": top, "$objects": self.objects}
        for key, value in (header or {}).items():
            if value is None:
                del archive[key]
            else:
                archive[key] = value
        if fmt == plistlib.FMT_XML:
            archive = as_xml_references(archive)
        with open(path, "wb") as out:
            plistlib.dump(archive, out, fmt=fmt, sort_keys=True)


def values_archive(path):
    a = Archive()
    s = a.add
    pairs = [
        (s("string"), s("hello")),
        (s("unicode"), s("Zürich – 東京")),
        (s("int"), s(42)),
        (s("negative"), s(-7)),
        (s("big"), s(5000000000)),
        (s("huge"), s(18446744073709551615)),
        (s("real"), s(2.5)),
        (s("wholeReal"), s(3.0)),
        (s("yes"), s(True)),
        (s("date"), a.obj(("NSDate", "NSObject"), **{"NS.time": 600000000.5})),
        (s("data"), s(b"\x00\x01\xfe")),
        (s("mutableData"), a.obj(("NSMutableData", "NSData", "NSObject"), **{"NS.data": b"abc"})),
        (s("mutableString"), a.obj(("NSMutableString", "NSString", "NSObject"), **{"NS.string": "grow"})),
        (s("nested"), a.array([s(1), s("two"), a.array([s(3.5)], ("NSMutableArray", "NSArray", "NSObject"))])),
        (s("null"), a.obj(("NSNull", "NSObject"))),
        (s("uuid"), a.obj(("NSUUID", "NSObject"),
                          **{"NS.uuidbytes": uuid.UUID("0F8FAD5B-D9CB-469F-A165-70867728950E").bytes})),
        (s("url"), a.obj(("NSURL", "NSObject"), **{"NS.base": UID(0), "NS.relative": s("https://example.org/a?b=1")})),
        (s("color"), a.obj(("NSColor", "NSObject"), NSColorSpace=1, NSRGB=b"0.25 0.5 0.75 1\x00")),
        (s("white"), a.obj(("NSColor", "NSObject"), NSColorSpace=3, NSWhite=b"0.5\x00")),
        (s("decimal"), a.obj(("NSDecimalNumber", "NSNumber", "NSValue", "NSObject"),
                             **{"NS.mantissa": (12345).to_bytes(16, "little"), "NS.mantissa.bo": 1,
                                "NS.exponent": -2, "NS.length": 1, "NS.negative": True, "NS.compact": True})),
        (s("text"), a.obj(("NSAttributedString", "NSObject"), NSString=s("styled"))),
    ]
    root = a.dictionary(pairs, ("NSMutableDictionary", "NSDictionary", "NSObject"))
    a.write(path, {"root": root, "nothing": UID(0), "count": 3, "ratio": 0.5, "enabled": False})


def collections_archive(path):
    a = Archive()
    s = a.add
    null = a.obj(("NSNull", "NSObject"))
    top = {
        "setWithNull": a.array([s("a"), null, s("b")], ("NSSet", "NSObject")),
        "plainSet": a.array([s("x"), s("y")], ("NSSet", "NSObject")),
        "mutableSet": a.array([s("m")], ("NSMutableSet", "NSSet", "NSObject")),
        "mutableArray": a.array([s("p"), s("q")], ("NSMutableArray", "NSArray", "NSObject")),
        "array": a.array([s("p"), s("q")]),
        "arrayWithNull": a.array([s("p"), null]),
        "strings": a.array([s("one"), s(2)]),
        "orderedSet": a.array([s(3), s(1)], ("NSMutableOrderedSet", "NSOrderedSet", "NSObject")),
        "numbers": a.array([s(1), s(2.5), s(False)]),
        "dataObjects": a.array([s(b"\x01"), s(b"\x02")]),
    }
    a.write(path, top)


def xml_archive(path):
    """The XML form of a keyed archive (references as CF$UID dictionaries)."""
    a = Archive()
    s = a.add
    root = a.array([s("xml"), s(7), a.obj(("NSDate", "NSObject"), **{"NS.time": 86400.0})])
    a.write(path, {"root": root}, plistlib.FMT_XML)


def custom_archive(path):
    """Two track points, the second referring to the first, under a class chain."""
    a = Archive()
    s = a.add
    chain = ("FixturePoint", "FixtureBase", "NSObject")
    first = a.obj(chain, lat=47.5, lon=8.25, index=1, flag=True, name=s("start"), child=UID(0),
                  when=a.obj(("NSDate", "NSObject"), **{"NS.time": 1000.0}))
    second = a.obj(chain, lat=-33.875, lon=151.25, index=2, flag=False, name=s("end"), child=first)
    points = a.array([first, second], ("NSMutableArray", "NSArray", "NSObject"))
    # An object of a class the reader does not know, with a known superclass.
    legacy = a.obj(("FixtureLegacyPoint", "FixturePoint", "FixtureBase", "NSObject"), lat=1.0, lon=2.0, index=3,
                   name=s("old"), child=UID(0))
    a.write(path, {"root": points, "legacy": legacy})


def damaged_archives(folder):
    """Each is well-formed as a property list but broken as an archive."""
    a = Archive()
    slot = a.reserve()
    a.put(slot, {"NS.objects": [slot], "$class": a.cls("NSArray", "NSObject")})
    a.write(os.path.join(folder, "damaged-cycle.archive"), {"root": slot})

    a = Archive()
    a.write(os.path.join(folder, "damaged-reference.archive"), {"root": UID(99)})

    a = Archive()
    wrong = a.add([1, 2, 3])
    a.write(os.path.join(folder, "damaged-type.archive"), {"root": wrong})

    a = Archive()
    arr = a.array([a.add("x")])
    a.put(arr, {"NS.objects": "not an array", "$class": a.cls("NSArray", "NSObject")})
    a.write(os.path.join(folder, "damaged-members.archive"), {"root": arr})

    a = Archive()
    unknown = a.obj(("NoSuchClass", "NSObject"))
    a.write(os.path.join(folder, "damaged-class.archive"), {"root": unknown})

    a = Archive()
    broken = a.add({"NS.objects": [], "$class": UID(1)})  # its class is itself
    a.write(os.path.join(folder, "damaged-classref.archive"), {"root": broken})


def unexpected_archives(folder):
    """Well-formed archives that are not what a reader asked for; each has a string under "root"
    unless said otherwise. The null root is an archived nil, which is a valid answer."""
    def one(name, top=None, header=None):
        a = Archive()
        a.write(os.path.join(folder, name), top if top is not None else {"root": a.add("text")}, header=header)

    a = Archive()
    a.write(os.path.join(folder, "missing-root.archive"), {"other": a.add("text")})
    one("null-root.archive", {"root": UID(0)})
    one("foreign-version.archive", header={"$version": 99999})
    one("missing-version.archive", header={"$version": None})
    one("missing-archiver.archive", header={"$archiver": None})
    one("foreign-archiver.archive", header={"$archiver": "SomeOtherArchiver"})


def zones_counter_archives(folder):
    """Zone counts of a gradient chart: a dictionary keyed by numbers (zone index, + 1000 on the
    negative side) whose members are zone counters; then three that a secure reader refuses."""
    def zone(a, index, units, negative):
        return a.obj(("TarvikDocumentZoneCounter", "NSObject"), zoneIndex=index, units=units, negative=negative)

    def write(name, pairs):
        a = Archive()
        made = [(key(a), member(a)) for key, member in pairs]
        counters = a.dictionary(made, ("NSMutableDictionary", "NSDictionary", "NSObject"))
        root = a.obj(("TarvikDocumentZonesCounter", "NSObject"), chartBasis=0, chartType=10, counters=counters)
        a.write(os.path.join(folder, name), {"root": root})

    number = lambda n: lambda a: a.add(n)
    write("zones-counter.archive", [
        (number(0), lambda a: zone(a, 0, 1500.5, False)),
        (number(2), lambda a: zone(a, 2, 250.25, False)),
        (number(1002), lambda a: zone(a, 2, 80.0, True)),
        (number(3), lambda a: zone(a, 3, float("nan"), False)),
    ])
    write("zones-counter-string-key.archive", [(lambda a: a.add("2"), lambda a: zone(a, 2, 1.0, False))])
    write("zones-counter-number-member.archive", [(number(2), lambda a: a.add(1.0))])
    write("zones-counter-foreign-member.archive", [
        (number(2), lambda a: a.obj(("TarvikActivitySegment", "NSObject"), type=0, units=1000.0, value=4.0))])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "archive")
    os.makedirs(folder, exist_ok=True)
    values_archive(os.path.join(folder, "values.archive"))
    collections_archive(os.path.join(folder, "collections.archive"))
    custom_archive(os.path.join(folder, "custom.archive"))
    xml_archive(os.path.join(folder, "xml.archive"))
    damaged_archives(folder)
    unexpected_archives(folder)
    zones_counter_archives(folder)


if __name__ == "__main__":
    main()
