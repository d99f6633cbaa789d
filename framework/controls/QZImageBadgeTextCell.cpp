/*
 * Lays out and paints a table text cell from left to right: an image square, the title, a run of
 * badges and, at the right end, a spinner. titleRectForBounds, textFrameWithRect and cellSize each
 * take off or add the same parts, so that editing and sizing roughly match where
 * drawInteriorWithFrame puts the title. Each draw stores the badge rectangle and the frame left
 * for the title in members that callers read afterwards. Layout and drawing measure badge texts
 * through one shared cache. The heartbeat controller moves the spinner on in twelfths through
 * nextProgressStep.
 */
#include "framework/controls/QZImageBadgeTextCell.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/TableView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <typeinfo>

#include <optional>

using platform::Color;

namespace {

// Sizes in points. Each pill is its text width plus kBadgePadding. Neighbouring pills are
// kBadgeGap apart, and the run ends kBadgeRightInset short of the frame's right edge. kPartGap
// separates the image, the title and the badge run.
constexpr double kBadgePadding = 9.0;
constexpr double kBadgeGap = 2.0;
constexpr double kBadgeRightInset = 3.0;
constexpr double kPartGap = 6.0;

// Callers put Qt's colours or the platform's into the lists: both are colours.
std::optional<Color> colorEntry(const QVariant& value)
{
    // A QColor in the variant is converted to the platform colour. Any other type, such as a
    // string or an empty variant, gives nullopt and so is treated as badge text.
    if (value.typeId() == QMetaType::QColor)
        return Color::fromQColor(value.value<QColor>());
    if (value.metaType() == QMetaType::fromType<Color>())
        return value.value<Color>();
    return std::nullopt;
}

bool isColorEntry(const QVariant& value) { return colorEntry(value).has_value(); }

} // namespace

// Tail truncation keeps a long title on one line inside whatever width is left after the image,
// spinner and badges.
QZImageBadgeTextCell::QZImageBadgeTextCell() : Cell(Kind::TextField)
{
    setLineBreakMode(platform::LineBreakMode::TruncateTail);
}

// The copy constructor carries every setting over. The spinner phase and the draw-time rectangles
// are then reset, so a copy starts at the first spoke and reports no badge or remaining frame
// until it is drawn.
std::unique_ptr<platform::Cell> QZImageBadgeTextCell::copy() const
{
    auto copy = std::make_unique<QZImageBadgeTextCell>(*this);
    copy->m_progressValue = 0;
    copy->m_lastBadgeRect = QRectF();
    copy->m_remainingFrame = QRectF();
    return copy;
}

void QZImageBadgeTextCell::nextProgressStep()
{
    // The tolerance absorbs floating-point drift. Twelve additions of 1/12 can land just under
    // 1.0, and without it that would be kept as a thirteenth phase instead of wrapping to 0.
    m_progressValue += 1.0 / 12.0;
    if (m_progressValue >= 1.0 - 1e-9)
        m_progressValue = 0;
}

platform::TextAttributes QZImageBadgeTextCell::badgeTextAttributes(const Color& color) const
{
    // A badge font size of 0 or less falls back to the system size for the cell's control size.
    const double size = m_badgeFontSize > 0 ? m_badgeFontSize : platform::systemFontSizeForControlSize(controlSize());
    return QZTextAttributesManager::attributesWithFontSize(size, false, color, platform::TextAlignment::Center,
                                                           platform::LineBreakMode::WordWrap, Color(), -0.5);
}

QString QZImageBadgeTextCell::shortenBadge(const QString& text)
{
    // Texts of zero or one character and the swatch text are kept as they are. Any other text
    // becomes its first character followed by an ellipsis, e.g. "Draft" becomes "D…".
    if (text == kQZImageBadgeColorSwatchText || text.size() < 2)
        return text;
    return text.left(1) + QChar(0x2026);
}

