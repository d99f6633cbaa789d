/*
 * Makes detached copies of activities for a background worker by archiving each one and
 * unarchiving the result. Each copy then uses this object as its document. The first time an
 * activity type is met, it is frozen into a table. Each snapshot loads its track through a weak
 * reference to the original.
 */
#include "src/core/calc/TarvikActivitySnapshots.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

TarvikActivitySnapshots::TarvikActivitySnapshots(TarvikAthlete* athleteClone) : m_athlete(athleteClone)
{
    // Done before any snapshot, since snapshotOf archives and unarchives Activity objects.
    Activity::registerCoding();
}

TarvikActivitySnapshots::~TarvikActivitySnapshots() = default;

void TarvikActivitySnapshots::freezeTypeOf(const Activity& activity)
{
    const QString typeId = activity.activityTypeId().value_or(QString());
    // The first activity seen with a type id decides the frozen entry; activities without a type
    // id add none.
    if (typeId.isEmpty() || m_types.types.contains(typeId))
        return;
    std::shared_ptr<ActivityTypeInfo> type = activity.activityType();
    // The document's own types are copied; another kind of type is read as it is.
    if (const auto documentType = std::dynamic_pointer_cast<TarvikActivityType>(type))
        type = documentType->copy();
    m_types.types.insert(typeId, std::move(type));
}

std::optional<TarvikActivitySnapshot> TarvikActivitySnapshots::snapshotOf(const platform::Ref<Activity>& activity)
{
    if (!activity)
        return std::nullopt;
    freezeTypeOf(*activity);
    // The activity's own archive (without its track) is a complete, independent copy.
    platform::Ref<Activity> copy;
    try {
        const QByteArray archive = platform::KeyedArchiver::archivedData(platform::CodedValue(activity));
        copy = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("Activity")}, archive)
                   .objectAs<Activity>();
    } catch (const std::exception&) {
        // A failed archive or unarchive is handled like a null copy: logged, and no snapshot.
        copy.reset();
    }
    if (!copy) {
        platform::logLine(QStringLiteral("Background Processor: Could not copy activity %1").arg(activity->uniqueId()));
        return std::nullopt;
    }
    // The copy's athlete and activity types now resolve through this object.
    copy->setTarvikData(this);
    // Weak, so a pending snapshot does not keep the original activity alive.
    std::weak_ptr<Activity> original = activity;
    return TarvikActivitySnapshot{activity->uniqueId(), std::move(copy), [original]() -> TrackRef {
                                      const platform::Ref<Activity> strong = original.lock();
                                      return strong ? strong->trackOrLoadedTrackData() : nullptr;
                                  }};
}
