/*
 * Computes the dashboard's data for a shown period and a comparison period. prepareFilteredData
 * stores the four dates, filters the data's activities with PeriodFilter, which applies the rules
 * of contentFilterPredicate directly to each activity, filters the athlete's weight history
 * through contentFilterPredicate without types, and derives status figures for both periods, the
 * shown one measured against the comparison one. The selected types come from the selected objects
 * of the activity-types array controller. A period's end always counts up to the start of the next
 * day in m_calendar.
 */
#include "src/windows/DashboardDataController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"

#include "framework/common/DateAdditions.h"
#include "platform/ui/ArrayController.h"

#include <QSet>

#include <algorithm>

using platform::ComparisonPredicate;
using platform::CompoundPredicate;
using platform::Date;
using platform::Expression;
using platform::PredicateOperatorType;
using platform::PredicateRef;

namespace {

// What a content filter's predicate keeps, tested on the activity's own fields: the same
// rules, without reading each value by key, so that a drag of the timeline stays quick.
struct PeriodFilter {
    // Without a start any date counts, also none.
    std::optional<Date> from;
    // Exclusive bound, the start of the day after the last day; it is checked only when `from` is
    // set.
    std::optional<Date> before;
    // Absent means any type, even none; present, an activity needs a type id in the set.
    std::optional<QSet<QString>> typeIds;

    bool keeps(const Activity& activity) const
    {
        if (from) {
            const std::optional<Date>& date = activity.date();
            // Example: from Monday 00:00 before Wednesday 00:00 keeps a Tuesday 23:59 activity and
            // drops one at Wednesday 00:00; an activity without a date is dropped.
            if (!date || *date < *from || (before && !(*date < *before)))
                return false;
        }
        if (!typeIds)
            return true;
        const auto& typeId = activity.activityTypeId();
        return typeId && typeIds->contains(*typeId);
    }
    DashboardDataController::Activities filtered(const DashboardDataController::Activities& activities) const
    {
        DashboardDataController::Activities kept;
        // Null entries are dropped.
        for (const platform::Ref<Activity>& activity : activities)
            if (activity && keeps(*activity))
                kept << activity;
        return kept;
    }
};

} // namespace

DashboardDataController::DashboardDataController(std::shared_ptr<TarvikData> data)
    : m_data(std::move(data)), m_calendar(currentCalendarWithCustomFirstWeekDay())
{
}

DashboardDataController::~DashboardDataController() = default;

void DashboardDataController::setActivityTypesArrayController(std::shared_ptr<platform::ArrayController> controller)
{
    m_activityTypesArrayController = std::move(controller);
}

PredicateRef DashboardDataController::predicateWithDate(Date date, PredicateOperatorType type)
{
    // Compares each object's "date" key path with the constant date by the given operator.
    return std::make_shared<ComparisonPredicate>(Expression::keyPath(QStringLiteral("date")),
                                                 Expression::constantValue(QVariant::fromValue(date)),
                                                 platform::ComparisonPredicateModifier::Direct, type);
}

PredicateRef DashboardDataController::equalToPredicateWithActivityType(const TarvikActivityType& type)
{
    return std::make_shared<ComparisonPredicate>(Expression::keyPath(QStringLiteral("activityTypeId")),
                                                 Expression::constantValue(type.uniqueId()),
                                                 platform::ComparisonPredicateModifier::Direct,
                                                 PredicateOperatorType::EqualTo);
}

QList<const TarvikActivityType*> DashboardDataController::selectedActivityTypes() const
{
    QList<const TarvikActivityType*> types;
    if (!m_activityTypesArrayController)
        return types;
    // Selected objects that are not activity types are skipped.
    for (const platform::ObjectRef& object : m_activityTypesArrayController->selectedObjects())
        if (const auto* type = dynamic_cast<const TarvikActivityType*>(object.get()))
            types << type;
    return types;
}

