/*
 * Registers the data object as a key-value observer on every activity, on each activity's weather,
 * on the athlete, on its own id sets and on the auxiliary download states, using the tables in
 * TarvikDataObservedKeys. observeValueForKeyPath routes each change by object type and context. An
 * activity change first runs the step its table entry names, then a common tail: it stamps the
 * modified date, marks the summary dirty, schedules the delayed custom-groups recount, updates the
 * usage counters, names and registers the undo, and posts the property-changed notification.
 * startObservingData must set m_observingData before anything else, because the per-activity and
 * athlete entry points do nothing while it is false.
 */
#include "src/core/data/TarvikData.h"
#include "src/core/data/TarvikDataObservedKeys.h"

#include "src/core/calc/ActivityEffort.h"
#include "src/core/calc/TarvikSegments.h"
#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/library/TarvikEvents.h"
#include "src/core/model/WeatherData.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/ConcurrentPerform.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"
#include "platform/core/VariantNumbers.h"

#include <QThread>

using Data = TarvikData;
using ObservedKey = TarvikDataObservedKey;

namespace {

// Asks for both the old and the new value in each change. The undo registration and the group and
// counter updates need both.
constexpr platform::ObservingOptions kOldAndNew = platform::ObservingOptionOld | platform::ObservingOptionNew;
// The delay passed to MainQueue::after before the custom groups are recounted.
constexpr double kCustomGroupsUpdateDelay = 3.0;

// Numbers and the flags of the options (booleans).
bool isNumber(const QVariant& value)
{
    // Booleans count as numbers so that the option flags, which are typed Number in the key table,
    // pass the class check.
    return platform::isNumberVariant(value) || value.typeId() == QMetaType::Bool;
}

// The value when it has the class the key expects; absent otherwise.
QVariant checked(const QVariant& value, ObservedKey::ValueClass valueClass)
{
    // For Any the only test is validity. An invalid value fails every other class too, because its
    // meta type matches none of them.
    bool fits = value.isValid();
    switch (valueClass) {
    case ObservedKey::ValueClass::Any:
        break;
    case ObservedKey::ValueClass::String:
        fits = value.metaType() == QMetaType::fromType<QString>();
        break;
    case ObservedKey::ValueClass::Date:
        fits = value.metaType() == QMetaType::fromType<platform::Date>();
        break;
    case ObservedKey::ValueClass::Number:
        fits = isNumber(value);
        break;
    case ObservedKey::ValueClass::Array:
        fits = value.metaType() == QMetaType::fromType<QStringList>() ||
               value.metaType() == QMetaType::fromType<QVariantList>();
        break;
    }
    // For example, a number arriving for "location", a String key, becomes absent. groupsUpdate
    // then sees only the other side of the change.
    return fits ? value : QVariant();
}

std::optional<QString> optionalString(const QVariant& value)
{
    // An absent value gives nullopt, never an empty string. The index and propagation calls can
    // therefore tell "no value" apart from "".
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

// ---- starting and ending observation ----

void Data::startObservingActivity(Activity& activity)
{
    // Observers are added only when entry succeeds. A second call, or a call while data is not
    // observed, registers nothing twice.
    if (enterObservedActivity(activity))
        addActivityObservations(activity);
}

bool Data::enterObservedActivity(Activity& activity)
{
    // Rejecting an activity already in the set keeps the observer registrations from being
    // doubled.
    if (!m_observingData || m_observedActivities.contains(&activity))
        return false;
    m_observedActivities.insert(&activity);
    activity.setTarvikData(this);
    // Keeps the weather object that was actually observed. Removal then uses this same object even
    // if the activity's weather is replaced later.
    if (const platform::Ref<TarvikWeatherData>& weather = activity.weatherData())
        m_observedWeather.insert(&activity, weather);
    return true;
}

// Touches only the activity and its weather, so activities can be set up side by side.
void Data::addActivityObservations(Activity& activity)
{
    for (const ObservedKey& key : tarvikDataObservedActivityKeys())
        activity.addObserver(this, key.key, kOldAndNew, key.context);
    if (const platform::Ref<TarvikWeatherData>& weather = activity.weatherData())
        for (const TarvikDataObservedContext& key : tarvikDataObservedWeatherKeys())
            weather->addObserver(this, key.key, kOldAndNew, key.context);
}

void Data::stopObservingActivity(Activity& activity)
{
    // An activity that was never entered is left untouched.
    if (!m_observedActivities.remove(&activity))
        return;
    for (const ObservedKey& key : tarvikDataObservedActivityKeys())
        activity.removeObserver(this, key.key, key.context);
    if (const platform::Ref<TarvikWeatherData> weather = m_observedWeather.take(&activity))
        for (const TarvikDataObservedContext& key : tarvikDataObservedWeatherKeys())
            weather->removeObserver(this, key.key, key.context);
    // Clears the back-pointer only while it still points at this data, so another owner's link
    // survives.
    if (activity.tarvikData() == this)
        activity.setTarvikData(nullptr);
}

void Data::startObservingAthlete()
{
    // Does nothing before data observation starts, on a second call, or when there is no athlete.
    if (!m_observingData || m_observingAthlete || !m_athlete)
        return;
    m_observingAthlete = true;
    for (const TarvikDataObservedContext& key : tarvikDataObservedAthleteKeys())
        m_athlete->addObserver(this, key.key, kOldAndNew, key.context);
}

void Data::stopObservingAthlete()
{
    if (!m_observingAthlete)
        return;
    // Cleared before the observers are removed, which makes a repeated call a no-op.
    m_observingAthlete = false;
    for (const TarvikDataObservedContext& key : tarvikDataObservedAthleteKeys())
        m_athlete->removeObserver(this, key.key, key.context);
}

void Data::startObservingAdditionalData()
{
    if (m_observingAdditionalData)
        return;
    // The id sets are observed on this object itself. The download states are observed only when
    // auxiliary properties exist.
    m_observingAdditionalData = true;
    for (const TarvikDataObservedContext& key : tarvikDataObservedIdSetKeys())
        addObserver(this, key.key, kOldAndNew, key.context);
    if (m_auxiliaryProperties)
        for (const TarvikDataObservedContext& key : tarvikDataObservedDownloadStateKeys())
            m_auxiliaryProperties->addObserver(this, key.key, kOldAndNew, key.context);
}

void Data::stopObservingAdditionalData()
{
    if (!m_observingAdditionalData)
        return;
    m_observingAdditionalData = false;
    for (const TarvikDataObservedContext& key : tarvikDataObservedIdSetKeys())
        removeObserver(this, key.key, key.context);
    if (m_auxiliaryProperties)
        for (const TarvikDataObservedContext& key : tarvikDataObservedDownloadStateKeys())
            m_auxiliaryProperties->removeObserver(this, key.key, key.context);
}

void Data::startObservingData()
{
    if (m_observingData)
        return;
    // Must be set before the entry loop, because enterObservedActivity refuses every activity
    // while this flag is false.
    m_observingData = true;
    // Hundreds of thousands of registrations for a large log: they are made on every core.
    std::vector<Activity*> entered;
    entered.reserve(size_t(m_activities.size()));
    // Entry stays on this thread because it changes the shared activity and weather sets. Only the
    // per-activity registration below runs in parallel.
    for (const ActivityRef& activity : std::as_const(m_activities))
        if (enterObservedActivity(*activity))
            entered.push_back(activity.get());
    // Runs one index per entered activity over at least one thread. The outer lambda yields the
    // body that each index runs.
    platform::concurrentPerform(qsizetype(entered.size()), std::max(QThread::idealThreadCount(), 1),
                                [&]() -> platform::ConcurrentBody {
                                    return [&](qsizetype index) { addActivityObservations(*entered[size_t(index)]); };
                                });
    // The athlete and the other libraries start only after every activity is registered.
    startObservingAthlete();
    m_equipment->startObservingData();
    m_activityTypes->startObservingData();
    m_events->startObservingData();
    if (m_segments)
        m_segments->startObservingData();
    startObservingAdditionalData();
}

void Data::stopObservingData()
{
    if (!m_observingData)
        return;
    // Each activity is removed through the same path as a single removal, which also ends its
    // weather observation and clears its back-pointer.
    for (const ActivityRef& activity : std::as_const(m_activities))
        stopObservingActivity(*activity);
    stopObservingAthlete();
    if (m_equipment)
        m_equipment->stopObservingData();
    if (m_activityTypes)
        m_activityTypes->stopObservingData();
    if (m_events)
        m_events->stopObservingData();
    if (m_segments)
        m_segments->stopObservingData();
    stopObservingAdditionalData();
    // Cleared last, after all the parts have stopped.
    m_observingData = false;
}

// ---- the change handler ----

bool Data::isUndoing() const
{
    return m_undoManager && m_undoManager->isUndoing();
}

bool Data::isUndoingOrRedoing() const
{
    return m_undoManager && (m_undoManager->isUndoing() || m_undoManager->isRedoing());
}

// Only at the outermost level, so that an enclosing group names the whole step.
void Data::setActionName(const QString& name)
{
    // An empty name, or a call inside a nested undo group, leaves the current action name as it
    // is.
    if (m_undoManager && !name.isEmpty() && m_undoManager->groupingLevel() <= 1)
        m_undoManager->setActionName(name);
}

void Data::observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                  const platform::KeyValueChange& change, const void* context)
{
    // While undo is disabled, every change is dropped, including its notification.
    if (m_undoDisabled || !object)
        return;
    // Activities are matched by type first, so any activity change goes to the activity handler
    // whatever its context.
    if (auto* activity = dynamic_cast<Activity*>(object)) {
        handleActivityChange(*activity, keyPath, change, context);
        return;
    }
    if (isTarvikDataWeatherContext(context)) {
        handleWeatherChange(*object, keyPath, change);
        return;
    }
    // An athlete change needs the athlete still present. A birthday edit also marks the birthday
    // as no longer the default.
    if (context == &kTarvikDataAthleteChangeContext && m_athlete) {
        m_athlete->setIsDirty(true);
    } else if (context == &kTarvikDataAthleteBirthDayChangeContext && m_athlete) {
        m_athlete->setBirthDayIsDefault(false);
        m_athlete->setIsDirty(true);
    } else if (isTarvikDataOwnContext(context)) {
        setIsDirty(true);
    } else {
        // A context from none of the tables registers no undo.
        return;
    }
    // The undo step is registered against the changed object with the old value that came with the
    // change.
    registerUndoForKeyPath(keyPath, object->shared_from_this(), change.oldValue);
}

void Data::groupsUpdate(const Activity& activity, const QString& keyPath, const QVariant& oldValue,
                        const QVariant& newValue)
{
    // Skipped when both sides are absent, for example when both failed the class check.
    if (m_activityGroups && (oldValue.isValid() || newValue.isValid()))
        m_activityGroups->updateActivity(activity, keyPath, oldValue, newValue);
}

void Data::stressUpdate(Activity& activity)
{
    // During undo the stress level is left alone, because it is itself an observed key with its
    // own change record.
    if (isUndoing())
        return;
    // With no training intensity, the stress level is cleared rather than kept stale.
    if (const std::optional<double> intensity = activity.trainingIntensity())
        activity.setTrainingStressLevel(calculateTrainingStressLevelWithTrainingIntensity(
            activity, *intensity, intensityAssignmentForActivity(activity)));
    else
        activity.setTrainingStressLevel(std::nullopt);
}

void Data::postPropertyChange(Activity& activity, const QString& keyPath)
{
    platform::NotificationCenter::defaultCenter().post(
        kTarvikDataDidChangeActivityPropertyNotificationName, this,
        {{kTarvikDataDidChangeActivityPropertyNotificationActivityKey,
          QVariant::fromValue(platform::ObjectRef(activity.shared_from_this()))},
         {kTarvikDataDidChangeActivityPropertyNotificationKeyPathKey, keyPath}});
}

void Data::handleActivityChange(Activity& activity, const QString& keyPath, const platform::KeyValueChange& change,
                                const void* context)
{
    // A context that is not an activity key gets no handling at all.
    const ObservedKey* key = tarvikDataObservedActivityKey(context);
    if (!key)
        return;
    // selectionOrderIndex only notifies. It stamps no date, dirties no summary and registers no
    // undo.
    if (key->step == ObservedKey::Step::NotifyOnly) {
        postPropertyChange(activity, keyPath);
        return;
    }
    const QVariant oldValue = checked(change.oldValue, key->valueClass);
    const QVariant newValue = checked(change.newValue, key->valueClass);
    QString actionName;
    switch (key->step) {
    case ObservedKey::Step::TypeIndex:
        changeActivityTypeIdInIndexForActivity(activity, optionalString(oldValue), optionalString(newValue));
        groupsUpdate(activity, keyPath, oldValue, newValue);
        break;
    case ObservedKey::Step::LocationOrRoute:
        // Propagation to similar activities runs only when m_automaticallySettingLocationsOrRoute
        // is clear, outside undo and redo, with the preference on, and with a non-empty new value.
        if (!m_automaticallySettingLocationsOrRoute && !isUndoingOrRedoing() &&
            AppPreferences::sharedPreferences().applyLocationChangeToOtherActivities() && newValue.isValid() &&
            !newValue.toString().isEmpty()) {
            if (keyPath == QLatin1String("location"))
                setLocationForActivitiesSimilarTo(activity, optionalString(oldValue), optionalString(newValue));
            else
                setRouteForActivitiesSimilarTo(activity, optionalString(oldValue), optionalString(newValue));
        }
        groupsUpdate(activity, keyPath, oldValue, newValue);
        break;
    case ObservedKey::Step::Groups:
        groupsUpdate(activity, keyPath, oldValue, newValue);
        break;
    case ObservedKey::Step::DistanceOrDuration: {
        // Reads the activity's current figures, not the change values. For example, a distance of
        // 10000 over a duration of 3600 gives about 2.78. A zero or absent duration clears the
        // average speed instead of dividing by zero.
        const double duration = activity.duration().value_or(0.0);
        activity.setAverageSpeed(duration != 0.0 ? std::optional(activity.distance().value_or(0.0) / duration)
                                                 : std::nullopt);
        groupsUpdate(activity, keyPath, oldValue, newValue);
        if (keyPath == QLatin1String("duration"))
            stressUpdate(activity);
        break;
    }
    case ObservedKey::Step::Equipment:
        groupsUpdate(activity, keyPath, oldValue, newValue);
        // The equipment counters get the id lists before and after the change. An absent side
        // becomes an empty list.
        if (m_equipment && (oldValue.isValid() || newValue.isValid()))
            m_equipment->takeNoteOfEquipmentChangeForActivity(activity, oldValue.toStringList(),
                                                              newValue.toStringList());
        break;
    case ObservedKey::Step::Stress:
        stressUpdate(activity);
        break;
    case ObservedKey::Step::OptionRecalculation:
        // Undo and redo recalculate nothing: the records of the recalculation put its
        // figures and points back as they were (a trimmed track smooths differently).
        if (oldValue.toBool() != newValue.toBool() && !isUndoingOrRedoing()) {
            actionName = key->actionName;
            // Named before the recalculation runs, and again at the common step below.
            setActionName(actionName);
            const bool on = newValue.toBool();
            if (keyPath == QLatin1String("usesStopDetection"))
                activity.updateWithStopDetection(on);
            else if (keyPath == QLatin1String("usesElevationCorrection"))
                activity.updateWithElevationCorrection(on);
            else
                activity.updateWithOriginalLapData(on);
        }
        break;
    case ObservedKey::Step::ActionName:
        actionName = key->actionName;
        break;
    case ObservedKey::Step::RegionDivisionOrCity:
        groupsUpdate(activity, keyPath, oldValue, newValue);
        // Activities with no track, or with track flags but no coordinate information, take their
        // start and end from the city's coordinate.
        if (!isUndoing() && (!activity.hasTrackData() ||
                             (activity.hasTrackFlags() && !activity.hasTrackDataCoordinatesInformation())))
            activity.autoSetStartEndLocationToCityCoordinate();
        break;
    case ObservedKey::Step::None:
    case ObservedKey::Step::NotifyOnly:
        break;
    }

    const bool modifiedDate = keyPath == QLatin1String("modifiedDate");
    // A change to modifiedDate does not stamp the date again, since that would set the observed
    // key once more. Undo also keeps the restored date.
    if (!modifiedDate && !isUndoing())
        activity.setModifiedDate(platform::Date::now());
    activity.setSummaryIsDirty(true);
    // Each change restarts the delayed recount, so a burst of edits ends in one recount.
    scheduleCustomActivityGroupsUpdate();
    if (key->step == ObservedKey::Step::DistanceOrDuration && m_activityGroups) {
        // An absent old value counts as 0. For example, a distance changing from 5000 hands 5000
        // as the old distance and leaves the duration slot empty.
        const std::optional<double> old = oldValue.isValid() ? oldValue.toDouble() : 0.0;
        if (keyPath == QLatin1String("distance"))
            m_activityGroups->updateUsageCountersForActivity(activity, old, std::nullopt);
        else
            m_activityGroups->updateUsageCountersForActivity(activity, std::nullopt, old);
    }
    setActionName(actionName);
    registerUndoForKeyPath(keyPath, activity.shared_from_this(), change.oldValue);
    // Changes to modifiedDate are not posted.
    if (!modifiedDate)
        postPropertyChange(activity, keyPath);
}

void Data::handleWeatherChange(platform::Object& object, const QString& keyPath, const platform::KeyValueChange& change)
{
    auto* weather = dynamic_cast<TarvikWeatherData*>(&object);
    // A weather object with no activity is ignored.
    Activity* activity = weather ? weather->activity() : nullptr;
    if (!activity)
        return;
    if (!isUndoing())
        activity->setModifiedDate(platform::Date::now());
    activity->setSummaryIsDirty(true);
    setActionName(QStringLiteral("UNDO:Weather"));
    // The undo step targets the weather object, but the notification names its activity.
    registerUndoForKeyPath(keyPath, weather->shared_from_this(), change.oldValue);
    postPropertyChange(*activity, keyPath);
}

// ---- the delayed custom-groups recount ----

void Data::scheduleCustomActivityGroupsUpdate()
{
    // Cancelling the pending call makes the recount wait for the delay after the last change.
    m_customGroupsUpdate.cancel();
    // Holding only a weak reference keeps the delayed call from reaching a data object that has
    // since been destroyed.
    std::weak_ptr<Data> weak = selfRef();
    m_customGroupsUpdate = platform::MainQueue::after(
        kCustomGroupsUpdateDelay,
        [weak] {
            if (auto data = weak.lock())
                data->updateCustomActivityGroupsAfterDelay();
        },
        this);
}

void Data::updateCustomActivityGroupsAfterDelay()
{
    if (m_activityGroups)
        m_activityGroups->updateCustomGroupCountersForActivities(m_activities, ActivityGroupCountingSet);
}
