#pragma once

// A calendar view in a test window on the test clock, Monday first, its content in an array
// controller of items whose dates can change (or go), its selection written back to the same
// controller, and a delegate that counts what it is told.

#include "CalendarUnitTestSupport.h"

#include "framework/calendar/QZCalendarView.h"
#include "framework/common/DateAdditions.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/EventSimulator.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/UiTestSupport.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDateTime>

namespace calendarviewtest {

using platform::Date;

// In the calendar's own zone: the zone of the machine.
inline Date localDate(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// Draws what needs it, as a window would before the next event: item places come from drawing.
inline void displayTree(platform::Layer& layer)
{
    layer.displayIfNeeded();
    for (const platform::LayerRef& sublayer : layer.sublayers())
        displayTree(*sublayer);
}

// The in-range day layer of a day in the live unit that shows it.
inline QZCalendarDayLayer* dayLayerOf(const QZCalendarController& controller, Date day)
{
    QZCalendarUnitController* unit = controller.unitForDate(day);
    if (!unit)
        return nullptr;
    for (const QZCalendarDayLayerRef& layer : unit->dayLayers())
        if (!layer->dateOutsideUnitRange() && layer->date() == startOfDay(day, controller.calendar()))
            return layer.get();
    return nullptr;
}

class MovableItem : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    explicit MovableItem(std::optional<Date> date) : m_date(date) {}
    std::optional<Date> date() const { return m_date; }
    void setDate(std::optional<Date> date)
    {
        willChangeValueForKey(QStringLiteral("date"));
        m_date = date;
        didChangeValueForKey(QStringLiteral("date"));
    }

private:
    std::optional<Date> m_date;
};

inline const platform::KeyTable& MovableItem::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<MovableItem>(&Object::staticKeyTable()).readOnly(QStringLiteral("date"), &MovableItem::date).build();
    return table;
}

class CountingDelegate : public calendartest::ProbeDayDelegate {
public:
    bool allowsScrolling = false;
    int mouseDowns = 0, mouseUps = 0, scrollRequests = 0, daySelections = 0;

    void calendarViewMouseDown(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int index,
                               QZCalendarDayLayer&, bool) override
    {
        EXPECT_EQ(index, -1);
        ++mouseDowns;
    }
    void calendarViewMouseUp(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&,
                             bool, const QRectF&) override
    {
        ++mouseUps;
    }
    void calendarViewDidSelectDay(QZCalendarView*, Date, const platform::Event&, QZCalendarDayLayer&) override { ++daySelections; }
    bool calendarViewShouldStartScrolling(QZCalendarView*) override
    {
        ++scrollRequests;
        return allowsScrolling;
    }
};

class CalendarViewTest : public tarvik::test::UiTest {
protected:
    // Wednesday 15 May 2024, noon.
    platform::ScopedManualClock clock{localDate(2024, 5, 15, 12)};
    bool mondayFirst = (setCustomFirstWeekDay(2), true);
    bool englishLocale = (QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)), true);
    std::unique_ptr<platform::Window> window;
    QZCalendarView* view = nullptr;
    CountingDelegate delegate;
    std::shared_ptr<platform::QZArrayController> content = std::make_shared<platform::QZArrayController>();

    void SetUp() override
    {
        UiTest::SetUp();
        content->setAvoidsEmptySelection(false);
        makeView(QSizeF(800, 600));
    }
    void TearDown() override
    {
        if (view) {
            view->unbind(kQZCalendarContentBinding);
            view->unbind(kQZCalendarSelectedObjectsBinding);
            view->setDelegate(nullptr);
        }
        window.reset();
        UiTest::TearDown();
    }

    // The plain style in ascending order, with or without the scope bar.
    void makeView(QSizeF size, bool scopeBar = false)
    {
        window = std::make_unique<platform::Window>(QRectF(100, 100, size.width(), size.height()));
        view = new QZCalendarView(QRectF(QPointF(0, 0), size));
        view->preferences()->setOrderedDescending(false);
        view->preferences()->setUsesScopebar(scopeBar);
        view->setDelegate(&delegate);
        window->contentView()->addSubview(view);
        window->makeKeyWindow();
        window->makeFirstResponder(view);
    }
    QZCalendarController& controller() const { return view->controller(); }
    QZCalendarPreferences& preferences() const { return *view->preferences(); }
    QZCalendarVisualConfiguration& configuration() const { return *preferences().currentConfiguration(); }

    std::shared_ptr<MovableItem> makeItem(std::optional<Date> date) { return std::make_shared<MovableItem>(date); }
    void bindItems(const std::vector<std::shared_ptr<MovableItem>>& items)
    {
        QList<platform::ObjectRef> objects(items.begin(), items.end());
        content->setContent(objects);
        view->bind(kQZCalendarContentBinding, content, QStringLiteral("arrangedObjects"));
        view->bind(kQZCalendarSelectedObjectsBinding, content, QStringLiteral("selectedObjects"));
    }
    QZCalendarItemSet selection() const { return controller().currentSelectedObjects(); }

    // Lets animations, their completions and delayed calls run out.
    void settle(double seconds = 1.0)
    {
        platform::Transaction::flush();
        platform::MainQueue::drain();
        clock.advance(seconds);
        platform::MainQueue::drain();
        displayTree(*controller().rootLayer());
    }

    // A window point on the item, found by hit-testing its day layer as the controller does.
    std::optional<QPointF> pointOnItem(const QZCalendarItem& item) const
    {
        displayTree(*controller().rootLayer());
        QZCalendarDayLayer* day = view->layerRepresentingItem(item);
        QZCalendarUnitController* unit = day ? controller().unitForDate(*QZCalendarItemDate(*item)) : nullptr;
        if (!unit)
            return std::nullopt;
        const QRectF bounds = day->bounds();
        for (double y = bounds.top() + 1; y < bounds.bottom(); y += 2) {
            for (double x = bounds.left() + 1; x < bounds.right(); x += 2) {
                const QPointF inUnit = day->convertPointTo(QPointF(x, y), unit->layer().get());
                QZCalendarItem found;
                QZCalendarDayLayer* foundDay = nullptr;
                QPointF converted;
                QRectF rect;
                if (unit->locateItem(&found, &foundDay, &converted, &rect, inUnit) && found == item)
                    return toWindow(unit->layer()->convertPointTo(inUnit, controller().rootLayer().get()));
            }
        }
        return std::nullopt;
    }
    // The lower left of a day without items: neither an item nor the day's action location.
    std::optional<QPointF> pointOnEmptyDay(Date day) const
    {
        QZCalendarUnitController* unit = controller().unitForDate(day);
        if (!unit)
            return std::nullopt;
        for (const QZCalendarDayLayerRef& layer : unit->dayLayers())
            if (startOfDay(layer->date(), controller().calendar()) == startOfDay(day, controller().calendar()))
                return toWindow(layer->convertPointTo(QPointF(4, 4), controller().rootLayer().get()));
        return std::nullopt;
    }
    QPointF toWindow(QPointF inRoot) const { return view->convertPointToView(inRoot, nullptr); }
};

} // namespace calendarviewtest
