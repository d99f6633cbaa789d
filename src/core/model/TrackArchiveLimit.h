#pragma once

#include <QString>
#include <QtGlobal>

// Tracks are read back only while their archive stays below this size (a small stream can
// claim gigabytes), so the writer stores none that large: writer and reader share the bound.
inline constexpr qsizetype kLargestTrackArchive = qsizetype(512) * 1024 * 1024;

// The bound in force: kLargestTrackArchive, or a smaller one that a test sets for a while.
qsizetype largestTrackArchive();
void setLargestTrackArchive(qsizetype bytes);

// Raised by a save that refuses a track too large to be read back, before the package tree
// changes; its reason is the message for the user.
inline const QString kTrackTooLargeToStoreException = QStringLiteral("TrackTooLargeToStoreException");
