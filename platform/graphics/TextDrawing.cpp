/*
 * Lays out and draws attributed text with QTextLayout, in y-up or y-down painters. layOut is the
 * hub. Truncating modes first elide each paragraph to one line. One-run text reuses per-thread
 * cached layouts that carry no colour, and text with several runs gets a fresh layout with per-run
 * formats. Drawing flips the painter to y-down inside the target rectangle, draws an optional
 * shadow copy and then the lines; measuring, hit testing and range rectangles use the same
 * layouts. MeasuredText keeps one unbounded layout, so repeated draws in rectangles it fits skip
 * layout.
 */
#include "platform/graphics/TextDrawing.h"

#include "platform/graphics/Image.h"


#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace platform {
namespace {

// The line width given when no width is set; textOptionFor also turns wrapping off and aligns left
// in that case.
constexpr double kUnbounded = 1.0e7;

struct LaidOutText {
    // Shared with the layout cache; a layout is never changed once laid out.
    std::shared_ptr<const QTextLayout> layout;
    double width = 0.0;  // widest line
    double height = 0.0; // all lines
    std::optional<QColor> pen; // the colour of text of one run, drawn with the painter's pen
};

bool wraps(LineBreakMode mode)
{
    return mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap;
}

QFont qfontOf(const TextAttributes& attributes)
{
    QFont font = attributes.effectiveFont().toQFont();
    // Kern becomes absolute letter spacing, and links are underlined whatever their underline
    // style.
    if (attributes.kern != 0.0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, attributes.kern);
    if (attributes.underline != UnderlineStyle::None || !attributes.link.isEmpty())
        font.setUnderline(true);
    return font;
}

// Truncation modes keep one line per paragraph, elided with the first run's font.
AttributedString truncated(const AttributedString& text, LineBreakMode mode, double width)
{
    // TruncateHead elides at the start, TruncateMiddle in the middle, and any other mode at the
    // end.
    const Qt::TextElideMode elide = mode == LineBreakMode::TruncateHead     ? Qt::ElideLeft
                                    : mode == LineBreakMode::TruncateMiddle ? Qt::ElideMiddle
                                                                            : Qt::ElideRight;
    // Only the first run's attributes are used, both for measuring and for an elided result.
    const TextAttributes& attributes = text.attributesAt(0);
    const QFont font = qfontOf(attributes);
    // Eliding measures the text again at every call; the same cells redraw the same texts.
    struct ElisionKey {
        QString text;
        QFont font;
        Qt::TextElideMode mode;
        double width;
        bool operator==(const ElisionKey& other) const
        {
            return text == other.text && mode == other.mode && width == other.width && font == other.font;
        }
    };
    struct ElisionHash {
        size_t operator()(const ElisionKey& key) const noexcept
        {
            // The hash uses only the font's point size. Equality compares the whole font, so fonts
            // of one size share buckets but never entries.
            return qHashMulti(0, key.text, int(key.mode), key.width, key.font.pointSizeF());
        }
    };
    thread_local std::unordered_map<ElisionKey, QString, ElisionHash> elisions;
    ElisionKey key{text.string(), font, elide, width};
    auto found = elisions.find(key);
    if (found == elisions.end()) {
        // At 4000 entries the whole map is emptied rather than one entry evicted, which keeps the
        // map bounded.
        if (elisions.size() >= 4000)
            elisions.clear();
        const QFontMetricsF metrics(font);
        // Each paragraph is elided on its own, so a text of two paragraphs stays two lines.
        const QStringList paragraphs = text.string().split(QLatin1Char('\n'));
        QStringList elided;
        for (const QString& paragraph : paragraphs)
            elided << metrics.elidedText(paragraph, elide, width);
        found = elisions.emplace(std::move(key), elided.join(QLatin1Char('\n'))).first;
    }
    // An unchanged result returns the input with all its runs; only an elided text is rebuilt with
    // the first run's attributes.
    if (found->second == text.string())
        return text;
    return AttributedString(found->second, attributes);
}

// Text of one run needs no formats: the layout's font carries its font and the painter's pen
// its colour. Without colours (`penColored`), the caller sets the pen: one layout then draws
// in several.
// What decides the lines of a text of one run: its string, font and the paragraph's settings.
struct LayoutKey {
    QString string;
    QFont font;
    double width = 0.0;
    // Only UsesFontLeading is stored here, the one option that changes lines.
    int options = 0;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0.0;

