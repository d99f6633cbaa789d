#pragma once

#include "framework/controls/QZMarkerMetricsDrawer.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <memory>

class Activity;
class TarvikDataMetrics;

// The formatted metric texts of activities, kept between draws of their tiles. Formatting them
// (dates, units, localised formats) cost a quarter of a tile; an entry is used again only while
// every value the texts are made from is unchanged, so it never shows an old text.
class ActivityMetricTextCache {
public:
    struct Texts {
        QMap<QString, QString> texts;
        // The tile's rows last made from the texts, and the tile layout they were made for.
        mutable qint64 rowsLayout = -1;
        mutable QZMarkerMetrics rows;
    };

    // The texts `metrics` makes for the activity, formatted again only when one of their
    // inputs changed. `metrics` holds them afterwards only when it had to format them.
    std::shared_ptr<const Texts> textsFor(const Activity& activity, TarvikDataMetrics& metrics);
    void clear() { m_entries.clear(); }
    qsizetype count() const { return m_entries.size(); }

    struct Inputs;

private:
    struct Entry;
    QHash<const Activity*, std::shared_ptr<Entry>> m_entries;
};