QString QZImageBadgeTextCell::badgeAtIndex(int index, bool shorten) const
{
    // QVariantList::value returns an empty variant for an out-of-range index, so a bad index gives
    // an empty badge.
    const QVariant entry = m_badges.value(index);
    if (isColorEntry(entry))
        return kQZImageBadgeColorSwatchText; // a pill of a colour keeps its width when shortened
    const QString text = entry.toString();
    if (!shorten)
        return text;
    // An explicit short form wins over the automatic one whenever m_shortBadges reaches this
    // index.
    if (m_shortBadges.size() > index)
        return m_shortBadges.at(index);
    return shortenBadge(text);
}

Color QZImageBadgeTextCell::badgeColorAtIndex(int index) const
{
    // A colour stored in the badge list itself takes priority over m_badgeColors. A null colour is
    // returned otherwise, which drawBadgesInRect replaces with its default fill.
    if (const std::optional<Color> color = colorEntry(m_badges.value(index)))
        return *color;
    if (m_badgeColors.size() > index)
        if (const std::optional<Color> color = colorEntry(m_badgeColors.at(index)))
            return *color;
    return {};
}

QSizeF QZImageBadgeTextCell::badgeTextSize(const QString& text, QSizeF bound) const
{
    if (text.isEmpty())
        return {0, 0};
    const platform::TextAttributes attributes = badgeTextAttributes(Color::black());
    // Only unbounded measurements are cached, and every caller here passes a zero bound. The cache
    // is keyed by text and emptied when the font's point size changes or it passes 512 entries, so
    // it cannot grow without limit.
    const bool unbounded = bound.width() <= 0 || bound.height() <= 0;
    if (unbounded && attributes.font) {
        if (attributes.font->pointSize() != m_badgeSizesFontSize || m_badgeSizes.size() > 512) {
            m_badgeSizes.clear();
            m_badgeSizesFontSize = attributes.font->pointSize();
        }
        if (const auto found = m_badgeSizes.constFind(text); found != m_badgeSizes.constEnd())
            return *found;
    }
    const QRectF rect = platform::textBoundingRect(text, bound, platform::UsesLineFragmentOrigin, attributes);
    // Sizes are rounded up to whole points so that pill edges fall on integral positions.
    const QSizeF size(std::ceil(rect.width()), std::ceil(rect.height()));
    if (unbounded)
        m_badgeSizes.insert(text, size);
    return size;
}

QRectF QZImageBadgeTextCell::badgeRectInFrame(const QRectF& frame, bool shorten) const
{
    const int count = static_cast<int>(m_badges.size());
    if (count == 0)
        return {};
    double widths = 0, height = 0;
    for (int i = 0; i < count; ++i) {
        const QSizeF size = badgeTextSize(badgeAtIndex(i, shorten), QSizeF(0, 0));
        widths += size.width();
        height = std::max(height, size.height());
    }
    // The run width is the text widths plus one gap between each pair plus padding per badge.
    // Example: texts 10 and 20 wide give 30 + 2 + 18 = 50. In a frame at x 0 that is 200 wide, the
    // run starts at 200 − 50 − 3 = 147.
    const double width = widths + (count - 1) * kBadgeGap + count * kBadgePadding;
    const double x = frame.x() + frame.width() - width - kBadgeRightInset;
    // Badges sit either 2 points below the top or vertically centred, truncated to a whole point.
    const double y = m_drawBadgesOnTop ? frame.y() + 2 : frame.y() + std::trunc((frame.height() - height) / 2);
    return {x, y, width, height};
}

QRectF QZImageBadgeTextCell::badgeRectInFrameNeedsToShorten(const QRectF& frame, bool* needsToShorten) const
{
    if (needsToShorten)
        *needsToShorten = false;
    // The run may take at most half the frame width, truncated. Example: a frame 101 wide allows
    // 50. A full run of 60 is retried in short form, and if that is still over 50 an empty
    // rectangle means no badges. With no badges, the empty full rectangle is returned at once.
    const double limit = std::trunc(frame.width() / 2);
    const QRectF full = badgeRectInFrame(frame, false);
    if (full.width() <= limit)
        return full;
    if (needsToShorten)
        *needsToShorten = true;
    const QRectF shortened = badgeRectInFrame(frame, true);
    return shortened.width() > limit ? QRectF() : shortened;
}

