#pragma once

#include "framework/controls/QZShapeWindowController.h"

#include <memory>

class QZMapButton;

// The popover the map's configuration button opens: anchored at the button, with the pressed
// button drawn on its background under the anchor.
class QZMapAccessoryWindowController : public QZShapeWindowController {
public:
    QZMapAccessoryWindowController(std::shared_ptr<QZMapButton> button,
                                   std::unique_ptr<QZShapeWindowViewController> viewController,
                                   platform::Window* parentWindow, const QRectF& anchorFrame);
    ~QZMapAccessoryWindowController() override;

    QZMapButton* button() const { return m_button.get(); }
    void drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF& rect,
                                              const platform::BezierPath& shapePath) override;

private:
    std::shared_ptr<QZMapButton> m_button;
};
