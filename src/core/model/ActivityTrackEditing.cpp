// Undoable track editing: single and listed point changes with backups, cuts and
// their inverse attachments, restoring imported values, and the recalculations
// that an option change needs.
#include "src/core/model/ActivityTrackEditing.h"

#include "src/core/model/Activity.h"
#include "src/core/model/TrackPointMarker.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/UndoManager.h"

#include <algorithm>

namespace {

// Key path under which a point's backup of imported values is set and cleared; change descriptions
// treat it like any other key path.
const QString kBackupKeyPath = QStringLiteral("backup");
// Names given to the undo action through nameUndoAction, which leaves an outer group's name in
// place.
const QString kChangeTrackActionName = QStringLiteral("UNDO:Change Track");
const QString kTrimTrackActionName = QStringLiteral("UNDO:Trim Track");
const QString kRestoreTrackActionName = QStringLiteral("UNDO:Restore Track");

// The values a restore compares with the backup, in the order restored.
const QStringList& restoredKeyPaths()
{
    // Coordinates come first; the backup itself is not listed, because restoreTrackPoint clears it
    // after these values.
    static const QStringList keyPaths = {
        QStringLiteral("coordinate.isIgnored"), QStringLiteral("coordinate.latitude"),
        QStringLiteral("coordinate.longitude"), QStringLiteral("coordinate.altitudeRaw"),
        QStringLiteral("coordinate.altitude"),  QStringLiteral("heartrate"),
        QStringLiteral("cadence"),              QStringLiteral("power"),
        QStringLiteral("distance"),             QStringLiteral("speed"),
        QStringLiteral("temperature"),          QStringLiteral("verticalOscillation"),
        QStringLiteral("stanceTime"),           QStringLiteral("leftRightBalance"),
        QStringLiteral("isForcedStop"),         QStringLiteral("isSplitPoint"),
    };
    return keyPaths;
}

bool isNumber(const QVariant& value)
{
    // Strings are excluded even though QVariant can convert many of them to double, so the string
    // "1" and the number 1 do not count as equal numbers.
    return QMetaType::canConvert(value.metaType(), QMetaType::fromType<double>())
           && value.typeId() != QMetaType::QString;
}

bool sameValue(const QVariant& first, const QVariant& second)
{
    // An invalid value equals only another invalid one, e.g. a missing power compared with 0
    // counts as different and gets restored.
    if (!first.isValid() || !second.isValid())
        return first.isValid() == second.isValid();
    // Numbers compare by double value, so an int 3 on the point and a double 3.0 in the backup
    // count as equal and are left alone.
    if (isNumber(first) && isNumber(second))
        return first.toDouble() == second.toDouble();
    return first == second;
}

bool changesCoordinate(const QString& keyPath)
{
    return keyPath.startsWith(u"coordinate.");
}

qint64 pointIndexOf(const QVariant& object)
{
    // Gives -1 when the value holds no TrackPointReference.
    return object.canConvert<TrackPointReference>() ? object.value<TrackPointReference>().index : -1;
}

// Replaying a list runs it in order, so the inverse of a list is its inverse
// descriptions in reverse: a point changed twice gets its first old value back.
QVariantList reversed(QVariantList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// Beside the markers, the record of a cut holds the peaks found before it.
const QString kPeakIndexesKey = QStringLiteral("trackPeakIndexes");
// Key of the copied point array in a replacement record.
const QString kPointsKey = QStringLiteral("points");

// The whole point array as it was before a recalculation changed points (smoothed altitudes,
// stop marks): its replay puts those points back instead of calculating them anew.
const QString kTrackPointsReplacedOperation = QStringLiteral("kTarvikDataUndoTrackPointsReplacedContext");

// The box, the end points and the laps as they were before an edit (see DerivedTrackValues).
const QString kDerivedTrackValuesOperation = QStringLiteral("kTarvikDataUndoDerivedTrackValuesContext");

QVariant peaksValue(const Activity& activity)
{
    const auto& peaks = activity.trackPeakIndexes();
    // An invalid QVariant records having no peaks at all, which is kept apart from an empty list.
    return peaks ? QVariant::fromValue(*peaks) : QVariant();
}

void restorePeaks(Activity& activity, const QVariantMap& record)
{
    // Records without the key leave the peaks as they are; a present but invalid value clears
    // them.
    if (!record.contains(kPeakIndexesKey))
        return;
    const QVariant peaks = record.value(kPeakIndexesKey);
    activity.setTrackPeakIndexes(peaks.isValid() ? std::optional(peaks.value<QList<qint64>>()) : std::nullopt);
}

// With the peaks, which no observer records either.
void registerTrackPointsReplacement(Activity& activity)
{
    const TrackRef points = activity.track();
    // Without a loaded track there is nothing to record.
    if (!points)
        return;
    // Track(*points) copies the points, so later edits of the live track cannot alter the record.
    const QVariantMap value{{kPointsKey, QVariant::fromValue(Track(*points))}, {kPeakIndexesKey, peaksValue(activity)}};
    // Registered against the activity itself, so executeUndo matches it by identity and hands it
    // to replaceTrackPoints.
    activity.registerUndoOperation(kTrackPointsReplacedOperation, QVariant(),
                                   QVariant::fromValue(platform::ObjectRef(activity.weak_from_this().lock())), value);
}

void replaceTrackPoints(Activity& activity, const QVariantMap& value)
{
    const QVariant points = value.value(kPointsKey);
    // Records that hold no Track are ignored.
    if (points.metaType() != QMetaType::fromType<Track>())
        return;
    // The current points are recorded first, so replaying this record registers its own inverse
    // for the redo.
    registerTrackPointsReplacement(activity);
    // false: the recorded points already carry their derived values, so the simplified
    // recalculation is skipped; extents and point count still follow the new track.
    activity.setNewTrack(std::make_shared<Track>(points.value<Track>()), false);
    restorePeaks(activity, value);
    activity.trackDidChange();
}

} // namespace

// Builds one entry of the lists read by undoableModificationOfTrackPointsWithChanges: which point,
// which key path, and the value to set.
QVariantMap makeTrackPointChangeDescription(qint64 pointIndex, const QString& keyPath, const QVariant& value)
{
    return {
        {kTarvikDataActivityTrackPointChangeDescriptionTrackPointKey,
         QVariant::fromValue(TrackPointReference{pointIndex})},
        {kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey, keyPath},
        {kTarvikDataActivityTrackPointChangeDescriptionValueKey, value},
    };
}

void Activity::prepareForTrackEditing()
{
    // The edits below start with this and end with finalizeTrackEdits, so their own records sit
    // between two derived-value restores.
    makeTrackAvailableImmediately();
    registerDerivedTrackValuesRestore();
}

// Registered last, so that the undo replays it first, while the values are still those the
// edit derived: its replay registers them for the redo, which puts them back last.
void Activity::finalizeTrackEdits()
{
    registerDerivedTrackValuesRestore();
    // Pairs with makeTrackAvailableImmediately in prepareForTrackEditing.
    relinquishTrack();
}

DerivedTrackValues Activity::derivedTrackValues() const
{
    // The values the points determine but that are stored on the activity.
    return {m_extents, m_startLocation, m_endLocation, m_laps};
}

// Registered first, so that the undo replays it last, after the replays of the edit's own
// records have derived the values anew from the points.
void Activity::registerDerivedTrackValuesRestore()
{
    // Without an undo manager nothing is recorded.
    if (m_undoManager)
        registerUndoOperation(kDerivedTrackValuesOperation, QVariant(),
                              QVariant::fromValue(platform::ObjectRef(weak_from_this().lock())),
                              QVariant::fromValue(derivedTrackValues()));
}

void Activity::restoreDerivedTrackValues(const DerivedTrackValues& values)
{
    // The current values are registered before they are overwritten, so the redo can put those
    // back in turn.
    registerDerivedTrackValuesRestore();
    // Extents are assigned directly, while the locations go through their setters.
    m_extents = values.extents;
    setStartLocation(values.startLocation);
    setEndLocation(values.endLocation);
    // Laps are replaced only when they differ, avoiding a needless setLaps.
    if (values.laps != m_laps)
        setLaps(values.laps);
}

void Activity::nameUndoAction(const QString& name)
{
    // Inside a larger group the outer operation's name stands.
    if (m_undoManager && m_undoManager->groupingLevel() <= 1)
        m_undoManager->setActionName(name);
}

void Activity::setTrackPointValue(qint64 pointIndex, const QVariant& value, const QString& keyPath)
{
    // Does nothing when no track is loaded; the write goes through the observers rather than to
    // the point directly.
    if (const TrackRef points = track())
        m_trackPointObservers.setValueForKeyPath(*points, pointIndex, value, keyPath);
}

void Activity::registerUndoOperation(const QString& operation, const QVariant& keyPath, const QVariant& object,
                                     const QVariant& value)
{
    // Every record passes through registerUndoRecord, so the undo-manager check lives in one
    // place.
    registerUndoRecord(makeUndoDictionaryForObject(object, operation, keyPath, value));
}

void Activity::registerUndoRecord(const QVariantMap& record)
{
    if (m_undoManager)
        m_undoManager->registerUndo(this, &Activity::executeUndo, record);
}

QVariantMap Activity::makeUndoDictionaryForObject(const QVariant& object, const QString& operation,
                                                  const QVariant& keyPath, const QVariant& value)
{
    return {
        {kTarvikDataUndoObjectKey, object},
        {kTarvikDataUndoOperationKey, operation},
        {kTarvikDataUndoKeyPathKey, keyPath},
        {kTarvikDataUndoValueKey, value},
    };
}

// ---- point values ----

void Activity::modifyTrackPoint(qint64 pointIndex, const QString& keyPath, const QVariant& value)
{
    prepareForTrackEditing();
    // During undo or redo the replayed records already carry a backup entry, so no new backup is
    // made.
    const bool replaying = m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing());
    TrackPoint* point = trackPointWithIndex(pointIndex);
    if (point && !replaying && point->needsBackup())
        // Undoing the edit also drops the backup it made.
        undoableModificationOfTrackPoint(pointIndex, kBackupKeyPath, QVariant::fromValue(point->makeBackup()));
    // Registered after the backup record, so the undo first puts the old value back and then
    // clears the backup.
    undoableModificationOfTrackPoint(pointIndex, keyPath, value);
    nameUndoAction(kChangeTrackActionName);
    // A split point moves lap boundaries, so the laps are rebuilt, starting from the original lap
    // data when the activity uses it.
    if (keyPath == u"isSplitPoint") {
        if (usesOriginalLapData())
            updateWithOriginalLapData(true);
        // A null athlete is passed when the activity has no document.
        prepareLapsWithAthlete(m_tarvikData ? m_tarvikData->athlete() : nullptr);
    }
    finalizeTrackEdits();
}

