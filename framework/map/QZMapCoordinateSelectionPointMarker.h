#pragma once

#include "framework/map/QZMapCoordinateMarker.h"

// The small lens on a selected track point, in the track selection colour, as wide as the track.
class QZMapCoordinateSelectionPointMarker : public QZMapCoordinateMarker {
public:
    QZMapCoordinateSelectionPointMarker(Ref<QZMapCoordinate> coordinate, std::shared_ptr<QZMapPreferences> preferences,
                                        platform::Layer* parentLayer);

    bool highlit() const { return m_highlit; }
    void setHighlit(bool highlit) { m_highlit = highlit; }

    double margin() const override { return 1.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    platform::Color magnifyingGlassFillColor() const override;
    platform::Color magnifyingGlassRimColor() const override;

private:
    bool m_highlit = false;
};
