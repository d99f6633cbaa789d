/*
 * Gives calendar unit tests dates fixed in UTC, and an owner double that stores items under their
 * start of day and widens its item date range as items are added. A fixture builds a unit
 * controller over these helpers, with the probe delegate attached. The fixture's members depend on
 * their declaration order: the owner takes the calendar declared before it, so the owner and the
 * unit agree on where days begin. makeUnit sets the delegate before the first content update, so
 * that update is recorded.
 */
#pragma once

// A unit controller over a double of its owner (items by day, selection, item date range and the
// background-image cache) with a probe delegate that records what it is told and draws items as
// plain coloured boxes. Calendars are UTC with Monday first, in American English.

#include "framework/calendar/QZCalendarUnitController.h"
#include "framework/common/DateAdditions.h"
#include "framework/common/QZDateRangeFormatter.h"
#include "platform/core/DateFormatter.h"
#include "platform/graphics/Transaction.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>
#include <map>

namespace calendartest {

using platform::Date;

// Takes whole hours only, with minutes and seconds at zero; utcDate(y, m, d, 13) is 13:00 UTC on
// that day.
inline Date utcDate(int year, int month, int day, int hour = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC));
}

inline platform::Calendar mondayFirstCalendar()
{
    platform::Calendar calendar;
    calendar.setTimeZone(QTimeZone::utc());
    // With Sunday counted as 1, the value 2 starts weeks on Monday.
    calendar.setFirstWeekday(2);
    return calendar;
}

// Anything with a date is a calendar item.
class DatedItem : public platform::Object {
    // Declares the key table defined below, which exposes the date read-only under the key "date",
    // chained to Object's keys.
    PLATFORM_KEY_TABLE
public:
    explicit DatedItem(Date date) : m_date(date) {}
    static std::shared_ptr<DatedItem> make(Date date) { return std::make_shared<DatedItem>(date); }
    Date date() const { return m_date; }

private:
    Date m_date;
};

inline const platform::KeyTable& DatedItem::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<DatedItem>(&Object::staticKeyTable()).readOnly(QStringLiteral("date"), &DatedItem::date).build();
    return table;
}

class UnitOwnerDouble : public platform::Object, public QZCalendarUnitOwner {
public:
    explicit UnitOwnerDouble(platform::Calendar calendar) : m_calendar(std::move(calendar)) {}

    // Files the item under the start of its day in the owner's calendar, then widens the range to
    // include the date; the first item gets a range from its date to itself.
    QZCalendarItem add(Date date)
    {
        QZCalendarItem item = DatedItem::make(date);
        m_days[startOfDay(date, m_calendar)].push_back(item);
        // Items added on day 10 and then on day 3 give a range from day 3 to day 10.
        setItemDateRange(m_range ? QZCalendarDateRange::dateRange(std::min(m_range->from(), date), std::max(m_range->to(), date))
                                 : QZCalendarDateRange::dateRange(date, date));
        return item;
    }
    void setItemDateRange(std::optional<QZCalendarDateRange> range)
    {
        // The will/did pair around the assignment lets observers of the range key on this object,
        // which itemDateRangeSubject returns, see the change.
        willChangeValueForKey(kQZCalendarItemDateRangeKey);
        m_range = range;
        didChangeValueForKey(kQZCalendarItemDateRangeKey);
    }
    // Public, so a test sets the selection directly; currentSelectedObjects returns this set.
    QZCalendarItemSet selection;
    // Counts the cache stores, so a test can tell whether the unit made a new background or reused
    // a stored one.
    int backgroundImagesMade = 0;

    QZCalendarItems itemsForDay(Date day, bool sorted) const override
    {
        // Exact key lookup: the day must already be a start of day in the same calendar, or no
        // items are found.
        const auto found = m_days.find(day);
        if (found == m_days.end())
            return {};
        QZCalendarItems items = found->second;
        // Sorts a copy by item date, stable so items with equal dates keep their insertion order;
        // the stored list is not changed.
        if (sorted)
            std::stable_sort(items.begin(), items.end(),
                             [](const QZCalendarItem& a, const QZCalendarItem& b) { return *QZCalendarItemDate(*a) < *QZCalendarItemDate(*b); });
        return items;
    }
    QZCalendarView* containerView() const override { return nullptr; }
    const QZCalendarItemSet& currentSelectedObjects() const override { return selection; }
    std::optional<QZCalendarDateRange> itemDateRange() const override { return m_range; }
    platform::Object& itemDateRangeSubject() override { return *this; }
    platform::Image unitBackgroundImageForSize(QSizeF size) const override
    {
        // Keyed by width and height; a size that was never stored gives a default Image.
        const auto found = m_images.find({size.width(), size.height()});
        return found == m_images.end() ? platform::Image() : found->second;
    }
    void setUnitBackgroundImage(const platform::Image& image, QSizeF size) override
    {
        ++backgroundImagesMade;
        m_images[{size.width(), size.height()}] = image;
    }

private:
    platform::Calendar m_calendar;
    std::map<Date, QZCalendarItems> m_days;
    std::optional<QZCalendarDateRange> m_range;
    std::map<std::pair<double, double>, platform::Image> m_images;
};

