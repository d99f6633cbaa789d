/*
 * Four small cell types. The pop-up cell splits its title at a localised separator and places a
 * bold first part; a grey second part follows only when there is room left for it. The vertically
 * centred text cell shrinks its drawing rectangle to the text's height. During editing a flag
 * makes it return the rectangle unchanged, because the frame it edits in is already centred. The
 * sidebar header cell logs its title rectangle and insets its drawing area. The colour cell draws
 * a shadowed rounded swatch with a border, an inner ring and a gloss.
 */
#include "framework/controls/QZSmallCells.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/BezierPathAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/Shadow.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <cmath>

using platform::Color;
using platform::LineBreakMode;
using platform::TextAlignment;

namespace {

// The arrow width is taken off the right of the title rectangle and the inset off its left.
constexpr double kPopUpArrowWidth = 20.0;
constexpr double kPopUpTitleInset = 6.0;

// A bold system font sized for the control size, in the text colour, left-aligned and cut at the
// tail.
QZTextAttributesManager::Attributes mainTitleAttributes(platform::ControlSize size)
{
    return QZTextAttributesManager::attributesWithFont(platform::Font::boldSystemFont(platform::systemFontSizeForControlSize(size)),
                                                       false, platform::SystemColors::text(), TextAlignment::Left,
                                                       LineBreakMode::TruncateTail, Color::calibratedWhite(1.0, 1.0));
}

QZTextAttributesManager::Attributes secondTitleAttributes(platform::ControlSize size)
{
    // One line, cut at the tail where only part of it fits: a pop-up title never wraps.
    return QZTextAttributesManager::attributesByReplacingObjectForKey(
        QZTextAttributeKey::ParagraphStyle,
        QZTextAttributesManager::attributesWithControlSize(size, false, Color::calibratedWhite(0.25, 1.0), TextAlignment::Left),
        platform::ParagraphStyle{TextAlignment::Left, LineBreakMode::TruncateTail});
}

} // namespace

// Pop-up cell --------------------------------------------------------------------------------

QString QZPopupButtonCell::separator()
{
    // An empty separator turns off splitting: callers then treat the whole title as one part.
    return platform::localizedString(QStringLiteral("UI-CCONFIG-DTVT-SEP: - "), QString());
}

QRectF QZPopupButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    const QRectF title = Cell::titleRectForBounds(bounds);
    // For example, a base title rectangle at x=0 with width 100 becomes x=6 with width 74.
    return title.adjusted(kPopUpTitleInset, 0, -kPopUpArrowWidth, 0);
}

std::pair<QRectF, QRectF> QZPopupButtonCell::titlePartRects(const QString& title, const QRectF& t, platform::ControlSize controlSize)
{
    const QString sep = separator();
    // Splitting may yield more than two parts; only the first two are ever placed.
    const QStringList parts = sep.isEmpty() ? QStringList{title} : title.split(sep);
    const auto main = mainTitleAttributes(controlSize);
    const auto second = secondTitleAttributes(controlSize);
    const QRectF a = platform::textBoundingRect(parts.value(0), t.size(), platform::UsesLineFragmentOrigin, main);
    // The first part is centred vertically, with the offset cut to whole points. A height of 20
    // with text 15 high gives an offset of trunc(2.5) = 2.
    const QRectF aRect(t.x(), t.y() + std::trunc((t.height() - a.height()) / 2), a.width(), a.height());
    QRectF bRect;
    // The gap is the separator's width in the second style. The separator itself is never drawn,
    // so it leaves blank space of that width.
    const double gap = sep.isEmpty() ? 0.0 : platform::textSize(sep, second).width();
    // The room is the width left for the second part, for example 120 - 70 - 10 = 40.
    const double room = t.width() - a.width() - gap;
    // Without a second part or positive room, bRect stays a null rectangle, and drawText uses that
    // to skip the second part.
    if (parts.size() >= 2 && room > 0) {
        const QRectF b = platform::textBoundingRect(parts.at(1), QSizeF(room, t.height()), platform::UsesLineFragmentOrigin, second);
        bRect = QRectF(aRect.x() + aRect.width() + gap, t.y() + std::trunc((t.height() - b.height()) / 2), b.width(), b.height());
    }
    return {aRect, bRect};
}

void QZPopupButtonCell::drawText(QPainter& painter, const QRectF& rect, const QString& text) const
{
    const QString sep = separator();
    const QStringList parts = sep.isEmpty() ? QStringList{text} : text.split(sep);
    // The title is split the same way here, so parts line up with the two rectangles computed for
    // it.
    const auto [aRect, bRect] = titlePartRects(text, rect, controlSize());
    platform::drawText(painter, parts.value(0), aRect, mainTitleAttributes(controlSize()));
    if (!bRect.isNull())
        platform::drawText(painter, parts.at(1), bRect, secondTitleAttributes(controlSize()));
}

// Vertically centred cell ----------------------------------------------------------------------

