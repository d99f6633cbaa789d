/*
 * Declares the value bubble of a range boundary or of a fixed auxiliary value, with its highlight,
 * nudge, side and size flags and the z order it uses.
 */
#pragma once

#include "framework/controls/QZBubbleTextPointMarker.h"
#include "framework/controls/QZValueRange.h"
#include "framework/controls/QZValueRangesViewPreferences.h"

#include <memory>

class QZValueRangesViewController;

// The bubble that shows a range's boundary value above or below the bar, or, without a range,
// a fixed value of the bar (an auxiliary marker) whose text the bar's delegate may give.
class QZValueRangeValueMarker : public QZBubbleTextPointMarker {
public:
    // Above the dividers at 100; the controller lowers bubbles without a divider to 90 and
    // auxiliary ones to 80.
    static constexpr double kZPosition = 150.0;
    // Used while highlighted.
    static constexpr double kHighlitZPosition = 200.0;
    static constexpr double kHighlightDistance = 4.0;

    QZValueRangeValueMarker(QZValueRangesViewController* owner, QZValueRangeRef range,
                            std::shared_ptr<QZValueRangesViewPreferences> preferences, platform::Layer* parentLayer);

    QZValueRangesViewController* owner() const { return m_owner; }
    const QZValueRangeRef& range() const { return m_range; }
    // Set in the constructor, and only for markers without a range.
    bool ownerSupportsFixedValue() const { return m_ownerSupportsFixedValue; }
    bool highlit() const { return m_highlit; }
    void setHighlit(bool highlit);
    double nudge() const { return m_nudge; }
    void setNudge(double nudge);
    double fixedValue() const { return m_fixedValue; }
    // Read only when the marker has no range.
    void setFixedValue(double value) { m_fixedValue = value; }
    bool bottom() const { return m_bottom; }
    // Picks the side of the bar; positionLayerFrameWithContentSize reads it on each layout.
    void setBottom(bool bottom) { m_bottom = bottom; }
    bool bigSize() const { return m_bigSize; }
    // Set by the controller for the main value's bubble.
    void setBigSize(bool big) { m_bigSize = big; }

    QString valueText() const override;
    double bubbleTextHorizontalSpacing() const override { return 0.0; }
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;

private:
    QZValueRangesViewController* m_owner;
    QZValueRangeRef m_range;
    bool m_ownerSupportsFixedValue = false;
    bool m_highlit = false;
    double m_nudge = 0.0;
    double m_fixedValue = 0.0;
    bool m_bottom = false;
    bool m_bigSize = false;
    // Keeps the isInteractive observation made in the constructor for as long as the marker lives.
    platform::KeyValueObservation m_interactiveObservation;
};
