#pragma once

#include "src/core/model/Track.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

class Activity;

// The zlib stream of the points' archive, as track files and phone archives hold it; no value
// when the archive reaches the largest readable size (its size then in `archiveSize`) or zlib
// fails. Safe on any thread for points nobody changes meanwhile.
std::optional<QByteArray> compressedTrackStream(const Track& points, qsizetype* archiveSize = nullptr);

// Tracks compressed ahead on the shared queue for archives written one after another (a sync
// archives each activity when the peer asks for it). Each stream is made from a copy of the
// points taken on the calling thread, and stands for the activity's track only while its points
// still equal that copy; an archive takes it instead of compressing on its own thread.
namespace PreparedTrackStreams {

// Copies the loaded tracks of the activities and starts compressing them.
void prepare(const QList<std::shared_ptr<Activity>>& activities);
// The stream prepared for the activity from points equal to these, taken out of the store:
// waits while a worker makes it, makes it here if none has started. No value when none was
// prepared, the points differ or the archive cannot be stored.
std::optional<QByteArray> take(const Activity& activity, const Track& points);
// Forgets what was prepared for the activities and not taken.
void discard(const QList<std::shared_ptr<Activity>>& activities);

} // namespace PreparedTrackStreams
