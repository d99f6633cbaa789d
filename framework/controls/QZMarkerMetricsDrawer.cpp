/*
 * Measures and draws a list of metric rows: each row is a text with an optional image or symbol
 * slot before it, or else a dashed separator. Every public entry point goes through
 * drawOrMeasureMetric. Given a painter, it draws a row into the top of the rectangle it receives
 * and returns the part left below, which the next row then fills. Without a painter, it returns
 * the row's box for sizing. Symbol attributes are derived from the text and relief attributes, so
 * every setter of those re-derives them.
 */
#include "framework/controls/QZMarkerMetricsDrawer.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/ColorAdditions.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextDrawing.h"

#include <QPainter>
#include <algorithm>
#include <limits>

using platform::TextAttributes;

namespace {

// What a row holds; a text only counts when it is not empty.
struct MetricParts {
    QString text;
    QString symbol;
    platform::Image image;
    bool separator = false;
};

// Reads one row's parts from the map. A missing key gives an empty string, and an image only
// counts when the variant converts to platform::Image. The separator flag comes from the key's
// presence alone, whatever its value.
MetricParts partsOfMetric(const QZMarkerMetric& metric)
{
    MetricParts parts;
    parts.text = metric.value(QZMarkerMetricTextInfoKey).toString();
    parts.symbol = metric.value(kQZMarkerMetricSymbolInfoKey).toString();
    const QVariant image = metric.value(QZMarkerMetricImageInfoKey);
    if (image.canConvert<platform::Image>())
        parts.image = image.value<platform::Image>();
    parts.separator = metric.contains(QZMarkerMetricSeparatorKey);
    return parts;
}

} // namespace

// partsOfMetric only tests this key with contains; the value is never read.
QZMarkerMetric QZMarkerMetricSeparator()
{
    return {{QZMarkerMetricSeparatorKey, QZMarkerMetricSeparatorKey}};
}

// Derives the symbol attributes at once, so a drawer used before any setter still has them.
QZMarkerMetricsDrawer::QZMarkerMetricsDrawer()
{
    deriveSymbolAttributes();
}

QZMarkerMetricsDrawer::QZMarkerMetricsDrawer(const TextAttributes& textAttributes,
                                             const std::optional<TextAttributes>& reliefTextAttributes,
                                             double reliefOffset)
    : m_textAttributes(textAttributes)
    , m_reliefTextAttributes(reliefTextAttributes)
    , m_reliefOffset(reliefOffset)
{
    deriveSymbolAttributes();
}

void QZMarkerMetricsDrawer::setTextAttributes(const TextAttributes& attributes)
{
    m_textAttributes = attributes;
    deriveSymbolAttributes();
}

void QZMarkerMetricsDrawer::setReliefTextAttributes(const std::optional<TextAttributes>& attributes)
{
    m_reliefTextAttributes = attributes;
    deriveSymbolAttributes();
}

// Takes the size stored in the attributes, or the effective font's point size when that is zero or
// negative, and scales it by kSymbolFontScale: a 10-point text gets a 13-point symbol font.
platform::Font QZMarkerMetricsDrawer::symbolFontWithBaseAttributes(const TextAttributes& attributes)
{
    double size = QZTextAttributesManager::fontSizeInAttributes(attributes);
    if (size <= 0.0)
        size = attributes.effectiveFont().pointSize();
    return platform::Font(QStringLiteral("DejaVu Sans"), size * kSymbolFontScale);
}

void QZMarkerMetricsDrawer::deriveSymbolAttributes()
{
    m_symbolTextAttributes = QZTextAttributesManager::attributesByReplacingFontInAttributes(
        m_textAttributes, symbolFontWithBaseAttributes(m_textAttributes));
    // Cleared first, so a drawer whose relief was removed keeps no symbol relief from before;
    // whenever relief attributes are set, a symbol relief is built beside them.
    m_symbolReliefTextAttributes.reset();
    if (m_reliefTextAttributes)
        m_symbolReliefTextAttributes = QZTextAttributesManager::attributesByReplacingFontInAttributes(
            *m_reliefTextAttributes, symbolFontWithBaseAttributes(*m_reliefTextAttributes));
}

void QZMarkerMetricsDrawer::setTextBackgroundColor(const platform::Color& color)
{
    // Without relief attributes there is nothing to trade with.
    if (!isDarkerThan(color, 0.5) || !m_reliefTextAttributes)
        return;
    // Swapping the symbol sets relies on the symbol relief being present whenever the relief is,
    // which deriveSymbolAttributes keeps after every change of either.
    std::swap(m_textAttributes, *m_reliefTextAttributes);
    std::swap(m_symbolTextAttributes, *m_symbolReliefTextAttributes);
}

