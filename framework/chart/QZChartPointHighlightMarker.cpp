/*
 * Builds the hover bubble for one value of a chart point. pointValue reads the value at the stored
 * index. The chart preferences' number formatter writes it by the series' value type.
 * bubbleTextForValue then puts the value's name above when the series has a name at that index.
 * Reveal transforms scale the bubble about its horizontal centre, and placement reapplies the
 * active transform after the base class sets the frame.
 */
#include "framework/chart/QZChartPointHighlightMarker.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"

QZChartPointHighlightMarker::QZChartPointHighlightMarker(std::shared_ptr<QZChartPreferences> preferences,
                                                         platform::Layer* parentLayer)
    : QZBubbleTextPointMarker(preferences, parentLayer, kZPosition), m_chartPreferences(std::move(preferences))
{
}

double QZChartPointHighlightMarker::pointValue() const
{
    // Without a point the value is 0.
    return m_point ? m_point->valueAtIndex(m_valueIndex) : 0.0;
}

std::shared_ptr<QZChartDataPointsZone> QZChartPointHighlightMarker::pointZoneForValue(double value) const
{
    if (!m_series || !m_series->selected())
        return nullptr;
    return m_series->zoneOfValue(value);
}

QString QZChartPointHighlightMarker::bubbleTextForValue(const QString& text, bool,
                                                        const std::shared_ptr<QZChartDataPointsZone>&) const
{
    // A negative index, or one past the series' list of value names, leaves the number text alone.
    if (!m_series || m_valueIndex < 0 || m_valueIndex >= m_series->valueNames().size())
        return text;
    return m_series->valueNames().at(m_valueIndex) + QLatin1Char('\n') + text;
}

QString QZChartPointHighlightMarker::valueText() const
{
    // Both the series and the point must be set before any text appears.
    if (!m_series || !m_point)
        return {};
    const double value = pointValue();
    // The formatter is read from the chart preferences on each call, so a formatter replaced by
    // setup takes effect at once.
    const QString number = m_chartPreferences->numberFormatter()->numberTextForPoints(value, *m_series);
    return bubbleTextForValue(number, m_series->selected(), pointZoneForValue(value));
}

bool QZChartPointHighlightMarker::usesCircularAnchor() const
{
    return m_series && m_series->displayType() == 3;
}

QTransform QZChartPointHighlightMarker::annotationTransformWithScale(double scale) const
{
    QTransform transform;
    // Shifting by (1 − scale)·width/2 keeps the horizontal centre fixed. For width 60 at scale
    // 0.01 the shift is 29.7, and the 0.6-wide box spans 29.7 to 30.3. y is not shifted, so the
    // bubble grows from its y = 0 edge.
    transform.translate((1.0 - scale) * layerFrame().width() / 2.0, 0.0);
    transform.scale(scale, scale);
    return transform;
}

void QZChartPointHighlightMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    QZBubbleTextPointMarker::positionLayerFrameWithContentSize(contentSize);
    // Sets the layer transform to activeTransform once the base class has placed the frame.
    setLayerTransform(activeTransform());
}