QRectF QZImageBadgeTextCell::imageRectForBounds(const QRectF& bounds) const
{
    if (m_image.isNull())
        return {};
    const QSizeF size = m_image.size();
    // The image keeps its natural size, 3 points in from the left and vertically centred, rounded
    // up.
    return {bounds.x() + 3, bounds.y() + std::ceil((bounds.height() - size.height()) / 2), size.width(), size.height()};
}

QRectF QZImageBadgeTextCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF rect = bounds;
    // The image's natural width is reserved here, whereas textFrameWithRect reserves the drawn
    // square. The spinner takes a square as wide as the bounds are high. Badges are measured with
    // the one-argument overload, so they may be shortened or dropped.
    if (!m_image.isNull())
        rect.setLeft(rect.left() + m_image.size().width() + kPartGap);
    if (m_showProgress)
        rect.setWidth(rect.width() - bounds.height());
    if (!m_badges.isEmpty())
        if (const QRectF badges = badgeRectInFrame(rect); badges.width() > 0)
            rect.setWidth(rect.width() - badges.width() - kPartGap);
    return rect;
}

QRectF QZImageBadgeTextCell::textFrameWithRect(const QRectF& frame) const
{
    QRectF rect = frame;
    // The drawing square of min(width, height) plus a gap is reserved whether or not an image is
    // set.
    rect.setLeft(rect.left() + std::min(frame.width(), frame.height()) + kPartGap);
    if (m_showProgress)
        rect.setWidth(rect.width() - frame.height());
    if (!m_badges.isEmpty())
        if (const QRectF badges = badgeRectInFrame(rect); badges.width() > 0)
            rect.setWidth(rect.width() - badges.width() - kPartGap);
    return rect;
}

QLineEdit* QZImageBadgeTextCell::editWithFrame(const QRectF& frame, QWidget* host, EditingDone done)
{
    // The editor covers only the title area, so editing does not overlap the image, spinner or
    // badges.
    return Cell::editWithFrame(textFrameWithRect(frame), host, std::move(done));
}

QRectF QZImageBadgeTextCell::drawingRectForBounds(const QRectF& bounds) const
{
    QRectF rect = Cell::drawingRectForBounds(bounds);
    // At top alignment the base rectangle is kept. Otherwise the height shrinks to what the text
    // needs, and the top moves down by all of the free space (2) or by half of it (any other
    // value). Example: height 30 and need 17 leave 13 free; bottom alignment moves down 13, centre
    // moves down 6.
    if (m_verticalAlignment == 0)
        return rect;
    const double needed = cellSizeForBounds(rect).height();
    if (needed < rect.height()) {
        const double free = rect.height() - needed;
        rect.moveTop(rect.top() + (m_verticalAlignment == 2 ? std::trunc(free) : std::trunc(free / 2)));
        rect.setHeight(needed);
    }
    return rect;
}

QSizeF QZImageBadgeTextCell::cellSize() const
{
    QSizeF size = Cell::cellSize();
    // The height is captured before widening because the spinner is a square of that height.
    // Badges are measured in a huge frame, so they are never shortened here.
    const double height = size.height();
    if (!m_image.isNull())
        size.rwidth() += m_image.size().width() + kPartGap;
    if (m_showProgress)
        size.rwidth() += height;
    if (!m_badges.isEmpty())
        size.rwidth() += badgeRectInFrame(QRectF(0, 0, 10000, 10000), false).width() + kPartGap;
    return size;
}

bool QZImageBadgeTextCell::hitTestImage(QPointF point, const QRectF& frame) const
{
    if (m_image.isNull())
        return false;
    const double d = std::min(frame.width(), frame.height());
    // The hit area is the drawing square, 3 points in and as tall as the frame, not the image's
    // natural rectangle.
    return QRectF(frame.x() + 3, frame.y(), d, d).contains(point);
}