void Activity::undoableModificationOfTrackPoint(qint64 pointIndex, const QString& keyPath, const QVariant& value)
{
    TrackPoint* point = trackPointWithIndex(pointIndex);
    // Unknown indexes change and record nothing.
    if (!point)
        return;
    const QVariant oldValue = point->valueForKeyPath(keyPath);
    // The old value is recorded against the point reference, so executeUndo sends it back through
    // modifyTrackPoint, which records the value being replaced for the redo.
    registerUndoOperation(kTarvikDataUndoTrackPointModifiedContext, keyPath,
                          QVariant::fromValue(TrackPointReference{pointIndex}), oldValue);
    setTrackPointValue(pointIndex, value, keyPath);
    // Only coordinate key paths move the box and the end points.
    if (changesCoordinate(keyPath))
        recalculateExtentsAndStartEndLocation();
    trackDidChange({pointIndex});
}

void Activity::modifyTrackPointsWithChanges(const QVariantList& changes, const QString& undoActionName)
{
    prepareForTrackEditing();
    undoableModificationOfTrackPointsWithChanges(changes);
    nameUndoAction(undoActionName);
    finalizeTrackEdits();
}

void Activity::undoableModificationOfTrackPointsWithChanges(const QVariantList& changes)
{
    const bool replaying = m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing());
    // inverse collects the descriptions that undo this list; changed collects the indexes for a
    // single trackDidChange.
    QVariantList inverse;
    QList<qint64> changed;
    bool coordinatesChanged = false;
    for (const QVariant& change : changes) {
        const QVariantMap description = change.toMap();
        const qint64 index =
            pointIndexOf(description.value(kTarvikDataActivityTrackPointChangeDescriptionTrackPointKey));
        const QString keyPath = description.value(kTarvikDataActivityTrackPointChangeDescriptionKeyPathKey).toString();
        TrackPoint* point = trackPointWithIndex(index);
        // Descriptions for points outside the track are skipped and leave nothing in the inverse.
        if (!point)
            continue;
        const QVariant oldValue = point->valueForKeyPath(keyPath);
        // The backup entry is appended before the value. After reversal it runs last, so the old
        // value comes back first and the backup is cleared afterwards. That replay records the
        // backup as the old value, so the redo sets it again.
        if (!replaying && point->needsBackup()) {
            inverse.append(makeTrackPointChangeDescription(index, kBackupKeyPath, QVariant()));
            setTrackPointValue(index, QVariant::fromValue(point->makeBackup()), kBackupKeyPath);
        }
        inverse.append(makeTrackPointChangeDescription(index, keyPath, oldValue));
        setTrackPointValue(index, description.value(kTarvikDataActivityTrackPointChangeDescriptionValueKey), keyPath);
        changed.append(index);
        coordinatesChanged = coordinatesChanged || changesCoordinate(keyPath);
    }
    // Undoing a restore comes this way too.
    if (coordinatesChanged)
        recalculateExtentsAndStartEndLocation();
    // The whole list becomes one record with key path "*", which executeUndo replays through this
    // same method.
    registerUndoOperation(kTarvikDataUndoMultipleTrackPointsModifiedContext, QStringLiteral("*"),
                          QVariant::fromValue(ActivityTrackReference{}), reversed(inverse));
    trackDidChange(changed);
}