    bool operator==(const LayoutKey& other) const
    {
        return string == other.string && width == other.width && options == other.options
               && lineBreakMode == other.lineBreakMode && alignment == other.alignment
               && lineSpacing == other.lineSpacing && font == other.font;
    }
};

size_t qHash(const LayoutKey& key, size_t seed = 0)
{
    // The hash leaves out alignment and line spacing. Equality still compares them, so keys
    // differing only there share a bucket.
    return qHashMulti(seed, key.string, key.width, key.options, int(key.lineBreakMode), key.font.pointSizeF(),
                      key.font.weight());
}

struct CachedLayout {
    std::shared_ptr<const QTextLayout> layout;
    double width = 0.0;
    double height = 0.0;
};

// Tiles, cells and markers draw the same short texts at every redraw; shaping them is most of
// the cost of drawing text. Per thread, since a layout's engine is not shared across threads.
QCache<LayoutKey, CachedLayout>& layoutCache()
{
    // QCache owns each inserted CachedLayout and deletes it on eviction; at the default cost of 1
    // per insert it holds up to 4000. Layouts are shared_ptr, so text already laid out keeps its
    // layout after eviction.
    thread_local QCache<LayoutKey, CachedLayout> cache(4000);
    return cache;
}

QTextOption textOptionFor(const ParagraphStyle& style, bool bounded)
{
    QTextOption option;
    option.setUseDesignMetrics(true);
    // Text wraps only with a width and a wrapping mode. WordWrap breaks at word boundaries, and
    // inside a word too long for a line; CharWrap breaks anywhere.
    option.setWrapMode(!bounded || !wraps(style.lineBreakMode)         ? QTextOption::NoWrap
                       : style.lineBreakMode == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    switch (style.alignment) {
    case TextAlignment::Right: option.setAlignment(Qt::AlignRight); break;
    case TextAlignment::Center: option.setAlignment(Qt::AlignHCenter); break;
    case TextAlignment::Justified: option.setAlignment(Qt::AlignJustify); break;
    // Natural and Left both align left.
    default: option.setAlignment(Qt::AlignLeft); break;
    }
    if (!bounded)
        option.setAlignment(Qt::AlignLeft); // no width to align within
    return option;
}

// Lays out lines of `width` (unbounded when not positive) and measures them.
void layOutLines(QTextLayout& layout, LaidOutText& result, double width, int options, const ParagraphStyle& style)
{
    const bool bounded = width > 0.0;
    layout.setTextOption(textOptionFor(style, bounded));
    layout.beginLayout();
    double y = 0.0;
    // Lines are stacked downward from y 0, each followed by lineSpacing, and the width is that of
    // the widest line's natural text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded((options & UsesFontLeading) != 0);
        line.setLineWidth(bounded ? width : kUnbounded);
        line.setPosition(QPointF(0.0, y));
        y += line.height() + style.lineSpacing;
        result.width = std::max(result.width, line.naturalTextWidth());
    }
    layout.endLayout();
    // The spacing after the last line is taken off: two lines of height 14 with spacing 4 reach y
    // 36 and give height 32. No lines give 0.
    result.height = std::max(0.0, y - (layout.lineCount() > 0 ? style.lineSpacing : 0.0));
}

QString layoutString(const AttributedString& text)
{
    QString string = text.string();
    // One layout then holds all paragraphs, since a line separator forces a break. Swapping one
    // character for one keeps run offsets and character indices valid.
    string.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // A hair space joins a number to its unit; Qt breaks lines after one whatever follows,
    // even a word joiner, so it is laid out as the narrow space that does not break.
    string.replace(QChar(0x200A), QChar(0x202F));
    return string;
}

// Text of one run: its layout carries no formats, so one cached layout serves every colour.
LaidOutText layOutOneRun(const AttributedString& text, double width, int options, const ParagraphStyle& style)
{
    // Every unbounded layout stores width 0 in its key, so all unbounded calls for a text share
    // one entry.
    LayoutKey key{layoutString(text), qfontOf(text.attributesAt(0)), width > 0.0 ? width : 0.0,
                  options & UsesFontLeading, style.lineBreakMode, style.alignment, style.lineSpacing};
    QCache<LayoutKey, CachedLayout>& cache = layoutCache();
    if (const CachedLayout* cached = cache.object(key))
        return {cached->layout, cached->width, cached->height, std::nullopt};
    auto layout = std::make_shared<QTextLayout>(key.string, key.font);
    LaidOutText result;
    layOutLines(*layout, result, width, options, style);
    result.layout = layout;
    cache.insert(std::move(key), new CachedLayout{layout, result.width, result.height});
    return result;
}

LaidOutText layOutAsIs(const AttributedString& text, double width, int options, const ParagraphStyle& style,
                       const Color& colorOverride, bool penColored)
{
    // One run reuses the cached layout. Its colour, with the override taking precedence, goes into
    // pen unless penColored leaves the pen to the caller.
    if (text.runs().size() <= 1) {
        LaidOutText result = layOutOneRun(text, width, options, style);
        if (!penColored)
            result.pen = (colorOverride ? colorOverride : text.attributesAt(0).effectiveColor()).toQColor();
        return result;
    }
    // Several runs need per-run formats for fonts, kern and colours, so their layout is built anew
    // and not cached.
    LaidOutText result;
    auto layout = std::make_shared<QTextLayout>(layoutString(text), qfontOf(text.attributesAt(0)));
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : text.runs()) {
        QTextCharFormat format;
        format.setFont(qfontOf(run.attributes));
        if (run.attributes.kern != 0.0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(run.attributes.kern);
        }
        if (!penColored)
            format.setForeground((colorOverride ? colorOverride : run.attributes.effectiveColor()).toQColor());
        formats.append(QTextLayout::FormatRange{run.start, run.length, format});
    }
    layout->setFormats(formats);
    layOutLines(*layout, result, width, options, style);
    result.layout = std::move(layout);
    return result;
}

