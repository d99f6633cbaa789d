#pragma once

#include "framework/map/QZMapPlaceMarker.h"
#include "platform/graphics/Image.h"

// The place marker that offers to add a place at a coordinate: a plus sign in the tint colour.
class QZMapCoordinatePlaceMarker : public QZMapPlaceMarker {
public:
    static constexpr double kPlusImageSide = 20.0;

    QZMapCoordinatePlaceMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                               platform::Layer* parentLayer);

    const platform::Image& plusImage() const { return m_plusImage; }

    // Tints the plus sign too.
    void setTintColor(const platform::Color& tintColor) override;
    bool drawsPlaceMarkerContent() const override { return true; }
    QSizeF placeMarkerContentSize() const override { return m_plusImage.size(); }
    void drawPlaceMarkerContentInRect(QPainter& painter, const QRectF& rect,
                                      const platform::Color& backgroundColor) override;

private:
    platform::Image m_plusImage;
};