void Activity::modifyTrackPointChannel(TrackPoint::Channel channel, std::vector<qint64> indexes,
                                       std::vector<TrackPointNumber> values, const QString& undoActionName)
{
    prepareForTrackEditing();
    TrackPointChannelEdit edit{channel, std::move(indexes), std::move(values), {}, false};
    // Indexes beyond the last value are dropped, e.g. five indexes with three values keep the
    // first three.
    edit.indexes.resize(std::min(edit.indexes.size(), edit.values.size()));
    // As with change descriptions: the first edit of a point keeps its imported values,
    // except while undoing or redoing, where the records carry the backups.
    const bool replaying = m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing());
    if (const TrackRef points = track(); points && !replaying) {
        // listed marks each point once, so an index repeated in the list adds only one backup.
        std::vector<bool> listed(points->size(), false);
        for (const qint64 index : edit.indexes)
            if (index >= 0 && index < qint64(points->size()) && !listed[size_t(index)]) {
                listed[size_t(index)] = true;
                if ((*points)[size_t(index)].needsBackup())
                    edit.backups.push_back(index);
            }
    }
    undoableModificationOfTrackPointChannel(edit);
    nameUndoAction(undoActionName);
    finalizeTrackEdits();
}

void Activity::undoableModificationOfTrackPointChannel(const TrackPointChannelEdit& edit)
{
    const TrackRef points = track();
    if (!points)
        return;
    Track& trackPoints = *points;
    const qint64 count = qint64(trackPoints.size());
    const QString& keyPath = TrackPoint::keyPathOfChannel(edit.channel);
    // Acts only on points whose needsBackup() equals make. With make set it gives them a backup of
    // their current values, otherwise it removes theirs, and it reports each change under the
    // backup key path.
    const auto setBackups = [&](bool make) {
        for (const qint64 index : edit.backups) {
            if (index < 0 || index >= count)
                continue;
            TrackPoint& point = trackPoints[size_t(index)];
            if (make == point.needsBackup()) {
                point.setBackup(make ? std::make_unique<TrackPoint>(point.makeBackup()) : nullptr);
                m_trackPointObservers.pointDidChange(point, index, kBackupKeyPath);
            }
        }
    };

    // The inverse sets the old values in reverse order, so that a point listed twice gets
    // its first old value back, and undoes the backups on the other side of the values.
    TrackPointChannelEdit inverse{edit.channel, {}, {}, edit.backups, !edit.dropsBackups};
    inverse.indexes.reserve(edit.indexes.size());
    inverse.values.reserve(edit.indexes.size());
    QList<qint64> changed;
    changed.reserve(qsizetype(edit.indexes.size()));
    // Backups are made before any value changes, so they hold the values as they were.
    if (!edit.dropsBackups)
        setBackups(true);
    for (size_t k = 0; k < edit.indexes.size() && k < edit.values.size(); ++k) {
        const qint64 index = edit.indexes[k];
        if (index < 0 || index >= count)
            continue;
        TrackPoint& point = trackPoints[size_t(index)];
        inverse.indexes.push_back(index);
        // The old value is taken before the new one is set, which gives the inverse its values.
        inverse.values.push_back(point.value(edit.channel));
        point.setValue(edit.channel, edit.values[k]);
        // Only observed points get a per-point notification; the others are covered only by the
        // trackDidChange at the end.
        if (m_trackPointObservers.isObserved(index))
            m_trackPointObservers.pointDidChange(point, index, keyPath);
        changed.append(index);
    }
    // When backups are dropped, this happens after the old values are back, mirroring the order in
    // which they were made.
    if (edit.dropsBackups)
        setBackups(false);
    // E.g. indexes {2, 2} with values {a, b} on a point holding v record the old values {v, a}.
    // Reversed to {a, v}, the replay sets a and then v, leaving v.
    std::reverse(inverse.indexes.begin(), inverse.indexes.end());
    std::reverse(inverse.values.begin(), inverse.values.end());
    // The inverse is recorded as a TrackPointChannelEdit, which executeUndo hands back to this
    // method.
    registerUndoOperation(kTarvikDataUndoTrackPointChannelModifiedContext, keyPath,
                          QVariant::fromValue(ActivityTrackReference{}), QVariant::fromValue(inverse));
    trackDidChange(changed);
}