// Whether every paragraph is clearly narrower than `width`, so that truncation would give the
// text back unchanged. Trailing white space, which the lines do not measure, is left to it.
bool fitsUntruncated(const LaidOutText& laidOut, const QString& text, double width)
{
    // A paragraph ending in white space returns false whatever the width, leaving such text to
    // truncation.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isSpace() && (i + 1 == text.size() || text.at(i + 1) == QLatin1Char('\n')))
            return false;
    // Half a point of room is required: at width 100, lines narrower than 99.5 fit, and a line of
    // exactly 99.5 does not.
    return laidOut.width + 0.5 < width;
}

LaidOutText layOut(const AttributedString& input, double width, int options, const Color& colorOverride = {},
                   bool penColored = false)
{
    const ParagraphStyle style = input.attributesAt(0).effectiveParagraphStyle();
    // Truncation applies only with a positive width and a mode that neither wraps nor clips.
    const bool truncates = width > 0.0 && !wraps(style.lineBreakMode) && style.lineBreakMode != LineBreakMode::Clip;
    if (!truncates)
        return layOutAsIs(input, width, options, style, colorOverride, penColored);
    std::optional<LaidOutText> whole;
    // Only one-run text tries the whole layout first, since it comes from the cache. If truncation
    // then leaves the string unchanged, that layout is returned too, so a second layout is never
    // made.
    if (input.runs().size() <= 1) {
        whole = layOutAsIs(input, width, options, style, colorOverride, penColored);
        if (fitsUntruncated(*whole, input.string(), width))
            return std::move(*whole);
    }
    const AttributedString text = truncated(input, style.lineBreakMode, width);
    if (whole && text.string() == input.string())
        return std::move(*whole);
    return layOutAsIs(text, width, options, style, colorOverride, penColored);
}

