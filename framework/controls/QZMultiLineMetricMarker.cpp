/*
 * A glossy content marker that shows rows of metrics through its own QZMarkerMetricsDrawer. The
 * rows come from the delegate for the represented object, merged with those of grouped markers.
 * sizeOfContent loads them into the drawer before measuring, so a draw shows the rows of the last
 * measurement. Tint changes re-read the bubble text and relief attributes into the drawer.
 */
#include "framework/controls/QZMultiLineMetricMarker.h"

#include <cmath>

QZMultiLineMetricMarker::QZMultiLineMetricMarker(std::shared_ptr<QZMarkerPreferences> preferences,
                                                 platform::Layer* parentLayer, double zPosition)
    : QZGlossyContentMarker(std::move(preferences), parentLayer, zPosition)
{
    setType(QZMarkerTypeNormal);
    // Missing text attributes fall back to default ones, while the relief may be absent.
    m_drawer = QZMarkerMetricsDrawer(bubbleTextAttr().value_or(platform::TextAttributes()), bubbleShadowAttr(),
                                     bubbleReliefOffset());
}

std::optional<QZMarkerMetrics> QZMultiLineMetricMarker::metrics()
{
    if (!m_delegate)
        return std::nullopt;
    return m_delegate->multiLineMetricMarkerNeedsMetricsForRepresentedObject(*this, m_representedObject);
}

void QZMultiLineMetricMarker::addSeparatorToGroupMetrics(QZMarkerMetrics& metrics)
{
    metrics.append(QZMarkerMetricSeparator());
}

bool QZMultiLineMetricMarker::addMetricsOfMarker(QZMarker* marker, QZMarkerMetrics& metrics)
{
    auto* member = dynamic_cast<QZMultiLineMetricMarker*>(marker);
    // Markers of other kinds, this marker itself and members without rows add nothing and answer
    // false.
    if (!member || member == this)
        return false;
    const std::optional<QZMarkerMetrics> rows = member->metrics();
    if (!rows)
        return false;
    // The separator only goes between blocks, never at the start of an empty list.
    if (!metrics.isEmpty())
        addSeparatorToGroupMetrics(metrics);
    metrics.append(*rows);
    return true;
}

std::optional<QZMarkerMetrics> QZMultiLineMetricMarker::metricsResolvingGroups()
{
    std::optional<QZMarkerMetrics> rows = metrics();
    const std::vector<QZMarkerRef>& members = group();
    if (members.empty())
        return rows;
    // Once there is a group, missing own rows become an empty list.
    QZMarkerMetrics resolved = rows.value_or(QZMarkerMetrics());
    if (members.size() < 4) {
        for (const QZMarkerRef& member : members)
            addMetricsOfMarker(member.get(), resolved);
    } else {
        // Too many to list: the last member with rows stands for the group.
        addSeparatorToGroupMetrics(resolved);
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            if (addMetricsOfMarker(it->get(), resolved))
                break;
    }
    return resolved;
}

QSizeF QZMultiLineMetricMarker::sizeOfContent()
{
    if (!m_delegate)
        return QSizeF(0.0, 0.0);
    // Rows are re-read on every measurement, and none or an empty list clears the drawer.
    if (std::optional<QZMarkerMetrics> rows = metricsResolvingGroups(); rows && !rows->isEmpty())
        m_drawer.setMetrics(std::move(*rows));
    else
        m_drawer.setMetrics({});
    const QSizeF measured = m_drawer.sizeOfContent();
    // Rounded up to whole points, then grown by margin and border on each side. With a margin of
    // 3, 57.3 by 40.2 becomes 58 by 41 plus 14, so 72 by 55.
    const QSizeF size(std::ceil(measured.width()), std::ceil(measured.height()));
    if (size.width() <= 0.0 && size.height() <= 0.0)
        return QSizeF(0.0, 0.0);
    const double grow = 2.0 * margin() + 2.0 * metricMarkerBorderSize();
    return QSizeF(size.width() + grow, size.height() + grow);
}

void QZMultiLineMetricMarker::positionLayerFrameWithContentSize(QSizeF contentSize)
{
    setLayerFrame(QRectF(QPointF(0.0, 0.0), contentSize));
}

double QZMultiLineMetricMarker::metricMarkerBorderSize() const
{
    return 4.0;
}

QRectF QZMultiLineMetricMarker::metricsContentRectForRect(const QRectF& rect) const
{
    const double border = metricMarkerBorderSize();
    // A border of 4 trims 8 from each dimension: 72 by 55 gives 64 by 47.
    return rect.adjusted(border, border, -border, -border);
}

void QZMultiLineMetricMarker::drawGlossyContentInRect(QPainter& painter, const QRectF& rect)
{
    // Without try-fit, symbols are always drawn, in one column.
    m_drawer.drawMetricsInRectTryFit(painter, metricsContentRectForRect(rect), false);
}

void QZMultiLineMetricMarker::setTintColor(const platform::Color& tintColor)
{
    QZGlossyContentMarker::setTintColor(tintColor);
    // The drawer's setters re-derive its symbol attributes. Replacing both sets also drops any
    // swap made earlier by setTextBackgroundColor.
    m_drawer.setTextAttributes(bubbleTextAttr().value_or(platform::TextAttributes()));
    m_drawer.setReliefTextAttributes(bubbleShadowAttr());
}
