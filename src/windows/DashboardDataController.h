#pragma once

#include "src/core/calc/TarvikDataStatus.h"
#include "src/core/library/TarvikAthlete.h"

#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/Predicate.h"

#include <QList>
#include <memory>
#include <optional>

class Activity;
class TarvikActivityType;
class TarvikData;

namespace platform {
class ArrayController;
}

// The data of the dashboard: the activities of the shown period (A) and of the comparison
// period (B) of the selected activity types, the selected types' activities at any date, the
// athlete log of A, and A's status figures compared with B's. A period holds its first and last
// calendar day completely. Holds no view; main thread only.
class DashboardDataController {
public:
    using Activities = QList<platform::Ref<Activity>>;
    using AthleteLog = TarvikAthlete::ItemList;

    explicit DashboardDataController(std::shared_ptr<TarvikData> data);
    ~DashboardDataController();
    DashboardDataController(const DashboardDataController&) = delete;
    DashboardDataController& operator=(const DashboardDataController&) = delete;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_data; }
    // The user's calendar, taken at creation.
    const platform::Calendar& calendar() const { return m_calendar; }

    // Its selected objects are the selected types; without it no type is selected.
    const std::shared_ptr<platform::ArrayController>& activityTypesArrayController() const
    {
        return m_activityTypesArrayController;
    }
    void setActivityTypesArrayController(std::shared_ptr<platform::ArrayController> controller);

    std::optional<platform::Date> fromDate() const { return m_fromDate; }
    std::optional<platform::Date> toDate() const { return m_toDate; }
    std::optional<platform::Date> compareFromDate() const { return m_compareFromDate; }
    std::optional<platform::Date> compareToDate() const { return m_compareToDate; }

    const Activities& filteredActivities() const { return m_filteredActivities; }
    const Activities& comparisonActivities() const { return m_comparisonActivities; }
    const Activities& unfilteredActivities() const { return m_unfilteredActivities; }
    const AthleteLog& filteredAthleteLog() const { return m_filteredAthleteLog; }
    const StatusProperties& statusProperties() const { return m_statusProperties; }

    // Recomputes everything for A = from…to and B = compareFrom…compareTo; an absent end
    // leaves the period open towards the future.
    void prepareFilteredData(platform::Date from, std::optional<platform::Date> to, platform::Date compareFrom,
                             std::optional<platform::Date> compareTo);

    // ---- predicates ----
    static platform::PredicateRef predicateWithDate(platform::Date date, platform::PredicateOperatorType type);
    static platform::PredicateRef equalToPredicateWithActivityType(const TarvikActivityType& type);
    // Null when no type is selected.
    platform::PredicateRef selectedActivityTypesPredicate() const;
    // Null for an empty list, the one predicate for a list of one, else their AND.
    static platform::PredicateRef andPredicateWithSubPredicates(const QList<platform::PredicateRef>& predicates);
    platform::PredicateRef contentFilterPredicate(platform::Date from, std::optional<platform::Date> to,
                                                  bool includeActivityTypes) const;

private:
    QList<const TarvikActivityType*> selectedActivityTypes() const;

    std::shared_ptr<TarvikData> m_data;
    platform::Calendar m_calendar;
    std::shared_ptr<platform::ArrayController> m_activityTypesArrayController;
    std::optional<platform::Date> m_fromDate, m_toDate, m_compareFromDate, m_compareToDate;
    Activities m_filteredActivities;
    Activities m_comparisonActivities;
    Activities m_unfilteredActivities;
    AthleteLog m_filteredAthleteLog;
    StatusProperties m_statusProperties;
};
