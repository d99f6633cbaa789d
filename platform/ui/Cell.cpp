/*
 * Draws and measures cells (text fields, buttons, pop-ups and images) with QPainter, and opens
 * field editors over them. Layout splits a frame into a drawing rect (inset only for text fields),
 * an image rect and a title rect, and cellSizeForBounds and expansionFrameWithFrame measure what
 * the content needs. Text first tries a fast path: a plain single line is shaped once into a
 * thread-local cache and drawn directly when it fits with room to spare. For plain text-field
 * cells, that fast path also needs the glyphs to stay inside the frame, which spares the save,
 * clip and restore. Any other text goes through QPainter::drawText, elided or wrapped.
 */
#include "platform/ui/Cell.h"

#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/FieldEditor.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QHash>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

namespace platform {

namespace {

constexpr double TextInset = 2.0;
constexpr double ButtonBoxSize = 14.0;

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::TruncateHead:
        return Qt::ElideLeft;
    case LineBreakMode::TruncateMiddle:
        return Qt::ElideMiddle;
    case LineBreakMode::TruncateTail:
        return Qt::ElideRight;
    default:
        // Clip and both wrapping modes get no elision, and drawText elides only in the other
        // modes.
        return Qt::ElideNone;
    }
}

bool wraps(LineBreakMode mode) { return mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap; }

// One line of text shaped once: table cells show the same few texts again and again, and
// shaping is most of drawing them.
struct ShapedLine {
    QTextLayout layout;
    double width = 0.0, height = 0.0;
    QRectF ink; // where the glyphs' outlines lie, relative to the line's top left
};

// The union of the glyph outlines of a laid-out line.
QRectF inkOfLine(const QTextLayout& layout)
{
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        // Walks both lists together, stopping at the shorter one, and unites each glyph's outline
        // box at its position.
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= font.boundingRect(glyphs.at(i)).translated(positions.at(i));
    }
    return ink;
}

// The lines shaped in one font and direction. Cells of a table share a font or two, so finding
// the font by comparison beats hashing it with every text.
struct FontLines {
    QFont font;
    Qt::LayoutDirection direction;
    QHash<QString, std::shared_ptr<ShapedLine>> lines;
};

// The laid-out line of a text that makes one line, else null.
const ShapedLine* shapedLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    // When 4096 lines have been stored, or a new font would need a seventeenth entry, the whole
    // cache is cleared. A returned pointer therefore lives only until a later call clears it.
    constexpr qsizetype kMaximumLines = 4096;
    constexpr size_t kMaximumFonts = 16;
    // Painting happens on the main thread; a cache per thread needs no lock anyway.
    thread_local std::vector<FontLines> cache;
    thread_local qsizetype lineCount = 0;
    // Linear search on direction and font equality; the text is then looked up in that font's
    // hash.
    auto fontLines = std::find_if(cache.begin(), cache.end(),
                                  [&](const FontLines& entry) { return entry.direction == direction && entry.font == font; });
    if (fontLines != cache.end())
        if (const auto it = fontLines->lines.constFind(text); it != fontLines->lines.constEnd())
            return it->get();
    if (lineCount >= kMaximumLines || (fontLines == cache.end() && cache.size() >= kMaximumFonts)) {
        cache.clear();
        lineCount = 0;
        fontLines = cache.end();
    }
    // After a clear, fontLines is reset to end, so a fresh entry is appended for this font.
    if (fontLines == cache.end())
        fontLines = cache.insert(cache.end(), FontLines{font, direction, {}});
    auto shaped = std::make_shared<ShapedLine>();
    QTextLayout& layout = shaped->layout;
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0.0, 0.0));
    }
    // The text is one line only when a second createLine fails after the first has taken the whole
    // text.
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (oneLine) {
        shaped->width = line.naturalTextWidth();
        shaped->height = line.ascent() + line.descent();
        shaped->ink = inkOfLine(layout);
    }
    const ShapedLine* result = oneLine ? shaped.get() : nullptr;
    // Texts that make several lines are cached as null, so later calls return null at once without
    // shaping them again. Each insert counts toward the limit.
    fontLines->lines.insert(text, oneLine ? std::move(shaped) : nullptr);
    ++lineCount;
    return result;
}

