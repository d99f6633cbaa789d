// Filing one object into the nodes of every visible kind: the primitive of the three
// observation modes and the node of each kind with its value, title, sort key and filter.
#include "src/core/library/ActivityGroups.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"

#include <algorithm>
#include <array>
#include <cmath>

using Groups = ActivityGroups;
using platform::ComparisonPredicate;
using platform::CompoundPredicate;
using platform::PredicateOperatorType;
using platform::PredicateRef;

namespace {

// The length of a statute mile in kilometres. It is passed as the unit factor when distances are
// banded in miles, and it scales the band's lower bound into that band's sort key.
constexpr double kFilingMileLength = 1.609344;

PredicateRef equalTo(const QString& keyPath, const QVariant& value)
{
    return ComparisonPredicate::withKeyPath(keyPath, PredicateOperatorType::EqualTo, value);
}

// A membership test on a list-valued key path. The tag and equipment nodes use it to match
// activities whose list holds the item.
PredicateRef containing(const QString& keyPath, const QString& item)
{
    return ComparisonPredicate::withKeyPath(keyPath, PredicateOperatorType::Contains, item);
}

// Absent text and whitespace-only text both come out empty, so callers test isEmpty() alone to
// mean "no place".
QString trimmedText(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Null when the object is not an Activity. observeObjectActivityTypeId relies on this to choose
// which usage counter of the type to change.
const Activity* asFiledActivity(const platform::Object* object)
{
    return dynamic_cast<const Activity*>(object);
}

} // namespace

// Builds a half-open range [lower, upper) on one key path, and an invalid QVariant drops that
// bound. For example, lower 10 and upper 15 give keyPath >= 10 AND keyPath < 15, so a value of
// exactly 15 falls into the next band.
PredicateRef Groups::rangePredicate(const QString& keyPath, const QVariant& lower, const QVariant& upper)
{
    QList<PredicateRef> bounds;
    if (lower.isValid())
        bounds.append(ComparisonPredicate::withKeyPath(keyPath, PredicateOperatorType::GreaterThanOrEqualTo, lower));
    if (upper.isValid())
        bounds.append(ComparisonPredicate::withKeyPath(keyPath, PredicateOperatorType::LessThan, upper));
    return CompoundPredicate::andPredicate(bounds);
}

// ---- the primitive ----

Groups::NodeRef Groups::observeObjectForType(ActivityGroupType groupType, const QString& value, const QString& title,
                                             qint64 sortKey, const platform::Object* object,
                                             std::optional<int> sortType)
{
    // The root of the kind is requested in every mode, not only while adding. Lookups in remove
    // and differences modes then search under this root.
    const NodeRef root = m_groups->addRootNodeOfType(groupType);
    // The sort type is written only when a caller supplies one that differs, so callers passing
    // none leave the root's ordering as it was.
    if (sortType && root->sortGroupType() != *sortType)
        root->setSortGroupType(*sortType);
    return observeObjectAndAddToRootNode(root, groupType, value, title, sortKey, object);
}

Groups::NodeRef Groups::observeObjectAndAddToRootNode(const NodeRef& root, ActivityGroupType groupType,
                                                      const QString& value, const QString& title, qint64 sortKey,
                                                      const platform::Object* object)
{
    // Only add mode can create a node. Remove and differences modes look up the node by the value
    // TarvikMakeValue composes from kind and text, and return null when the object was never filed
    // there.
    if (m_observationMode == ObservationAdd)
        return root->addNodeOfType(groupType, value, title, sortKey, object);
    const NodeRef node = root->findNodeOfValue(TarvikMakeValue(groupType, value));
    if (!node)
        return nullptr;
    // Remove lowers the node's usage for the object together with the pending distance and
    // duration deltas. Differences mode, the remaining case, applies the deltas to a node the
    // object is already counted in.
    if (m_observationMode == ObservationRemove)
        node->decreaseUsageCounterForObject(object, m_counterDistanceDelta, m_counterDurationDelta);
    else
        node->applyCounterChangesForObject(object, m_counterDistanceDelta, m_counterDurationDelta);
    return node;
}

// Files the object with sort key 0 and the given sort type on the root. The 'all' node is the
// caller.
Groups::NodeRef Groups::observeObject(const platform::Object* object, ActivityGroupType groupType, int sortType,
                                      const QString& value, const QString& title)
{
    const NodeRef node = observeObjectForType(groupType, value, title, 0, object, sortType);
    // The fixed flag is set only while adding. In the other modes the looked-up node is returned
    // unchanged.
    if (node && m_observationMode == ObservationAdd && !node->isFixedNode())
        node->setIsFixedNode(true);
    return node;
}

// ---- one activity ----

Groups::Places Groups::placesOf(const Activity& activity)
{
    // Trimmed texts in the order country, division, city, location, route. This is the same order
    // observePlaceLevel and refilePlaces index by place level.
    return {trimmedText(activity.regionInfoCountryCode()), trimmedText(activity.regionInfoDivision()),
            trimmedText(activity.regionInfoCity()), trimmedText(activity.location()), trimmedText(activity.route())};
}

// Files one activity in the current mode into each kind whose root is visible. The same walk adds,
// removes or applies counter differences, depending only on m_observationMode.
void Groups::internalObserveActivity(const Activity* activity, bool ignoreDistance, bool ignoreDuration)
{
    // The 'all' node is observed before the null check, so even a null activity touches it, and
    // nothing else is filed then.
    observeObject(activity, ActivityGroupTypeAll, ActivityGroupTypeAll, QStringLiteral("all"),
                  platform::localized(QStringLiteral("GRP:All")));
    if (!activity)
        return;
    observeActivityIsNewImport(*activity);
    // Activity types are filed whatever the visibility bits. They sit in the 'all' kind, and an
    // empty id is skipped inside.
    observeObjectActivityTypeId(activity, activity->activityTypeId().value_or(QString()), ActivityGroupTypeAll);
    const Places places = placesOf(*activity);
    // Starting at the country level means every place level is filed, not only looked up.
    if (isRootNodeVisible(ActivityGroupRootNodeRegion))
        observePlaces(*activity, places, PlaceCountry);
    // The location goes first because observeRouteAtLocation finds the route's parent by location
    // type and value. While adding, that node must already exist.
    if (isRootNodeVisible(ActivityGroupRootNodeLocation)) {
        observeLocation(*activity, places.location);
        observeRouteAtLocation(*activity, places.route, places.location);
    }
    // The ignore flags let a differences pass leave the distance or duration bands alone.
    // updateUsageCountersForActivity sets them whenever an old value was given.
    if (isRootNodeVisible(ActivityGroupRootNodeDistance) && !ignoreDistance)
        observeActivityDistance(*activity, activity->distance().value_or(0.0));
    if (isRootNodeVisible(ActivityGroupRootNodeDuration) && !ignoreDuration)
        observeActivityDuration(*activity, activity->duration().value_or(0.0));
    // An activity without a date is not filed in the date kind at all.
    if (isRootNodeVisible(ActivityGroupRootNodeDate) && activity->date())
        observeActivityDate(*activity, *activity->date(), false);
    if (isRootNodeVisible(ActivityGroupRootNodeRating))
        observeObjectRating(activity, activity->rating());
    if (isRootNodeVisible(ActivityGroupRootNodeTag))
        observeObjectTags(activity, activity->tags());
    if (isRootNodeVisible(ActivityGroupRootNodeEquipment))
        observeObjectEquipmentIds(activity, activity->equipmentIds());
}

void Groups::observeActivityIsNewImport(const Activity& activity)
{
    // Only activities of the latest import get this node, and nothing is filed without
    // m_tarvikData.
    if (!m_tarvikData || !m_tarvikData->isLatestImportActivityId(activity.uniqueId()))
        return;
    // With m_ignoreIsNewImportRemovals set, remove passes leave the latest-import node's counts as
    // they are.
    if (m_observationMode == ObservationRemove && m_ignoreIsNewImportRemovals)
        return;
    // Sort key 2 in the 'all' root, against 1 for activity type nodes and 0 for the 'all' node
    // itself.
    const NodeRef node = observeObjectForType(ActivityGroupTypeAll, QStringLiteral("isNewImport"),
                                              platform::localized(QStringLiteral("GRP:Latest Import")), 2, &activity);
    // The filter and image are set only on the add that first finds the node without a predicate.
    // Later adds keep them, and other modes never set them.
    if (node && m_observationMode == ObservationAdd && !node->predicate()) {
        node->setPredicate(equalTo(QStringLiteral("isNewImport"), true));
        node->setImageName(QStringLiteral("ag_lastimport"));
    }
}

void Groups::observeObjectActivityTypeId(const platform::Object* object, const QString& typeId,
                                         ActivityGroupType groupType)
{
    // An empty type id files nothing and changes no usage counter.
    if (typeId.isEmpty())
        return;
    // Without an activity type store the type is null, so the node shows the id and no counter is
    // changed.
    const TarvikActivityType::Ref type = m_activityTypes ? m_activityTypes->activityTypeForId(typeId) : nullptr;
    // A type the store does not know shows its id rather than an empty row.
    const NodeRef node = observeObjectForType(groupType, typeId, type ? type->localizedName() : typeId, 1, object);
    if (!node)
        return;
    // The node's filter and type id are written once, while adding, to the first node of this
    // value.
    if (m_observationMode == ObservationAdd && !node->predicate()) {
        node->setPredicate(equalTo(QStringLiteral("activityTypeId"), typeId));
        node->setActivityTypeId(typeId);
    }
    // The store's usage counters move only in add and remove modes, by +1 or -1. Differences mode
    // changes only distance and duration sums on the node.
    if (!type || m_observationMode == ObservationDifferences)
        return;
    const qint64 change = m_observationMode == ObservationAdd ? 1 : -1;
    // Activities change the type's activity usage, and any other object changes its equipment
    // usage.
    if (asFiledActivity(object))
        type->increaseActivityUsageCounterBy(change);
    else
        type->increaseEquipmentUsageCounterBy(change);
}

// ---- places ----

PredicateRef Groups::regionComparisonPredicate(const QString& countryCode, const QString& division,
                                               const QString& city, const QString& location, const QString& route)
{
    // ANDs one equality for each non-empty text. With no country and neither division nor city, it
    // instead matches a missing country code; that is the filter of the 'hasNoRegion' node. For
    // example, country "FI" and division "Uusimaa" give regionInfoCountryCode == FI AND
    // regionInfoDivision == Uusimaa.
    QList<PredicateRef> comparisons;
    if (!countryCode.isEmpty())
        comparisons.append(equalTo(QStringLiteral("regionInfoCountryCode"), countryCode));
    else if (division.isEmpty() && city.isEmpty())
        comparisons.append(equalTo(QStringLiteral("regionInfoCountryCode"), QVariant()));
    if (!division.isEmpty())
        comparisons.append(equalTo(QStringLiteral("regionInfoDivision"), division));
    if (!city.isEmpty())
        comparisons.append(equalTo(QStringLiteral("regionInfoCity"), city));
    if (!location.isEmpty())
        comparisons.append(equalTo(QStringLiteral("trimmedLocation"), location));
    if (!route.isEmpty())
        comparisons.append(equalTo(QStringLiteral("trimmedRoute"), route));
    return CompoundPredicate::andPredicate(comparisons);
}

qint32 Groups::placeLevelMask(int level)
{
    // The location and route place levels have their own visibility bits, while country, division
    // and city all share the region bit.
    switch (level) {
    case PlaceLocation:
        return ActivityGroupRootNodeRegionLocation;
    case PlaceRoute:
        return ActivityGroupRootNodeRegionRoute;
    default:
        return ActivityGroupRootNodeRegion;
    }
}

void Groups::observePlaces(const Activity& activity, const Places& places, int fromLevel)
{
    // Levels at or below fromLevel are filed in the current mode. Levels above it are only looked
    // up, which gives refiling the existing path down to the changed level.
    const auto level = [&](int placeLevel, const NodeRef& parent) {
        return observePlaceLevel(activity, places, placeLevel, parent, placeLevel >= fromLevel);
    };
    // The country level always runs with no parent. An activity without a country is filed only at
    // the 'hasNoRegion' country node.
    const NodeRef country = level(PlaceCountry, nullptr);
    // A missing country or division stops the walk, so a division never exists without a country
    // and a city never exists without a division.
    if (!country || places.country.isEmpty() || places.division.isEmpty())
        return;
    const NodeRef division = level(PlaceDivision, country);
    if (!division || places.city.isEmpty())
        return;
    const NodeRef city = level(PlaceCity, division);
    if (!city)
        return;
    NodeRef location;
    // Location and route are filed below the city only when their own visibility bits are set.
    if (!places.location.isEmpty() && isRootNodeVisible(placeLevelMask(PlaceLocation)))
        location = level(PlaceLocation, city);
    // The route hangs under the location node when one was filed or found, and otherwise directly
    // under the city. For example, route "Loop" with an empty location goes under the city node.
    if (!places.route.isEmpty() && isRootNodeVisible(placeLevelMask(PlaceRoute)))
        level(PlaceRoute, location ? location : city);
}

// Files one place level below `parent`, or, above the changed level, only looks it up.
Groups::NodeRef Groups::observePlaceLevel(const Activity& activity, const Places& places, int level,
                                          const NodeRef& parent, bool file)
{
    // Indexed by place level, so level 0 is the country kind and level 4 is the route kind.
    static constexpr std::array<ActivityGroupType, 5> kTypes{
        ActivityGroupTypeRegionCountry, ActivityGroupTypeRegionDivision, ActivityGroupTypeRegionCity,
        ActivityGroupTypeRegionLocation, ActivityGroupTypeRegionRoute};
    const ActivityGroupType type = kTypes[std::size_t(level)];
    // An empty country is given the value text "hasNoRegion", so all activities without a country
    // share one node value.
    const std::array<QString, 5> texts{places.country.isEmpty() ? QStringLiteral("hasNoRegion") : places.country,
                                       places.division, places.city, places.location, places.route};
    const QString& suffix = texts[std::size_t(level)];
    if (!file) {
        // The country level has no parent, so its lookup starts from the node findNodeOfType
        // returns for the country kind.
        const NodeRef root = parent ? parent : m_groups->findNodeOfType(ActivityGroupTypeRegionCountry);
        return root ? root->findNodeOfValue(TarvikMakeValue(type, suffix)) : nullptr;
    }

    // A country code m_countryCodes does not know gives null here; that node is then titled with
    // the raw code and gets no flag.
    const QZMapCountryCodeRef country = places.country.isEmpty() ? nullptr : m_countryCodes->value(places.country);
    NodeRef node;
    if (level == PlaceCountry) {
        const QString title = places.country.isEmpty() ? platform::localized(QStringLiteral("GRP:Places unknown"))
                              : country               ? country->localizedName()
                                                      : places.country;
        // Only the country level goes through observeObjectForType, and it uses sort key 2 for
        // unknown places and 0 for known countries.
        node = observeObjectForType(type, suffix, title, places.country.isEmpty() ? 2 : 0, &activity);
    } else {
        // Lower levels are filed under the given parent, with the trimmed text as both value and
        // title.
        node = observeObjectAndAddToRootNode(parent, type, suffix, suffix, 0, &activity);
    }
    // The filter and flag are written only while adding, and only to a node that has no predicate
    // yet.
    if (!node || m_observationMode != ObservationAdd || node->predicate())
        return node;

    // The node's own level and those above it.
    const auto upTo = [&](int placeLevel) { return level >= placeLevel ? texts[std::size_t(placeLevel)] : QString(); };
    // The country is always compared, and lower texts only up to this level. For example, a
    // division node gets country and division, while city, location and route stay empty and are
    // left out of the AND.
    node->setPredicate(regionComparisonPredicate(places.country, upTo(PlaceDivision), upTo(PlaceCity),
                                                 upTo(PlaceLocation), upTo(PlaceRoute)));
    // The no-country node gets the "unknown" flag, country and division nodes get the lowercased
    // ISO code's flag, and cities and below get no image.
    if (level == PlaceCountry && places.country.isEmpty())
        node->setImageName(platform::stringWithFormat(QStringLiteral("ccflag_%%@_%@"), QStringLiteral("unknown")));
    else if (level <= PlaceDivision && country)
        node->setImageName(platform::stringWithFormat(QStringLiteral("ccflag_%%@_%@"), country->ISOCode().toLower()));
    return node;
}

// ---- location and route ----

void Groups::observeLocation(const Activity& activity, const QString& location)
{
    // An empty location is filed under the localized "Location unknown" text, which serves as both
    // value and title.
    const QString text = location.isEmpty() ? platform::localized(QStringLiteral("GRP:Location unknown")) : location;
    const NodeRef node = observeObjectForType(ActivityGroupTypeLocation, text, text, 0, &activity);
    if (!node || m_observationMode != ObservationAdd || node->predicate())
        return;
    const QString keyPath = QStringLiteral("trimmedLocation");
    if (location.isEmpty())
        // An activity without location has none, not an empty one: both mean unknown.
        node->setPredicate(
            CompoundPredicate::orPredicate({equalTo(keyPath, QVariant()), equalTo(keyPath, QString(""))}));
    else
        node->setPredicate(equalTo(keyPath, location));
}

void Groups::observeRouteAtLocation(const Activity& activity, const QString& route, const QString& location)
{
    // A route is filed here only together with a location, because its node lives under the
    // location node of that text.
    if (route.isEmpty() || location.isEmpty())
        return;
    // In remove mode, a location that was never filed stops the route pass without any change.
    const NodeRef locationNode = m_groups->findNodeOfType(ActivityGroupTypeLocation, location);
    if (!locationNode)
        return;
    const NodeRef node =
        observeObjectAndAddToRootNode(locationNode, ActivityGroupTypeRoute, route, route, 0, &activity);
    // The filter compares the activity's combined location-and-route key with the same localized
    // "location, route" format.
    if (node && m_observationMode == ObservationAdd && !node->predicate())
        node->setPredicate(equalTo(QStringLiteral("trimmedLocationAndRoute"),
                                   platform::localizedFormat(QStringLiteral("METR_LOC:%@, %@"), location, route)));
}

// ---- bands ----

void Groups::observeObjectDistance(const platform::Object* object, double distance, ActivityGroupType groupType,
                                   int sortType, double unitFactor, double distanceFactor,
                                   const QString& titleFormatKey, const QString& valueUnit)
{
    double width = 0.0;
    long step = 0;
    // The band function returns the band index and fills in the band width and the title step. The
    // bounds are index × width and (index + 1) × width. For example, index 2 with width 5 gives 10
    // and 15, value "KM-10-15", and the range distance >= 10 AND distance < 15.
    const long index = TarvikDistanceGroupBand(&width, &step, distance, unitFactor, distanceFactor);
    const double lower = double(index) * width;
    const double upper = double(index + 1) * width;
    const NodeRef node = observeObjectForType(
        groupType, platform::stringWithFormat(QStringLiteral("%@-%.0f-%.0f"), valueUnit, lower, upper),
        platform::localizedFormat(titleFormatKey, index * step, (index + 1) * step),
        qint64(std::trunc(unitFactor * lower)), object, sortType);
    if (node && m_observationMode == ObservationAdd && !node->predicate())
        node->setPredicate(rangePredicate(QStringLiteral("distance"), lower, upper));
}

void Groups::observeActivityDistance(const Activity& activity, double distance)
{
    // Zero, negative and NaN distances are skipped, since !(d > 0) is true for NaN too. This is
    // also what keeps an absent old value from being removed.
    if (!(distance > 0.0))
        return;
    // The same band function serves both units, and only the factor, title key and value prefix
    // differ.
    if (m_metricUnitsForDistance)
        observeObjectDistance(&activity, distance, ActivityGroupTypeDistance, ActivityGroupTypeDistance, 1.0, 1.0,
                              QStringLiteral("GRP:%ld - %ld km"), QStringLiteral("KM"));
    else
        observeObjectDistance(&activity, distance, ActivityGroupTypeDistance, ActivityGroupTypeDistance, kFilingMileLength,
                              1.0, QStringLiteral("GRP:%ld - %ld mi."), QStringLiteral("MI"));
}

void Groups::observeActivityDuration(const Activity& activity, double duration)
{
    // As with distance, non-positive or NaN durations have no band.
    if (!(duration > 0.0))
        return;
    double width = 0.0;
    long step = 0;
    QString titleFormat;
    // The band function also supplies the title format. The value has no unit prefix, and the sort
    // key is the truncated lower bound.
    const long index = TarvikDurationGroupBand(&width, &step, &titleFormat, duration, 1.0);
    const double lower = double(index) * width;
    const double upper = double(index + 1) * width;
    const NodeRef node = observeObjectForType(
        ActivityGroupTypeDuration, platform::stringWithFormat(QStringLiteral("%.0f-%.0f"), lower, upper),
        platform::localizedStringWithFormat(titleFormat, index * step, (index + 1) * step), qint64(std::trunc(lower)),
        &activity);
    if (node && m_observationMode == ObservationAdd && !node->predicate())
        node->setPredicate(rangePredicate(QStringLiteral("duration"), lower, upper));
}

// ---- rating, tags, equipment ----

void Groups::observeObjectRating(const platform::Object* object, std::optional<double> rating)
{
    static const std::array<QString, 6> kTitles{
        QStringLiteral("GRP:Not rated"),        QStringLiteral("GRP:Rating-1-Star"),
        QStringLiteral("GRP:Rating-2-Stars"),   QStringLiteral("GRP:Rating-3-Stars"),
        QStringLiteral("GRP:Rating-4-Stars"),   QStringLiteral("GRP:Rating-5-Stars")};
    const double value = rating.value_or(0.0);
    // A missing or NaN rating counts as 0 stars. Other values are truncated and clamped to 0..5,
    // so 3.7 gives 3, 7 gives 5 and -1 gives 0.
    const qint64 stars = std::isnan(value) ? 0 : qint64(std::clamp(std::trunc(value), 0.0, 5.0));
    // The sort key is 5 - stars, so five stars gives 0 and unrated gives 5.
    const NodeRef node = observeObjectForType(ActivityGroupTypeRating, QString::number(stars),
                                              platform::localized(kTitles[std::size_t(stars)]), 5 - stars, object);
    if (!node || m_observationMode != ObservationAdd || node->predicate())
        return;
    const QString keyPath = QStringLiteral("rating");
    // The unrated node also matches activities with no rating at all.
    if (stars == 0)
        node->setPredicate(CompoundPredicate::orPredicate({equalTo(keyPath, stars), equalTo(keyPath, QVariant())}));
    else
        node->setPredicate(equalTo(keyPath, stars));
}

void Groups::observeObjectTags(const platform::Object* object, const QStringList& tags)
{
    // Each tag is its own node, using the tag as both value and title.
    for (const QString& tag : tags) {
        const NodeRef node = observeObjectForType(ActivityGroupTypeTag, tag, tag, 0, object);
        if (node && m_observationMode == ObservationAdd && !node->predicate())
            node->setPredicate(containing(QStringLiteral("tags"), tag));
    }
}

void Groups::observeObjectEquipmentIds(const platform::Object* object, const QStringList& equipmentIds)
{
    // The retired flag is read once for the whole list.
    const bool showsRetired = isRootNodeVisible(ActivityGroupRootNodeEquipmentShowRetired);
    for (const QString& equipmentId : equipmentIds) {
        const std::optional<EquipmentItemSummary> item =
            m_tarvikEquipment ? m_tarvikEquipment->findEquipmentWithId(equipmentId) : std::nullopt;
        // Retired items are left out unless the show-retired bit is set. Items the equipment store
        // does not know are always filed.
        if (item && item->retired && !showsRetired)
            continue;
        // The node's value and title are the item's name, or the id when the item is unknown,
        // while its filter always tests the id.
        const QString name = item ? item->name : equipmentId;
        const NodeRef node = observeObjectForType(ActivityGroupTypeEquipment, name, name, 0, object);
        if (node && m_observationMode == ObservationAdd && !node->predicate())
            node->setPredicate(containing(QStringLiteral("equipmentIds"), equipmentId));
    }
}