void QZMarkerMetricsDrawer::drawSeparator(QPainter& painter, const QRectF& rect) const
{
    // In these y-up coordinates this is 2 points below the rectangle's top edge, inside the
    // 4-point strip that drawOrMeasureMetric gives a separator.
    const double y = rect.y() + rect.height() - 2.0;
    platform::BezierPath line;
    line.moveTo(QPointF(rect.x() + 0.5, y));
    line.lineTo(QPointF(rect.x() + 0.5 + rect.width(), y));
    line.setLineWidth(1.0);
    // Dots 1 point long with 4-point gaps, the pattern starting 1 point in.
    line.setLineDash({1.0, 4.0}, 1.0);
    const platform::Color colour = m_textAttributes.effectiveColor();
    line.stroke(painter, colour);
    // The second stroke, 1 point lower, stands for the relief: it uses the relief colour when
    // there is one, and the text colour again otherwise.
    line.transform(QTransform::fromTranslate(0.0, -1.0));
    line.stroke(painter, m_reliefTextAttributes ? m_reliefTextAttributes->effectiveColor() : colour);
}

QRectF QZMarkerMetricsDrawer::drawOrMeasureMetric(QPainter* painter, const QZMarkerMetric& metric, bool measureOnly,
                                                  bool printSymbols, const QRectF& rect, double& itemWidth) const
{
    // Measuring is chosen either by the flag or by a null painter. In both cases r is the empty
    // rectangle, so positions come from the text's own bounding box.
    const bool drawing = !measureOnly && painter;
    const QRectF r = drawing ? rect : QRectF();
    const MetricParts parts = partsOfMetric(metric);

    if (parts.text.isEmpty()) {
        // A row with neither text nor separator takes no space and leaves itemWidth as the caller
        // set it.
        if (!parts.separator)
            return r;
        // A measured separator counts as a 4 by 4 box. A drawn one takes a 4-point strip from the
        // top of r and returns the rest, with its width unchanged and itemWidth untouched.
        if (!drawing) {
            itemWidth = 4.0;
            return QRectF(0.0, 0.0, 4.0, 4.0);
        }
        drawSeparator(*painter, r);
        return QRectF(r.x(), r.y(), r.width(), r.height() - 4.0);
    }

    const platform::MeasuredText measuredText(parts.text, m_textAttributes);
    const QRectF t = measuredText.lineBoundingRect();
    // itemWidth starts as the bare text width and is set even for a row skipped below, so a
    // skipped row still widens its column in drawMetricsInRect.
    itemWidth = t.width();
    // Drawing puts the row in a strip of the text's height at the top of r, and below is what
    // remains. For r = (0, 0, 100, 50) and a 12-point line, box = (0, 38, 100, 12) and below = (0,
    // 0, 100, 38).
    QRectF box = drawing ? QRectF(r.x(), r.y() + r.height() - t.height(), r.width(), t.height()) : t;
    const QRectF below(r.x(), r.y(), r.width(), r.height() - t.height());
    // A row that overflows by more than 2 points is left out.
    if (drawing && r.height() - t.height() < -2.0)
        return below;

    if (printSymbols) {
        double slot = 0.0;
        // An image wins over a symbol. It takes a square slot as high as the text line, fitted by
        // aspect, and the slot is the fitted width plus kSymbolGap.
        if (!parts.image.isNull()) {
            const QRectF fitted = QZIntegralAspectFitRect(QRectF(box.x(), box.y(), t.height(), t.height()),
                                                          QRectF(QPointF(), parts.image.size()));
            slot = fitted.width() + kSymbolGap;
            if (drawing)
                parts.image.drawInRect(*painter, fitted);
        } else if (!parts.symbol.isEmpty()) {
            // The symbol is measured in the larger symbol font, and its slot is at least
            // kSymbolSlotWidth wide: a 7-point-wide symbol gets 12 + 4 = 16 points before the
            // text.
            const platform::MeasuredText measuredSymbol(parts.symbol, m_symbolTextAttributes);
            const QRectF s = measuredSymbol.lineBoundingRect();
            const double sw = std::max(kSymbolSlotWidth, s.width());
            slot = sw + kSymbolGap;
            if (drawing) {
                // Both rectangles' origins are baselines: the symbol's larger line is centred on the text's.
                const double baseline = box.y() + t.y() + t.height() / 2.0 - s.y() - s.height() / 2.0;
                // Centred horizontally in a slot sw wide, so a 7-point symbol in a 12-point slot
                // starts 2.5 points in.
                const QRectF symbolRect(box.x() + (sw - s.width()) / 2.0 - t.x(), baseline, s.width(), s.height());
                // With a symbol relief, the relief copy is drawn shifted by m_reliefOffset along
                // y.
                if (m_symbolReliefTextAttributes)
                    measuredSymbol.drawWithRelief(*painter, symbolRect, m_symbolTextAttributes,
                                                  symbolRect.translated(0.0, m_reliefOffset), *m_symbolReliefTextAttributes);
                else
                    measuredSymbol.draw(*painter, symbolRect);
            }
        }
        // A drawn row keeps its right edge and gives the slot's width to the symbol, while a
        // measured row grows by the slot instead; both add the same amount to itemWidth.
        if (drawing) {
            box.setX(box.x() + slot); // moves the left edge only: the box narrows
        } else {
            box.setWidth(box.width() + slot);
        }
        itemWidth += slot;
    }

    // A measured row reports its full width including the symbol slot, at the text line's height,
    // so sizeOfContent can sum the heights and take the widest row.
    if (!drawing) {
        itemWidth = box.width();
        return QRectF(box.x(), box.y(), box.width(), t.height());
    }
    // The text's relief copy uses the relief attributes and is shifted by m_reliefOffset along y.
    if (m_reliefTextAttributes)
        measuredText.drawWithRelief(*painter, box, m_textAttributes, box.translated(0.0, m_reliefOffset),
                                    *m_reliefTextAttributes);
    else
        measuredText.draw(*painter, box);
    return below;
}

