#pragma once

#include "framework/map/QZMapInfoOverlay.h"

// A heading over a text, in a box over a blurred map, or drawn on a light band on the map.
// It takes the width its row leaves beside a neighbour overlay and hides without content.
class QZMapTextOverlay : public QZMapInfoOverlay {
public:
    static constexpr double kOnMapZPosition = 195.0;
    static constexpr double kBackgroundBlurRadius = 30.0;

    QZMapTextOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                     platform::Layer* parentLayer, bool drawsOnMap, bool drawsBig);

    const QString& heading() const { return m_heading; }
    void setHeading(const QString& heading);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool hasContent() const { return !m_heading.isEmpty() || !m_text.isEmpty(); }
    bool drawsOnMap() const { return m_drawsOnMap; }
    void setDrawsOnMap(bool onMap) { m_drawsOnMap = onMap; }
    bool drawsBig() const { return m_drawsBig; }
    const std::shared_ptr<QZMapInfoOverlay>& neighborOverlay() const { return m_neighborOverlay; }
    void setNeighborOverlay(std::shared_ptr<QZMapInfoOverlay> neighbor) { m_neighborOverlay = std::move(neighbor); }

    double margin() const override { return m_drawsOnMap ? 0.0 : 10.0; }
    QZEdgeInsets innerMargin() const override;
    double cornerRadius() const override { return 6.0; }

    void updateContentAndPosition() override;
    QSizeF sizeOfContent() override;
    void drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect) override;
    void drawBackgroundInRect(QPainter& painter, const QRectF& rect) override;

protected:
    platform::TextAttributes textAttributes() const;
    // The width a text may take; zero or less leaves no room.
    double availableWidth();
    // The size of heading and text, both laid out for the available width.
    QSizeF sizeOfTexts(double width) const;
    void drawTexts(QPainter& painter, const QRectF& rect);

private:
    static bool changedContent(const QString& old, const QString& now);

    QString m_heading;
    QString m_text;
    bool m_drawsOnMap;
    bool m_drawsBig;
    std::shared_ptr<QZMapInfoOverlay> m_neighborOverlay;
};