// ---- cutting and attaching ----

void Activity::trimTrackBefore(qint64 index)
{
    trimTrackAt(index, kTarvikDataUndoTrackPointsCutFromBeginningContext);
}

void Activity::trimTrackAfter(qint64 index)
{
    trimTrackAt(index, kTarvikDataUndoTrackPointsCutFromEndContext);
}

void Activity::trimTrackAt(qint64 index, const QString& operation)
{
    prepareForTrackEditing();
    const TrackRef points = track();
    // Any other operation string, or a missing track, ends the edit without changing anything.
    const bool fromBeginning = operation == kTarvikDataUndoTrackPointsCutFromBeginningContext;
    const bool fromEnd = operation == kTarvikDataUndoTrackPointsCutFromEndContext;
    if (!points || (!fromBeginning && !fromEnd)) {
        finalizeTrackEdits();
        return;
    }
    const qint64 count = qint64(points->size());
    // Cutting from the beginning removes the points before the index, from the end those after it.
    const qint64 split = fromBeginning ? std::clamp<qint64>(index, 0, count) : std::clamp<qint64>(index + 1, 0, count);
    Track head(points->begin(), points->begin() + split);
    Track tail(points->begin() + split, points->end());
    Track& removed = fromBeginning ? head : tail;
    Track& kept = fromBeginning ? tail : head;
    // The record also keeps where every marker stood, so that the undo puts them back exactly.
    QVariantMap record = makeUndoDictionaryForObject(
        QVariant::fromValue(platform::ObjectRef(weak_from_this().lock())),
        fromBeginning ? kTarvikDataUndoTrackPointsAttachToBeginningContext : kTarvikDataUndoTrackPointsAttachToEndContext,
        QVariant(), QVariant::fromValue(removed));
    record.insert(kTarvikDataUndoMarkersKey, QVariant::fromValue(markerPlacements()));
    // And the peaks, which no observer records: the attach calculates nothing.
    record.insert(kPeakIndexesKey, peaksValue(*this));
    // Registered before the track changes, while the markers and peaks are still as they were
    // before the cut.
    registerUndoRecord(record);
    nameUndoAction(kTrimTrackActionName);
    // true: the shortened track gets its summary recalculated.
    setNewTrack(std::make_shared<Track>(std::move(kept)), true);
    // Cutting the beginning also shifts the later markers down by split; cutting the end leaves no
    // marker to shift.
    if (fromBeginning)
        cutMarkers(0, split);
    else
        cutMarkers(split, count);
    trackDidChange();
    finalizeTrackEdits();
}

