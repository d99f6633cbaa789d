// Where the items of a day go: strips (the plain configurations) or shrinking, overlapping tiles.
#include "framework/calendar/QZCalendarUnitController.h"

#include "framework/common/GeometryFunctions.h"

#include <algorithm>
#include <cmath>

namespace {

// Strips are moved into columns once the area is wider than this many strip heights.
constexpr double kStripColumnAspect = 5;

} // namespace

// Places item index of count inside rect. With no maximum item size, items are equal whole-pixel
// strips with index 0 at the highest y, split into columns once the area is wider than
// kStripColumnAspect strip heights. Otherwise flexibleItemSize begins from maxSize fitted to the
// space, counts the rows that fit and the columns then needed, and accepts the size once the
// overlap that squeezes those columns into the width is within unitDayItemOverlap. Failing that,
// it shrinks the height so one more row fits, and returns zero below unitDayItemMinShrink. A
// negative overlap means spare room, so tiles are spaced instead.
QRectF QZCalendarUnitController::frameRectForItemAtIndex(int index, int count, const QRectF& rect) const
{
    if (count < 1 || rect.width() <= 0 || rect.height() <= 0)
        return QRectF();
    const double spacing = values().unitDayItemSpacing;
    const QSizeF maxSize = values().unitDayItemMaxSize;
    const double x0 = rect.x(), y0 = rect.y(), W = rect.width(), H = rect.height();
    if (maxSize.width() == 0 && maxSize.height() == 0) {
        const double stripHeight = std::max(1.0, std::trunc((H - (count - 1) * spacing) / count));
        if (count >= 2 && W > kStripColumnAspect * stripHeight) {
            const int columns = static_cast<int>(std::ceil(W / (kStripColumnAspect * stripHeight)));
            const int rows = (count + columns - 1) / columns;
            const double h = std::trunc((H - (rows - 1) * spacing) / rows);
            const double w = std::trunc((W - (columns - 1) * spacing) / columns);
            const int column = index / rows, row = index % rows;
            return QRectF(x0 + column * (w + spacing), y0 + (rows - 1 - row) * (h + spacing), w, h);
        }
        return QRectF(x0, y0 + (count - 1 - index) * (stripHeight + spacing), W, stripHeight);
    }
    double columns = 0, rows = 0, overlap = 0;
    const QSizeF size = flexibleItemSize(count, QSizeF(W, H), &columns, &rows, &overlap);
    double gap = 0;
    if (overlap < 0) {
        overlap = 0;
        gap = spacing;
    }
    if (columns * rows < count)
        return QRectF(x0, y0, size.width(), size.height()); // nothing fits: the zero size
    const int row = index / static_cast<int>(columns), column = index % static_cast<int>(columns);
    return QRectF(x0 + (1 - overlap) * size.width() * column + gap * column, y0 + H - (row + 1) * size.height() - spacing * row,
                  size.width(), size.height());
}

QSizeF QZCalendarUnitController::flexibleItemSize(int count, QSizeF available, double* columns, double* rows,
                                                  double* effectiveOverlap) const
{
    const QSizeF maxSize = values().unitDayItemMaxSize;
    const double spacing = values().unitDayItemSpacing;
    const double minShrink = values().unitDayItemMinShrink;
    const double allowedOverlap = values().unitDayItemOverlap;
    if (count < 1 || maxSize.width() <= 0 || maxSize.height() <= 0)
        return QSizeF(0, 0);
    QSizeF size = QZAspectFitSize(QZMinimumSize(maxSize, available), maxSize);
    // Each pass adds a row; the size shrinks until the tiles fit or may shrink no further.
    for (;;) {
        if (size.height() <= 0 || size.width() <= 0)
            return QSizeF(0, 0);
        const double rowCount = std::max(1.0, std::trunc((spacing + available.height()) / (spacing + size.height())));
        const double columnCount = std::max(1.0, std::ceil(count / rowCount));
        const double overlap =
            columnCount == 1 ? 0 : (available.width() - size.width() * columnCount) / (size.width() - size.width() * columnCount);
        if (rowCount * columnCount >= count && allowedOverlap >= overlap) {
            *columns = columnCount;
            *rows = rowCount;
            *effectiveOverlap = overlap;
            return size;
        }
        const double height = (available.height() - rowCount * spacing) / (rowCount + 1);
        const QSizeF shrunk = QZTruncateSize(QSizeF(maxSize.width() / maxSize.height() * height, height));
        if (shrunk.width() < minShrink * maxSize.width() || shrunk.height() < minShrink * maxSize.height())
            return QSizeF(0, 0);
        size = shrunk;
    }
}
