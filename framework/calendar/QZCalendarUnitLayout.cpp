// The unit's grid of days, its frames, heading and weekday names.
#include "framework/calendar/QZCalendarUnitController.h"

#include "framework/common/DateAdditions.h"
#include "framework/common/QZDateRangeFormatter.h"
#include "framework/drawing/LayerAdditions.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/TextDrawing.h"

#include <algorithm>
#include <cmath>

using platform::Date;

namespace {

// Builds and lays out the unit's fixed grid of day layers together with its optional scratch
// layer, and measures the frames they sit in. makeDaysAndLayout is the entry: it sizes m_dayLayers
// to columns times rows and creates the scratch layer once the preference asks for it.
// setDaysWithNumberOfColumns then gives each cell its date, its outside-the-month flag and, when
// asked, its frame. Frames nest: the layer bounds minus unitMargin give the visible frame, minus
// unitBorder the client frame, and the client frame minus the header gives the days frame. The
// heading and weekday-name helpers format and measure text with m_dateFormatter and the preference
// text attributes.
constexpr double kScratchFullMinimumWidth = 90;  // an always visible scratch area
constexpr double kScratchStripMinimumWidth = 14; // the strip an auto-hiding one leaves
constexpr double kScratchStripFraction = 0.2;
constexpr int kMaximumDaysInMonth = 31;

} // namespace

int QZCalendarUnitController::columnsInUnit() const
{
    return platform::Calendar::weekdayCount();
}

int QZCalendarUnitController::rowsInUnit() const
{
    if (m_displayMode == QZCalendarDisplayModeWeek)
        return 1;
    const int week = platform::Calendar::weekdayCount();
    // With seven weekdays this is (31 + 6 + 6) / 7 = 6 rows: a 31-day month starting in the last
    // column needs 6 leading cells plus 31, which is 37 cells and so 6 rows.
    return (kMaximumDaysInMonth + week - 1 + week - 1) / week; // six, whatever the month
}

QZCalendarDayLayerRef QZCalendarUnitController::makeDayLayer()
{
    QZCalendarDayLayerRef day = QZCalendarDayLayer::make();
    // With the anchor at the corner, the position the layout sets is the cell's origin corner;
    // zPosition 20 keeps days below the scratch layer at 25.
    day->setAnchorPoint(QPointF(0, 0));
    day->setZPosition(20);
    day->setOpacity(1);
    // Bounds changes do not redraw by themselves; setDaysWithNumberOfColumns calls setNeedsDisplay
    // only when something about the day changed.
    day->setNeedsDisplayOnBoundsChange(false);
    day->setDelegate(this);
    addSublayerAndUpdateContentsScale(*m_layer, day);
    return day;
}

void QZCalendarUnitController::removeDayLayer(const QZCalendarDayLayerRef& dayLayer)
{
    // Clearing the highlight pointer keeps later highlight calls from touching a detached layer;
    // the caller still has to drop the layer from m_dayLayers.
    if (m_actionHighlight == dayLayer.get())
        m_actionHighlight = nullptr;
    dayLayer->setDelegate(nullptr);
    dayLayer->removeFromSuperlayer();
}

void QZCalendarUnitController::removeAllDayLayers()
{
    for (const QZCalendarDayLayerRef& day : m_dayLayers)
        removeDayLayer(day);
    m_dayLayers.clear();
}

void QZCalendarUnitController::makeDays()
{
    // Existing layers are kept and reused, so a relayout only adds or removes the difference and
    // unchanged cells can skip redrawing.
    const size_t cells = static_cast<size_t>(columnsInUnit() * rowsInUnit());
    while (m_dayLayers.size() < cells)
        m_dayLayers.push_back(makeDayLayer());
    while (m_dayLayers.size() > cells) {
        removeDayLayer(m_dayLayers.back());
        m_dayLayers.pop_back();
    }
}

void QZCalendarUnitController::makeScratchLayer()
{
    m_scratchLayer = platform::Layer::make();
    m_scratchLayer->setAnchorPoint(QPointF(0, 0));
    m_scratchLayer->setNeedsDisplayOnBoundsChange(false);
    m_scratchLayer->setZPosition(25);
    m_scratchLayer->setOpacity(1);
    // Clipping to bounds keeps the scratch content inside its frame while it slides over the days.
    m_scratchLayer->setMasksToBounds(true);
    m_scratchLayer->setDelegate(this);
    addSublayerAndUpdateContentsScale(*m_layer, m_scratchLayer);
}

