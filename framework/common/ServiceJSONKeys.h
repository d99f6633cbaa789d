#pragma once

#include <QString>

// Keys of the JSON wrappers that the online-service downloads hand to the importer; the
// service clients write them and the JSON readers read them.

// Strava: the root's value holds an array of activity wrappers, each with the activity
// record, its streams and its laps.
inline const QString kQZStravaRootJSONObjectName = QStringLiteral("kQZStravaRootJSONObjectName");
inline const QString kQZStravaActivitiesJSONObjectName = QStringLiteral("kQZStravaActivitiesJSONObjectName");
inline const QString kQZStravaActivityDetailsJSONObjectName = QStringLiteral("kQZStravaActivityDetailsJSONObjectName");
inline const QString kQZStravaActivityStreamsJSONObjectName = QStringLiteral("kQZStravaActivityStreamsJSONObjectName");
inline const QString kQZStravaActivityLapsJSONObjectName = QStringLiteral("kQZStravaActivityLapsJSONObjectName");

// Garmin Connect: one activity's summary, splits and detail metrics.
inline const QString kQZGarminConnectRootJSONObjectName = QStringLiteral("kQZGarminConnectRootJSONObjectName");
inline const QString kQZGarminConnectActivitySummaryJSONObjectName =
    QStringLiteral("kQZGarminConnectActivitySummaryJSONObjectName");
inline const QString kQZGarminConnectActivitySplitsJSONObjectName =
    QStringLiteral("kQZGarminConnectActivitySplitsJSONObjectName");
inline const QString kQZGarminConnectActivityDetailsJSONObjectName =
    QStringLiteral("kQZGarminConnectActivityDetailsJSONObjectName");

// RunKeeper: fitness activities and weight records.
inline const QString kQZRunKeeperRootJSONObjectName = QStringLiteral("RunKeeper");
inline const QString kQZRunKeeperActivitiesJSONObjectName = QStringLiteral("activities");
inline const QString kQZRunKeeperWeightJSONObjectName = QStringLiteral("weight");

// Suunto Movescount: the move records under "activities".
inline const QString kQZSuuntoMovescountRootJSONObjectName = QStringLiteral("SuuntoMovescount");
inline const QString kQZSuuntoMovescountActivitiesJSONObjectName = QStringLiteral("activities");
