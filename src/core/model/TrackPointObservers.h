#pragma once

#include "src/core/model/TrackPoint.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// Observation of single points of one track. Points are plain values in a
// vector, so they carry no observer bookkeeping of their own: the track's owner
// keeps one of these, changes points through it, and it tells the observers of
// that index and key path. Costs nothing while nobody observes. Main thread only.
class TrackPointObservers {
public:
    using Handler = std::function<void(qsizetype index, const QString& keyPath, const QVariant& newValue)>;

    // Observes the key paths of the point at `index`; "backup" also reports
    // "backupAvailable". The token ends the observation.
    [[nodiscard]] quint64 addObserver(qsizetype index, const QStringList& keyPaths, Handler handler);
    void removeObserver(quint64 token);
    bool isObserved(qsizetype index) const { return m_byIndex.contains(index); }

    // Sets a key path of one point and reports the new value to its observers.
    void setValueForKeyPath(std::vector<TrackPoint>& track, qsizetype index, const QVariant& value,
                            const QString& keyPath) const;
    // Reports a change made some other way.
    void pointDidChange(const TrackPoint& point, qsizetype index, const QString& keyPath) const;

private:
    struct Entry {
        quint64 token;
        QStringList keyPaths;
        Handler handler;
    };
    QHash<qsizetype, std::vector<Entry>> m_byIndex;
    QHash<quint64, qsizetype> m_indexOfToken;
    quint64 m_nextToken = 1;
};
