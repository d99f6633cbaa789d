// A plain month unit of 600 x 240 points at scale 2 with 60 items, as the calendar shows it:
// the grid laid out again and every layer drawn anew (the unit layer with its header, the 42
// day layers with their numbers and items, the scratch layer), into the layers' kept pixels.
// A unit made afresh for a new month is measured too; its layers' pixels are fresh memory.
// Reference: the same 42 cells filled and numbered straight into one kept image with QPainter.
// Each checks that it drew every cell (and, for the unit, every item).
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/common/DateAdditions.h"
#include "framework/common/QZDateRangeFormatter.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Transaction.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using platform::Date;

// Three benchmarks share one setup: the Calendar struct builds a unit controller whose Owner
// serves 60 March items grouped by day, and whose BoxDelegate fills and counts a box for each item
// it is asked to draw. makeUnit builds and fills a unit inside one scoped transaction. display
// then draws the unit layer, each day layer and the scratch layer, in that order. requireWholeUnit
// compares the per-layer draw counters and the delegate's count with the number of drawings made
// on that unit, so the count must start from zero when the unit is made.
constexpr QSizeF kUnitSize(600, 240);
constexpr double kScale = 2.0;
constexpr int kItems = 60;

// Gives the given hour, midnight by default, of a day in 2024 in UTC; utcDay(3, 8, 13) is 8 March
// 2024 at 13:00 UTC.
Date utcDay(int month, int day, int hour = 0)
{
    return Date::fromDateTime(QDateTime(QDate(2024, month, day), QTime(hour, 0), Qt::UTC));
}

// An item that holds only a date, readable through its key table under the key "date".
class Dated : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    explicit Dated(Date date) : m_date(date) {}
    Date date() const { return m_date; }

private:
    Date m_date;
};

// Built once on first call, chained to Object's table, and adding one read-only key backed by
// Dated::date.
const platform::KeyTable& Dated::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Dated>(&Object::staticKeyTable()).readOnly(QStringLiteral("date"), &Dated::date).build();
    return table;
}

// Holds the items by day, as the controller's day index does.
class Owner : public platform::Object, public QZCalendarUnitOwner {
public:
    // Item i falls on day 1 + (i * 7) % 31 at hour 6 + i % 12, so i = 5 lands on 5 March at 11:00.
    // Because 7 and 31 share no factor, items 0 to 30 cover every March day once and items 31 to
    // 59 cover 29 days again; only 18 and 25 March hold a single item.
    explicit Owner(const platform::Calendar& calendar)
    {
        for (int i = 0; i < kItems; ++i) {
            const Date date = utcDay(3, 1 + (i * 7) % 31, 6 + i % 12);
            // Items are filed under the start of their day, so itemsForDay finds them only when
            // asked with that same start-of-day date.
            m_days[startOfDay(date, calendar)].push_back(std::make_shared<Dated>(date));
        }
    }
    // A day without items gets an empty list; the bool argument is ignored.
    QZCalendarItems itemsForDay(Date day, bool) const override
    {
        const auto found = m_days.find(day);
        return found == m_days.end() ? QZCalendarItems() : found->second;
    }
    QZCalendarView* containerView() const override { return nullptr; }
    const QZCalendarItemSet& currentSelectedObjects() const override { return m_selection; }
    std::optional<QZCalendarDateRange> itemDateRange() const override
    {
        // The item range is fixed to 1 to 31 March at midnight UTC, whatever the items hold.
        return QZCalendarDateRange::dateRange(utcDay(3, 1), utcDay(3, 31));
    }
    platform::Object& itemDateRangeSubject() override { return *this; }
    platform::Image unitBackgroundImageForSize(QSizeF) const override { return {}; }
    void setUnitBackgroundImage(const platform::Image&, QSizeF) override {}

private:
    // Ordered by Date, so lookups rely on Date's ordering rather than on hashing.
    std::map<Date, QZCalendarItems> m_days;
    QZCalendarItemSet m_selection;
};