QRectF QZImageBadgeTextCell::expansionFrameWithFrame(const QRectF& frame, platform::View* view) const
{
    // With default drawing skipped no title is drawn, so there is nothing to expand.
    if (m_skipDefaultDrawing)
        return {};
    return Cell::expansionFrameWithFrame(frame.adjusted(1, 0, -1, 0), view);
}

QRectF QZImageBadgeTextCell::titleTextRect(const QRectF& remaining) const
{
    QRectF area = drawingRectForBounds(remaining);
    const bool wraps = lineBreakMode() == platform::LineBreakMode::WordWrap || lineBreakMode() == platform::LineBreakMode::CharWrap;
    // Single-line modes at top alignment get a band one font line high, centred in the area.
    // Wrapping modes keep the full area.
    if (!wraps && m_verticalAlignment == 0) {
        const double height = QFontMetricsF(font().toQFont()).height();
        area = QRectF(area.left(), area.center().y() - height / 2, area.width(), height);
    }
    return area;
}

void QZImageBadgeTextCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, platform::View* view)
{
    auto* table = dynamic_cast<platform::TableView*>(view);
    // Inside a disabled table, the images, the badge fill and the title are drawn at 0.3 opacity.
    const double alpha = table && !table->isEnabled() ? 0.3 : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF remaining = frame;
    if (!m_image.isNull()) {
        const double d = std::min(frame.width(), frame.height());
        const QRectF slice(frame.x(), frame.y(), d + kPartGap, frame.height());
        remaining = QRectF(frame.x() + slice.width(), frame.y(), frame.width() - slice.width(), frame.height());
        if (drawsBackground())
            painter.fillRect(slice, backgroundColor());
        // If the fitted square differs from the image size, it loses a point on each side. It is
        // then narrowed and moved down to centre the image at its natural size wherever the square
        // is larger. An image bigger than the square is drawn into the square.
        QRectF square = QZIntegralAspectFitRect(QRectF(slice.x() + 3, slice.y(), slice.width() - 3, slice.height()), QRectF(0, 0, d, d));
        const QSizeF size = m_image.size();
        if (square.size() != size) {
            square.adjust(1, 1, -1, -1);
            if (square.width() > size.width()) {
                square.moveLeft(square.left() + std::trunc((square.width() - size.width()) / 2));
                square.setWidth(size.width());
            }
            if (square.height() > size.height()) {
                square.moveTop(square.top() + std::trunc((square.height() - size.height()) / 2));
                square.setHeight(size.height());
            }
        }
        if (!m_reliefImage.isNull())
            m_reliefImage.drawInRect(painter, square.translated(0, platform::isYUp(painter) ? -1 : 1), {},
                                     platform::CompositeOperation::SourceOver, alpha);
        m_image.drawInRect(painter, square, {}, platform::CompositeOperation::SourceOver, alpha);
    }
    if (m_showProgress) {
        drawProgressInRect(painter, QRectF(remaining.right() - remaining.height(), remaining.y(), remaining.height(), remaining.height()));
        remaining.setWidth(remaining.width() - remaining.height());
    }
    if (!m_badges.isEmpty()) {
        bool shorten = false;
        m_lastBadgeRect = badgeRectInFrameNeedsToShorten(remaining, &shorten);
        if (m_lastBadgeRect.width() > 0) {
            remaining.setWidth(remaining.width() - m_lastBadgeRect.width() - kPartGap);
            Color fill = QZColors::badgeColor();
            Color text = Color::white();
            // On highlighted rows the fill and text colours swap, so the badges invert. Only the
            // fill is faded for a disabled table.
            if (isHighlighted())
                std::swap(fill, text);
            if (alpha < 1.0)
                fill = fill.withAlpha(alpha);
            drawBadgesInRect(painter, m_lastBadgeRect, shorten, fill, text);
        }
    } else {
        m_lastBadgeRect = QRectF();
    }
    // The frame left for the title; callers that skip default drawing can read it to draw the
    // title themselves.
    m_remainingFrame = remaining;
    painter.restore();

    if (m_skipDefaultDrawing)
        return;
    const std::optional<platform::AttributedString> title = attributedStringValue();
    const QColor textColour = this->textColor();
    const QString text = title ? title->string() : stringValue();
    // To fade the title, it is temporarily replaced either with a single run that uses the first
    // run's attributes at faded colour or with a faded text colour. Both are restored after
    // drawing.
    if (alpha < 1.0 && !text.isEmpty()) {
        if (title) {
            platform::TextAttributes attributes = title->attributesAt(0);
            attributes.foregroundColor = attributes.effectiveColor().withAlpha(alpha);
            setAttributedStringValue(platform::AttributedString(title->string(), attributes));
        } else {
            QColor faded = effectiveTextColor();
            faded.setAlphaF(alpha);
            setTextColor(faded);
        }
    }
    // For this exact class, Cell's clipped drawing is used. A subclass's drawText is instead
    // called inside a clip to the remaining frame.
    if (typeid(*this) == typeid(QZImageBadgeTextCell)) { // drawText is Cell's own
        drawTextClippedTo(painter, remaining, titleTextRect(remaining), text);
    } else {
        painter.save();
        painter.setClipRect(remaining, Qt::IntersectClip);
        drawText(painter, titleTextRect(remaining), text);
        painter.restore();
    }
    setAttributedStringValue(title);
    setTextColor(textColour);
}

