#pragma once

#include "framework/map/QZMapInfoOverlay.h"
#include "platform/core/Object.h"

class QZMapExtents;

// What the zoom control's buttons ask of the map controller.
class QZMapZoomCommands {
public:
    virtual ~QZMapZoomCommands() = default;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    // Option 2 with no extents: everything the map shows; true when it zoomed.
    virtual bool zoomAllWithOption(int option, const Ref<QZMapExtents>& extents) = 0;
};

// The map's zoom overlay at the top left: zoom in at the top, a slider whose thumb drives the
// map's continuous autozoom and shows its speed, zoom out below it and, set apart, zoom all.
// Mouse points are in the overlay's layer coordinates.
class QZMapZoomControl : public QZMapInfoOverlay {
public:
    static constexpr double kButtonSide = 22.0;
    static constexpr double kFullContentHeight = 138.0;
    static constexpr double kMaximumAutozoomDelta = 0.35;

    // Starts active, as the control shows: make it through here. The commands' receiver is not retained.
    static std::shared_ptr<QZMapZoomControl> make(std::shared_ptr<QZMapPreferences> preferences,
                                                  std::shared_ptr<QZMap> map, QZMapZoomCommands* controller,
                                                  platform::Layer* parentLayer);
    QZMapZoomControl(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                     QZMapZoomCommands* controller, platform::Layer* parentLayer);
    ~QZMapZoomControl() override;

    void setController(QZMapZoomCommands* controller) { m_controller = controller; }
    void zoomIn();
    void zoomOut();
    void zoomAll();

    struct PartRects {
        QRectF topButton, bottomButton, zoomAllButton, slider, thumb, thumbInner;
    };
    PartRects controlPartRectsWithRect(const QRectF& rect) const;
    double autozoomDeltaFromThumbPoint(QPointF point, const QRectF& slider) const;

    double cornerRadius() const override { return 4.0; }
    double thumbCornerRadius() const { return 2.0; }
    bool hasSlider() const { return true; }
    QSizeF sizeOfContent() override;
    QTransform activeTransform() const override { return {}; }
    QTransform inactiveTransform() const override;
    std::vector<BackgroundPath> backgroundPathsWithRect(const QRectF& rect) const override;
    platform::BezierPath backgroundPathWithSliderInRect(const QRectF& rect) const;
    void drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect) override;

    bool mouseDownAtPoint(QPointF point);
    bool mouseUpAtPoint(QPointF point);
    bool mouseMoveAtPoint(QPointF point);
    bool mouseDraggedToPoint(QPointF point);

    bool topButtonHighlit() const { return m_topButtonHighlit; }
    bool bottomButtonHighlit() const { return m_bottomButtonHighlit; }
    bool zoomAllButtonHighlit() const { return m_zoomAllButtonHighlit; }
    bool thumbHighlit() const { return m_thumbHighlit; }
    bool thumbClicked() const { return m_thumbClicked; }
    QRectF mouseDownRect() const { return m_mouseDownRect; }

private:
    bool zoomAllButtonOnly() const;
    platform::Color partColor(bool partHighlit) const;

    QZMapZoomCommands* m_controller;
    QRectF m_mouseDownRect;
    bool m_topButtonHighlit = false;
    bool m_bottomButtonHighlit = false;
    bool m_zoomAllButtonHighlit = false;
    bool m_thumbClicked = false;
    bool m_thumbHighlit = false;
    double m_thumbClickYOffset = 0.0;
    platform::KeyValueObservation m_autozoomObservation;
};
