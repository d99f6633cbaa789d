/*
 * Frames a chosen day layer with a marker box. Its content size is the day layer's size plus
 * border and margin on every side, and its frame starts at the day layer's origin, converted into
 * the parent layer and moved back by that spare on both axes.
 */
#include "framework/calendar/QZCalendarDayMarker.h"

QZCalendarDayMarker::QZCalendarDayMarker(platform::Layer* parentLayer)
    : QZMarker(nullptr, parentLayer, 30), m_parentLayer(parentLayer)
{
    layer()->setAnchorPoint(QPointF(0, 0));
}

void QZCalendarDayMarker::setParentLayer(platform::Layer* parentLayer)
{
    if (parentLayer == m_parentLayer)
        return;
    QZMarker::setParentLayer(parentLayer);
    m_parentLayer = parentLayer;
}

void QZCalendarDayMarker::setDayLayer(QZCalendarDayLayerRef dayLayer)
{
    if (dayLayer == m_dayLayer)
        return;
    m_dayLayer = std::move(dayLayer);
    // Clearing to null requests no update.
    if (m_dayLayer && sizeOfContent() != layer()->frame().size())
        setNeedsUpdate();
}

QSizeF QZCalendarDayMarker::sizeOfContent()
{
    if (!m_dayLayer)
        return QSizeF(0, 0);
    // A 40×30 day layer with a border of 9 and a margin of 2 gives a spare of 22 and a content
    // size of 62×52.
    const double spare = 2 * (borderThickness() + margin());
    return m_dayLayer->frame().size() + QSizeF(spare, spare);
}

void QZCalendarDayMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    if (!m_dayLayer || !m_parentLayer) {
        setLayerFrame(QRectF());
        return;
    }
    const double spare = borderThickness() + margin();
    const QPointF origin = m_dayLayer->superlayer()
                               ? m_dayLayer->superlayer()->convertPointTo(m_dayLayer->frame().topLeft(), m_parentLayer)
                               : m_dayLayer->frame().topLeft();
    setLayerFrame(QRectF(origin - QPointF(spare, spare), contentSize));
}