// Makes the painter's coordinates y-down within `rect`, which keeps its numbers.
void makeLocalYDown(QPainter& painter, const QRectF& rect)
{
    // The flip maps y to top + bottom − y, which takes the rectangle onto itself: in a rectangle
    // from y 10 to 30, 10 goes to 30 and 30 to 10.
    if (isYUp(painter)) {
        painter.translate(0.0, rect.top() + rect.bottom());
        painter.scale(1.0, -1.0);
    }
}

void drawLines(QPainter& painter, const LaidOutText& text, QPointF topLeft, double maxHeight)
{
    if (text.pen)
        painter.setPen(QPen(QBrush(*text.pen), 0));
    for (int i = 0; i < text.layout->lineCount(); ++i) {
        const QTextLine line = text.layout->lineAt(i);
        // The first line is always drawn, even if taller than maxHeight. A later line is left out
        // once it ends more than half a point below maxHeight.
        if (i > 0 && line.y() + line.height() > maxHeight + 0.5)
            break; // a line that does not fit below the first is left out
        line.draw(&painter, topLeft);
    }
}

void drawLaidOut(QPainter& painter, const AttributedString& text, const QRectF& rect, int options, bool bounded)
{
    const TextAttributes& first = text.attributesAt(0);
    const LineBreakMode mode = first.effectiveParagraphStyle().lineBreakMode;
    const double width = bounded ? rect.width() : 0.0;
    const double maxHeight = bounded ? rect.height() : kUnbounded;
    painter.save();
    makeLocalYDown(painter, rect);
    // Clip mode clips the lines to the rectangle; the other modes rely on wrapping or elision to
    // stay inside.
    if (bounded && mode == LineBreakMode::Clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    LaidOutText laidOut = layOut(text, width, options);
    if (first.shadow && first.shadow->color) {
        painter.save();
        // Shadow offsets are y-up whatever the drawing space.
        painter.translate(first.shadow->offset.x(), -first.shadow->offset.y());
        if (laidOut.pen) {
            // One run: the same lines in the shadow's colour.
            LaidOutText shadow{std::move(laidOut.layout), laidOut.width, laidOut.height, first.shadow->color.toQColor()};
            drawLines(painter, shadow, rect.topLeft(), maxHeight);
            laidOut.layout = std::move(shadow.layout);
        } else {
            // Several runs carry their colours in formats, so a second layout coloured by the
            // shadow colour through colorOverride is drawn.
            drawLines(painter, layOut(text, width, options, first.shadow->color), rect.topLeft(), maxHeight);
        }
        painter.restore();
    }
    // The text is drawn after its shadow, so it lies on top.
    drawLines(painter, laidOut, rect.topLeft(), maxHeight);
    painter.restore();
}

} // namespace

QRectF textBoundingRect(const AttributedString& text, QSizeF size, int options)
{
    // The box covers all lines from the origin, and its width is rounded up to a thousandth:
    // 12.3451 becomes 12.346.
    if (options & UsesLineFragmentOrigin) {
        const LaidOutText laidOut = layOut(text, size.width(), options);
        return QRectF(0.0, 0.0, std::ceil(laidOut.width * 1000.0) / 1000.0, laidOut.height);
    }
    // Otherwise only the first paragraph is measured, without a width and about its baseline. In
    // y-up terms y starts at −descent and the height is ascent + descent.
    const QString firstLine = text.string().section(QLatin1Char('\n'), 0, 0);
    AttributedString line = text;
    // Text with a newline is cut to its first paragraph with the first run's attributes; text
    // without one is measured as it is.
    if (firstLine.size() != text.string().size())
        line = AttributedString(firstLine, text.attributesAt(0));
    const LaidOutText laidOut = layOut(line, 0.0, options);
    if (laidOut.layout->lineCount() == 0)
        return {};
    const QTextLine first = laidOut.layout->lineAt(0);
    return QRectF(0.0, -first.descent(), laidOut.width, first.ascent() + first.descent());
}

