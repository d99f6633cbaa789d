// The calendar view at 1920 x 1080 and scale 2 with a year of 2,000 activities (five or six a
// day), bound through an array controller:
// - indexing: the whole content taken into the day index (observed, range found, units told);
//   reference: the same items put into a hash by the start of their day in one pass;
// - relayout: the month view laid out at another month (units made or reused, their days built);
//   reference: as many plain layers made and framed in a root layer;
// - pixel scrolling in week mode: steps of one unit height, each inserting a row above and
//   dropping one below, and drawing what became visible; reference: as many plain layers of a
//   unit's size moved and drawn per step, as the tile grid's benchmark measures.
// Each checks that it did the whole work.
#include "bench/support/OffscreenBenchmarks.h"
#include "framework/calendar/QZCalendarView.h"
#include "framework/common/DateAdditions.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerHostWidget.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/QZArrayController.h"

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <unordered_map>

namespace {

using platform::Date;

constexpr int kItems = 2000;
constexpr QSizeF kViewSize(1920, 1080);
constexpr double kScale = 2.0;

class Activity : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    explicit Activity(Date date) : m_date(date) {}
    Date date() const { return m_date; }

private:
    Date m_date;
};

const platform::KeyTable& Activity::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Activity>(&Object::staticKeyTable()).readOnly(QStringLiteral("date"), &Activity::date).build();
    return table;
}

QList<platform::ObjectRef> yearOfActivities()
{
    QList<platform::ObjectRef> items;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < kItems; ++i) {
        const QDate day = first.addDays(i * 366 / kItems);
        items.append(std::make_shared<Activity>(Date::fromDateTime(QDateTime(day, QTime(6 + (i * 5) % 14, (i * 17) % 60)))));
    }
    return items;
}

