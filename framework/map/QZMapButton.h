#pragma once

#include "framework/map/QZMapInfoOverlay.h"

// A clickable map overlay: an image of a fixed area, with an optional label to its left; blue
// under the mouse, darker while pressed.
class QZMapButton : public QZMapInfoOverlay {
public:
    static constexpr double kLabelGap = 4.0;

    QZMapButton(std::shared_ptr<QZMapPreferences> preferences, std::shared_ptr<QZMap> map,
                platform::Layer* parentLayer, QSizeF size);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image) { m_image = image; }
    QSizeF size() const { return m_size; }

    QZEdgeInsets innerMargin() const override { return {.left = 3, .right = 3, .top = 3, .bottom = 3}; }
    double cornerRadius() const override { return 4.0; }
    QSizeF sizeOfContent() override;
    void drawInnerRect(QPainter& painter, const QRectF& contentRect, const QRectF& boundsRect) override;
    // The configuration image as this button draws it, for drawing the button elsewhere.
    void drawButtonInBounds(QPainter& painter, const QRectF& bounds, bool hovering, bool active) const;

private:
    platform::TextAttributes labelAttributes() const;

    QString m_text;
    platform::Image m_image;
    QSizeF m_size;
};