QRectF textBoundingRect(const QString& text, QSizeF size, int options, const TextAttributes& attributes)
{
    return textBoundingRect(AttributedString(text, attributes), size, options);
}

QSizeF textSize(const AttributedString& text)
{
    return textBoundingRect(text, QSizeF(0.0, 0.0), UsesLineFragmentOrigin).size();
}

QSizeF textSize(const QString& text, const TextAttributes& attributes)
{
    return textSize(AttributedString(text, attributes));
}

void drawText(QPainter& painter, const AttributedString& text, const QRectF& rect, int options)
{
    if (text.length() == 0)
        return;
    if (options & UsesLineFragmentOrigin)
        return drawLaidOut(painter, text, rect, options, true);
    // One line whose baseline starts at the rectangle's origin.
    const QRectF box = textBoundingRect(text, rect.size(), options);
    const double up = isYUp(painter) ? 1.0 : -1.0;
    // box.y is −descent, so in y-up the rectangle starts a descent below the origin, and in y-down
    // an ascent above it. With ascent 10, descent 3 and origin y 50, it spans 47 to 60 or 40 to
    // 53, with the baseline at 50 either way.
    const QRectF lineRect(rect.x(), rect.y() + up * box.y() + (up > 0 ? 0.0 : -box.height()), rect.width(), box.height());
    // Passing bounded false lays the line out with no width and no clip; the rectangle only places
    // it.
    drawLaidOut(painter, text, lineRect, options | UsesLineFragmentOrigin, false);
}

void drawText(QPainter& painter, const QString& text, const QRectF& rect, const TextAttributes& attributes)
{
    drawText(painter, AttributedString(text, attributes), rect);
}

void drawTextCopies(QPainter& painter, const QString& text, const TextAttributes& attributes,
                    std::initializer_list<std::pair<QRectF, Color>> copies)
{
    if (text.isEmpty() || copies.size() == 0)
        return;
    const AttributedString string(text, attributes);
    const double width = copies.begin()->first.width();
    // One shared layout works only without a coloured shadow and with one width for all copies,
    // since the width decides the lines. It is laid out with penColored, so each copy sets its own
    // pen.
    const bool oneLayout = !(attributes.shadow && attributes.shadow->color)
                           && std::all_of(copies.begin(), copies.end(), [&](const auto& copy) { return copy.first.width() == width; });
    if (!oneLayout) {
        for (const auto& [rect, color] : copies) {
            TextAttributes coloured = attributes;
            coloured.foregroundColor = color;
            drawText(painter, text, rect, coloured);
        }
        return;
    }
    const LaidOutText laidOut = layOut(string, width, UsesLineFragmentOrigin, {}, true);
    for (const auto& [rect, color] : copies) {
        painter.save();
        makeLocalYDown(painter, rect);
        if (attributes.effectiveParagraphStyle().lineBreakMode == LineBreakMode::Clip)
            painter.setClipRect(rect, Qt::IntersectClip);
        // A null colour draws black.
        painter.setPen(QPen(QBrush((color ? color : Color::black()).toQColor()), 0));
        drawLines(painter, laidOut, rect.topLeft(), rect.height());
        painter.restore();
    }
}

void drawTextWithRelief(QPainter& painter, const QString& text, const QRectF& rect, const TextAttributes& attributes,
                        const QRectF& reliefRect, const TextAttributes& relief)
{
    TextAttributes recoloured = relief;
    recoloured.foregroundColor = attributes.foregroundColor;
    // A relief that differs from the text in more than colour needs its own layout. Either way the
    // relief is drawn first, so the text lies over it.
    if (!(recoloured == attributes)) {
        drawText(painter, text, reliefRect, relief);
        drawText(painter, text, rect, attributes);
        return;
    }
    drawTextCopies(painter, text, attributes,
                   {{reliefRect, relief.effectiveColor()}, {rect, attributes.effectiveColor()}});
}