// Draws each item as a filled box and counts what it is asked to draw.
class BoxDelegate : public QZCalendarDayDelegate {
public:
    qint64 drawn = 0;
    void calendarViewDrawItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, QPainter& painter, const QRectF& rect,
                              bool, bool, int) override
    {
        ++drawn;
        painter.fillRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), QColor(52, 120, 200));
    }
    void calendarViewWillDisplayItem(QZCalendarView*, const QZCalendarItem&, int) override {}
    void calendarViewWillRemoveItem(QZCalendarView*, const QZCalendarItem&, int) override {}
    void calendarViewDidEnumerateUnit(QZCalendarView*, QZCalendarUnitController&, const QZCalendarItems&) override {}
    void calendarViewDrawScratchArea(QZCalendarView*, QPainter&, const QRectF&, QZCalendarUnitController&, const QZCalendarItems&) override {}
    void calendarViewMouseDown(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseUp(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool,
                             const QRectF&) override {}
    void calendarViewMouseMoved(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseDragged(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseMovedAway(QZCalendarView*, const platform::Event&, const QZCalendarItem&, int, QZCalendarDayLayer&, bool) override {}
    void calendarViewMouseDownAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewMouseUpAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewDidSelectDay(QZCalendarView*, Date, const platform::Event&, QZCalendarDayLayer&) override {}
    bool calendarViewShouldStartScrolling(QZCalendarView*) override { return true; }
    void calendarViewWillStartScrolling(QZCalendarView*) override {}
    void calendarViewDidEndScrolling(QZCalendarView*) override {}
    void calendarViewDidSelectItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, const QRectF&) override {}
};

// Draws every layer of the tree that waits for it; answers how many it drew.
qint64 displayTree(platform::Layer& layer)
{
    qint64 count = layer.needsDisplay() ? 1 : 0;
    layer.displayIfNeeded();
    for (const platform::LayerRef& sublayer : layer.sublayers())
        count += displayTree(*sublayer);
    return count;
}

qint64 countLayers(const platform::Layer& layer)
{
    qint64 count = 1;
    for (const platform::LayerRef& sublayer : layer.sublayers())
        count += countLayers(*sublayer);
    return count;
}

// A calendar view on the test clock, its content bound, drawn once.
struct CalendarScene {
    explicit CalendarScene(int displayMode)
    {
        view.preferences()->setOrderedDescending(false);
        view.preferences()->setDisplayMode(displayMode);
        view.setDelegate(&delegate);
        content->setContent(items);
        view.bind(kQZCalendarContentBinding, content, QStringLiteral("arrangedObjects"));
        view.setReferenceDate(Date::fromDateTime(QDateTime(QDate(2024, 5, 15), QTime(0, 0))));
        settle();
        platform::inheritContentsScale(*view.controller().rootLayer(), kScale);
        displayTree(*view.controller().rootLayer());
    }
    ~CalendarScene()
    {
        view.unbind(kQZCalendarContentBinding);
        view.setDelegate(nullptr);
    }
    void settle()
    {
        platform::Transaction::flush();
        platform::MainQueue::drain();
        clock.advance(1.0);
        platform::MainQueue::drain();
    }

    platform::ScopedManualClock clock{Date::fromDateTime(QDateTime(QDate(2024, 5, 15), QTime(12, 0)))};
    QList<platform::ObjectRef> items = yearOfActivities();
    QZCalendarView view{QRectF(QPointF(0, 0), kViewSize)};
    BoxDelegate delegate;
    std::shared_ptr<platform::QZArrayController> content = std::make_shared<platform::QZArrayController>();
};

void BM_IndexYearOfItems(benchmark::State& state)
{
    CalendarScene scene(QZCalendarDisplayModeMonth);
    QZCalendarController& controller = scene.view.controller();
    for (auto _ : state) {
        state.PauseTiming();
        controller.removeAllItems();
        state.ResumeTiming();
        controller.updateItems();
    }
    qint64 indexed = 0;
    for (const auto& [day, items] : controller.dayItemIndex())
        indexed += static_cast<qint64>(items.size());
    if (indexed != kItems || controller.itemIndex().size() != kItems)
        state.SkipWithError("not every item was indexed by its day");
    state.counters["days"] = static_cast<double>(controller.dayItemIndex().size());
}
BENCHMARK(BM_IndexYearOfItems)->Unit(benchmark::kMillisecond);

// Reference: the same items, each date read and put into a hash by the start of its day.
void BM_ReferenceHashByDay(benchmark::State& state)
{
    const QList<platform::ObjectRef> items = yearOfActivities();
    const platform::Calendar calendar = currentCalendarWithCustomFirstWeekDay();
    std::unordered_map<double, std::vector<platform::ObjectRef>> days;
    for (auto _ : state) {
        days.clear();
        for (const platform::ObjectRef& item : items) {
            const Date date = static_cast<const Activity&>(*item).date();
            days[startOfDay(date, calendar).timeIntervalSinceReferenceDate()].push_back(item);
        }
        benchmark::DoNotOptimize(days);
    }
    size_t indexed = 0;
    for (const auto& [day, list] : days)
        indexed += list.size();
    if (indexed != static_cast<size_t>(kItems))
        state.SkipWithError("not every item was put by its day");
}
BENCHMARK(BM_ReferenceHashByDay)->Unit(benchmark::kMillisecond);

void BM_RelayoutMonthView(benchmark::State& state)
{
    CalendarScene scene(QZCalendarDisplayModeMonth);
    QZCalendarController& controller = scene.view.controller();
    const Date months[] = {Date::fromDateTime(QDateTime(QDate(2024, 5, 1), QTime(0, 0))),
                           Date::fromDateTime(QDateTime(QDate(2024, 9, 1), QTime(0, 0)))};
    int next = 1;
    const int layoutsBefore = controller.layoutCount();
    for (auto _ : state) {
        controller.setReferenceDate(months[next]);
        next = 1 - next;
    }
    if (controller.layoutCount() - layoutsBefore != state.iterations() || controller.units().empty()
        || controller.units().front()->dayLayers().size() < 28)
        state.SkipWithError("the view was not laid out at each month");
    state.counters["layers"] = static_cast<double>(countLayers(*controller.rootLayer()));
}
BENCHMARK(BM_RelayoutMonthView)->Unit(benchmark::kMillisecond);

// Reference: as many plain layers as the month view holds, made and framed in a root layer.
void BM_ReferenceMakeAndFramePlainLayers(benchmark::State& state)
{
    CalendarScene scene(QZCalendarDisplayModeMonth);
    const qint64 count = countLayers(*scene.view.controller().rootLayer());
    qint64 framed = 0;
    for (auto _ : state) {
        platform::ScopedTransaction noAnimation(true);
        const platform::LayerRef root = platform::Layer::make();
        for (qint64 i = 0; i < count; ++i) {
            const platform::LayerRef layer = platform::Layer::make();
            layer->setFrame(QRectF((i % 7) * 270.0, (i / 7 % 6) * 170.0, 260, 160));
            root->addSublayer(layer);
            ++framed;
        }
    }
    if (framed != count * state.iterations())
        state.SkipWithError("not every layer was made");
    state.counters["layers"] = static_cast<double>(count);
}
BENCHMARK(BM_ReferenceMakeAndFramePlainLayers)->Unit(benchmark::kMillisecond);

void BM_PixelScrollStepInsertingARow(benchmark::State& state)
{
    CalendarScene scene(QZCalendarDisplayModeWeek);
    QZCalendarController& controller = scene.view.controller();
    const double rowStep = controller.units().front()->frame().height()
                           + scene.view.preferences()->currentConfiguration()->unitSpacing;
    double worst = 0;
    qint64 drawn = 0, steps = 0, over4Ms = 0;
    for (auto _ : state) {
        // Up through the year and back, a unit height a step.
        const double step = (steps / 24) % 2 == 0 ? -rowStep : rowStep;
        const auto start = std::chrono::steady_clock::now();
        controller.addToScrollOffset(step);
        drawn += displayTree(*controller.rootLayer());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        worst = std::max(worst, ms);
        over4Ms += ms > 4.0 ? 1 : 0;
        ++steps;
    }
    // Every step draws at least the row it inserted; dropped rows keep the live units few.
    if (drawn < steps || controller.units().size() > 8)
        state.SkipWithError("the steps did not insert and draw rows, or kept rows that left");
    state.counters["worstStepMs"] = worst;
    state.counters["stepsOver4Ms"] = static_cast<double>(over4Ms);
    state.counters["layersDrawnPerStep"] = static_cast<double>(drawn) / static_cast<double>(steps);
    state.counters["itemsDrawn"] = static_cast<double>(scene.delegate.drawn);
}
BENCHMARK(BM_PixelScrollStepInsertingARow)->Unit(benchmark::kMillisecond)->Iterations(480);

// Reference: as many plain layers of a week unit's size as a step draws, moved and drawn.
void BM_ReferenceMoveAndDrawPlainLayers(benchmark::State& state)
{
    class Painter : public platform::LayerDelegate {
    public:
        qint64 index = 0;
        void drawLayer(platform::Layer& layer, QPainter& painter) override
        {
            painter.fillRect(layer.bounds(), QColor::fromHsv(static_cast<int>(index++ * 29 % 360), 120, 220));
        }
    } painter;
    const auto count = static_cast<int>(state.range(0));
    std::vector<platform::LayerRef> layers;
    for (int i = 0; i < count; ++i) {
        layers.push_back(platform::Layer::make());
        layers.back()->setBounds(QRectF(0, 0, 270, 200));
        layers.back()->setContentsScale(kScale);
        layers.back()->setDelegate(&painter);
    }
    for (auto _ : state) {
        platform::ScopedTransaction noAnimation(true);
        for (const platform::LayerRef& layer : layers) {
            layer->setPosition(layer->position() + QPointF(0, 1));
            layer->setNeedsDisplay();
            layer->displayIfNeeded();
        }
    }
    if (painter.index != static_cast<qint64>(state.iterations()) * count)
        state.SkipWithError("not every layer was drawn");
    for (const platform::LayerRef& layer : layers)
        layer->setDelegate(nullptr);
}
BENCHMARK(BM_ReferenceMoveAndDrawPlainLayers)->Arg(9)->Arg(18)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tarvik::bench::runOffscreenBenchmarks<QApplication>(argc, argv, [] { setCustomFirstWeekDay(2); });
}
