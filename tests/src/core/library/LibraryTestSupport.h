#pragma once

// Stand-ins and helpers for the library tests: a document that answers activities
// by id and the activity types, the distance units of the shared preferences, and
// archives of stores through our own archiver and from fixtures.

#include "src/core/library/LibraryRegistration.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"

#include "support/TestData.h"
#include "framework/common/AppPreferences.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QFile>
#include <QHash>

// A document with activities by id and, when set, a store of activity types.
class FakeLibraryDocument : public ActivityDocument {
public:
    QHash<QString, platform::Ref<Activity>> activities;
    platform::Ref<TarvikActivityTypes> types;

    ActivityTrackLoader* trackCoordinator() override { return nullptr; }
    const ActivityEquipmentStore* equipment() const override { return nullptr; }
    TarvikAthlete* athlete() const override { return nullptr; }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString&) const override { return false; }
    const ActivityTypeDirectory* activityTypes() const override
    {
        return types ? types->activityTypeDirectory() : nullptr;
    }
    std::shared_ptr<Activity> activityWithId(const QString& uniqueId) const override
    {
        return activities.value(uniqueId);
    }

    // Adds an activity of that distance (m) and duration (s); answers its id.
    QString add(std::optional<double> distance, std::optional<double> duration)
    {
        auto activity = std::make_shared<Activity>();
        activity->setDistance(distance);
        activity->setDuration(duration);
        activities.insert(activity->uniqueId(), activity);
        return activity->uniqueId();
    }
};

// Distances in kilometres or miles while it lives.
class ScopedDistanceUnits {
public:
    explicit ScopedDistanceUnits(bool kilometres) : m_saved(AppPreferences::sharedPreferences().unitOptions())
    {
        const qint64 options = kilometres ? (m_saved | UnitOptionDistance) : (m_saved & ~qint64(UnitOptionDistance));
        AppPreferences::sharedPreferences().setUnitOptions(options);
    }
    ~ScopedDistanceUnits() { AppPreferences::sharedPreferences().setUnitOptions(m_saved); }

private:
    qint64 m_saved;
};

inline QByteArray archivedStore(const platform::Ref<TarvikActivityTypes>& store)
{
    return platform::KeyedArchiver::archivedData(platform::CodedValue(store), QStringLiteral("activityTypes"));
}

inline platform::Ref<TarvikActivityTypes> storeFromArchive(const QByteArray& data)
{
    registerLibraryClasses();
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikActivityTypes")}, data,
                                                                QStringLiteral("activityTypes"))
        .objectAs<TarvikActivityTypes>();
}

inline QByteArray libraryFixture(const QString& name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("library/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList idsOf(const TarvikActivityTypes::TypeList& types)
{
    QStringList ids;
    for (const auto& type : types)
        ids << type->uniqueId();
    return ids;
}
