#include "src/core/data/TarvikData.h"

#include <algorithm>

using Data = TarvikData;

namespace {

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// Set for the duration of a propagation, so the observation does not pass it on again.
class AutomaticLocationScope {
public:
    explicit AutomaticLocationScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~AutomaticLocationScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

std::optional<QList<Data::ProximityEntry>> Data::activitiesInProximityOf(const Activity& activity,
                                                                         bool locationRequired,
                                                                         bool locationMustBeEmpty) const
{
    QList<ProximityEntry> entries;
    for (auto it = m_activities.crbegin(); it != m_activities.crend(); ++it) {
        const ActivityRef& candidate = *it;
        if (candidate.get() == &activity)
            continue;
        const bool located = hasText(candidate->location());
        if (!((located && locationRequired) || (!located && locationMustBeEmpty)))
            continue;
        const double proximity = activity.proximityOfLocationComparedToActivity(*candidate);
        if (proximity > 0.0)
            entries.append({proximity, candidate});
    }
    if (entries.isEmpty())
        return std::nullopt;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ProximityEntry& a, const ProximityEntry& b) { return a.proximity > b.proximity; });
    return entries;
}

void Data::setLocationForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                             const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    if (const auto entries = activitiesInProximityOf(activity, false, true))
        for (const ProximityEntry& entry : *entries)
            entry.activity->setLocation(newLocation);
}

void Data::setLocationForActivitiesSimilarTo_old(const Activity& activity, const std::optional<QString>&,
                                                 const std::optional<QString>& newLocation)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    for (const ActivityRef& other : ActivityList(m_activities))
        if (other.get() != &activity && !hasText(other->location()) && activity.isActivityInSameArea(*other))
            other->setLocation(newLocation);
}

void Data::setRouteForActivitiesSimilarTo(const Activity& activity, const std::optional<QString>&,
                                          const std::optional<QString>& newRoute)
{
    AutomaticLocationScope scope(m_automaticallySettingLocationsOrRoute);
    for (const ActivityRef& other : ActivityList(m_activities))
        if (other.get() != &activity && !hasText(other->route()) && other->isActivityWithSameRoute(activity))
            other->setRoute(newRoute);
}
