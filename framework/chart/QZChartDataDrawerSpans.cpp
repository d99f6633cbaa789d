#include "framework/chart/QZChartDataDrawerSpans.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QZChartSpans {

QZChartColumnGrid deviceColumnGrid(const QPainter& painter)
{
    const QTransform transform = painter.deviceTransform();
    QZChartColumnGrid grid;
    grid.scale = transform.m11() > 0 ? transform.m11() : 1.0;
    grid.offset = transform.dx();
    return grid;
}

QZChartColumnExtents extentsForRange(const QPainter& painter, const QZChartColumnGrid& grid, double from, double to)
{
    const long long deviceWidth = painter.device() ? painter.device()->width() : 0;
    const long long first = std::max(grid.column(std::min(from, to)), -1LL);
    const long long last = std::min(grid.column(std::max(from, to)), deviceWidth);
    return QZChartColumnExtents(grid, first, last);
}

bool isDense(const QPainter& painter, const std::vector<QPointF>& vertices)
{
    if (vertices.size() < 2)
        return false;
    const QZChartColumnGrid grid = deviceColumnGrid(painter);
    const long long deviceWidth = painter.device() ? painter.device()->width() : 0;
    const long long first = std::max(grid.column(vertices.front().x()), 0LL);
    const long long last = std::min(grid.column(vertices.back().x()), deviceWidth);
    const double columns = double(std::max(last - first + 1, 1LL));
    return double(vertices.size()) > kSpanDensity * columns;
}

namespace {

// The pixels of one call's spans, written straight into a buffer at least the device's size
// (kept from frame to frame, so its memory is touched once) and laid over the device in one
// image draw. Spans of a call never overlap, so pixels are plainly set. Drawing span after span
// through the painter costs many times more: each goes through the rasteriser on its own.
class SpanCanvas {
public:
    explicit SpanCanvas(QPainter& painter) : m_painter(painter), m_device(painter.deviceTransform())
    {
        const QPaintDevice* device = painter.device();
        m_size = QSize(device ? device->width() : 0, device ? device->height() : 0);
        if (QImage* target = directTarget(painter)) {
            // The pixels the raster engine paints into: constBits() does not detach them.
            m_bits = const_cast<uchar*>(target->constBits());
            m_bytesPerLine = target->bytesPerLine();
            m_direct = true;
            return;
        }
        QImage& buffer = scratch();
        // Only grown: the layers of a chart differ in size and draw one after another, and a
        // buffer made anew for each would be fresh memory on every frame.
        if (buffer.width() < m_size.width() || buffer.height() < m_size.height()) {
            buffer = QImage(m_size.expandedTo(buffer.size()), QImage::Format_ARGB32_Premultiplied);
            buffer.fill(Qt::transparent);
        }
        m_buffer = &buffer;
        // Taken once: each scanLine() call would check whether the image must be copied.
        m_bits = buffer.bits();
        m_bytesPerLine = buffer.bytesPerLine();
    }
    ~SpanCanvas() { composite(); }
    SpanCanvas(const SpanCanvas&) = delete;
    SpanCanvas& operator=(const SpanCanvas&) = delete;