// Whether glyphs whose outlines lie in `ink` touch only pixels wholly inside `clip`: rendered
// glyphs cover their outlines rounded out to whole pixels, with the baseline rounded to a pixel
// and the left edge floored to one (its fraction shifting the glyph's coverage within a pixel).
bool inkStaysInside(const QRectF& ink, const QRectF& clip, const QTransform& transform)
{
    // Only translations are handled, and empty ink also fails, so the caller falls back to
    // clipping.
    if (ink.isEmpty() || transform.type() > QTransform::TxTranslate)
        return false;
    // Ink is widened 1 pixel sideways and half a pixel up and down for the rounding of the left
    // edge and the baseline.
    const QRectF touched = ink.translated(transform.dx(), transform.dy()).adjusted(-1.0, -0.5, 1.0, 0.5);
    const QRectF inside = clip.translated(transform.dx(), transform.dy());
    // The touched pixels, rounded outwards, must lie within the pixels wholly inside the clip. For
    // example, a clip from x 10.3 gives a first whole pixel of 11, so ink reaching 11.2 becomes
    // 10.2 after widening, floors to 10 and fails.
    return std::floor(touched.left()) >= std::ceil(inside.left()) && std::floor(touched.top()) >= std::ceil(inside.top())
           && std::ceil(touched.right()) <= std::floor(inside.right())
           && std::ceil(touched.bottom()) <= std::floor(inside.bottom());
}

// Draws one plain line as QPainter::drawText(rect, alignment | AlignVCenter, text) does, when it
// fits the rectangle with room to spare: it is then shaped once, instead of once to be elided
// and again to be drawn. Any other text is left to the caller (false, nothing drawn). With
// `unclippedInside`, the line is drawn only when its glyphs stay inside that rectangle, so that
// a clip to it would change nothing.
bool drawFittingLine(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment,
                     const QRectF* unclippedInside = nullptr)
{
    const Qt::LayoutDirection direction = painter.layoutDirection();
    // Empty text, right-to-left painting and leading or trailing whitespace all go to QPainter's
    // own path.
    if (text.isEmpty() || direction == Qt::RightToLeft || text.front().isSpace() || text.back().isSpace())
        return false;
    // Texts holding line or paragraph breaks, tabs or the other listed characters are not laid out
    // as a plain line here.
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar(0x9c)
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal & (Qt::AlignJustify | Qt::AlignAbsolute))
        return false;
    const QFont font = painter.font();
    if (font.underline() || font.overline() || font.strikeOut())
        return false;
    const ShapedLine* shaped = shapedLine(text, font, direction);
    if (!shaped)
        return false;
    const QTextLine line = shaped->layout.lineAt(0);
    const double width = shaped->width;
    const double height = shaped->height;
    // The line needs more than half a pixel to spare: a width of 80 in a rect 80.4 wide fails.
    if (!(width + 0.5 < rect.width()))
        return false; // eliding might shorten it
    const bool right = horizontal & (Qt::AlignRight | Qt::AlignTrailing);
    const bool centred = horizontal & Qt::AlignHCenter;
    // The natural width places the line for the fit test. For example, 60 in 100, centred, gives x
    // = 20, and a line taller than the rect fails the containment test below.
    const double x = right ? rect.width() - width : centred ? (rect.width() - width) / 2 : 0.0;
    const double y = (rect.height() - height) / 2;
    if (!rect.contains(QRectF(rect.x() + x, rect.y() + y, width, height)))
        return false; // drawn clipped
    const double advance = line.horizontalAdvance();
    // The drawing position uses the horizontal advance rather than the natural width, as QPainter
    // aligns by it.
    const double drawX = right ? rect.width() - advance : centred ? (rect.width() - advance) / 2 : 0.0;
    const QPointF origin(rect.x() + drawX, rect.y() + y);
    // Ink is moved to the drawing origin in logical coordinates; inkStaysInside then applies the
    // device translation.
    if (unclippedInside && !inkStaysInside(shaped->ink.translated(origin), *unclippedInside, painter.deviceTransform()))
        return false;
    line.draw(&painter, origin);
    return true;
}

} // namespace

