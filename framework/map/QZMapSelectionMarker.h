#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

// The handle at one end of a track selection: a bar across the track with a knob at each end,
// centred on its coordinate; larger while highlighted.
class QZMapSelectionMarker : public QZMarker {
public:
    static constexpr double kZPosition = 148.0;

    QZMapSelectionMarker(std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);
    ~QZMapSelectionMarker() override;

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    void setCoordinate(Ref<QZMapCoordinate> coordinate);
    const Ref<QZMapCoordinate>& previousCoordinate() const { return m_previousCoordinate; }
    void setPreviousCoordinate(Ref<QZMapCoordinate> coordinate);
    bool highlit() const { return m_highlit; }
    // Resizes the layer at once, its centre staying on the coordinate.
    void setHighlit(bool highlit);
    double handleRadius() const { return m_highlit ? 7.0 : 4.0; }

    double margin() const override { return 2.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    platform::Color magnifyingGlassFillColor() const override;

private:
    Ref<QZMapCoordinate> m_coordinate;
    Ref<QZMapCoordinate> m_previousCoordinate;
    bool m_highlit = false;
};