void QZCalendarUnitController::makeDaysAndLayout(bool layout, bool forceRedisplay)
{
    if (m_layer->bounds().width() <= 0 || m_layer->bounds().height() <= 0)
        return; // a unit without a size lays nothing out
    makeDays();
    // The scratch layer is created lazily, once, the first time the preference is on; nothing here
    // removes it again.
    if (!m_scratchLayer && preferences()->showScratchLayer())
        makeScratchLayer();
    setDaysWithNumberOfColumns(columnsInUnit(), rowsInUnit(), layout, forceRedisplay);
}

bool QZCalendarUnitController::scratchAreaShown() const
{
    // All three must hold: the preference, support in values(), and a positive scratch area.
    return preferences()->showScratchLayer() && values().supportsScratchLayer && values().unitScratchArea > 0;
}

void QZCalendarUnitController::setDaysWithNumberOfColumns(int columns, int rows, bool layoutFrames, bool forceRedisplay)
{
    // Needs a layer per cell; calling before makeDays has filled m_dayLayers does nothing.
    if (m_dayLayers.size() < static_cast<size_t>(columns * rows) || columns < 1 || rows < 1)
        return;
    int leadingOffset = 0;
    if (m_displayMode != QZCalendarDisplayModeWeek) {
        // Counts the leading cells taken by the previous month: a month starting on weekday 4 with
        // first weekday 2 gives 2, and one starting on weekday 1 gives -1, wrapped by 7 to 6.
        leadingOffset = m_calendar.component(platform::CalendarUnitWeekday, m_unitRange.from()) - m_calendar.firstWeekday();
        if (leadingOffset < 0)
            leadingOffset += 7;
    }
    m_scratchLayerFrame = QRectF();
    const QRectF days = daysFrame();
    double daysX = days.x();
    double daysWidth = std::trunc(days.width());
    const double height = std::trunc(days.height());
    const double spacing = values().unitDayCellSpacing;
    if (layoutFrames) {
        const double area = values().unitScratchArea;
        // unitScratchArea is measured in columns, so the width is shared among the columns plus
        // area parts. With daysWidth 700, no spacing, 7 columns and area 1.5, column = trunc(700 /
        // 8.5) = 82, full = max(90, 123) = 123 and small = trunc(24.6) = 24.
        const double column = std::trunc((daysWidth - (columns - 1) * spacing) / (area + columns));
        const double full = std::max(kScratchFullMinimumWidth, std::trunc(area * column));
        const double small = std::trunc(area * column * kScratchStripFraction);
        const QRectF client = unitClientFrame();
        m_scratchLayerFrame = QRectF(client.x(), client.y(), full, client.height());
        if (scratchAreaShown()) {
            // Auto-hide reserves only a strip of at least kScratchStripMinimumWidth; otherwise the
            // whole scratch width is taken from the days.
            const double reserved = preferences()->autoHideScratchLayer() ? std::max(kScratchStripMinimumWidth, small) : full;
            daysX += reserved;
            daysWidth -= reserved;
            // The frame is pulled left by the part not reserved, so only the reserved width
            // overlaps the client area; with 123 full and 24 reserved it starts 99 left of the
            // client edge.
            m_scratchLayerFrame.moveLeft(client.x() - (full - reserved));
        } else {
            // Without a shown scratch area, the frame lies entirely left of the days.
            m_scratchLayerFrame.moveLeft(daysX - full);
        }
    }
    // Truncation leaves a few pixels over; extraWidth and extraHeight count them and give one each
    // to the first columns and rows. For example, 703 wide, spacing 2 and 7 columns give cells of
    // trunc(691 / 7) = 98 and 703 - 686 - 12 = 5 extra, so columns 0 to 4 are 99 wide.
    const double cellWidth = std::trunc((daysWidth - (columns - 1) * spacing) / columns);
    const double cellHeight = std::trunc((height - (rows - 1) * spacing) / rows);
    const double extraWidth = daysWidth - columns * cellWidth - (columns - 1) * spacing;
    const double extraHeight = height - rows * cellHeight - (rows - 1) * spacing;
    const Date nextMonth = firstDayOfNextMonth(m_referenceDate, m_calendar);

    // Row 0 sits at the highest y of the days frame and later rows step toward days.y(); a taller
    // row moves its origin down by one so its far edge stays put.
    double rowBottom = days.y() + height - cellHeight;
    for (int row = 0; row < rows; ++row) {
        const bool tallerRow = row < extraHeight;
        const double rowHeight = cellHeight + (tallerRow ? 1 : 0);
        const double bottom = rowBottom - (tallerRow ? 1 : 0);
        double x = daysX;
        for (int column = 0; column < columns; ++column) {
            const double width = cellWidth + (column < extraWidth ? 1 : 0);
            // dayIndex counts from the unit's first day, so leading cells are negative, while the
            // layer slot ignores the offset.
            const int dayIndex = row * columns + column - leadingOffset;
            QZCalendarDayLayer& day = *m_dayLayers[static_cast<size_t>(row * columns + column)];
            bool changed = false;
            const Date date = dateBySubtractingUnits(m_unitRange.from(), DateUnitDays, dayIndex, m_calendar);
            if (date != day.date()) {
                day.setDate(date);
                changed = true;
            }
            day.resetStateNotNeedingDisplay();
            // In month mode, cells before the unit start or on or after the first day of the month
            // after m_referenceDate are flagged outside; a week view flags none.
            const bool outside = m_displayMode != QZCalendarDisplayModeWeek && (dayIndex < 0 || date >= nextMonth);
            if (outside != day.dateOutsideUnitRange()) {
                day.setDateOutsideUnitRange(outside);
                changed = true;
            }
            if (layoutFrames) {
                const QRectF bounds(0, 0, width, rowHeight);
                const QPointF position(x, bottom);
                // Frames are set only when they differ, and a change is recorded in changed
                // because day layers do not redraw on bounds changes themselves.
                if (!platform::rectEqual(day.bounds(), bounds) || !platform::pointEqual(day.position(), position)) {
                    day.setBounds(bounds);
                    day.setPosition(position);
                    changed = true;
                }
            }
            if (changed || forceRedisplay)
                day.setNeedsDisplay();
            x += width + spacing;
        }
        rowBottom = bottom - cellHeight - spacing;
    }
    // The scratch layer takes the computed frame, with bounds starting at zero so its drawing uses
    // its own coordinates.
    if (m_scratchLayer) {
        m_scratchLayer->setPosition(m_scratchLayerFrame.topLeft());
        m_scratchLayer->setBounds(QRectF(QPointF(0, 0), m_scratchLayerFrame.size()));
    }
}