// Draws each item as a filled box and counts them.
class BoxDelegate : public QZCalendarDayDelegate {
public:
    // Accumulates over every drawing until reset; BM_NewMonthUnit sets it back to zero before each
    // new unit.
    int drawn = 0;
    void calendarViewDrawItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, QPainter& painter, const QRectF& rect,
                              bool, bool, int) override
    {
        ++drawn;
        painter.fillRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), QColor(52, 120, 200));
    }
    void calendarViewWillDisplayItem(QZCalendarView*, const QZCalendarItem&, int) override {}
    void calendarViewWillRemoveItem(QZCalendarView*, const QZCalendarItem&, int) override {}
    void calendarViewDidEnumerateUnit(QZCalendarView*, QZCalendarUnitController&, const QZCalendarItems&) override {}
    void calendarViewDrawScratchArea(QZCalendarView*, QPainter& painter, const QRectF& rect, QZCalendarUnitController&,
                                     const QZCalendarItems&) override
    {
        painter.fillRect(rect, QColor(90, 90, 90, 240));
    }
    void calendarViewMouseDown(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseUp(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool,
                             const QRectF&) override {}
    void calendarViewMouseMoved(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseDragged(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseMovedAway(QZCalendarView*, const platform::Event&, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseDownAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewMouseUpAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewDidSelectDay(QZCalendarView*, Date, const platform::Event&, QZCalendarDayLayer&) override {}
    bool calendarViewShouldStartScrolling(QZCalendarView*) override { return false; }
    void calendarViewWillStartScrolling(QZCalendarView*) override {}
    void calendarViewDidEndScrolling(QZCalendarView*) override {}
    void calendarViewDidSelectItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, const QRectF&) override {}
};

// owner is declared after calendar, so calendar already exists when owner is built from it.
struct Calendar {
    Calendar()
    {
        calendar.setTimeZone(QTimeZone::utc());
        calendar.setFirstWeekday(2);
        // root is the parent layer handed to every unit, so units are laid out under a layer at
        // scale 2.
        root->setContentsScale(kScale);
        preferences->setDisplayMode(QZCalendarDisplayModeMonth);
    }
    std::shared_ptr<QZCalendarUnitController> makeUnit()
    {
        platform::ScopedTransaction noAnimation(true);
        // A month unit starting 1 March, framed at the origin at 600 x 240 points.
        auto unit = std::make_shared<QZCalendarUnitController>(&owner, calendar, dateFormatter, rangeFormatter, preferences, root.get(),
                                                               utcDay(3, 1), QZCalendarDisplayModeMonth, QRectF(QPointF(0, 0), kUnitSize));
        // The delegate is set before updateContent, so the first content pass already finds it.
        unit->setDelegate(&delegate);
        unit->updateContent();
        return unit;
    }
    static void display(QZCalendarUnitController& unit)
    {
        // The scratch layer may be absent, so only it is checked before being drawn.
        unit.layer()->displayIfNeeded();
        for (const auto& day : unit.dayLayers())
            day->displayIfNeeded();
        if (unit.scratchLayer())
            unit.scratchLayer()->displayIfNeeded();
    }

    platform::Calendar calendar;
    Owner owner{calendar};
    BoxDelegate delegate;
    QZCalendarPreferencesRef preferences = QZCalendarPreferences::make();
    std::shared_ptr<platform::DateFormatter> dateFormatter = std::make_shared<platform::DateFormatter>();
    std::shared_ptr<QZDateRangeFormatter> rangeFormatter = std::make_shared<QZDateRangeFormatter>();
    platform::LayerRef root = platform::Layer::make();
};

// Every one of the 42 cells drawn `times` times, and every item once per drawing.
void requireWholeUnit(benchmark::State& state, const QZCalendarUnitController& unit, const BoxDelegate& delegate, qint64 times)
{
    // Each day layer must have drawn exactly times times and must hold contents; SkipWithError
    // returns void, so the early return ends the check.
    for (const auto& day : unit.dayLayers())
        if (day->drawCounter() != times || day->contents().isNull())
            return state.SkipWithError("a day layer was not drawn");
    // With one initial drawing and three timed rounds, times is 4 and the delegate must have drawn
    // 60 * 4 = 240 items.
    if (unit.dayLayers().size() != 42 || delegate.drawn != kItems * times || unit.layer()->contents().isNull())
        return state.SkipWithError("the unit did not draw its 42 days and 60 items");
}

void BM_MonthUnitLayoutAndDraw(benchmark::State& state)
{
    Calendar calendar;
    auto unit = calendar.makeUnit();
    Calendar::display(*unit); // the layers' pixels exist from here on, as on screen
    // Starts at 1 to count the drawing made before the loop.
    qint64 draws = 1;
    for (auto _ : state) {
        platform::ScopedTransaction noAnimation(true);
        unit->makeDaysAndLayout(true, true);
        // Only the unit and scratch layers are marked here; the final check still needs every day
        // layer's counter to rise by one each round, so the layout call must mark the day layers.
        unit->layer()->setNeedsDisplay();
        unit->scratchLayer()->setNeedsDisplay();
        Calendar::display(*unit);
        ++draws;
    }
    requireWholeUnit(state, *unit, calendar.delegate, draws);
}
BENCHMARK(BM_MonthUnitLayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_NewMonthUnit(benchmark::State& state)
{
    Calendar calendar;
    for (auto _ : state) {
        // Each new unit is checked against a single drawing, so the count restarts every round.
        calendar.delegate.drawn = 0;
        auto unit = calendar.makeUnit();
        Calendar::display(*unit);
        // The check and the freeing of the unit and its layers are kept out of the timed part.
        state.PauseTiming();
        requireWholeUnit(state, *unit, calendar.delegate, 1);
        unit.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewMonthUnit)->Unit(benchmark::kMicrosecond);

// The 42 cells of the same grid filled and numbered in one image kept between rounds.
void BM_ReferenceCellsInOneImage(benchmark::State& state)
{
    // 1200 x 480 pixels; with the device pixel ratio of 2, the painter works in the unit's 600 x
    // 240 points.
    QImage image((kUnitSize * kScale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    const QFont font = platform::Font::systemFont(9.9).toQFont();
    const double cellWidth = 77, cellHeight = 30;
    int numbered = 0;
    for (auto _ : state) {
        numbered = 0;
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(51, 51, 51));
        for (int cell = 0; cell < 42; ++cell) {
            // Seven columns 78 points apart and six rows 31 apart; cell 9 sits at column 2, row 1,
            // so at (176, 71), and cell 41 ends at (565, 225), inside the image.
            const QRectF rect(20 + (cell % 7) * (cellWidth + 1), 40 + (cell / 7) * (cellHeight + 1), cellWidth, cellHeight);
            painter.fillRect(rect, QColor(240, 240, 240, 190));
            // Cells 0 to 30 are numbered 1 to 31, and cells 31 to 41 start again at 1 to 11.
            painter.drawText(rect.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop, QString::number(cell % 31 + 1));
            ++numbered;
        }
    }
    // numbered is reset each round, so this checks only the last round.
    if (numbered != 42)
        state.SkipWithError("the reference did not number 42 cells");
    // Marking the pixels as used keeps the compiler from dropping the drawing.
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ReferenceCellsInOneImage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // A fixed English (United States) locale keeps date formatting the same on every machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv);
}