TrackMarkerPlacements Activity::markerPlacements() const
{
    TrackMarkerPlacements placements;
    placements.reserve(m_markers.size());
    for (const auto& marker : m_markers)
        placements.append({marker, marker->index()});
    return placements;
}

// E.g. cutMarkers(0, 3) drops a marker at index 1 and moves one at index 5 to 2.
void Activity::cutMarkers(qint64 begin, qint64 end)
{
    // Markers on removed points go; those after them move with their points.
    QList<platform::Ref<TrackPointMarker>> kept;
    for (const auto& marker : std::as_const(m_markers))
        if (marker->index() < begin || marker->index() >= end)
            kept.append(marker);
    // setMarkers runs only when a marker went, avoiding a needless change notification.
    if (kept.size() != m_markers.size())
        setMarkers(kept);
    // This walks the markers that remain after setMarkers, so only kept markers are shifted.
    for (const auto& marker : std::as_const(m_markers))
        if (marker->index() >= end)
            marker->setIndex(marker->index() - (end - begin));
}

void Activity::restoreMarkerPlacements(const TrackMarkerPlacements& placements)
{
    // Puts back both the recorded list order and each marker's index, including markers the cut
    // dropped.
    QList<platform::Ref<TrackPointMarker>> markers;
    markers.reserve(placements.size());
    for (const TrackMarkerPlacement& placement : placements) {
        placement.marker->setIndex(placement.index);
        markers.append(placement.marker);
    }
    // setMarkers runs only when the list differs.
    if (markers != m_markers)
        setMarkers(markers);
}

