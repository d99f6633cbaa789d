#pragma once

#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/map/QZMapPreferences.h"

// The lens that follows the mouse along a track, rimmed in the point's decoration colour;
// smaller in edit mode, where the track's own points show.
class QZMapHoverMarker : public QZMarker {
public:
    static constexpr double kZPosition = 148.0;
    static constexpr double kSide = 18.0;
    static constexpr double kEditModeSide = 10.0;

    QZMapHoverMarker(std::shared_ptr<QZMapPreferences> preferences, platform::Layer* parentLayer);

    const Ref<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    void setCoordinate(Ref<QZMapCoordinate> coordinate) { m_coordinate = std::move(coordinate); }
    bool editMode() const { return m_editMode; }
    void setEditMode(bool editMode);

    double margin() const override { return 2.0; }
    QSizeF sizeOfContent() override;
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void drawInRect(QPainter& painter, const QRectF& rect) override;

private:
    Ref<QZMapCoordinate> m_coordinate;
    bool m_editMode = false;
};