struct MeasuredText::Layout {
    LaidOutText laidOut;
};

MeasuredText::MeasuredText(const QString& text, const TextAttributes& attributes)
    : m_text(text), m_attributes(attributes), m_layout(std::make_unique<Layout>())
{
    // Laid out once, without a width or a colour; each draw chooses the pen.
    m_layout->laidOut = layOut(AttributedString(text, attributes), 0.0, UsesLineFragmentOrigin, {}, true);
    m_size = QSizeF(std::ceil(m_layout->laidOut.width * 1000.0) / 1000.0, m_layout->laidOut.height);
}

MeasuredText::~MeasuredText() = default;

QRectF MeasuredText::lineBoundingRect() const
{
    // The stored layout serves a single line; text with several lines is measured again for its
    // first line only.
    if (m_text.contains(QLatin1Char('\n')))
        return textBoundingRect(m_text, QSizeF(), 0, m_attributes);
    const LaidOutText& laidOut = m_layout->laidOut;
    if (laidOut.layout->lineCount() == 0)
        return {};
    const QTextLine first = laidOut.layout->lineAt(0);
    return QRectF(0.0, -first.descent(), laidOut.width, first.ascent() + first.descent());
}

// Whether laying the text out with `attributes` for `rect` gives the measured lines: the same
// attributes but their colour, no shadow, left alignment and room to spare on every line.
bool MeasuredText::reusableFor(const QRectF& rect, const TextAttributes& attributes) const
{
    TextAttributes recoloured = attributes;
    recoloured.foregroundColor = m_attributes.foregroundColor;
    recoloured.shadow = m_attributes.shadow; // a shadow changes no line
    // Any other difference in attributes, or a coloured shadow in the request, needs a new layout.
    if (!(recoloured == m_attributes) || (attributes.shadow && attributes.shadow->color))
        return false;
    const TextAlignment alignment = attributes.effectiveParagraphStyle().alignment;
    // The stored layout is left-aligned, so only left alignments place its lines as another layout
    // would.
    if (alignment != TextAlignment::Natural && alignment != TextAlignment::Left)
        return false;
    // A width of zero or less matches the unbounded measurement. A positive width must leave room
    // to spare, so that neither wrapping nor truncation would change a line.
    return rect.width() <= 0.0 || fitsUntruncated(m_layout->laidOut, m_text, rect.width());
}