void Activity::setMarkers(const QList<platform::Ref<TrackPointMarker>>& markers)
{
    // The markers change is announced before and after the assignment so that observers of
    // "markers" see it.
    willChangeValueForKey(QStringLiteral("markers"));
    m_markers = markers;
    didChangeValueForKey(QStringLiteral("markers"));
}

void Activity::attachToTrack(const QVariant& points, const QString& operation)
{
    if (points.metaType() != QMetaType::fromType<Track>())
        platform::raiseAssertion(platform::stringWithFormat(
            QStringLiteral("Track needs to be mutable but is of class %@"), QString::fromLatin1(points.typeName())));
    const bool toBeginning = operation == kTarvikDataUndoTrackPointsAttachToBeginningContext;
    // Any other operation string is ignored.
    if (!toBeginning && operation != kTarvikDataUndoTrackPointsAttachToEndContext)
        return;
    const Track attached = points.value<Track>();
    const TrackRef current = track();
    Track joined;
    joined.reserve(attached.size() + (current ? current->size() : 0));
    if (toBeginning)
        joined.insert(joined.end(), attached.begin(), attached.end());
    if (current)
        joined.insert(joined.end(), current->begin(), current->end());
    if (!toBeginning)
        joined.insert(joined.end(), attached.begin(), attached.end());
    // Attaching 3 points to the beginning records a cut before index 3, which removes exactly
    // those points again. Attaching to the end of a 7-point track records a cut after index 6, so
    // split 7 removes the attached points. With no current track the value is -1, split clamps to
    // 0, and everything goes.
    const qint64 inverseValue = toBeginning ? qint64(attached.size()) : qint64(current ? current->size() : 0) - 1;
    // The inverse is registered before the track changes, as the cut does it.
    registerUndoOperation(toBeginning ? kTarvikDataUndoTrackPointsCutFromBeginningContext
                                      : kTarvikDataUndoTrackPointsCutFromEndContext,
                          QVariant(), QVariant::fromValue(platform::ObjectRef(weak_from_this().lock())), inverseValue);
    nameUndoAction(kTrimTrackActionName);
    // Only the replay of a cut attaches: the summary the cut recalculated comes back from the
    // records of its own changes, exactly, values the user typed included.
    setNewTrack(std::make_shared<Track>(std::move(joined)), false);
    trackDidChange();
}