double systemFontSizeForControlSize(ControlSize size)
{
    switch (size) {
    case ControlSize::Small:
        return Font::smallSystemFontSize();
    case ControlSize::Mini:
        return Font::miniSystemFontSize();
    case ControlSize::Regular:
        break;
    }
    return Font::systemFontSize();
}

Cell::Cell(Kind kind) : m_kind(kind), m_font(Font::systemFont(Font::systemFontSize())) {}

Cell::~Cell() = default;

void Cell::setControlSize(ControlSize size)
{
    m_controlSize = size;
    // The font is replaced with the system font of that size, so any font set earlier is lost.
    m_font = Font::systemFont(systemFontSizeForControlSize(size));
}

QString Cell::stringValue() const
{
    // A formatter wins for a valid value. A pop-up shows the title at its integer index, and an
    // index out of range shows empty.
    if (m_formatter && m_objectValue.isValid())
        return m_formatter->stringForObjectValue(m_objectValue);
    if (m_kind == Kind::PopUpButton) {
        const int index = m_objectValue.toInt();
        return index >= 0 && index < m_itemTitles.size() ? m_itemTitles.at(index) : QString();
    }
    return m_objectValue.toString();
}

QRectF Cell::drawingRectForBounds(const QRectF& bounds) const
{
    return m_kind == Kind::TextField ? bounds.adjusted(TextInset, 0, -TextInset, 0) : bounds;
}

QRectF Cell::imageRectForBounds(const QRectF& bounds) const
{
    if (m_image.isNull())
        return {};
    const QRectF area = drawingRectForBounds(bounds);
    QSizeF size = m_image.size();
    // Image cells scale the image down to fit and centre it. Other kinds put a square at the left
    // whose side is the smaller of area height and image height, so a 32-high image in a 20-high
    // area gets 20x20.
    if (m_kind == Kind::Image) {
        size.scale(area.size().boundedTo(size), Qt::KeepAspectRatio);
        return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    const double side = std::min(area.height(), size.height());
    return QRectF(area.left(), area.center().y() - side / 2, side, side);
}

QRectF Cell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF area = drawingRectForBounds(bounds);
    // Room for the check box (14 plus 4) is kept only for a titled button that is not mixed and
    // has no item titles.
    if (m_kind == Kind::Button && !m_title.isEmpty() && m_state != ControlStateValueMixed && m_itemTitles.isEmpty())
        area.setLeft(area.left() + ButtonBoxSize + 4);
    if (const QRectF imageRect = imageRectForBounds(bounds); !imageRect.isNull() && m_kind != Kind::Image)
        area.setLeft(imageRect.right() + 3);
    // A non-wrapping title rect is one font line tall, centred vertically in the area.
    if (!wraps(m_lineBreakMode)) {
        const double height = QFontMetricsF(m_font.toQFont()).height();
        area = QRectF(area.left(), area.center().y() - height / 2, area.width(), height);
    }
    return area;
}

QSizeF Cell::cellSizeForBounds(const QRectF& bounds) const
{
    const QFontMetricsF metrics(m_font.toQFont());
    const QString text = m_kind == Kind::Button ? m_title : stringValue();
    QSizeF size;
    // Wrapping text is measured at the bounds width less both insets, with height left practically
    // unbounded.
    if (wraps(m_lineBreakMode))
        size = metrics.boundingRect(QRectF(0, 0, bounds.width() - 2 * TextInset, 1e6), Qt::TextWordWrap, text).size();
    else
        size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
    // The insets are added for every kind, and buttons, pop-ups and images then add their own
    // room.
    size.rwidth() += 2 * TextInset;
    if (m_kind == Kind::Button)
        size.rwidth() += ButtonBoxSize + 4;
    if (m_kind == Kind::PopUpButton)
        size.rwidth() += 20;
    if (!m_image.isNull()) {
        size.rwidth() += m_image.size().width() + 3;
        size.rheight() = std::max(size.height(), m_image.size().height());
    }
    return size;
}

