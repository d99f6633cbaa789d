/*
 * Draws the main chart's own content when it has no sub-areas and draws its add-curve button,
 * while tracking whether the button is hovered or pressed. drawLayer handles the drag-feedback
 * layer on its own. For the main layer it runs the base drawing first, then draws either the
 * button or a message when the chart has no areas, then draws dividers unless an area is in full
 * view. m_addButtonRect is reset and refilled on every pass, so event handling hit-tests against
 * the outline drawn last. The same button drawing is reused without effects for the scope bar
 * accessory.
 */
#include "framework/chart/QZChartMainArea.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// Corner radius, in points, of the rounded outline around the add-curve button.
constexpr double kAddButtonCornerRadius = 4.0;
// Alpha of the white fill drawn under the outline while the button is pressed.
constexpr double kAddButtonPressedAlpha = 0.7;

// The text's rectangle centred in `rect` on whole points.
QRectF centredTextRect(const QString& text, const QRectF& rect, const platform::TextAttributes& attributes)
{
    // The text is measured within the target rectangle's size, with line-fragment origin, so
    // wrapping follows that width.
    const QSizeF size =
        platform::textBoundingRect(text, rect.size(), platform::UsesLineFragmentOrigin, attributes).size();
    // Offsets are truncated toward zero. For a 101-point-wide rect and 40-point-wide text, 61 / 2
    // = 30.5 becomes 30. When the text is larger than the rect the offset is negative, so -2.5
    // becomes -2.
    return QRectF(rect.topLeft() + QPointF(std::trunc((rect.width() - size.width()) / 2.0),
                                           std::trunc((rect.height() - size.height()) / 2.0)),
                  size);
}
} // namespace

void QZChartMainArea::setAddButtonIsHovering(bool hovering)
{
    // Returning on an unchanged value avoids asking the layer to redraw for nothing.
    if (hovering == m_addButtonIsHovering)
        return;
    m_addButtonIsHovering = hovering;
    layer()->setNeedsDisplay();
}

void QZChartMainArea::setAddButtonIsPressed(bool pressed)
{
    if (pressed == m_addButtonIsPressed)
        return;
    m_addButtonIsPressed = pressed;
    layer()->setNeedsDisplay();
}

void QZChartMainArea::drawLayer(platform::Layer& drawn, QPainter& context)
{
    // The drag-feedback layer gets only the forbidden area and the feedback, without the base area
    // drawing.
    if (&drawn == m_dragFeedbackLayer.get()) {
        drawFeedbackLayerForbiddenArea(context, drawn.bounds());
        drawDragFeedbackInRect(context, drawn.bounds());
        return;
    }
    QZChartArea::drawLayer(drawn, context);
    // Other sublayers drawn by the base call stop here. Only the main layer gets the empty-chart
    // content and dividers.
    if (&drawn != layer().get())
        return;
    // Cleared before drawing, so when no button is drawn this pass no stale rectangle stays
    // hit-testable.
    m_addButtonRect = QRectF();
    const QRectF bounds = drawn.bounds();
    const QZChartPreferences& prefs = *preferences();
    if (areas().empty()) {
        // The button takes precedence. The message is drawn only when the button is turned off or
        // its text is empty.
        if (prefs.showEmptyChartAddCurveButton() && !prefs.emptyChartAddCurveButtonText().isEmpty())
            m_addButtonRect = drawAddCurveButtonWithText(context, prefs.emptyChartAddCurveButtonText(), bounds,
                                                         prefs.emptyChartAddCurveButtonTextAttributes(), true);
        else if (!prefs.emptyChartMessage().isEmpty())
            drawChartMessage(context, prefs.emptyChartMessage(), bounds, prefs.emptyChartMessageTextAttributes());
    }
    if (!hasFullviewArea()) {
        context.save();
        // Dividers are filled with the current brush. save/restore keeps that brush from leaking
        // into later drawing.
        context.setBrush(QZColors::chartTransparentBackgroundDividerColor().toQColor());
        drawDividersInRect(context, bounds);
        context.restore();
    }
}

QRectF QZChartMainArea::drawChartMessage(QPainter& context, const QString& message, const QRectF& rect,
                                         const platform::TextAttributes& attributes)
{
    // Only a null string is skipped, and it returns an empty rectangle. drawLayer already filters
    // out empty messages before calling.
    if (message.isNull())
        return {};
    const QRectF textRect = centredTextRect(message, rect, attributes);
    platform::drawText(context, message, textRect, attributes);
    return textRect;
}

QRectF QZChartMainArea::drawAddCurveButtonWithText(QPainter& context, const QString& text, const QRectF& rect,
                                                   const platform::TextAttributes& attributes,
                                                   bool drawButtonEffects) const
{
    platform::TextAttributes effective = attributes;
    // While hovered or pressed, the text is recoloured with the hot stroke colour. The outline pen
    // below reads the same effective colour.
    if (drawButtonEffects && (m_addButtonIsHovering || m_addButtonIsPressed))
        effective = QZTextAttributesManager::attributesByReplacingColorInAttributes(
            attributes, QZColors::chartDragFeedbackDropBorderHotStrokeColor());
    const QRectF textRect = centredTextRect(text, rect, effective);
    const double h = textRect.height();
    // The outline pads the text by half its height sideways and a quarter vertically, both
    // truncated. For a text height of 17, that is 8 points left and right and 4 points top and
    // bottom.
    const QRectF outline =
        textRect.adjusted(-std::trunc(h / 2.0), -std::trunc(h / 4.0), std::trunc(h / 2.0), std::trunc(h / 4.0));
    if (drawButtonEffects) {
        QPainterPath path;
        path.addRoundedRect(outline, kAddButtonCornerRadius, kAddButtonCornerRadius);
        context.save();
        context.setRenderHint(QPainter::Antialiasing, true);
        // Pressing adds a translucent white fill. Hover alone changes only the colour.
        if (m_addButtonIsPressed)
            context.fillPath(path, QColor::fromRgbF(1.0, 1.0, 1.0, kAddButtonPressedAlpha));
        context.setPen(QPen(effective.effectiveColor().toQColor(), 1.0));
        context.drawPath(path);
        context.restore();
    }
    platform::drawText(context, text, textRect, effective);
    // The padded outline, not the text rect, is returned, and drawLayer stores it as the button's
    // hit area.
    return outline;
}

void QZChartMainArea::scopeBarAccessoryWindowControllerRequestsDrawingOfExtraContentInRect(
    QZScopeBarAccessoryWindowController&, QPainter& painter, const QRectF& rect)
{
    // Effects are off, so the hover and pressed state never change this drawing, and the returned
    // outline is ignored.
    drawAddCurveButtonWithText(painter, preferences()->emptyChartAddCurveButtonText(), rect,
                               preferences()->emptyChartAddCurveButtonTextAttributes(), false);
}