    // The device rows whose middles lie between two heights of the drawing space.
    std::pair<int, int> rows(double low, double high) const
    {
        const double a = m_device.m22() * high + m_device.dy(), b = m_device.m22() * low + m_device.dy();
        const double from = std::max(std::ceil(std::min(a, b) - 0.5), 0.0);
        const double to = std::min(std::ceil(std::max(a, b) - 0.5) - 1, double(m_size.height() - 1));
        return {int(from), int(to)};
    }
    // A column with the device rows it fills.
    struct ColumnRows {
        long long column;
        int from;
        int to;
    };
    // Sets the pixels of the columns' rows. Rows that every column of an unbroken stretch
    // fills are set row by row; only the ragged rest goes column by column.
    template <typename ColorOfRow>
    void fill(const std::vector<ColumnRows>& columns, ColorOfRow&& colorOfRow)
    {
        if (columns.empty())
            return;
        int commonFrom = std::numeric_limits<int>::min(), commonTo = std::numeric_limits<int>::max();
        for (const ColumnRows& c : columns) {
            commonFrom = std::max(commonFrom, c.from);
            commonTo = std::min(commonTo, c.to);
        }
        const bool unbroken = columns.back().column - columns.front().column + 1 == qint64(columns.size());
        // Without common rows the two ragged loops below must not meet: each pixel is set once.
        if (!unbroken || commonFrom > commonTo)
            commonFrom = commonTo + 1;
        const long long left = columns.front().column;
        for (int row = commonFrom; row <= commonTo; ++row)
            putRun(pixelsOfRow(row) + left, columns.size(), colorOfRow(row));
        for (const ColumnRows& c : columns) {
            for (int row = c.from; row <= std::min(c.to, commonFrom - 1); ++row)
                putRun(pixelsOfRow(row) + c.column, 1, colorOfRow(row));
            for (int row = std::max(c.from, commonTo + 1); row <= c.to; ++row)
                putRun(pixelsOfRow(row) + c.column, 1, colorOfRow(row));
            m_top = std::min(m_top, c.from);
            m_bottom = std::max(m_bottom, c.to);
        }
        m_left = std::min(m_left, int(columns.front().column));
        m_right = std::max(m_right, int(columns.back().column));
    }
    // The column's rows between two heights, when the column lies on the device.
    bool columnRows(long long column, double low, double high, ColumnRows& rows) const
    {
        if (column < 0 || column >= m_size.width())
            return false;
        const auto [from, to] = this->rows(low, high);
        rows = {column, from, to};
        return from <= to;
    }

private:
    static QImage& scratch()
    {
        static QImage buffer;
        return buffer;
    }
    // A premultiplied image painted over plainly (no clip, opacity or other composition)
    // takes the spans straight: laying a buffer over it would blend the same pixels again,
    // over the whole touched rectangle, and then the buffer would have to be cleared.
    static QImage* directTarget(QPainter& painter)
    {
        QPaintDevice* device = painter.device();
        if (!device || device->devType() != QInternal::Image || !painter.paintEngine() ||
            painter.paintEngine()->type() != QPaintEngine::Raster || painter.hasClipping() ||
            painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return nullptr;
        auto* image = static_cast<QImage*>(device);
        return image->format() == QImage::Format_ARGB32_Premultiplied ? image : nullptr;
    }
    // The raster engine's source-over of a premultiplied pixel, with its rounding.
    static QRgb sourceOver(QRgb source, QRgb destination)
    {
        const uint a = 255 - qAlpha(source);
        quint64 t = ((quint64(destination) | (quint64(destination) << 24)) & 0x00ff00ff00ff00ffULL) * a;
        t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
        t &= 0x00ff00ff00ff00ffULL;
        return source + (uint(t) | uint(t >> 24));
    }
    void putRun(QRgb* pixels, size_t count, QRgb color) const
    {
        if (!m_direct || qAlpha(color) == 255) {
            std::fill_n(pixels, count, color);
            return;
        }
        if (color == 0)
            return;
        for (size_t i = 0; i < count; ++i)
            pixels[i] = sourceOver(color, pixels[i]);
    }
    void composite()
    {
        if (m_direct || m_left > m_right || m_top > m_bottom)
            return;
        const QRect touched(m_left, m_top, m_right - m_left + 1, m_bottom - m_top + 1);
        m_painter.save();
        m_painter.resetTransform();
        m_painter.drawImage(touched.topLeft(), *m_buffer, touched);
        m_painter.restore();
        for (int row = touched.top(); row <= touched.bottom(); ++row)
            std::fill_n(pixelsOfRow(row) + touched.left(), touched.width(), 0u);
    }
    QRgb* pixelsOfRow(int row) const { return reinterpret_cast<QRgb*>(m_bits + qsizetype(row) * m_bytesPerLine); }

    QPainter& m_painter;
    QTransform m_device;
    QSize m_size;
    QImage* m_buffer = nullptr;
    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    bool m_direct = false;
    int m_left = std::numeric_limits<int>::max(), m_right = std::numeric_limits<int>::min();
    int m_top = std::numeric_limits<int>::max(), m_bottom = std::numeric_limits<int>::min();
};

template <typename Each>
void forEachSpan(const QZChartColumnExtents& extents, double from, double to, const SpanFunction& span, Each&& each)
{
    const QZChartColumnGrid& grid = extents.grid();
    from = std::max(from, grid.columnLeft(extents.firstColumn()));
    to = std::min(to, grid.columnLeft(extents.lastColumn() + 1));
    if (!(to > from))
        return;
    const long long first = std::max(extents.firstColumn(), grid.column(from));
    const long long last = std::min(extents.lastColumn(), grid.column(to));
    const double halfColumn = 0.5 / grid.scale;
    for (long long k = first; k <= last; ++k) {
        const double middle = grid.columnLeft(k) + halfColumn;
        double low = 0, high = 0;
        size_t color = 0;
        if (middle < from || middle >= to || !span(k, low, high, color) || !(high > low))
            continue;
        each(k, low, high, color);
    }
}

} // namespace

void fillSpans(QPainter& painter, const QZChartColumnExtents& extents, double from, double to,
               const std::vector<QColor>& colors, const SpanFunction& span)
{
    if (colors.empty())
        return;
    SpanCanvas canvas(painter);
    std::vector<std::vector<SpanCanvas::ColumnRows>> columns(colors.size());
    forEachSpan(extents, from, to, span, [&](long long k, double low, double high, size_t color) {
        SpanCanvas::ColumnRows rows{};
        if (canvas.columnRows(k, low, high, rows))
            columns[std::min(color, colors.size() - 1)].push_back(rows);
    });
    for (size_t i = 0; i < colors.size(); ++i) {
        const QRgb pixel = qPremultiply(colors[i].rgba());
        canvas.fill(columns[i], [&](int) { return pixel; });
    }
}

void fillSpansWithVerticalGradient(QPainter& painter, const QZChartColumnExtents& extents, double from, double to,
                                   double gradientTop, double gradientBottom, const QColor& topColor,
                                   const QColor& bottomColor, const SpanFunction& span)
{
    SpanCanvas canvas(painter);
    const auto [firstRow, lastRow] = canvas.rows(gradientBottom, gradientTop);
    const int top = firstRow; // a plain name: lambdas below capture it
    const int bottom = lastRow;
    std::vector<QRgb> rowColors(size_t(std::max(bottom - top + 1, 1)));
    for (size_t i = 0; i < rowColors.size(); ++i) {
        const double t = rowColors.size() > 1 ? double(i) / double(rowColors.size() - 1) : 0.0;
        const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        rowColors[i] = qPremultiply(qRgba(mix(topColor.red(), bottomColor.red()), mix(topColor.green(), bottomColor.green()),
                                          mix(topColor.blue(), bottomColor.blue()), mix(topColor.alpha(), bottomColor.alpha())));
    }
    std::vector<SpanCanvas::ColumnRows> columns;
    forEachSpan(extents, from, to, span, [&](long long k, double low, double high, size_t) {
        SpanCanvas::ColumnRows rows{};
        if (canvas.columnRows(k, low, high, rows))
            columns.push_back(rows);
    });
    canvas.fill(columns,
                [&](int row) { return rowColors[size_t(std::clamp(row - top, 0, int(rowColors.size()) - 1))]; });
}

void strokeDenseLine(QPainter& painter, const std::vector<QPointF>& vertices, double lineWidth, const QColor& color)
{
    if (vertices.empty())
        return;
    const QZChartColumnGrid grid = deviceColumnGrid(painter);
    QZChartColumnExtents extents = extentsForRange(painter, grid, vertices.front().x(), vertices.back().x());
    extents.addPolyline(vertices.data(), vertices.size());
    const long long first = extents.firstColumn(), last = extents.lastColumn();
    if (last < first)
        return;
    // A steep stretch is as wide as the line: each column reaches over its neighbours' extents.
    const long long columns = std::max(1LL, static_cast<long long>(std::llround(lineWidth * grid.scale)));
    const long long before = (columns - 1) / 2, after = columns - 1 - before;
    std::vector<double> low(size_t(last - first + 1)), high(size_t(last - first + 1));
    for (long long k = first; k <= last; ++k) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (long long n = std::max(first, k - after); n <= std::min(last, k + before); ++n)
            if (extents.covers(n)) {
                lo = std::min(lo, extents.low(n));
                hi = std::max(hi, extents.high(n));
            }
        low[size_t(k - first)] = lo;
        high[size_t(k - first)] = hi;
    }
    const double half = lineWidth / 2;
    fillSpans(painter, extents, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              {color}, [&](long long k, double& lo, double& hi, size_t&) {
                  lo = low[size_t(k - first)] - half;
                  hi = high[size_t(k - first)] + half;
                  return std::isfinite(lo) && std::isfinite(hi);
              });
}

} // namespace QZChartSpans