void Activity::setNewTrack(TrackRef newTrack, bool calculateProperties)
{
    // Every track replacement in this code passes through here: the point count and extents always
    // follow the new track, and only the summary is optional.
    setTrack(std::move(newTrack));
    const TrackRef points = track();
    setNumberOfTrackPoints(points ? qint64(points->size()) : 0);
    recalculateExtentsAndStartEndLocation();
    if (calculateProperties)
        ActivityServices::calculations()->calculateSimplifiedPropertiesUsingTrackData(
            *this, m_tarvikData ? m_tarvikData->athlete() : nullptr,
            m_tarvikData ? m_tarvikData->preferences() : nullptr, true);
    // Marks the track as changed.
    m_trackIsDirty = true;
}

// ---- restoring imported values ----

void Activity::restoreTrackPoints(const QList<qint64>& pointIndexes)
{
    prepareForTrackEditing();
    QVariantList inverse;
    // Each point appends its own descriptions to one shared inverse list.
    for (qint64 index : pointIndexes)
        restoreTrackPoint(index, inverse);
    // Recalculated without condition, because the restore may have touched coordinates.
    recalculateExtentsAndStartEndLocation();
    // After reversal the backup entry of each point comes first, so the undo sets the backup back
    // and then the edited values; while replaying, no new backup is made.
    registerUndoOperation(kTarvikDataUndoMultipleTrackPointsModifiedContext, QStringLiteral("*"),
                          QVariant::fromValue(ActivityTrackReference{}), reversed(inverse));
    nameUndoAction(kRestoreTrackActionName);
    trackDidChange(pointIndexes);
    finalizeTrackEdits();
}

void Activity::restoreTrackPoint(qint64 pointIndex, QVariantList& changeDescriptions)
{
    TrackPoint* point = trackPointWithIndex(pointIndex);
    // Points without a backup have no imported values to return to.
    if (!point || !point->backupAvailable())
        return;
    // Copied, because the backup is cleared below and the copy must outlive it.
    const TrackPoint backup = *point->backup();
    for (const QString& keyPath : restoredKeyPaths())
        conditionallyRestoreTrackPoint(pointIndex, backup, keyPath, changeDescriptions);
    // The backup's own entry comes after the values, so after reversal it is undone first.
    changeDescriptions.append(makeTrackPointChangeDescription(pointIndex, kBackupKeyPath, QVariant::fromValue(backup)));
    setTrackPointValue(pointIndex, QVariant(), kBackupKeyPath);
}

void Activity::conditionallyRestoreTrackPoint(qint64 pointIndex, const TrackPoint& backup, const QString& keyPath,
                                              QVariantList& changeDescriptions)
{
    TrackPoint* point = trackPointWithIndex(pointIndex);
    if (!point)
        return;
    const QVariant current = point->valueForKeyPath(keyPath);
    const QVariant saved = backup.valueForKeyPath(keyPath);
    // Equal values add no description and no write.
    if (sameValue(current, saved))
        return;
    changeDescriptions.append(makeTrackPointChangeDescription(pointIndex, keyPath, current));
    setTrackPointValue(pointIndex, saved, keyPath);
}

// ---- replay ----

