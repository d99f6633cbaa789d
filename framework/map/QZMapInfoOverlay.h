#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZMarker.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/graphics/Image.h"

#include <vector>

class QZMap;

// Where an overlay is fixed in the map's content area.
enum QZMapAttachmentArea : int {
    QZMapAttachmentTopLeft = 0,
    QZMapAttachmentTopCentre = 1,
    QZMapAttachmentTopRight = 2,
    QZMapAttachmentMiddleLeft = 3,
    QZMapAttachmentCentre = 4,
    QZMapAttachmentMiddleRight = 5,
    QZMapAttachmentBottomLeft = 6,
    QZMapAttachmentBottomCentre = 7,
    QZMapAttachmentBottomRight = 8,
};

// A translucent rounded box fixed at one of nine areas of the map's content area, above the
// map and its markers. It can slide out of view past the nearest edge and back. The base of the
// status texts, the attribution with its ruler, the map buttons and the zoom control.
class QZMapInfoOverlay : public QZMarker {
public:
    static constexpr double kZPosition = 200.0;

    QZMapInfoOverlay(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                     platform::Layer* parentLayer);

    const std::shared_ptr<QZMap>& map() const { return m_map; }
    int attachmentArea() const { return m_attachmentArea; }
    void setAttachmentArea(int area) { m_attachmentArea = area; }
    bool focusRing() const { return m_focusRing; }
    void setFocusRing(bool on);
    bool highlit() const { return m_highlit; }
    void setHighlit(bool highlit);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);
    bool offScreen() const { return m_offScreen; }
    // Marks the overlay on or off screen without moving it: the next placing puts it there.
    void setOffScreen(bool offScreen) { m_offScreen = offScreen; }

    double margin() const override { return 10.0; }
    virtual QZEdgeInsets innerMargin() const { return {.left = 7, .right = 7, .top = 4, .bottom = 4}; }
    virtual double cornerRadius() const { return 5.0; }

    // The layer's frame and bounds without the margin: the box.
    QRectF visibleFrame() const;
    QRectF visibleBounds() const;
    bool isPointInVisibleFrame(QPointF point) const;

    virtual void updateContentAndPosition();
    void positionLayerFrameWithContentSize(QSizeF contentSize) override;
    void slideOut();
    void slideIn();
    void slideInDelayed();

    // Colours.
    static platform::Color foregroundColorHovering(bool hovering, bool active);
    static platform::Color backgroundColorWithHighlight(bool highlight);
    platform::Color backgroundColor() const { return backgroundColorWithHighlight(m_highlit); }
    static platform::Color borderColorWithHighlight(bool highlight);
    platform::Color borderColor() const { return borderColorWithHighlight(m_highlit); }
    platform::Color highlightColor() const;

    struct BackgroundPath {
        platform::BezierPath path;
        platform::Color background, border, highlight;
    };
    virtual std::vector<BackgroundPath> backgroundPathsWithRect(const QRectF& rect) const;
    void drawBackgroundPath(QPainter& painter, const BackgroundPath& path) const;
    virtual void drawBackgroundInRect(QPainter& painter, const QRectF& rect);
    // The image fitted into the rectangle, tinted with the foreground colour.
    static void drawImage(QPainter& painter, const platform::Image& image, const QRectF& rect, bool hovering,
                          bool active);
    void drawInRect(QPainter& painter, const QRectF& rect) override;
    virtual void drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect);

private:
    std::shared_ptr<QZMap> m_map;
    int m_attachmentArea = QZMapAttachmentTopLeft;
    bool m_focusRing = false;
    bool m_highlit = false;
    bool m_pressed = false;
    bool m_offScreen = false;
};
