#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapPreferences.h"

// The line from a metric bubble's track point to the bubble's corner, with a small lens at
// each end; drawn stronger while the bubble is active. The bubble owns it as its companion.
class QZMapMarkerSpring : public QZMarker {
public:
    static constexpr double kZPosition = 105.0;
    static constexpr double kContentsFadeDuration = 0.1;

    // The target is not retained: the bubble clears it when it goes.
    QZMapMarkerSpring(QZMarker* targetMarker, std::shared_ptr<QZMapPreferences> preferences,
                      platform::Layer* parentLayer);

    QZMarker* targetMarker() const { return m_targetMarker; }
    void setTargetMarker(QZMarker* target) { m_targetMarker = target; }

    // Where the line ends at the bubble: the layer frame origin of its group master, else its own.
    QPointF targetLayerAnchor() const;

    double margin() const override { return 6.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

private:
    // The track point of the target; none without a target on a coordinate.
    std::optional<QPointF> targetTrackPoint() const;
    void setUpContentsChangeTransition();

    QZMarker* m_targetMarker;
};