void MeasuredText::drawCopy(QPainter& painter, const QRectF& rect, const Color& color) const
{
    painter.save();
    makeLocalYDown(painter, rect);
    if (m_attributes.effectiveParagraphStyle().lineBreakMode == LineBreakMode::Clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(QPen(QBrush((color ? color : Color::black()).toQColor()), 0));
    drawLines(painter, m_layout->laidOut, rect.topLeft(), rect.height());
    painter.restore();
}

void MeasuredText::draw(QPainter& painter, const QRectF& rect) const
{
    if (m_text.isEmpty())
        return;
    const std::optional<TextShadow>& shadow = m_attributes.shadow;
    TextAttributes plain = m_attributes;
    // The shadow is taken off before the check, since draw paints it itself from the same lines;
    // reusableFor would otherwise reject every coloured shadow.
    plain.shadow.reset();
    if (!reusableFor(rect, plain))
        return drawText(painter, m_text, rect, m_attributes);
    if (!shadow || !shadow->color)
        return drawCopy(painter, rect, m_attributes.effectiveColor());
    // As drawText draws a shadow: the same lines first, offset in y-up terms, in its colour.
    painter.save();
    makeLocalYDown(painter, rect);
    if (m_attributes.effectiveParagraphStyle().lineBreakMode == LineBreakMode::Clip)
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.save();
    painter.translate(shadow->offset.x(), -shadow->offset.y());
    painter.setPen(QPen(QBrush(shadow->color.toQColor()), 0));
    drawLines(painter, m_layout->laidOut, rect.topLeft(), rect.height());
    painter.restore();
    painter.setPen(QPen(QBrush(m_attributes.effectiveColor().toQColor()), 0));
    drawLines(painter, m_layout->laidOut, rect.topLeft(), rect.height());
    painter.restore();
}

void MeasuredText::drawWithRelief(QPainter& painter, const QRectF& rect, const TextAttributes& attributes,
                                  const QRectF& reliefRect, const TextAttributes& relief) const
{
    if (m_text.isEmpty())
        return;
    // Both rectangles must share a width, and both attribute sets must fit the measured lines;
    // otherwise drawTextWithRelief lays them out anew.
    if (reliefRect.width() != rect.width() || !reusableFor(rect, attributes) || !reusableFor(reliefRect, relief))
        return drawTextWithRelief(painter, m_text, rect, attributes, reliefRect, relief);
    // The relief is drawn first, so the text lies over it.
    drawCopy(painter, reliefRect, relief.effectiveColor());
    drawCopy(painter, rect, attributes.effectiveColor());
}

void drawTextAtPoint(QPainter& painter, const AttributedString& text, QPointF point)
{
    // The text is measured without a width, and that size makes the rectangle it is drawn in.
    const QSizeF size = textSize(text);
    // In a y-down painter the point is the top-left corner of the line box.
    drawLaidOut(painter, text, QRectF(point, size), UsesLineFragmentOrigin, false);
}

void drawTextAtPoint(QPainter& painter, const QString& text, QPointF point, const TextAttributes& attributes)
{
    drawTextAtPoint(painter, AttributedString(text, attributes), point);
}

// A line's extent in the y-up space of `rect`, whose top the first line starts at.
static QRectF lineRect(const QTextLine& line, const QRectF& rect, double left, double right)
{
    // Lines are positioned y-down from 0 and turned into y-up rectangles: a line at y 0 of height
    // 14 in a rectangle at y 0 of height 40 spans 26 to 40.
    const double top = rect.y() + rect.height() - line.y();
    return QRectF(rect.x() + left, top - line.height(), right - left, line.height());
}

std::vector<QRectF> textRectsForRange(const AttributedString& text, const QRectF& rect, int start, int length)
{
    std::vector<QRectF> rects;
    const LaidOutText laidOut = layOut(text, rect.width(), UsesLineFragmentOrigin);
    for (int i = 0; i < laidOut.layout->lineCount(); ++i) {
        const QTextLine line = laidOut.layout->lineAt(i);
        // The range is intersected with the line's characters: a range from 3 of length 10 on a
        // line holding 8 to 19 gives 8 to 13.
        const int from = std::max(start, line.textStart());
        const int to = std::min(start + length, line.textStart() + line.textLength());
        if (from >= to)
            continue;
        const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
        // cursorToX can give x2 below x1 in right-to-left text, so min and max order the edges.
        rects.push_back(lineRect(line, rect, std::min(x1, x2), std::max(x1, x2)));
    }
    return rects;
}

std::optional<int> textCharacterIndexAtPoint(const AttributedString& text, const QRectF& rect, QPointF point)
{
    const LaidOutText laidOut = layOut(text, rect.width(), UsesLineFragmentOrigin);
    for (int i = 0; i < laidOut.layout->lineCount(); ++i) {
        const QTextLine line = laidOut.layout->lineAt(i);
        // The point is in the rectangle's y-up space. Only the span the line's text covers is
        // tested, and its x is taken relative to rect.x().
        const QRectF extent = lineRect(line, rect, line.x(), line.x() + line.naturalTextWidth());
        if (point.y() < extent.top() || point.y() >= extent.bottom() || point.x() < extent.left() || point.x() >= extent.right())
            continue;
        const int index = line.xToCursor(point.x() - rect.x(), QTextLine::CursorOnCharacter);
        // CursorOnCharacter gives the character under x. An index at the line's end position is
        // rejected, so a point past the last character returns nothing.
        if (index >= line.textStart() && index < line.textStart() + line.textLength())
            return index;
    }
    return std::nullopt;
}

} // namespace platform
