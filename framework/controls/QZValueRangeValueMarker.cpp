/*
 * Places and labels one value bubble. Range markers sit at the controller's offset for their
 * range, and range-less ones at the offset of their fixed value; each is shifted by twice its
 * nudge and pushed off the bar while highlighted. The bubble text comes from the controller's
 * delegate, through the fixed-value interface for range-less markers.
 */
#include "framework/controls/QZValueRangeValueMarker.h"

#include "framework/controls/QZValueRangesView.h"
#include "framework/controls/QZValueRangesViewController.h"

#include <cmath>

QZValueRangeValueMarker::QZValueRangeValueMarker(QZValueRangesViewController* owner, QZValueRangeRef range,
                                                 std::shared_ptr<QZValueRangesViewPreferences> preferences,
                                                 platform::Layer* parentLayer)
    : QZBubbleTextPointMarker(preferences, parentLayer, kZPosition), m_owner(owner), m_range(std::move(range))
{
    if (preferences) {
        // Whenever the preferences' isInteractive changes, the bubble is animated into place
        // again.
        m_interactiveObservation = preferences->observe(QStringLiteral("isInteractive"), 0,
                                                        [this](const platform::KeyValueChange&) {
                                                            moveIntoPlaceWithAnimation(true);
                                                        });
    }
    if (!m_range && m_owner) {
        // Checked once here, and only for range-less markers; such markers then draw without a
        // stroked path.
        m_ownerSupportsFixedValue = dynamic_cast<QZValueRangesViewFixedValueTexts*>(m_owner->delegate()) != nullptr;
        if (m_ownerSupportsFixedValue)
            setWantsPathStroked(false);
    }
}

void QZValueRangeValueMarker::setHighlit(bool highlit)
{
    if (highlit == m_highlit)
        return;
    m_highlit = highlit;
    setNeedsUpdate();
    // A highlighted bubble moves from z 150 to 200, above the other bubbles and the dividers at
    // 100.
    setLayerZPosition(highlit ? kHighlitZPosition : kZPosition);
    moveIntoPlaceWithAnimation(true);
}

void QZValueRangeValueMarker::setNudge(double nudge)
{
    if (nudge == m_nudge)
        return;
    m_nudge = nudge;
    setNeedsUpdate();
    moveIntoPlaceWithAnimation(true);
}

QString QZValueRangeValueMarker::valueText() const
{
    // Without a controller or a view there is no text; a range marker whose controller has no
    // delegate gets an empty string too.
    if (!m_owner || !m_owner->view())
        return {};
    QZValueRangesViewDelegate* delegate = m_owner->delegate();
    if (m_range)
        return delegate ? delegate->QZValueRangesViewNeedsTextForRange(*m_owner->view(), *m_range) : QString();
    if (m_ownerSupportsFixedValue)
        if (auto* texts = dynamic_cast<QZValueRangesViewFixedValueTexts*>(delegate))
            return texts->QZValueRangesViewNeedsTextForFixedValue(*m_owner->view(), m_fixedValue);
    return {};
}

void QZValueRangeValueMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZBubbleTextPointMarker::positionLayerFrameWithContentSize(contentSize);
    if (!m_owner)
        return;
    const QRectF content = m_owner->contentRect();
    const double offset = m_range ? m_owner->offsetForRange(m_range.get()) : m_owner->offsetForRangeValue(m_fixedValue);
    QRectF frame = layerFrame();
    // Example: offset 75.4 and content x 10 round to 85, which is added to the frame's x from the
    // base class, plus twice the nudge.
    frame.moveLeft(frame.x() + std::round(offset + content.x()) + 2.0 * m_nudge);
    // Highlighting lifts the bubble 4 points further from the bar on whichever side it hangs.
    const double lift = m_highlit ? kHighlightDistance : 0.0;
    if (m_bottom) {
        // Bottom bubbles use anchor 1, which the controller's overlap pass groups as the lower
        // side; their frame ends margin past the bar's y.
        setAnchorLocation(1);
        frame.moveTop(content.y() + margin() - frame.height() - lift);
    } else {
        setAnchorLocation(0);
        frame.moveTop(content.y() + content.height() - margin() + lift);
    }
    setLayerFrame(frame);
}
