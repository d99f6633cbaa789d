#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/controls/QZValueRange.h"
#include "framework/controls/QZValueRangesViewPreferences.h"

#include <memory>

class QZValueRangesView;
class QZValueRangeValueMarker;

// The draggable handle on the boundary where a range ends: a line across the bar with a knob on
// the side away from the range's value bubble. Hovering or dragging lengthens it by 4 points at
// each end; a divider on an end of the scale draws a tip instead of a knob and shows its nudge
// (pushed against the end) as a small sideways shift.
class QZValueRangeDivider : public QZMarker {
public:
    static constexpr double kZPosition = 100.0;
    static constexpr double kHighlightDuration = 0.15;

    QZValueRangeDivider(QZValueRangesView* owner, QZValueRangeRef range,
                        std::shared_ptr<QZValueRangesViewPreferences> preferences, platform::Layer* parentLayer);
    ~QZValueRangeDivider() override;

    QZValueRangesView* owner() const { return m_owner; }
    const QZValueRangeRef& range() const { return m_range; }
    bool highlit() const { return m_highlit; }
    void setHighlit(bool highlit);
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging);
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    double nudge() const { return m_nudge; }
    void setNudge(double nudge);
    const std::shared_ptr<QZValueRangeValueMarker>& marker() const { return m_marker; }
    void setMarker(std::shared_ptr<QZValueRangeValueMarker> marker) { m_marker = std::move(marker); }
    bool isFixed() const { return m_isFixed; }
    void setIsFixed(bool fixed) { m_isFixed = fixed; }

    // How far the divider reaches beyond the bar on its knob side and on the other.
    double largeExtension() const;
    double smallExtension() const;
    // Its value bubble hangs below the bar, so the knob stands above.
    bool markerHangsBelow() const;

    double margin() const override { return 6.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    platform::Color magnifyingGlassFillColor() const override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    platform::BezierPath dividerLinePathInRect(const QRectF& rect, double radius) const;
    void drawDividerLineInRect(QPainter& painter, const QRectF& rect);

private:
    void changeState(bool& state, bool value);

    QZValueRangesView* m_owner;
    QZValueRangeRef m_range;
    std::shared_ptr<QZValueRangesViewPreferences> m_rangePreferences;
    bool m_highlit = false;
    bool m_dragging = false;
    bool m_focused = false;
    std::shared_ptr<QZValueRangeValueMarker> m_marker;
    bool m_isFixed = false;
    double m_nudge = 0.0;
};
