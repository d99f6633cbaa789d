#pragma once

#include "framework/controls/QZGlossyContentMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

#include <QVariant>

class QZMapEmbeddedLayerMarker;

// Measures and draws what an embedded layer marker shows (the track marker controller).
class QZMapEmbeddedLayerMarkerDelegate {
public:
    virtual ~QZMapEmbeddedLayerMarkerDelegate() = default;
    // The content's size, asked whenever the marker measures itself; a zero size shows nothing.
    virtual QSizeF embeddedLayerMarkerNeedsContentSizeForRepresentedObject(QZMapEmbeddedLayerMarker& marker,
                                                                           const QVariant& representedObject) = 0;
    // Draws the content into the rectangle while the marker draws.
    virtual void embeddedLayerMarkerNeedsContentDrawnInRect(QZMapEmbeddedLayerMarker& marker, QPainter& painter,
                                                            const QRectF& rect) = 0;
};

// A glossy box 40 points to the right of a track point whose content the delegate draws.
class QZMapEmbeddedLayerMarker : public QZGlossyContentMarker {
public:
    static constexpr double kZPosition = 155.0;
    static constexpr double kDistanceFromTrack = 40.0;

    QZMapEmbeddedLayerMarker(Ref<QZMapCoordinate> coordinate, Ref<QZMapCoordinate> previousCoordinate,
                             std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    void setCoordinate(Ref<QZMapCoordinate> coordinate) { m_coordinate = std::move(coordinate); }
    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate) { m_previousCoordinate = std::move(coordinate); }
    // Not retained.
    QZMapEmbeddedLayerMarkerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZMapEmbeddedLayerMarkerDelegate* delegate) { m_delegate = delegate; }
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }

    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawGlossyContentInRect(QPainter& painter, const QRectF& rect) override;

private:
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapCoordinate> m_previousCoordinate;
    QZMapEmbeddedLayerMarkerDelegate* m_delegate = nullptr;
    QVariant m_representedObject;
};
