#pragma once

#include "framework/drawing/QZImageCache.h"

// The application's image cache, which also knows the symbol drawn in front of each
// metric in lists, tiles, the dashboard and quick metrics.
class TarvikResources : public QZImageCache {
public:
    static TarvikResources& sharedResources();

    // Metric key → one-character symbol ("distance" → "⬌").
    const QHash<QString, QString>& metricSymbols() const { return m_metricSymbols; }

private:
    TarvikResources();

    QHash<QString, QString> m_metricSymbols;
};