QRectF Cell::expansionFrameWithFrame(const QRectF& frame, View*) const
{
    const QSizeF needed = cellSizeForBounds(frame);
    // Only a single-line cell whose content is wider than its frame expands, keeping the frame's
    // height.
    if (needed.width() <= frame.width() || wraps(m_lineBreakMode))
        return {};
    return QRectF(frame.topLeft(), QSizeF(needed.width(), frame.height()));
}

QColor Cell::effectiveTextColor() const
{
    // A dark background forces white whatever the text colour; a disabled cell keeps 40% of the
    // colour's alpha.
    if (m_backgroundStyle == BackgroundStyle::Dark)
        return Qt::white;
    QColor color = m_textColor.isValid() ? m_textColor : SystemColors::controlText().toQColor();
    if (!m_enabled)
        color.setAlphaF(color.alphaF() * 0.4);
    return color;
}

void Cell::drawWithFrame(QPainter& painter, const QRectF& frame, View* view)
{
    if (m_drawsBackground)
        painter.fillRect(frame, m_backgroundColor.isValid() ? m_backgroundColor : SystemColors::textBackground().toQColor());
    drawInteriorWithFrame(painter, frame, view);
}

void Cell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, View*)
{
    // Most table cells are plain text fields: their text can spare the clip and the saved state.
    if (m_kind == Kind::TextField && m_image.isNull() && typeid(*this) == typeid(Cell)) {
        drawTextClippedTo(painter, frame, titleRectForBounds(frame), m_attributed ? m_attributed->string() : stringValue());
        return;
    }
    painter.save();
    // The clip intersects any clip already set, and the restore below undoes it along with the
    // font and pen drawText sets.
    painter.setClipRect(frame, Qt::IntersectClip);
    if (m_kind == Kind::Button)
        drawButton(painter, frame);
    else if (m_kind == Kind::PopUpButton)
        drawPopUp(painter, frame);
    if (const QRectF imageRect = imageRectForBounds(frame); !imageRect.isNull()) {
        // A disabled cell's image is drawn at half opacity, and opacity is reset before the text
        // is drawn.
        painter.setOpacity(m_enabled ? 1.0 : 0.5);
        painter.drawImage(imageRect, m_image.bitmap());
        painter.setOpacity(1.0);
    }
    if (m_kind != Kind::Image) {
        const QString text = m_attributed ? m_attributed->string() : m_kind == Kind::Button ? m_title : stringValue();
        drawText(painter, titleRectForBounds(frame), text);
    }
    painter.restore();
}

std::pair<QFont, QColor> Cell::textFontAndColor() const
{
    QFont font = m_font.toQFont();
    QColor color = effectiveTextColor();
    // Only the first run's font and colour are used, and under a dark background the colour stays
    // white.
    if (m_attributed && !m_attributed->runs().empty()) {
        const TextAttributes& attributes = m_attributed->runs().front().attributes;
        if (attributes.font)
            font = attributes.font->toQFont();
        if (attributes.foregroundColor && m_backgroundStyle != BackgroundStyle::Dark)
            color = attributes.foregroundColor.toQColor();
    }
    return {font, color};
}

void Cell::drawTextClippedTo(QPainter& painter, const QRectF& clip, const QRectF& rect, const QString& text) const
{
    if (text.isEmpty())
        return; // drawText would draw nothing and leave the state as it was
    // Text of several runs needs drawText's path, so the fast line is tried only for one run
    // without wrapping.
    const bool severalRuns = m_attributed && m_attributed->runs().size() > 1;
    if (!wraps(m_lineBreakMode) && !severalRuns) {
        const auto [font, color] = textFontAndColor();
        const QFont oldFont = painter.font();
        const QPen oldPen = painter.pen();
        // The font is set only when it differs, but the pen is always set and restored, leaving
        // the painter as it was.
        const bool fontChanges = oldFont != font; // cells mostly use the view's font
        if (fontChanges)
            painter.setFont(font);
        painter.setPen(color);
        // The clip is passed so the line is drawn only when the glyphs stay inside it; otherwise
        // the clipped path below runs.
        const bool drawn = drawFittingLine(painter, rect, text, m_alignment, &clip);
        if (fontChanges)
            painter.setFont(oldFont);
        painter.setPen(oldPen);
        if (drawn)
            return;
    }
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    drawText(painter, rect, text);
    painter.restore();
}

