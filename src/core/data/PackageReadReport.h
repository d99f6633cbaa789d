#pragma once

#include <QStringList>

// What reading a package had to do without or put right, so that the document can tell the
// user instead of leaving it to the log.
struct PackageReadReport {
    // Activities whose files are in the package although the id list does not name them
    // (a list cut short): read all the same, after the listed ones.
    QStringList unlistedActivityIds;
    // Activities left out: their summary is missing or damaged.
    QStringList unreadActivityIds;
    // Activities read whose track file is missing.
    QStringList activityIdsWithoutTrack;
    // Parts that were missing or damaged and start empty ("athlete", "equipment", "preferences").
    QStringList emptiedParts;

    bool isEmpty() const
    {
        return unlistedActivityIds.isEmpty() && unreadActivityIds.isEmpty() && activityIdsWithoutTrack.isEmpty()
               && emptiedParts.isEmpty();
    }
};
