/*
 * Builds a shape window that holds the given view controller, prefers its anchor's max-X edge, and
 * keeps a shared reference to the map button that opened it. When the window paints its
 * background, that button is drawn again, pressed, at the content view's anchor frame moved down
 * one pixel. The button reference is also handed out by button().
 */
#include "framework/map/QZMapAccessoryWindowController.h"

#include "framework/controls/QZShapeWindow.h"
#include "framework/map/QZMapButton.h"

QZMapAccessoryWindowController::QZMapAccessoryWindowController(
    std::shared_ptr<QZMapButton> button, std::unique_ptr<QZShapeWindowViewController> viewController,
    platform::Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame), m_button(std::move(button))
{
    setViewController(std::move(viewController));
    setPreferredAnchorEdge(QZMaxXEdge);
}

QZMapAccessoryWindowController::~QZMapAccessoryWindowController() = default;

void QZMapAccessoryWindowController::drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF&,
                                                                          const platform::BezierPath&)
{
    const QZShapeWindowContentView* content = shapeContentView();
    // With no content view there is no anchor frame to draw at, and with no button there is
    // nothing to draw.
    if (!content || !m_button)
        return;
    // The button that opened the window, drawn pressed under the anchor.
    m_button->drawButtonInBounds(painter, content->anchorFrame().translated(0, 1), false, true);
}
