// The date groups: period bounds from the clock's now, filing an activity into its day,
// week, month and year, and the daily refresh that turns "Today" into "Yesterday".
#include "src/core/library/ActivityGroups.h"

#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/DateAdditions.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"

#include <QHash>
#include <QMutex>

using Groups = ActivityGroups;
using platform::Date;

namespace {

// A month's name as the date groups title it, in the user's locale and zone. Making the ICU
// formatter costs up to a millisecond, which every new tree paid (each import's data set makes
// one): one formatter serves every tree, and its answers are kept until the locale or zone
// changes. Never freed, so that nothing formats with it while statics go at exit.
QString monthName(Date date)
{
    // Shared by every caller under the mutex: context is the locale and zone the formatter was
    // made for, and byDate caches names keyed by the date's seconds since the reference date.
    struct Names {
        QMutex mutex;
        platform::DateFormatter::Context context;
        std::unique_ptr<platform::DateFormatter> formatter;
        QHash<double, QString> byDate;
    };
    static Names* const shared = new Names;
    // Read before locking and moved into the shared state only when the formatter is rebuilt.
    auto context = platform::DateFormatter::currentContext();
    QMutexLocker lock(&shared->mutex);
    // A missing formatter or a changed context rebuilds the formatter and empties the cache, since
    // the cached names may belong to another language or zone.
    if (!shared->formatter || context != shared->context) {
        shared->formatter = std::make_unique<platform::DateFormatter>();
        // LLLL is the full stand-alone month name pattern.
        shared->formatter->setDateFormat(QStringLiteral("LLLL"));
        shared->context = std::move(context);
        shared->byDate.clear();
    }
    // The key is the exact instant, so each distinct date passed in gets its own entry.
    const double key = date.timeIntervalSinceReferenceDate();
    auto found = shared->byDate.constFind(key);
    if (found == shared->byDate.constEnd())
        found = shared->byDate.insert(key, shared->formatter->stringFromDate(date));
    return *found;
}

} // namespace

// Every bound comes from one reading of now, so they agree even across midnight; yesterday and
// last week's start are one day and one week back from today's and this week's starts. With
// keepDate, now becomes the day updateDateGroupsForActivities compares against.
void Groups::prepareDates(bool keepDate)
{
    const Date now = Date::now();
    m_calendar = currentCalendarWithCustomFirstWeekDay();
    m_today = startOfDay(now, m_calendar);
    m_yesterday = m_calendar.dateByAddingUnit(platform::CalendarUnitDay, -1, m_today);
    m_thisweekstart = firstDayOfWeek(now, m_calendar);
    m_lastweekstart = m_calendar.dateByAddingUnit(platform::CalendarUnitWeekOfYear, -1, m_thisweekstart);
    m_monthstart = firstDayOfMonth(now, m_calendar);
    m_lastmonthstart = firstDayOfLastMonth(now, m_calendar);
    m_yearstart = firstDayOfYear(now, m_calendar);
    m_monthName = monthName(m_monthstart);
    m_lastmonthName = monthName(m_lastmonthstart);
    m_currentYear = yearFromDate(m_today);
    m_datesPrepared = true;
    if (keepDate)
        m_previousDateGroupsDate = now;
}

int Groups::dayFromDate(Date date) const
{
    return m_calendar.component(platform::CalendarUnitDay, date);
}

long Groups::yearFromDate(Date date) const
{
    return m_calendar.component(platform::CalendarUnitYear, date);
}

Date Groups::dateWithYear(long year) const
{
    platform::DateComponents components;
    components.year = int(year);
    return m_calendar.dateFromComponents(components);
}