// Records the item messages and draws each item as a box in its own colour.
class ProbeDayDelegate : public QZCalendarDayDelegate {
public:
    // Items the unit announced or withdrew, in call order, for tests to compare.
    std::vector<QZCalendarItem> displayed, removed;
    std::vector<QZCalendarItems> enumerations;
    std::vector<QRectF> drawnRects;
    int scratchDraws = 0;
    QZCalendarItems scratchItems;

    void calendarViewWillDisplayItem(QZCalendarView*, const QZCalendarItem& item, int index) override
    {
        // Fails the test if the unit passes any index other than -1 with these messages.
        EXPECT_EQ(index, -1);
        displayed.push_back(item);
    }
    void calendarViewWillRemoveItem(QZCalendarView*, const QZCalendarItem& item, int index) override
    {
        EXPECT_EQ(index, -1);
        removed.push_back(item);
    }
    void calendarViewDrawItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, QPainter& painter, const QRectF& rect,
                              bool, bool selected, int dayIndex) override
    {
        drawnRects.push_back(rect);
        static const QColor colours[] = {QColor(52, 120, 200), QColor(230, 120, 40), QColor(60, 170, 90), QColor(170, 70, 160)};
        // The colour cycles every four days: day index 5 takes the second colour.
        QColor colour = colours[dayIndex % 4];
        painter.setRenderHint(QPainter::Antialiasing);
        // Selected items get a 1.5-point black outline, the others no outline.
        painter.setPen(selected ? QPen(Qt::black, 1.5) : Qt::NoPen);
        painter.setBrush(colour);
        // Inset by half a point on each side, so the box and its outline stay within rect.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    void calendarViewDidEnumerateUnit(QZCalendarView*, QZCalendarUnitController&, const QZCalendarItems& items) override
    {
        enumerations.push_back(items);
    }
    void calendarViewDrawScratchArea(QZCalendarView*, QPainter& painter, const QRectF& rect, QZCalendarUnitController&,
                                     const QZCalendarItems& unitItems) override
    {
        // Counts scratch-area draws and keeps the last unit items passed in, for assertions.
        ++scratchDraws;
        scratchItems = unitItems;
        painter.fillRect(rect, QColor(90, 90, 90, 240));
    }
    // The mouse, day-action and selection messages do nothing here, so tests observe only the
    // drawing and enumeration calls.
    void calendarViewMouseDown(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&,
                               bool) override {}
    void calendarViewMouseUp(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&, bool,
                             const QRectF&) override {}
    void calendarViewMouseMoved(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&,
                                bool) override {}
    void calendarViewMouseDragged(QZCalendarView*, const platform::Event&, QPointF, const QZCalendarItem&, int, QZCalendarDayLayer&,
                                  bool) override {}
    void calendarViewMouseMovedAway(QZCalendarView*, const platform::Event&, const QZCalendarItem&, int, QZCalendarDayLayer&,
                                    bool) override {}
    void calendarViewMouseDownAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewMouseUpAtDayActionLocation(QZCalendarView*, const platform::Event&, QZCalendarDayLayer&) override {}
    void calendarViewDidSelectDay(QZCalendarView*, Date, const platform::Event&, QZCalendarDayLayer&) override {}
    // Refusing here means scrolling never starts in these tests.
    bool calendarViewShouldStartScrolling(QZCalendarView*) override { return false; }
    void calendarViewWillStartScrolling(QZCalendarView*) override {}
    void calendarViewDidEndScrolling(QZCalendarView*) override {}
    void calendarViewDidSelectItem(QZCalendarView*, const QZCalendarItem&, QZCalendarDayLayer&, const QRectF&) override {}
};

// A unit over the owner double in a root layer, American English, Monday first.
struct UnitFixture {
    // Every unit the fixture makes lays out in a root layer of fixed 1200 by 800 bounds.
    UnitFixture() { root->setBounds(QRectF(0, 0, 1200, 800)); }

    std::shared_ptr<QZCalendarUnitController> makeUnit(Date reference, int displayMode, QSizeF size, bool update = true)
    {
        platform::ScopedTransaction noAnimation(true);
        // The owner, calendar, formatters and preferences are shared by every unit made from one
        // fixture.
        auto unit = std::make_shared<QZCalendarUnitController>(&owner, calendar, dateFormatter, rangeFormatter, preferences,
                                                               root.get(), reference, displayMode, QRectF(QPointF(0, 0), size));
        unit->setDelegate(&probe);
        // With update false, the test calls updateContent itself, for example after changing the
        // owner.
        if (update)
            unit->updateContent();
        return unit;
    }

    // Formatters take the application's locale when they are made: set before them.
    bool englishLocale = (QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)), true);
    platform::Calendar calendar = mondayFirstCalendar();
    // Built from the calendar member declared just above; moving that member below this one would
    // leave the owner with an unset calendar.
    UnitOwnerDouble owner{calendar};
    ProbeDayDelegate probe;
    // Fresh preferences for each fixture, so a test's changes do not reach the next test.
    QZCalendarPreferencesRef preferences = QZCalendarPreferences::make();
    std::shared_ptr<platform::DateFormatter> dateFormatter = std::make_shared<platform::DateFormatter>();
    std::shared_ptr<QZDateRangeFormatter> rangeFormatter = std::make_shared<QZDateRangeFormatter>();
    platform::LayerRef root = platform::Layer::make();
};

} // namespace calendartest
