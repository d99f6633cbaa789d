#pragma once

#include "src/core/model/ActivityServices.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <memory>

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

Q_DECLARE_METATYPE(TrackPointReference)
Q_DECLARE_METATYPE(ActivityTrackReference)
Q_DECLARE_METATYPE(TrackMarkerPlacements)

QVariantMap makeTrackPointChangeDescription(qint64 pointIndex, const QString& keyPath, const QVariant& value);