// Files the activity into at most one day group, one week group, one month group and one year
// group; an else branch picks the previous period only when the current one does not match, so
// days before yesterday, weeks before last and months before last get no group of that kind.
void Groups::observeActivityDate(const Activity& activity, Date date, bool overrideNodeProperties)
{
    // The sort key doubles as the node's value, so a node keeps its identity across refreshes
    // while its title, such as a month name, may change.
    const auto file = [&](const QString& title, qint64 suffix, std::optional<Date> lower, std::optional<Date> upper) {
        addDateNodeForActivity(activity, title, QString::number(suffix), suffix, lower, upper, overrideNodeProperties);
    };
    // Current periods have an open upper bound; previous ones end where the current one starts.
    if (observedDate(date, m_today))
        file(platform::localized(QStringLiteral("GRP:Today")), 0, m_today, std::nullopt);
    else if (observedDate(date, m_yesterday))
        file(platform::localized(QStringLiteral("GRP:Yesterday")), 1, m_yesterday, m_today);

    if (observedDate(date, m_thisweekstart))
        file(platform::localized(QStringLiteral("GRP:This Week")), 2, m_thisweekstart, std::nullopt);
    else if (observedDate(date, m_lastweekstart))
        file(platform::localized(QStringLiteral("GRP:Last Week")), 3, m_lastweekstart, m_thisweekstart);

    if (observedDate(date, m_monthstart))
        file(m_monthName, 4, m_monthstart, std::nullopt);
    else if (observedDate(date, m_lastmonthstart))
        file(m_lastmonthName, 5, m_lastmonthstart, m_monthstart);

    if (observedDate(date, m_yearstart)) {
        file(QString::number(m_currentYear), 6, m_yearstart, std::nullopt);
    } else {
        const long year = yearFromDate(date);
        // Earlier years sort after the current year's 6 by their distance from it: with a current
        // year of 2024, an activity from 2021 gets sort key and value 9, bounded by the starts of
        // 2021 and 2022.
        file(QString::number(year), m_currentYear - year + 6, dateWithYear(year), dateWithYear(year + 1));
    }
}

void Groups::addDateNodeForActivity(const Activity& activity, const QString& title, const QString& value,
                                    qint64 sortKey, std::optional<Date> lowerBound, std::optional<Date> upperBound,
                                    bool overrideNodeProperties)
{
    const NodeRef node = observeObjectForType(ActivityGroupTypeDate, value, title, sortKey, &activity);
    // Predicates are set only while adding; an existing predicate is kept unless the caller
    // overrides, which the daily refresh does.
    if (!node || m_observationMode != ObservationAdd || (node->predicate() && !overrideNodeProperties))
        return;
    // A missing bound becomes an invalid QVariant for rangePredicate.
    const auto bound = [](std::optional<Date> date) { return date ? QVariant::fromValue(*date) : QVariant(); };
    node->setPredicate(rangePredicate(QStringLiteral("date"), bound(lowerBound), bound(upperBound)));
    // Overriding also retitles and re-sorts, so a node whose value was 4 under one month shows the
    // new month's name after the day turns.
    if (overrideNodeProperties) {
        node->setTitle(title);
        node->setSortKey(sortKey);
    }
}

void Groups::updateDateGroupsForActivities(const ActivityList& activities)
{
    if (activities.isEmpty())
        return;
    // Nothing is redone while the last refresh falls on today's era, year, month and day; with no
    // refresh recorded, the update always runs.
    if (m_previousDateGroupsDate && compareByEraYearMonthDay(*m_previousDateGroupsDate, Date::now()) == 0)
        return;
    platform::logLine(QStringLiteral("Activity groups: Day changed, updating date groups"));
    if (const NodeRef dates = m_groups->findNodeOfType(ActivityGroupTypeDate))
        dates->resetUsageCountersRecursively();
    prepareDates(true);
    if (isRootNodeVisible(ActivityGroupRootNodeDate)) {
        m_observationMode = ObservationAdd;
        // Activities without a date are skipped; refiling overrides predicates, titles and sort
        // keys with the new bounds.
        for (const platform::Ref<Activity>& activity : activities)
            if (activity->date())
                observeActivityDate(*activity, *activity->date(), true);
    }
    m_groups->removeUnusedNodes();
}
