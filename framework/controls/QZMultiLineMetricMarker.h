#pragma once

#include "framework/controls/QZGlossyContentMarker.h"
#include "framework/controls/QZMarkerMetricsDrawer.h"

#include <QVariant>
#include <optional>

class QZMultiLineMetricMarker;

// Supplies the rows of a multi-line metric marker (the chart's and the map's marker controllers).
class QZMultilineMetricMarkerDelegate {
public:
    virtual ~QZMultilineMetricMarkerDelegate() = default;
    // None: the marker has no rows.
    virtual std::optional<QZMarkerMetrics> multiLineMetricMarkerNeedsMetricsForRepresentedObject(
        QZMultiLineMetricMarker& marker, const QVariant& representedObject) = 0;
};

// A glossy box listing rows of metrics for a represented object, with the rows of the
// markers grouped under it. Its rows are read again whenever it is measured.
class QZMultiLineMetricMarker : public QZGlossyContentMarker {
public:
    QZMultiLineMetricMarker(std::shared_ptr<QZMarkerPreferences> preferences, platform::Layer* parentLayer,
                            double zPosition);

    QZMultilineMetricMarkerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZMultilineMetricMarkerDelegate* delegate) { m_delegate = delegate; }
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    QZMarkerMetricsDrawer& drawer() { return m_drawer; }
    const QZMarkerMetricsDrawer& drawer() const { return m_drawer; }

    // The delegate's rows for the represented object; none without a delegate.
    std::optional<QZMarkerMetrics> metrics();
    // The own rows followed by those of the group: each member's behind a separator; a group
    // of four or more shows only the last member with rows, behind two separators.
    std::optional<QZMarkerMetrics> metricsResolvingGroups();
    static void addSeparatorToGroupMetrics(QZMarkerMetrics& metrics);
    bool addMetricsOfMarker(QZMarker* marker, QZMarkerMetrics& metrics);

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    virtual double metricMarkerBorderSize() const;
    QRectF metricsContentRectForRect(const QRectF& rect) const;
    void drawGlossyContentInRect(QPainter& painter, const QRectF& rect) override;
    void setTintColor(const platform::Color& tintColor) override;

private:
    QZMultilineMetricMarkerDelegate* m_delegate = nullptr;
    QVariant m_representedObject;
    QZMarkerMetricsDrawer m_drawer;
};
