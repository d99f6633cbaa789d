#!/usr/bin/env python3
"""Writes keyed archives of the document's settings and events in older and
damaged forms with Python's plistlib into tests/data/library. Each file holds several
cases under their own root keys. Run it again only when the fixtures are meant to
change:  tools/make_document_preferences_fixtures.py [output folder]"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from plistlib import UID  # noqa: E402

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


VARIABLE = ("TarvikDocumentVariableConfiguration", "NSObject")
VARIABLE_ITEM = ("TarvikDocumentVariableConfigurationItem", "NSObject")
HISTORY = ("TarvikDocumentHistoryPreferences", "TarvikDocumentBaseChartPreferences", "NSObject")
SUMMARY = ("TarvikDocumentSummaryPreferences",) + HISTORY
DASHBOARD = ("TarvikDocumentDashboardPreferences",) + HISTORY
EQUIPMENT = ("TarvikDocumentEquipmentPreferences",) + HISTORY
ROOT = ("TarvikDocumentPreferences", "NSObject")
ATHLETE = ("TarvikDocumentAthletePreferences", "NSObject")
PUBLISHING = ("TarvikDocumentPublishingPreferences", "NSObject")
SYNC = ("TarvikDocumentSyncPreferences", "NSObject")
SYNC_ITEM = ("TarvikSyncItem", "NSObject")
EVENT = ("TarvikEvent", "NSObject")
EVENTS = ("TarvikEvents", "NSObject")
SET = ("NSSet", "NSObject")


def chart_configuration_with_layout(a, layout_id):
    s = a.add
    layouts = a.dictionary([(s(layout_id), a.dictionary([(s("height"), s(120))]))], MUTABLE_DICTIONARY)
    return a.obj(CONFIGURATION, items=a.array([item(a, 0)], MUTABLE_ARRAY), layoutIndex=layouts,
                 updated_400_barSplitIndex=True, updated_440_barSplitIndex=True)


def named_configurations(a):
    """A default configuration "Mine" with one saved layout."""
    s = a.add
    mine = a.obj(VARIABLE_ITEM, key=s(""), chartConfiguration=chart_configuration_with_layout(a, "summary"))
    return a.obj(VARIABLE, store=a.dictionary([(s(""), mine)], MUTABLE_DICTIONARY),
                 configurationNames=a.dictionary([(s(""), s("Mine"))], MUTABLE_DICTIONARY))


def history(path):
    a = Archive()
    s = a.add
    a.write(path, {
        "summaryWithoutMarker": a.obj(SUMMARY, variableConfiguration=named_configurations(a), showGridLines=True),
        "summaryWithMarker": a.obj(SUMMARY, variableConfiguration=named_configurations(a),
                                   upgraded_chartLayouts_400_2308=True),
        "summaryWithHistoryConfiguration": a.obj(SUMMARY,
                                                 historyConfiguration=chart_configuration_with_layout(a, "old")),
        "summaryWithHistoryItem": a.obj(SUMMARY, historyConfiguration=a.obj(
            VARIABLE_ITEM, key=s("x"), chartConfiguration=chart_configuration_with_layout(a, "item"))),
        "summaryWithForeignHistory": a.obj(SUMMARY, historyConfiguration=track(a, showDirection=True)),
        "summaryEmpty": a.obj(SUMMARY),
        "summaryDamaged": a.obj(SUMMARY, showGridLines=s("yes"), collapsedActivityGroups=a.array([s("Run"), s(7)]),
                                startDate=s("yesterday"), variableConfiguration=s("none")),
        "dashboardUnknownKey": a.obj(DASHBOARD, varcfg_activeConfigurationKey=s("Nope"),
                                     infoKeys=a.array([s("distance"), s("time")]),
                                     deselectedActivityTypeIds=a.array([s("Running"), s(3)], SET)),
        "dashboardKnownKey": a.obj(DASHBOARD, varcfg_activeConfigurationKey=s("Log"),
                                   variableConfiguration=named_configurations(a)),
        "equipmentWithoutGrid": a.obj(EQUIPMENT, showGridLines=False),
    })


def athlete(a, **keys):
    return a.obj(ATHLETE, **keys)


def athlete_and_publishing(path):
    a = Archive()
    s = a.add
    url = a.obj(("NSURL", "NSObject"), **{"NS.base": UID(0), "NS.relative": s("https://example.org/out")})
    local = a.obj(("NSURL", "NSObject"), **{"NS.base": UID(0), "NS.relative": s("file:///srv/published/")})
    relative = a.obj(("NSURL", "NSObject"), **{"NS.base": UID(0), "NS.relative": s("published")})
    a.write(path, {
        "filter3WithoutMarker": athlete(a, filterSelectionIndex=3),
        "filter3WithMarker": athlete(a, filterSelectionIndex=3, filterSelectionIndex_updated342=True),
        "filter0WithoutMarker": athlete(a, filterSelectionIndex=0),
        "withoutDisplayFlags": athlete(a),
        "withLegacyAuthorizations": athlete(a, withingsAuthorizationInfo=a.dictionary([(s("token"), s("w-secret"))]),
                                            fitbitAuthorizationInfo=a.dictionary([(s("token"), s("f-secret"))])),
        "publishingSizes": a.obj(PUBLISHING, URL=url, chartSizeX=0, chartSizeY=222, trackSizeX=333, trackSizeY=-5,
                                 filenamePrefix=s("ride-"), createChart=True),
        "publishingLocal": a.obj(PUBLISHING, URL=local),
        "publishingRelative": a.obj(PUBLISHING, URL=relative),
    })


def sync_item(a, kind, active=False, info=None):
    keys = {"type": kind, "active": active}
    if info is not None:
        keys["info"] = info
    return a.obj(SYNC_ITEM, **keys)


def sync(path):
    a = Archive()
    s = a.add
    nine = [sync_item(a, kind, kind == 0) for kind in range(9)]
    a.write(path, {
        "nineSources": a.obj(SYNC, items=a.array(nine)),
        "unknownKind": sync_item(a, 11, True, a.dictionary([(s("token"), s("x"))])),
        "withoutItems": a.obj(SYNC),
        "foreignMember": a.obj(SYNC, items=a.array([sync_item(a, 0, True), s("stray"), sync_item(a, 3)])),
    })


def root(path):
    a = Archive()
    s = a.add
    strava = a.dictionary([(s("access_token"), s("strava-token-1234")), (s("athlete"), s(42))])
    passcodes = a.dictionary([(s("PEER-1"), s("a" * 64))])
    received = a.dictionary([(s("PEER-2"), s("b" * 64))])
    legacy_track = track(a, showDirection=True, trackThickness=7.0)
    a.write(path, {
        "legacySources": a.obj(ROOT, documentID=s("0F8FAD5B-D9CB-469F-A165-70867728950E"),
                               stravaAuthorizationInfo=strava, issuedNetworkSyncPasscodes=passcodes,
                               receivedNetworkSyncPasscodes=received,
                               twitterAuthorizationInfo=a.dictionary([(s("oauth_token"), s("tw-secret"))]),
                               trackPreferences=legacy_track, lastNewActivityTypeId=s("Running"),
                               lastNewObjectInfo=a.dictionary([(s("ignored"), s("x"))]),
                               dashboardDeselectedActivityTypeIds=a.array([s("Walking")], SET),
                               dashboardInfoKeys=a.array([s("distance")]),
                               outlineColumnSetup=a.array([s("date"), s("distance")])),
        "withoutDocumentID": a.obj(ROOT),
        "invalidGroupKey": a.obj(ROOT, documentID=s("A"), activityCollectionGroupByKey=s("weather"),
                                 activityCollectionGroupByAscending=True, equipmentCollectionGroupByKey=s("colour")),
        "startupAtZero": a.obj(ROOT, startupMapLatitude=0.0, startupMapLongitude=0.0, startupMapZoom=4.0),
        "startupAtEightAndHalf": a.obj(ROOT, startupMapLatitude=0.0, startupMapLongitude=8.5),
        "numberForString": a.obj(ROOT, documentID=s(42), collectionSortKey=s(5), activityCollectionGroupByKey=s(3),
                                 showSidebar=s("no"), statusMessageVerbosity=s("loud")),
        "foreignInCollections": a.obj(ROOT, collapsedActivityGroups=a.array([s("Run"), s(3), s("Ride")]),
                                      recentSearchFilters=a.array([s("old"), a.obj(EVENT, allDay=True), s("new")]),
                                      issuedNetworkSyncPasscodes=a.dictionary([(s("P"), s(7)), (s("Q"), s("code"))]),
                                      syncPreferences=s("sources"), chartPreferences=s("charts")),
    })


def event(a, **keys):
    return a.obj(EVENT, **keys)


def events(path):
    a = Archive()
    s = a.add
    when = a.obj(("NSDate", "NSObject"), **{"NS.time": 600000000.0})
    styled = a.obj(("NSAttributedString", "NSObject"), NSString=s("Bring the bike"))
    legacy = event(a, name=s("Race"), date=when, allDay=False, notes=styled)
    plain = event(a, name=s("Meeting"), date=when, allDay=True, plainNotes=s("plain"), duration=s(3600.0))
    a.write(path, {
        "legacyNotes": a.obj(EVENTS, items=a.array([legacy, plain], MUTABLE_ARRAY)),
        "damaged": a.obj(EVENTS, items=a.array([plain, s("not an event")], MUTABLE_ARRAY)),
        "wrongName": a.obj(EVENTS, items=a.array([event(a, name=s(5), date=when)], MUTABLE_ARRAY)),
    })


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data",
                                                                   "library")
    os.makedirs(folder, exist_ok=True)
    chart_legacy(os.path.join(folder, "preferences-chart-legacy.archive"))
    track_legacy(os.path.join(folder, "preferences-track-legacy.archive"))
    zones_legacy(os.path.join(folder, "preferences-zones-legacy.archive"))
    damaged(os.path.join(folder, "preferences-damaged.archive"))
    variable(os.path.join(folder, "preferences-variable.archive"))
    history(os.path.join(folder, "preferences-history-legacy.archive"))
    athlete_and_publishing(os.path.join(folder, "preferences-athlete-publishing.archive"))
    sync(os.path.join(folder, "preferences-sync.archive"))
    root(os.path.join(folder, "preferences-root-legacy.archive"))
    events(os.path.join(folder, "events-legacy.archive"))


if __name__ == "__main__":
    main()
