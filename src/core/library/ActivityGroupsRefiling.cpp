// Keeping an activity's nodes current when one of its grouped properties changes: out of
// the node of the old value, into the node of the new one, and sum corrections for
// changes of distance and duration.
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/ActivityGroupsGroupedKeys.h"

#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"

#include <QHash>
#include <cmath>

using Groups = ActivityGroups;

namespace {

// Ties a grouped activity key to the node kind it refiles and to the root visibility bit that
// gates the refiling.
struct RefilingGroupedKey {
    ActivityGroupType kind;
    qint32 mask; // 0: always visible
};

const QHash<QString, RefilingGroupedKey>& groupedKeys()
{
    // Keyed by activity property name. Country, division and city go through refilePlaces, and
    // location and route share the location bit.
    static const QHash<QString, RefilingGroupedKey> keys{
        {QStringLiteral("activityTypeId"), {ActivityGroupTypeAll, 0}},
        {QStringLiteral("regionInfoCountryCode"), {ActivityGroupTypeRegionCountry, ActivityGroupRootNodeRegion}},
        {QStringLiteral("regionInfoDivision"), {ActivityGroupTypeRegionDivision, ActivityGroupRootNodeRegion}},
        {QStringLiteral("regionInfoCity"), {ActivityGroupTypeRegionCity, ActivityGroupRootNodeRegion}},
        {QStringLiteral("location"), {ActivityGroupTypeLocation, ActivityGroupRootNodeLocation}},
        {QStringLiteral("route"), {ActivityGroupTypeRoute, ActivityGroupRootNodeLocation}},
        {QStringLiteral("date"), {ActivityGroupTypeDate, ActivityGroupRootNodeDate}},
        {QStringLiteral("distance"), {ActivityGroupTypeDistance, ActivityGroupRootNodeDistance}},
        {QStringLiteral("duration"), {ActivityGroupTypeDuration, ActivityGroupRootNodeDuration}},
        {QStringLiteral("rating"), {ActivityGroupTypeRating, ActivityGroupRootNodeRating}},
        {QStringLiteral("tags"), {ActivityGroupTypeTag, ActivityGroupRootNodeTag}},
        {QStringLiteral("equipmentIds"), {ActivityGroupTypeEquipment, ActivityGroupRootNodeEquipment}},
    };
    return keys;
}

QString refilingTrimmedText(const QVariant& value)
{
    // An invalid variant gives empty text, the same "no place" the trimmed place texts use.
    return value.isValid() ? value.toString().trimmed() : QString();
}

std::optional<double> refilingOptionalNumber(const QVariant& value)
{
    // Nothing for an invalid variant or one that does not convert to a number.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

bool ActivityGroupsIsGroupedActivityKey(const QString& key)
{
    return groupedKeys().contains(key);
}

// The new value is unused: the add pass reads the activity itself, so the activity must already
// hold the new value when this runs.
void Groups::updateActivity(const Activity& activity, const QString& key, const QVariant& oldValue, const QVariant&)
{
    const auto grouped = groupedKeys().constFind(key);
    if (grouped == groupedKeys().constEnd())
        return;
    const ActivityGroupType kind = grouped->kind;
    // Changes of country, division or city are handled entirely by refilePlaces.
    if (kind >= ActivityGroupTypeRegionCountry && kind <= ActivityGroupTypeRegionCity) {
        refilePlaces(activity, kind, oldValue);
        return;
    }
    if (kind == ActivityGroupTypeDate)
        prepareDates(false);
    // Mask 0 means the kind is refiled whatever the visibility bits are.
    const bool visible = grouped->mask == 0 || isRootNodeVisible(grouped->mask);
    if (visible) {
        // The remove pass uses the old value and the add pass uses the current ones, and the mode
        // is left at add afterwards.
        m_observationMode = ObservationRemove;
        refileKind(activity, kind, oldValue);
        m_observationMode = ObservationAdd;
        refileKind(activity, kind, QVariant());
    }
    // Nodes left without usage are pruned even when the kind's root is hidden.
    removeUnusedNodesForGroupType(kind);
    // The place levels below the cities follow the location and the route too.
    if (kind == ActivityGroupTypeLocation)
        refilePlaces(activity, ActivityGroupTypeRegionLocation, oldValue);
    else if (kind == ActivityGroupTypeRoute)
        refilePlaces(activity, ActivityGroupTypeRegionRoute, oldValue);
}

// Files the activity for one kind in the current mode: with the old value while removing,
// with its current values while adding.
void Groups::refileKind(const Activity& activity, ActivityGroupType kind, const QVariant& oldValue)
{
    const bool removing = m_observationMode == ObservationRemove;
    const Places places = placesOf(activity);
    switch (kind) {
    case ActivityGroupTypeAll:
        // While removing, the old type id comes from the variant as a string.
        observeObjectActivityTypeId(&activity,
                                    removing ? oldValue.toString() : activity.activityTypeId().value_or(QString()),
                                    ActivityGroupTypeAll);
        break;
    case ActivityGroupTypeLocation:
        // While removing, the route goes out from under the old location before that location's
        // node itself. While adding, the location comes first so the route has a parent to find.
        if (removing) {
            observeRouteAtLocation(activity, places.route, refilingTrimmedText(oldValue));
            observeLocation(activity, refilingTrimmedText(oldValue));
        } else {
            observeLocation(activity, places.location);
            observeRouteAtLocation(activity, places.route, places.location);
        }
        break;
    case ActivityGroupTypeRoute:
        // A route change keeps the current location as the route's parent.
        observeRouteAtLocation(activity, removing ? refilingTrimmedText(oldValue) : places.route, places.location);
        break;
    case ActivityGroupTypeDate: {
        const std::optional<platform::Date> date =
            removing ? (oldValue.isValid() ? std::optional(oldValue.value<platform::Date>()) : std::nullopt)
                     : activity.date();
        if (date)
            observeActivityDate(activity, *date, false);
        break;
    }
    case ActivityGroupTypeDistance:
    case ActivityGroupTypeDuration: {
        const bool distance = kind == ActivityGroupTypeDistance;
        // The counter delta member is borrowed for this pass. While removing it holds the old
        // number, which reaches decreaseUsageCounterForObject. It is reset after either pass, so
        // no delta carries over.
        std::optional<double>& override = distance ? m_counterDistanceDelta : m_counterDurationDelta;
        // The old band loses exactly what it gained.
        if (removing)
            override = refilingOptionalNumber(oldValue);
        const std::optional<double> current = distance ? activity.distance() : activity.duration();
        // An absent old value becomes 0 and files nothing.
        const std::optional<double> value = removing ? override : current;
        if (distance)
            observeActivityDistance(activity, value.value_or(0.0));
        else
            observeActivityDuration(activity, value.value_or(0.0));
        override.reset();
        break;
    }
    case ActivityGroupTypeRating:
        observeObjectRating(&activity, removing ? refilingOptionalNumber(oldValue) : activity.rating());
        break;
    case ActivityGroupTypeTag:
        observeObjectTags(&activity, removing ? oldValue.toStringList() : activity.tags());
        break;
    case ActivityGroupTypeEquipment:
        observeObjectEquipmentIds(&activity, removing ? oldValue.toStringList() : activity.equipmentIds());
        break;
    default:
        break;
    }
}

// Out of the place levels from the changed one down with the old value, into them with
// the current ones, then prunes the places.
void Groups::refilePlaces(const Activity& activity, ActivityGroupType kind, const QVariant& oldValue)
{
    // Relies on the region kinds being consecutive from the country kind. For example, the city
    // kind gives level 2, and the region location and route kinds give 3 and 4.
    const int level = kind - ActivityGroupTypeRegionCountry;
    if (isRootNodeVisible(ActivityGroupRootNodeRegion)) {
        const Places current = placesOf(activity);
        Places old = current;
        // The old places differ from the current ones only in the changed slot.
        QString* changed[] = {&old.country, &old.division, &old.city, &old.location, &old.route};
        *changed[level] = refilingTrimmedText(oldValue);
        m_observationMode = ObservationRemove;
        // With fromLevel equal to the changed level, the levels above are only looked up. For
        // example, a city change finds the country and division, lowers the old city node, then
        // adds the new city node under the same division.
        observePlaces(activity, old, level);
        m_observationMode = ObservationAdd;
        observePlaces(activity, current, level);
    }
    removeUnusedNodesForGroupType(kind);
}

void Groups::updateUsageCountersForActivity(const Activity& activity, std::optional<double> oldDistance,
                                            std::optional<double> oldDuration)
{
    // Nothing when the old value is unknown or unchanged, while a NaN change is kept. For example,
    // current 12 and old 10 give +2, and current absent with old 10 gives -10.
    const auto difference = [](std::optional<double> current, std::optional<double> old) -> std::optional<double> {
        if (!old)
            return std::nullopt;
        const double change = current.value_or(0.0) - *old;
        return change != 0.0 || std::isnan(change) ? std::optional(change) : std::nullopt;
    };
    m_counterDistanceDelta = difference(activity.distance(), oldDistance);
    m_counterDurationDelta = difference(activity.duration(), oldDuration);
    // Only when a sum changed does a differences pass walk every node the activity is filed in.
    if (m_counterDistanceDelta || m_counterDurationDelta) {
        prepareDates(false);
        m_observationMode = ObservationDifferences;
        // The bands of the changed value were refiled by updateActivity.
        internalObserveActivity(&activity, oldDistance.has_value(), oldDuration.has_value());
    }
    // The deltas are cleared in every case so later filing passes apply none.
    m_counterDistanceDelta.reset();
    m_counterDurationDelta.reset();
}
