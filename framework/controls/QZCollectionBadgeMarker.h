#pragma once

#include "framework/controls/QZBadgeMarker.h"

// The badge of a tile of the tile grid: it overhangs the tile's top-left corner by 2 points.
class QZCollectionBadgeMarker : public QZBadgeMarker {
public:
    using QZBadgeMarker::QZBadgeMarker;

    QString valueText() const override { return m_badgeText; }
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;

    const QString& badgeText() const { return m_badgeText; }
    // Marks the badge for update only when the text changed.
    void setBadgeText(const QString& text);

private:
    QString m_badgeText;
};
