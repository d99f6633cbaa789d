#pragma once

#include "src/core/model/ActivityServices.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "src/core/model/GeoMapExtents.h"
#include "src/core/model/TrackPoint.h"

#include <vector>

class LapMetrics;
class TrackPointMarker;

// Undo records of track edits: dictionaries with the keys below, registered on
// the document's undo manager with the activity as target and replayed by
// Activity::executeUndo. Points are held by their index in the track.

inline const QString kTarvikDataUndoObjectKey = QStringLiteral("object");
inline const QString kTarvikDataUndoOperationKey = QStringLiteral("operation");
inline const QString kTarvikDataUndoKeyPathKey = QStringLiteral("keyPath");
inline const QString kTarvikDataUndoValueKey = QStringLiteral("value");

inline const QString kTarvikDataUndoTrackPointModifiedContext = QStringLiteral("kTarvikDataUndoTrackPointModifiedContext");
inline const QString kTarvikDataUndoMultipleTrackPointsModifiedContext =
    QStringLiteral("kTarvikDataUndoMultipleTrackPointsModifiedContext");
// One channel of many points, held as plain arrays (TrackPointChannelEdit) instead of one
// change description per point.
inline const QString kTarvikDataUndoTrackPointChannelModifiedContext =
    QStringLiteral("kTarvikDataUndoTrackPointChannelModifiedContext");
inline const QString kTarvikDataUndoTrackPointsCutFromBeginningContext =
    QStringLiteral("kTarvikDataUndoTrackPointsCutFromBeginningContext");
inline const QString kTarvikDataUndoTrackPointsCutFromEndContext =
    QStringLiteral("kTarvikDataUndoTrackPointsCutFromEndContext");
inline const QString kTarvikDataUndoTrackPointsAttachToBeginningContext =
    QStringLiteral("kTarvikDataUndoTrackPointsAttachToBeginningContext");
inline const QString kTarvikDataUndoTrackPointsAttachToEndContext =
    QStringLiteral("kTarvikDataUndoTrackPointsAttachToEndContext");

// A change description: one point, one key path, the new value (invalid for nil).
inline const QString kTarvikDataActivityTrackPointChangeDescriptionTrackPointKey =
    QStringLiteral("kTarvikDataActivityTrackPointChangeDescriptionTrackPointKey");
inline const QString kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey =
    QStringLiteral("kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey");
inline const QString kTarvikDataActivityTrackPointChangeDescriptionValueKey =
    QStringLiteral("kTarvikDataActivityTrackPointChangeDescriptionValueKey");

// Beside the four keys, the record of a cut holds where every marker stood before it.
inline const QString kTarvikDataUndoMarkersKey = QStringLiteral("markers");

// A track point named by its index in its activity's track.
struct TrackPointReference {
    qint64 index = -1;
};
// The track array of the activity that holds the record.
struct ActivityTrackReference {};

// A marker with the track index it had.
struct TrackMarkerPlacement {
    std::shared_ptr<TrackPointMarker> marker;
    qint64 index = 0;
};
using TrackMarkerPlacements = QList<TrackMarkerPlacement>;

// New values of one channel: values[k] goes to the point at indexes[k], in order (an index
// may repeat). `backups` names the points whose backup of imported values the edit makes
// before setting the values or, with `dropsBackups`, drops after setting them (its undo).
struct TrackPointChannelEdit {
    TrackPoint::Channel channel = TrackPoint::Channel::Power;
    std::vector<qint64> indexes;
    std::vector<TrackPointNumber> values;
    std::vector<qint64> backups;
    bool dropsBackups = false;
};

// What an edit of the points derives from them without undo records of its own: the
// box, the end points and the laps. An edit keeps them as they were before it, so that
// its undo puts back what the import or the user left, not what the points give now.
struct DerivedTrackValues {
    GeoMapExtents extents;
    std::optional<GeoCoordinate> startLocation;
    std::optional<GeoCoordinate> endLocation;
    QList<std::shared_ptr<LapMetrics>> laps;
};

Q_DECLARE_METATYPE(TrackPointReference)
Q_DECLARE_METATYPE(ActivityTrackReference)
Q_DECLARE_METATYPE(TrackMarkerPlacements)
Q_DECLARE_METATYPE(TrackPointChannelEdit)
Q_DECLARE_METATYPE(DerivedTrackValues)

QVariantMap makeTrackPointChangeDescription(qint64 pointIndex, const QString& keyPath, const QVariant& value);