// Frames ---------------------------------------------------------------------------------------

QRectF QZCalendarUnitController::unitVisibleFrame() const
{
    const double margin = values().unitMargin;
    return m_layer->bounds().adjusted(margin, margin, -margin, -margin);
}

QRectF QZCalendarUnitController::unitClientFrame() const
{
    const double border = values().unitBorder;
    return unitVisibleFrame().adjusted(border, border, -border, -border);
}

QSizeF QZCalendarUnitController::headingSize() const
{
    const platform::TextAttributes* attributes = preferences()->calendarUnitHeadingMeasuringTextAttributes();
    if (!attributes || !m_configuration)
        return QSizeF();
    // The full form is measured, so the header is sized for the longer heading; missing attributes
    // or configuration give an empty size.
    return platform::textBoundingRect(headingWithOption(QZDateRangeFormatter::OptionFull), QSizeF(), platform::UsesLineFragmentOrigin,
                                      *attributes)
        .size();
}

double QZCalendarUnitController::dayLabelsHeight() const
{
    const platform::TextAttributes* attributes = preferences()->calendarWeekdaysTextAttributes();
    if (!attributes || !m_configuration)
        return 0;
    double height = 0;
    // The tallest of the short standalone weekday names sets the height kept for the names.
    for (const QString& name : m_dateFormatter->shortStandaloneWeekdaySymbols())
        height = std::max(height, platform::textSize(name, *attributes).height());
    return height;
}

