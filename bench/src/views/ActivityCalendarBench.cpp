// The activity calendar over a year of 2,000 activities and 100 events in month mode: drawing
// every day layer of the visible month at scale 2, beside the same tiles drawn by the
// renderers into one image without the calendar; and the summaries of the visible units,
// beside one aggregation pass over the same activities.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/calendar/QZCalendarDayLayer.h"
#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/calendar/QZCalendarView.h"
#include "platform/core/Clock.h"
#include "platform/graphics/Image.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEvent.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/Activity.h"
#include "src/core/model/ModelRegistration.h"
#include "src/core/model/WeatherData.h"
#include "src/views/ActivityCalendarViewController.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <map>

namespace {

// 1 January 2025, 00:00 UTC, in seconds since the reference date.
constexpr double kYearStart = 757382400.0;
// Frame size given to the calendar view, in view units.
constexpr QSizeF kCalendarSize(1400, 1000);

struct CalendarDocument {
    CalendarDocument()
    {
        data = TarvikData::makeNew();
        // The mode value is passed as it stands. Summaries are kept from hiding.
        data->preferences()->setCalendarDisplayMode(1);
        data->preferences()->setAutoHideActivitySummary(false);
        const QString types[] = {QStringLiteral("Running"), QStringLiteral("Biking"), QStringLiteral("Swimming"),
                                 QStringLiteral("Hiking")};
        QList<platform::Ref<Activity>> activities;
        // Activities are spaced 365 × 86400 / 2000 = 15,768 s apart (about 4.4 hours), starting at
        // 06:00 on the first day. That gives roughly five or six per day across the whole year.
        for (int i = 0; i < 2000; ++i) {
            auto activity = std::make_shared<Activity>();
            activity->setDate(platform::Date(kYearStart + 6 * 3600.0 + i * (365 * 86400.0 / 2000)));
            // Types cycle every four activities, so each type gets 500.
            activity->setActivityTypeId(types[i % 4]);
            // Distances run from 5,000 to 41,000 (i % 37 reaches 36), and durations from 1,800 to
            // 8,040 (i % 53 reaches 52).
            activity->setDistance(5000.0 + (i % 37) * 1000.0);
            activity->setDuration(1800.0 + (i % 53) * 120.0);
            // Dereferencing is sound here only because distance and duration were set just above.
            activity->setAverageSpeed(*activity->distance() / *activity->duration());
            activity->setAverageHeartrate(120.0 + i % 40);
            activity->setAscent(10.0 * (i % 30));
            activity->setCalories(300.0 + i % 700);
            // Every fifth activity (i % 5 == 0) carries the tag "race"; the rest have none.
            activity->setTags(i % 5 ? QStringList{} : QStringList{QStringLiteral("race")});
            // Weather is set only when the activity returns weather data.
            if (auto weather = activity->weatherData()) {
                weather->setTemperature(i % 25);
                weather->setCondition(QStringLiteral("overcast"));
            }
            activities << activity;
        }
        data->addActivitiesNotUndoable(activities);
        // 100 events 3.65 days apart, starting at 18:00 on the first day. 100 × 3.65 = 365, so
        // they also span the year.
        for (int i = 0; i < 100; ++i) {
            auto event = TarvikEvent::initWithDate(platform::Date(kYearStart + 18 * 3600.0 + i * 3.65 * 86400.0));
            event->setName(QStringLiteral("Club evening %1").arg(i));
            event->setLocation(QStringLiteral("Clubhouse"));
            event->setDuration(5400);
            data->events()->addEvent(event);
        }
    }
    TarvikData::Ref data;
};

// Remembers what the calendar drew and which items each unit holds, so that the references
// do the same work.
class RecordingCalendar : public ActivityCalendarViewController {
public:
    using ActivityCalendarViewController::ActivityCalendarViewController;
    // Enough of one drawn tile for the reference benchmark to redraw it: the item, its rectangle
    // and its selected state.
    struct Tile {
        QZCalendarItem item;
        QRectF rect;
        bool selected;
    };
    // Every draw is counted. A tile is recorded only while recording is true, which is only during
    // the first drawMonth in the ShownCalendar constructor.
    void calendarViewDrawItem(QZCalendarView* view, const QZCalendarItem& item, QZCalendarDayLayer& layer,
                              QPainter& painter, const QRectF& rect, bool highlit, bool selected, int dayIndex) override
    {
        ++drawn;
        if (recording)
            tiles.push_back({item, rect, selected});
        ActivityCalendarViewController::calendarViewDrawItem(view, item, layer, painter, rect, highlit, selected, dayIndex);
    }
    void calendarViewDidEnumerateUnit(QZCalendarView* view, QZCalendarUnitController& unit,
                                      const QZCalendarItems& items) override
    {
        // Keyed by the unit's address. Enumerating the same unit again replaces its items, so each
        // unit keeps its latest list.
        unitItems[&unit] = items;
        ActivityCalendarViewController::calendarViewDidEnumerateUnit(view, unit, items);
    }
    int drawn = 0;
    bool recording = false;
    std::vector<Tile> tiles;
    std::map<QZCalendarUnitController*, QZCalendarItems> unitItems;
};

struct ShownCalendar {
    // document is declared before calendar, so it is built first. The initializer depends on that,
    // because it reads document.data.
    ShownCalendar() : calendar(document.data, document.data->preferences())
    {
        calendar.view();
        QZCalendarView& view = *calendar.calendarView();
        view.setFrameSize(kCalendarSize);
        // setReferenceDate and unitForDate use the same date, so the unit looked up is the one the
        // view was placed on.
        view.setReferenceDate(platform::Date(kYearStart + 165 * 86400.0)); // mid-June
        calendar.activateView(true, nullptr, std::nullopt);
        month = view.controller().unitForDate(platform::Date(kYearStart + 165 * 86400.0));
        // Nothing can be measured without the unit, so the run stops here.
        if (!month)
            std::abort();
        // Every day layer of the month is drawn at scale 2.
        for (const QZCalendarDayLayerRef& day : month->dayLayers())
            day->setContentsScale(2.0);
        // Only this one draw fills tiles. Later draws only count, so the tile list stays fixed at
        // one month's worth.
        calendar.recording = true;
        drawMonth();
        calendar.recording = false;
        // June's 165 or so activities and its events, every one drawn.
        if (calendar.tiles.size() < 150)
            std::abort();
    }
    // setNeedsDisplay marks each layer dirty so that displayIfNeeded really draws it. Without the
    // mark, repeated calls could draw nothing and the timing would be empty.
    void drawMonth()
    {
        for (const QZCalendarDayLayerRef& day : month->dayLayers()) {
            day->setNeedsDisplay();
            day->displayIfNeeded();
        }
    }
    CalendarDocument document;
    RecordingCalendar calendar;
    QZCalendarUnitController* month = nullptr;
};

// Built on the first call and shared by all four benchmarks. Whichever runs first pays for the
// setup outside its timing loop.
ShownCalendar& shown()
{
    static ShownCalendar calendar;
    return calendar;
}

void BM_CalendarMonthDrawnAtScale2(benchmark::State& state)
{
    ShownCalendar& calendar = shown();
    for (auto _ : state) {
        const int before = calendar.calendar.drawn;
        calendar.drawMonth();
        // Each pass must draw exactly as many items as the recorded month, or the measurement is
        // not of the same work.
        if (calendar.calendar.drawn - before != int(calendar.calendar.tiles.size()))
            std::abort();
    }
    state.counters["tiles"] = double(calendar.calendar.tiles.size());
}
BENCHMARK(BM_CalendarMonthDrawnAtScale2)->Unit(benchmark::kMillisecond);

void BM_ReferenceSameTilesInOneImage(benchmark::State& state)
{
    ShownCalendar& calendar = shown();
    // The image matches the month layer's size at scale 2, like the day layers.
    const QSizeF size = calendar.month->layer()->bounds().size();
    for (auto _ : state) {
        const platform::Image image = platform::Image::drawn(size, 2.0, [&](QPainter& painter) {
            for (const RecordingCalendar::Tile& tile : calendar.calendar.tiles) {
                CollectionItemController* renderer = nullptr;
                // Any tile that is not an Activity is treated as an event.
                if (auto activity = std::dynamic_pointer_cast<Activity>(tile.item)) {
                    calendar.calendar.activityRenderer().setActivity(activity);
                    renderer = &calendar.calendar.activityRenderer();
                } else {
                    calendar.calendar.eventRenderer().setEvent(std::dynamic_pointer_cast<TarvikEvent>(tile.item));
                    renderer = &calendar.calendar.eventRenderer();
                }
                renderer->setSelected(tile.selected);
                // Each tile's state storage is switched on and off around its draw, as the
                // calendar does.
                renderer->activateStateStorageForObject(tile.item);
                renderer->drawRect(painter, tile.rect);
                renderer->deactivateStateStorage();
            }
        });
        benchmark::DoNotOptimize(image);
    }
    // Clearing the renderers keeps them from holding the last tile's item after this benchmark.
    calendar.calendar.activityRenderer().setActivity(nullptr);
    calendar.calendar.eventRenderer().setEvent(nullptr);
}
BENCHMARK(BM_ReferenceSameTilesInOneImage)->Unit(benchmark::kMillisecond);

void BM_SummariesOfVisibleUnits(benchmark::State& state)
{
    ShownCalendar& calendar = shown();
    QZCalendarView* view = calendar.calendar.calendarView();
    for (auto _ : state) {
        // Replaying the enumeration for every recorded unit redoes the summary work the calendar
        // does when units are enumerated.
        for (const auto& [unit, items] : calendar.calendar.unitItems)
            calendar.calendar.calendarViewDidEnumerateUnit(view, *unit, items);
        // An empty summary for the month means no work was done, so the run stops.
        if (calendar.calendar.unitSummaryForStartDate(calendar.month->unitRange().from()).isEmpty())
            std::abort();
    }
    state.counters["units"] = double(calendar.calendar.unitItems.size());
}
BENCHMARK(BM_SummariesOfVisibleUnits)->Unit(benchmark::kMicrosecond);

void BM_ReferenceAggregateSameActivities(benchmark::State& state)
{
    ShownCalendar& calendar = shown();
    // The list is built once, outside the loop: each unit's items with the events removed. Only
    // aggregation is timed.
    TarvikDataStatus::Activities activities;
    for (const auto& [unit, items] : calendar.calendar.unitItems)
        activities << ActivityCalendarViewController::filteredItemsRemovingEventsFromArray(items);
    for (auto _ : state) {
        const StatusFigures figures = TarvikDataStatus::aggregateActivities(activities);
        // The aggregate must count each collected activity once.
        if (figures.numberOfItems != activities.size())
            std::abort();
        benchmark::DoNotOptimize(figures);
    }
    state.counters["activities"] = double(activities.size());
}
BENCHMARK(BM_ReferenceAggregateSameActivities)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Model, library and coding registration run before any benchmark builds a document.
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] {
        registerModelClasses();
        registerLibraryClasses();
        TarvikData::registerCoding();
    });
}
