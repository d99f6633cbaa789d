#pragma once

#include "framework/calendar/QZCalendarDayLayer.h"
#include "framework/controls/QZMarker.h"

class QZCalendarUnitController;

// An empty box over the selected day in day-selection mode: it frames the day layer with room
// for its border and margin on every side; the day's look comes from the unit's activation of
// the day layer.
class QZCalendarDayMarker : public QZMarker {
public:
    static constexpr double kBorderThickness = 9;

    explicit QZCalendarDayMarker(platform::Layer* parentLayer);

    void setParentLayer(platform::Layer* parentLayer);
    QZCalendarDayLayer* dayLayer() const { return m_dayLayer.get(); }
    void setDayLayer(QZCalendarDayLayerRef dayLayer);
    QZCalendarUnitController* unit() const { return m_unit; }
    void setUnit(QZCalendarUnitController* unit) { m_unit = unit; }
    double borderThickness() const { return kBorderThickness; }

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter&, const QRectF&) override {}

private:
    QZCalendarUnitController* m_unit = nullptr;
    platform::Layer* m_parentLayer = nullptr;
    QZCalendarDayLayerRef m_dayLayer;
};