void QZImageBadgeTextCell::drawProgressInRect(QPainter& painter, const QRectF& rect) const
{
    // The phase from 0 to 1 maps onto step 0 to 12. There are twelve spokes 30° apart, each
    // rotated back by its index. Each spoke is 1/15 lighter than the one before, or darker on
    // highlighted rows, at 0.8 alpha. Example: d = 16 gives radii 4.32 to 7.68 and a line width of
    // 1.6.
    const int step = static_cast<int>(std::round(m_progressValue * 12));
    const QRectF inset = rect.adjusted(2, 2, -2, -2);
    const double d = std::min(inset.width(), inset.height());
    if (d <= 0)
        return;
    const QPointF centre(inset.x() + d / 2, inset.y() + inset.height() / 2);
    const double inner = d < 32 ? 0.27 * d : 0.23 * d;
    const double outer = d < 32 ? 0.48 * d : 0.38 * d;
    const double start = isHighlighted() ? 1.0 : 0.0;
    const double delta = isHighlighted() ? -1.0 / 15 : 1.0 / 15;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        const double theta = (270.0 + 30.0 * step - 30.0 * i) * M_PI / 180.0;
        const QPointF direction(std::cos(theta), std::sin(theta));
        QPen pen(Color::calibratedWhite(start + i * delta, 0.8).toQColor(), std::max(1.0, 0.1 * d));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(centre + inner * direction, centre + outer * direction);
    }
    painter.restore();
}

void QZImageBadgeTextCell::drawBadgesInRect(QPainter& painter, const QRectF& rect, bool shortened, const Color& fill,
                                            const Color& textColor) const
{
    double x = rect.x();
    // A non-null m_badgeTextColor overrides the text colour passed in.
    const platform::TextAttributes attributes = badgeTextAttributes(m_badgeTextColor ? m_badgeTextColor : textColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < static_cast<int>(m_badges.size()); ++i) {
        const QString text = badgeAtIndex(i, shortened);
        const Color own = badgeColorAtIndex(i);
        // Each size is capped at the run's width and at its height, or at 1 when the height is
        // below 1. Swatch pills get no text, and other text starts 4 points in from the pill edge.
        const QSizeF size = badgeTextSize(text, QSizeF(0, 0)).boundedTo(QSizeF(rect.width(), std::max(rect.height(), 1.0)));
        platform::BezierPath::roundedRect(QRectF(x, rect.y(), size.width() + kBadgePadding, size.height()), 4, 4)
            .fill(painter, own ? own : fill);
        if (text != kQZImageBadgeColorSwatchText && !text.isEmpty())
            platform::drawText(painter, text, QRectF(x + 4, rect.y(), size.width(), size.height()), attributes);
        x += size.width() + kBadgePadding + kBadgeGap;
    }
    painter.restore();
}
