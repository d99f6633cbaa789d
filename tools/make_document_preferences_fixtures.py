#!/usr/bin/env python3
"""Writes keyed archives of the document's chart, zone and track settings in older and
damaged forms with Python's plistlib into tests/data/library. Each file holds several
cases under their own root keys. Run it again only when the fixtures are meant to
change:  tools/make_document_preferences_fixtures.py [output folder]"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_archive_fixtures import Archive  # noqa: E402

ITEM = ("TarvikDocumentChartConfigurationItem", "NSObject")
CONFIGURATION = ("TarvikDocumentChartConfiguration", "NSObject")
CHART_PREFERENCES = ("TarvikDocumentChartPreferences", "TarvikDocumentBaseChartPreferences", "NSObject")
TRACK = ("TarvikDocumentTrackPreferences", "NSObject")
ZONE = ("TarvikDocumentZone", "NSObject")
ZONES = ("TarvikDocumentZones", "NSObject")
HOLDER = ("TarvikDocumentZonesPreferences", "NSObject")
MUTABLE_ARRAY = ("NSMutableArray", "NSArray", "NSObject")
MUTABLE_DICTIONARY = ("NSMutableDictionary", "NSDictionary", "NSObject")


def item(a, chart_type, split_index=3, **keys):
    fields = {"chartType": chart_type, "kind": 0, "valueType": 0, "displayType": 1, "smoothingLevel": 0.0,
              "barSplitIndex": split_index, "hideZones": False, "syncWithSelection": True}
    fields.update(keys)
    return a.obj(ITEM, **fields)


def zone(a, name, bound):
    color = a.obj(("NSColor", "NSObject"), NSColorSpace=1, NSRGB=b"0.5 0.25 0.75 1\x00")
    return a.obj(ZONE, name=a.add(name), maxValue=bound, color=color)


def zone_set(a, chart_type, bounds, **keys):
    zones = [zone(a, "Zone %d" % (n + 1), bound) for n, bound in enumerate(bounds)]
    return a.obj(ZONES, type=chart_type, items=a.array(zones), zonesOptions=0, **keys)


def track(a, **keys):
    """Only the given keys, as older versions wrote fewer."""
    return a.obj(TRACK, **keys)


def chart_legacy(path):
    a = Archive()
    # Written before version 4.0: no split-index flags, distributions as a flag.
    items = [item(a, 0, 0), item(a, 1, 1), item(a, 4, 2), item(a, 6, 11),
             item(a, 7, zoneDistribution=True), item(a, 8, kind=2, zoneDistribution=False)]
    configuration = a.obj(CONFIGURATION, items=a.array(items, MUTABLE_ARRAY),
                          layoutIndex=a.dictionary([], MUTABLE_DICTIONARY))
    before_subdivision = a.obj(CHART_PREFERENCES, selectionMetricsHidden=True, chartBasis=1)
    sections_hidden = a.obj(CHART_PREFERENCES, showGridLines=True, sectionsHidden=True)
    a.write(path, {"configuration": configuration, "beforeSubdivision": before_subdivision,
                   "sectionsHidden": sections_hidden})


def track_legacy(path):
    a = Archive()
    a.write(path, {
        "zonesIndex3": track(a, zonesIndex=3, decoration=0, primaryZonesIndex=5),
        "zonesIndex1": track(a, zonesIndex=1),
        "firstProviderList2": track(a, mapProviderIndex=2),
        "firstProviderList5": track(a, mapProviderIndex=5),
        "providerList32": track(a, mapProviderIndex_3_2=2),
        "providerList33": track(a, mapProviderIndex_3_3=4, mapProviderIndex=1),
        "thinAndClear": track(a, trackOpacity=0.0, trackThickness=1.0, trackDrawingStyle=0),
        "withoutFlags": track(a, showDirection=True),
    })


def zones_legacy(path):
    a = Archive()
    heart_rate = [0.6, 0.68, 0.74, 0.79, 0.84, 0.88, 0.91, 0.94, 0.97, 0.97]
    a.write(path, {
        # The zones format before version 3, which is no longer read.
        "holderWithoutVersion3": a.obj(HOLDER, zones=a.array([zone_set(a, 6, heart_rate)])),
        "setWithoutTopIndex": zone_set(a, 6, heart_rate),
        "setWithTopIndex15": zone_set(a, 6, heart_rate, topZoneIndex=15),
        "setWithOneZone": zone_set(a, 8, [100]),
        "setWithTwoZones": zone_set(a, 8, [100, 200]),
        # A top index of 7 over no zones at all.
        "setWithoutZones": a.obj(ZONES, type=8, zonesOptions=0, topZoneIndex=7),
    })


def damaged(path):
    a = Archive()
    s = a.add
    string_type = item(a, 6)
    a.objects[string_type.data].update({"chartType": s("six"), "hideZones": s("no"), "minYAxisValue": s("low")})
    foreign_items = a.obj(ZONES, type=8, zonesOptions=0, topZoneIndex=s("three"),
                          items=a.array([zone(a, "Easy", 100), s("not a zone"), track(a), zone(a, "Hard", 200)]))
    foreign_chart_items = a.obj(CONFIGURATION, items=a.array([item(a, 0), zone(a, "Stray", 1)], MUTABLE_ARRAY),
                                layoutIndex=s("not a dictionary"), updated_400_barSplitIndex=True,
                                updated_440_barSplitIndex=True)
    strings_in_track = track(a, numberOfPeaks=s("many"), trackOpacity=s("half"), mapProviderIndex_3_3=s("osm"),
                             mapProviderIndex=2, showSegments=s("yes"))
    a.write(path, {"itemWithStrings": string_type, "setWithForeignItems": foreign_items,
                   "configurationWithForeignItems": foreign_chart_items, "trackWithStrings": strings_in_track,
                   "holderWithStringZones": a.obj(HOLDER, zonesVersion3=s("zones"))})


def variable(path):
    a = Archive()
    s = a.add
    variable_configuration = ("TarvikDocumentVariableConfiguration", "NSObject")
    road = a.obj(("TarvikDocumentVariableConfigurationItem", "NSObject"), key=s("Road"),
                 chartConfiguration=s("charts"), trackConfiguration=track(a, showDirection=True))
    store = a.dictionary([(s(""), s("not an item")), (s("Road"), road)], MUTABLE_DICTIONARY)
    names = a.dictionary([(s("Road"), s("Road Runs")), (s("Hills"), s(3))], MUTABLE_DICTIONARY)
    without_store = a.obj(variable_configuration)
    # "$0": the first object without a key, as background tasks receive a configuration.
    a.write(path, {"withoutStore": without_store, "$0": without_store,
                   "damagedStore": a.obj(variable_configuration, store=store, configurationNames=names)})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    chart_legacy(os.path.join(folder, "preferences-chart-legacy.archive"))
    track_legacy(os.path.join(folder, "preferences-track-legacy.archive"))
    zones_legacy(os.path.join(folder, "preferences-zones-legacy.archive"))
    damaged(os.path.join(folder, "preferences-damaged.archive"))
    variable(os.path.join(folder, "preferences-variable.archive"))


if __name__ == "__main__":
    main()
