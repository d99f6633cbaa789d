#include "src/windows/DashboardDataController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"

#include "framework/common/DateAdditions.h"
#include "platform/ui/ArrayController.h"

#include <algorithm>

using platform::ComparisonPredicate;
using platform::CompoundPredicate;
using platform::Date;
using platform::Expression;
using platform::PredicateOperatorType;
using platform::PredicateRef;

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
    const AthleteLog log = athlete ? athlete->weightHistory() : AthleteLog();

    const PredicateRef shown = contentFilterPredicate(from, to, true);
    const PredicateRef compared = contentFilterPredicate(compareFrom, compareTo, true);
    const PredicateRef shownAnyType = contentFilterPredicate(from, to, false);
    const PredicateRef types = selectedActivityTypesPredicate();

    Activities filtered = shown->filtered(activities);
    Activities comparison = compared->filtered(activities);
    Activities unfiltered = types ? types->filtered(activities) : activities;
    AthleteLog athleteLog = shownAnyType->filtered(log);
    std::stable_sort(athleteLog.begin(), athleteLog.end(),
                     [](const auto& a, const auto& b) { return a->date() < b->date(); });

    // Without an end the status figures run up to now.
    const TarvikDataStatus status(athlete);
    const StatusProperties comparisonStatus = status.activityStatusPropertiesWithActivities(
        comparison, compareTo.value_or(Date::now()), nullptr);
    StatusProperties shownStatus =
        status.activityStatusPropertiesWithActivities(filtered, to.value_or(Date::now()), &comparisonStatus);

    m_filteredActivities = std::move(filtered);
    m_unfilteredActivities = std::move(unfiltered);
    m_comparisonActivities = std::move(comparison);
    m_filteredAthleteLog = std::move(athleteLog);
    m_statusProperties = std::move(shownStatus);
}
