#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <QRectF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// Drawing functions of charts, tiles, pies and captions, into a y-up painter.

// A rounded track and, unless the thumb is the zero rectangle, a rounded thumb in it.
// The state does not change the drawing.
void QZDrawChartScrollbar(QPainter& painter, int state, const QRectF& trackRect, const QRectF& thumbRect);
// Slices clockwise from the top, in the given order, each value / total of the circle
// inscribed in the rect; answers the end angle (degrees) of the last slice, 0 when nothing was drawn.
double QZDrawPie(QPainter& painter, const std::vector<std::pair<platform::Color, double>>& slices, double total,
                 const QRectF& rect);
// Lays the text along the lower arc of the circle inscribed in the rect, reading left to
// right, on an optional band of the background colour. Nothing without a text or a font.
void drawTextOnArcWithRect(QPainter& painter, const QString& text, const std::optional<platform::Font>& font,
                           const platform::Color& textColor, const platform::Color& backgroundColor, const QRectF& rect);