PredicateRef DashboardDataController::selectedActivityTypesPredicate() const
{
    const QList<const TarvikActivityType*> types = selectedActivityTypes();
    if (types.isEmpty())
        return nullptr;
    // A single type needs no OR around it.
    if (types.size() == 1)
        return equalToPredicateWithActivityType(*types.first());
    QList<PredicateRef> equalities;
    for (const TarvikActivityType* type : types)
        equalities << equalToPredicateWithActivityType(*type);
    return CompoundPredicate::orPredicate(equalities);
}

PredicateRef DashboardDataController::andPredicateWithSubPredicates(const QList<PredicateRef>& predicates)
{
    if (predicates.isEmpty())
        return nullptr;
    if (predicates.size() == 1)
        return predicates.first();
    return CompoundPredicate::andPredicate(predicates);
}

PredicateRef DashboardDataController::contentFilterPredicate(Date from, std::optional<Date> to,
                                                             bool includeActivityTypes) const
{
    // The start bound is inclusive; it is always present, so the result is never null.
    QList<PredicateRef> parts{predicateWithDate(from, PredicateOperatorType::GreaterThanOrEqualTo)};
    // The last day counts whole, whatever moment of it the end names.
    if (to)
        parts << predicateWithDate(startOfNextDay(*to, m_calendar), PredicateOperatorType::LessThan);
    if (includeActivityTypes)
        if (PredicateRef types = selectedActivityTypesPredicate())
            parts << types;
    return andPredicateWithSubPredicates(parts);
}

void DashboardDataController::prepareFilteredData(Date from, std::optional<Date> to, Date compareFrom,
                                                  std::optional<Date> compareTo)
{
    m_fromDate = from;
    m_toDate = to;
    m_compareFromDate = compareFrom;
    m_compareToDate = compareTo;

    const Activities activities = m_data->activities();
    TarvikAthlete* athlete = m_data->athlete();
    // Without an athlete the log is empty.
    const AthleteLog log = athlete ? athlete->weightHistory() : AthleteLog();

    // The activities go through the filters' own rules; the log entries through the predicate.
    std::optional<QSet<QString>> typeIds;
    // An empty selection leaves typeIds absent, so every type passes, as with the null
    // selectedActivityTypesPredicate.
    if (const QList<const TarvikActivityType*> types = selectedActivityTypes(); !types.isEmpty()) {
        typeIds.emplace();
        for (const TarvikActivityType* type : types)
            typeIds->insert(type->uniqueId());
    }
    // Turns an inclusive last day into the exclusive start of the next day; an open end stays
    // open.
    const auto dayAfter = [this](const std::optional<Date>& end) {
        return end ? std::optional<Date>(startOfNextDay(*end, m_calendar)) : std::nullopt;
    };
    Activities filtered = PeriodFilter{from, dayAfter(to), typeIds}.filtered(activities);
    Activities comparison = PeriodFilter{compareFrom, dayAfter(compareTo), typeIds}.filtered(activities);
    // Without a type selection this is the data's activity list as it stands.
    Activities unfiltered = typeIds ? PeriodFilter{std::nullopt, std::nullopt, typeIds}.filtered(activities) : activities;
    // Log entries are filtered by date only; the predicate is non-null because it always holds the
    // start bound.
    AthleteLog athleteLog = contentFilterPredicate(from, to, false)->filtered(log);
    // The stable sort keeps entries with equal dates in their prior order.
    std::stable_sort(athleteLog.begin(), athleteLog.end(),
                     [](const auto& a, const auto& b) { return a->date() < b->date(); });

    // Without an end the status figures run up to now.
    const TarvikDataStatus status(athlete);
    // The comparison figures come first because the shown figures take them as reference; they
    // themselves have none.
    const StatusProperties comparisonStatus = status.activityStatusPropertiesWithActivities(
        comparison, compareTo.value_or(Date::now()), nullptr);
    StatusProperties shownStatus =
        status.activityStatusPropertiesWithActivities(filtered, to.value_or(Date::now()), &comparisonStatus);

    // All results are stored together at the end.
    m_filteredActivities = std::move(filtered);
    m_unfilteredActivities = std::move(unfiltered);
    m_comparisonActivities = std::move(comparison);
    m_filteredAthleteLog = std::move(athleteLog);
    m_statusProperties = std::move(shownStatus);
}