QRectF QZCalendarUnitController::headerFrame() const
{
    const QRectF client = unitClientFrame();
    // The header stacks top spacing, heading, bottom spacing and the weekday names, and is placed
    // against the client frame's high-y edge.
    const double height = values().unitHeadingSpacingTop + headingSize().height() + values().unitHeadingSpacingBottom + dayLabelsHeight();
    return QRectF(client.x(), client.y() + client.height() - height, client.width(), height);
}

QRectF QZCalendarUnitController::separatorFrame() const
{
    const QRectF client = unitClientFrame();
    const double height = values().unitHeadingSpacingBottom;
    // The separator fills the bottom heading spacing, just past the top spacing and heading
    // measured from that same edge.
    const double top = client.y() + client.height() - (values().unitHeadingSpacingTop + headingSize().height());
    return QRectF(client.x(), top - height, client.width(), height);
}

QRectF QZCalendarUnitController::daysFrame() const
{
    const QRectF client = unitClientFrame();
    // The header is rounded up to whole pixels and, with the content spacing, taken off the client
    // height; the days keep the client's origin.
    const double header = std::ceil(headerFrame().height()) + values().unitHeaderContentSpacing;
    return QRectF(client.x(), client.y(), client.width(), client.height() - header);
}

double QZCalendarUnitController::scratchLayerSpace() const
{
    if (!scratchAreaShown())
        return 0;
    // Mirrors the layout: an auto-hiding area keeps kScratchStripFraction of unitScratchArea and a
    // fixed one all of it, in the same column units.
    return values().unitScratchArea * (preferences()->autoHideScratchLayer() ? kScratchStripFraction : 1.0);
}

double QZCalendarUnitController::scratchLayerMinimumVisibleWidth() const
{
    if (!scratchAreaShown())
        return 0;
    // These are the same minimum widths the layout enforces for the strip and for the full area.
    return preferences()->autoHideScratchLayer() ? kScratchStripMinimumWidth : kScratchFullMinimumWidth;
}

// Heading and weekday names ----------------------------------------------------------------------

QString QZCalendarUnitController::headingWithOption(int option) const
{
    if (m_displayMode == QZCalendarDisplayModeWeek)
        return m_dateRangeFormatter->rangeStringFromDate(firstDayOfWeek(m_referenceDate, m_calendar),
                                                         lastDayOfWeek(m_referenceDate, m_calendar), m_calendar, option);
    // The short option asks for an abbreviated month and two-digit year; the template is turned
    // into a format for the current locale.
    const QString dateTemplate = option == QZDateRangeFormatter::OptionFull ? QStringLiteral("MMMMyyyy") : QStringLiteral("MMMyy");
    // This changes the shared formatter's format, so later stringFromDate calls on m_dateFormatter
    // use it until it is set again.
    m_dateFormatter->setDateFormat(
        platform::DateFormatter::dateFormatFromTemplate(dateTemplate, platform::DateFormatter::currentLocaleIdentifier()));
    return m_dateFormatter->stringFromDate(m_referenceDate);
}

QStringList QZCalendarUnitController::checkIfDayNamesAreSuitableForWidth(const QStringList& names, double width,
                                                                         bool useUppercaseDayNames) const
{
    const platform::TextAttributes* attributes = preferences()->calendarWeekdaysTextAttributes();
    // Empty means unsuitable: it is returned when attributes are missing or as soon as one name,
    // after optional uppercasing, is wider than width.
    if (!attributes)
        return {};
    QStringList checked;
    for (const QString& name : names) {
        const QString shown = useUppercaseDayNames ? name.toUpper() : name;
        if (platform::textSize(shown, *attributes).width() > width)
            return {};
        checked << shown;
    }
    return checked;
}

QStringList QZCalendarUnitController::dayNamesForWidth(double width) const
{
    const bool uppercase = values().usesUppercaseDayNames;
    // Tries the full standalone names, then the short names, and takes the first set in which
    // every name fits.
    for (const QStringList& candidates : {m_dateFormatter->standaloneWeekdaySymbols(), m_dateFormatter->shortWeekdaySymbols()}) {
        const QStringList names = checkIfDayNamesAreSuitableForWidth(candidates, width, uppercase);
        if (!names.isEmpty())
            return names;
    }
    // If neither set fits, the very short names are returned unchecked and without uppercasing.
    return m_dateFormatter->veryShortWeekdaySymbols();
}