QRectF QZVerticallyCenteredTextFieldCell::drawingRectForBounds(const QRectF& bounds) const
{
    QRectF rect = Cell::drawingRectForBounds(bounds);
    // While the edit flag is set, the rectangle is returned uncentred, because editWithFrame
    // already passes a centred frame; centring again would shift the text a second time.
    if (m_isEditingOrSelecting)
        return rect;
    // The excess is the drawing height minus the cell's natural height. Heights of 30 and 18 give
    // an excess of 12, so the height becomes 18 and the top moves down by 6.
    const float excess = static_cast<float>(rect.height() - cellSizeForBounds(bounds).height());
    if (excess > 0) {
        rect.setHeight(rect.height() - excess);
        rect.moveTop(rect.top() + excess / 2);
    }
    return rect;
}

QLineEdit* QZVerticallyCenteredTextFieldCell::editWithFrame(const QRectF& frame, QWidget* host, EditingDone done)
{
    // A nested call while the flag is set goes straight to the base class with the frame
    // unchanged.
    if (m_isEditingOrSelecting)
        return Cell::editWithFrame(frame, host, std::move(done));
    const QRectF centred = drawingRectForBounds(frame);
    // The flag is true only for the length of the base call, so any drawingRectForBounds call made
    // during it returns the centred frame as given.
    m_isEditingOrSelecting = true;
    QLineEdit* editor = Cell::editWithFrame(centred, host, std::move(done));
    m_isEditingOrSelecting = false;
    return editor;
}

// Sidebar group header ------------------------------------------------------------------------

QRectF QZSidebarGroupHeaderCell::titleRectForBounds(const QRectF& bounds) const
{
    const QRectF rect = Cell::titleRectForBounds(bounds);
    platform::logLine(QStringLiteral("titleRectForBounds: {{%1, %2}, {%3, %4}}")
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height()));
    return rect;
}

QRectF QZSidebarGroupHeaderCell::drawingRectForBounds(const QRectF& bounds) const
{
    // The rectangle is inset by 10 on the left and right and by 9 at the top; the bottom is
    // unchanged.
    return Cell::drawingRectForBounds(bounds).adjusted(10, 9, -10, 0);
}

// Colour swatch --------------------------------------------------------------------------------

QRectF QZColorCell::swatchRectInFrame(const QRectF& frame)
{
    // The centred square is inset by 3 on every side, then moved by -1 in y.
    QRectF square = QZCenteredSquareInRect(frame).adjusted(3, 3, -3, -3).translated(0, -1);
    // The origin is snapped to a half point, e.g. 12.7 becomes 12.5, so 1-point strokes fall on
    // pixel centres.
    square.moveTopLeft(QPointF(std::trunc(square.x()) + 0.5, std::trunc(square.y()) + 0.5));
    return square;
}

void QZColorCell::drawWithFrame(QPainter& painter, const QRectF& frame, platform::View*)
{
    const QColor value = objectValue().value<QColor>();
    // A value that is not a valid QColor draws nothing at all.
    if (!value.isValid())
        return;
    const Color colour = Color::fromQColor(value);
    const QRectF s = swatchRectInFrame(frame);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    platform::BezierPath swatch = platform::BezierPath::roundedRect(s, 2, 2);
    swatch.setLineWidth(1);
    platform::Shadow shadow;
    shadow.setShadowBlurRadius(2.5);
    shadow.setShadowOffset(m_hasDarkBackground ? QSizeF(0, 0) : QSizeF(0, -2));
    shadow.setShadowColor(Color::calibratedWhite(m_hasDarkBackground ? 1.0 : 0.2, 0.5));
    {
        // The shadow applies only to the fill made inside this scope. The rectangle passed in is
        // the swatch grown by 6 on every side, which leaves room for the blurred shadow.
        platform::ShadowScope shadowed(painter, shadow, s.adjusted(-6, -6, 6, 6));
        swatch.fill(shadowed.painter(), colour);
    }
    // The border is stroked after the shadow scope ends, so the border itself casts no shadow.
    swatch.stroke(painter, QZColors::colorSwatchBorderNormal(m_hasDarkBackground, false));
    platform::BezierPath inner = platform::BezierPath::roundedRect(s.adjusted(1, 1, -1, -1), 1, 1);
    inner.setLineWidth(1);
    // An inner ring, 1 point inside the swatch, is stroked in a highlighted version of the
    // swatch's own colour.
    inner.stroke(painter, colour.highlight(0.2));
    const double h = s.height();
    // The gloss sizes come from the height: a swatch 20 high gives trunc(4) = 4 and trunc(12) =
    // 12.
    const platform::BezierPath gloss = bezierPathWithPlasticEffectRoundRect(s, 3, std::trunc(h / 5), std::trunc(3 * h / 5), true);
    platform::Gradient(QZColors::commonPlasticGradientStart(), QZColors::commonPlasticGradientEnd()).drawInBezierPath(painter, gloss, 270);
    painter.restore();
}