void Cell::drawText(QPainter& painter, const QRectF& rect, const QString& text) const
{
    // Text of several runs keeps each run's attributes, laid out like the one-run text:
    // wrapped to the width and centred vertically.
    if (m_attributed && m_attributed->runs().size() > 1 && wraps(m_lineBreakMode)) {
        const double height = std::min(rect.height(), textBoundingRect(*m_attributed, QSizeF(rect.width(), 0)).height());
        platform::drawText(painter, *m_attributed, QRectF(rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height));
        return;
    }
    const auto [font, color] = textFontAndColor();
    // Font and pen are left set on the painter; both callers restore the painter state afterwards.
    painter.setFont(font);
    painter.setPen(color);
    if (text.isEmpty())
        return; // QPainter draws nothing either
    // No ink check here: the callers have already clipped to the frame.
    if (!wraps(m_lineBreakMode) && drawFittingLine(painter, rect, text, m_alignment))
        return;
    const int flags = int(m_alignment) | Qt::AlignVCenter | (wraps(m_lineBreakMode) ? Qt::TextWordWrap : 0);
    // Clip mode draws the whole text and lets the clip cut it, and wrapping text is never elided.
    const QString shown = wraps(m_lineBreakMode) || m_lineBreakMode == LineBreakMode::Clip
                              ? text
                              : QFontMetricsF(font).elidedText(text, elideMode(m_lineBreakMode), rect.width());
    painter.drawText(rect, flags, shown);
}

void Cell::drawButton(QPainter& painter, const QRectF& frame) const
{
    const QRectF area = drawingRectForBounds(frame);
    // A 14-point box at the left of the drawing area, centred vertically.
    const QRectF box(area.left(), area.center().y() - ButtonBoxSize / 2, ButtonBoxSize, ButtonBoxSize);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(SystemColors::controlShadow().toQColor());
    painter.setBrush(m_highlighted ? SystemColors::selectedControl().toQColor() : Qt::white);
    // Inset by half a point so the 1-point outline lies inside the box.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(QPen(effectiveTextColor(), 1.6));
    // On draws a check mark, Mixed a horizontal dash, and Off leaves the box empty.
    if (m_state == ControlStateValueOn) {
        QPainterPath check;
        check.moveTo(box.left() + 3, box.center().y());
        check.lineTo(box.left() + 6, box.bottom() - 3.5);
        check.lineTo(box.right() - 3, box.top() + 3);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    } else if (m_state == ControlStateValueMixed) {
        painter.drawLine(QPointF(box.left() + 3.5, box.center().y()), QPointF(box.right() - 3.5, box.center().y()));
    }
}

void Cell::drawPopUp(QPainter& painter, const QRectF& frame) const
{
    const QRectF area = drawingRectForBounds(frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(effectiveTextColor());
    // Two chevrons, one up and one down, each 6 wide and 3 tall, 10 points in from the right,
    // above and below the vertical centre.
    const double x = area.right() - 10;
    const double y = area.center().y();
    painter.drawLine(QPointF(x - 3, y - 2), QPointF(x, y - 5));
    painter.drawLine(QPointF(x, y - 5), QPointF(x + 3, y - 2));
    painter.drawLine(QPointF(x - 3, y + 2), QPointF(x, y + 5));
    painter.drawLine(QPointF(x, y + 5), QPointF(x + 3, y + 2));
}

QLineEdit* Cell::editWithFrame(const QRectF& frame, QWidget* host, EditingDone done)
{
    // The editor opens on the frame rounded out to whole pixels, with the cell's current string
    // and its done callback.
    auto* editor = new FieldEditor(host, frame.toAlignedRect(), stringValue(), std::move(done));
    editor->setFont(m_font.toQFont());
    editor->setAlignment(m_alignment | Qt::AlignVCenter);
    return editor;
}

QLineEdit* Cell::selectWithFrame(const QRectF& frame, QWidget* host, EditingDone done, int start, int length)
{
    QLineEdit* editor = editWithFrame(frame, host, std::move(done));
    // The selection is applied after the editor is built with the cell's text, so start and length
    // index into that string.
    editor->setSelection(start, length);
    return editor;
}

} // namespace platform
