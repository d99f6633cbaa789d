/*
 * Keeps observers in two hashes: one from point index to that index's entries, and one from token
 * back to index, so that removal by token finds its bucket without a scan. Changes made through
 * setValueForKeyPath, or reported through pointDidChange, call the handlers of that index whose
 * key path lists contain the changed key.
 */
#include "src/core/model/TrackPointObservers.h"

#include <algorithm>

quint64 TrackPointObservers::addObserver(qsizetype index, const QStringList& keyPaths, Handler handler)
{
    // Tokens count up from 1 and are not reused.
    const quint64 token = m_nextToken++;
    m_byIndex[index].push_back(Entry{token, keyPaths, std::move(handler)});
    m_indexOfToken.insert(token, index);
    return token;
}

void TrackPointObservers::removeObserver(quint64 token)
{
    const auto found = m_indexOfToken.constFind(token);
    // An unknown or already removed token is ignored.
    if (found == m_indexOfToken.cend())
        return;
    const qsizetype index = *found;
    m_indexOfToken.erase(found);
    auto entries = m_byIndex.find(index);
    std::erase_if(*entries, [token](const Entry& entry) { return entry.token == token; });
    // Empty buckets are dropped, so isObserved stays false for indexes with no observers left.
    if (entries->empty())
        m_byIndex.erase(entries);
}

void TrackPointObservers::setValueForKeyPath(std::vector<TrackPoint>& track, qsizetype index, const QVariant& value,
                                             const QString& keyPath) const
{
    // at throws for an index outside the track before anything is changed.
    TrackPoint& point = track.at(size_t(index));
    point.setValueForKeyPath(value, keyPath);
    pointDidChange(point, index, keyPath);
}

void TrackPointObservers::pointDidChange(const TrackPoint& point, qsizetype index, const QString& keyPath) const
{
    const auto found = m_byIndex.constFind(index);
    if (found == m_byIndex.cend())
        return;
    // A handler may remove observers: report to a snapshot.
    const std::vector<Entry> entries = *found;
    const bool backupChanged = keyPath == u"backup";
    for (const Entry& entry : entries) {
        if (entry.keyPaths.contains(keyPath))
            entry.handler(index, keyPath, point.valueForKeyPath(keyPath));
        // Setting "backup" also reports "backupAvailable" to entries that list it, since that
        // value follows from the backup.
        if (backupChanged && entry.keyPaths.contains(QStringLiteral("backupAvailable")))
            entry.handler(index, QStringLiteral("backupAvailable"), point.backupAvailable());
    }
}