void Activity::executeUndo(const QVariantMap& record)
{
    const QVariant object = record.value(kTarvikDataUndoObjectKey);
    const QString operation = record.value(kTarvikDataUndoOperationKey).toString();
    const QVariant keyPath = record.value(kTarvikDataUndoKeyPathKey);
    const QVariant value = record.value(kTarvikDataUndoValueKey);

    // List and channel records are recognised by their operation first, because their object is an
    // ActivityTrackReference. Single-point records are recognised by their object. All other
    // records must name this activity.
    if (operation == kTarvikDataUndoMultipleTrackPointsModifiedContext) {
        undoableModificationOfTrackPointsWithChanges(value.toList());
    } else if (operation == kTarvikDataUndoTrackPointChannelModifiedContext) {
        undoableModificationOfTrackPointChannel(value.value<TrackPointChannelEdit>());
    } else if (object.canConvert<TrackPointReference>()) {
        modifyTrackPoint(pointIndexOf(object), keyPath.toString(), value);
    } else if (platform::kvc::toObject(object).get() == this) {
        if (operation == kTarvikDataUndoTrackPointsCutFromBeginningContext
            || operation == kTarvikDataUndoTrackPointsCutFromEndContext)
            trimTrackAt(value.toLongLong(), operation);
        else if (operation == kTarvikDataUndoTrackPointsAttachToBeginningContext
                 || operation == kTarvikDataUndoTrackPointsAttachToEndContext) {
            attachToTrack(value, operation);
            // Markers and peaks come back after the points, since attachToTrack moves neither.
            if (const QVariant markers = record.value(kTarvikDataUndoMarkersKey); markers.isValid())
                restoreMarkerPlacements(markers.value<TrackMarkerPlacements>());
            restorePeaks(*this, record);
        } else if (operation == kTrackPointsReplacedOperation) {
            replaceTrackPoints(*this, value.toMap());
        } else if (operation == kDerivedTrackValuesOperation && value.canConvert<DerivedTrackValues>()) {
            restoreDerivedTrackValues(value.value<DerivedTrackValues>());
        }
    }
}

// ---- option recalculations ----

void Activity::updateWithStopDetection(bool)
{
    prepareForTrackEditing();
    // The full point array is recorded before the calculation changes points, because the
    // calculations register no records of their own. The option's value is not used: the whole
    // recalculation runs either way.
    registerTrackPointsReplacement(*this);
    ActivityServices::calculations()->calculateProperties(*this, m_tarvikData ? m_tarvikData->athlete() : nullptr,
                                                         m_tarvikData ? m_tarvikData->preferences() : nullptr, true);
    // Called without indexes.
    trackDidChange();
    finalizeTrackEdits();
}

void Activity::updateWithElevationCorrection(bool unused)
{
    // Elevation correction takes the same path as stop detection: record the points, then
    // recalculate everything.
    updateWithStopDetection(unused);
}

void Activity::updateWithOriginalLapData(bool)
{
    // modifyTrackPoint also runs this inside its own edit, so this method adds its derived-value
    // records within that edit; unlike stop detection, it calls no trackDidChange.
    prepareForTrackEditing();
    registerTrackPointsReplacement(*this);
    ActivityServices::calculations()->calculateProperties(*this, m_tarvikData ? m_tarvikData->athlete() : nullptr,
                                                         m_tarvikData ? m_tarvikData->preferences() : nullptr, true);
    finalizeTrackEdits();
}

void Activity::updateWithEstimatedTrackPower(bool on)
{
    const bool hasPower = hasPowerTrackInformation();
    // Measured power is never replaced by an estimate.
    if ((hasPower && !powerInformationIsEstimated()) || on == hasPower)
        return;
    prepareForTrackEditing();
    const auto calculations = ActivityServices::calculations();
    // On: the flag is set first and then power is computed and its segments added. Off: the
    // segments are removed before the power is reset.
    if (on) {
        setPowerInformationIsEstimated(true);
        calculations->calculatePower(*this);
        calculations->addPowerSegments(*this);
    } else {
        setPowerInformationIsEstimated(false);
        calculations->removePowerSegments(*this);
        calculations->resetPower(*this);
    }
    finalizeTrackEdits();
}