QRectF QZMarkerMetricsDrawer::drawMetric(QPainter& painter, const QZMarkerMetric& metric, const QRectF& rect) const
{
    double itemWidth = 0.0;
    // Draws a single row with its symbol and drops the width; the returned rectangle is what is
    // left for the next row.
    return drawOrMeasureMetric(&painter, metric, false, true, rect, itemWidth);
}

// Measures every row with symbols. The width is that of the widest row and the height is the sum,
// with a separator counting 4 and a row with neither text nor separator counting 0.
QSizeF QZMarkerMetricsDrawer::sizeOfContent() const
{
    double width = 0.0;
    double height = 0.0;
    for (const QZMarkerMetric& metric : m_metrics) {
        double itemWidth = 0.0;
        const QRectF measured = drawOrMeasureMetric(nullptr, metric, true, true, QRectF(), itemWidth);
        width = std::max(width, measured.width());
        height += measured.height();
    }
    return QSizeF(width, height);
}

void QZMarkerMetricsDrawer::drawMetricsInRect(QPainter& painter, const QRectF& rect, bool printSymbols,
                                              bool multiColumn, qsizetype rowsPerColumn) const
{
    QRectF column = rect;
    QRectF current = rect;
    double columnWidth = 0.0;
    // Without multi-column layout, or with no positive row count, the count is effectively
    // unlimited and all rows go into one column.
    const qsizetype perColumn = multiColumn && rowsPerColumn > 0 ? rowsPerColumn : std::numeric_limits<qsizetype>::max();
    qsizetype left = perColumn;
    for (const QZMarkerMetric& metric : m_metrics) {
        double itemWidth = 0.0;
        current = drawOrMeasureMetric(&painter, metric, false, printSymbols, current, itemWidth);
        columnWidth = std::max(columnWidth, itemWidth);
        // After perColumn rows, the next column starts to the right of the widest row just drawn
        // and gets the full height again. With 3 rows per column and widths 40, 55 and 30, the
        // second column begins 55 points further right and is 55 points narrower.
        if (--left == 0) {
            column = QRectF(column.x() + columnWidth, column.y(), column.width() - columnWidth, column.height());
            current = column;
            columnWidth = 0.0;
            left = perColumn;
        }
    }
}

void QZMarkerMetricsDrawer::drawMetricsInRect(QPainter& painter, const QRectF& rect, bool printSymbols) const
{
    drawMetricsInRect(painter, rect, printSymbols, false, 0);
}

void QZMarkerMetricsDrawer::drawMetricsInRectTryFit(QPainter& painter, const QRectF& rect, bool tryFit,
                                                    bool multiColumn) const
{
    // Without try-fit, rows always show symbols, and a row count of 0 keeps them in one column
    // even when multiColumn is asked for.
    if (!tryFit) {
        drawMetricsInRect(painter, rect, true, multiColumn, 0);
        return;
    }
    // The dry run measures each row with symbols and subtracts its height from space, the height
    // left in the current column.
    double space = rect.height();
    bool firstColumn = true;
    bool symbolsFit = false;
    qsizetype rows = 0;
    for (const QZMarkerMetric& metric : m_metrics) {
        double itemWidth = 0.0;
        const QRectF measured = drawOrMeasureMetric(nullptr, metric, true, true, QRectF(), itemWidth);
        if (multiColumn) {
            // A row that no longer fits opens a new column, and rows counts only those that fit in
            // the first. With a height of 30 and rows of 12 each, rows ends at 2 and the third row
            // starts the second column.
            if (space - measured.height() < 0.0) {
                space = rect.height();
                firstColumn = false;
            } else if (firstColumn) {
                ++rows;
            }
        }
        space -= measured.height();
        // The run stops once a row leaves space negative. In one column that happens when the rows
        // no longer fit; with columns, only when a single row is taller than the rectangle.
        if (space < 0.0)
            break;
        // Symbols are drawn when any row reached here fits the rectangle's width with its symbol.
        // One column stops at the first such row, while columns keep going so the row count is
        // finished.
        if (measured.width() <= rect.width()) {
            symbolsFit = true;
            if (!multiColumn)
                break;
        }
    }
    // rows is 0 without multiColumn, which gives one column.
    drawMetricsInRect(painter, rect, symbolsFit, multiColumn, rows);
}

void QZMarkerMetricsDrawer::drawMetricsInRectTryFit(QPainter& painter, const QRectF& rect, bool tryFit) const
{
    // Forwards with a single column.
    drawMetricsInRectTryFit(painter, rect, tryFit, false);
}
