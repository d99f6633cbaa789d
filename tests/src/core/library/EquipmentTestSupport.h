#pragma once

// Stand-ins for the equipment tests: the document's id, a store observed under an undo
// manager on a test clock, activities with distance and equipment, and the reminders
// scheduled with the application's notification centre.

#include "LibraryTestSupport.h"

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/TarvikEquipment.h"

#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/UserNotificationCenter.h"

#include <QDateTime>
#include <gtest/gtest.h>

inline const QString kTestDocumentId = QStringLiteral("5C3D2E1F-0A9B-4C8D-9E7F-6A5B4C3D2E1F");

class FakeDocumentIdSource : public DocumentIdSource {
public:
    std::optional<QString> id = kTestDocumentId;
    std::optional<QString> documentID() const override { return id; }
};

inline platform::Ref<Activity> equipmentActivity(std::optional<double> distance, const QStringList& equipmentIds = {},
                                                 std::optional<double> duration = 3600.0)
{
    auto activity = std::make_shared<Activity>();
    activity->setDistance(distance);
    activity->setDuration(duration);
    activity->setEquipmentIds(equipmentIds);
    return activity;
}

inline QByteArray archivedEquipment(const platform::Ref<TarvikEquipment>& store)
{
    return platform::KeyedArchiver::archivedData(platform::CodedValue(store), QStringLiteral("equipment"));
}

inline platform::Ref<TarvikEquipment> equipmentFromArchive(const QByteArray& data, platform::Error* error = nullptr)
{
    registerLibraryClasses();
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikEquipment")}, data,
                                                                QStringLiteral("equipment"), error)
        .objectAs<TarvikEquipment>();
}

// 12 March 2026, noon UTC; the clock stands still until advanced. Undo groups are made by
// `act`, one per user action.
class EquipmentTest : public ::testing::Test {
protected:
    EquipmentTest() : clock(platform::Date::fromDateTime(QDateTime(QDate(2026, 3, 12), QTime(12, 0), Qt::UTC)))
    {
        registerLibraryClasses();
        undo.setGroupsByEvent(false);
        store->setPreferences(preferences);
        store->setActivityTypes(types);
        store->setUndoManager(&undo);
        store->updateGroups();
        store->startObservingData();
    }
    ~EquipmentTest() override { reminders().removeAllScheduledNotifications(); }

    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    // A new item added to the store outside any undo group.
    Equipment::Ref addItem(const QString& name, std::optional<double> distance = std::nullopt)
    {
        const auto item = Equipment::equipmentNamed(name);
        item->setDistance(distance);
        act([&] { store->addEquipment(item); });
        return item;
    }

    static platform::UserNotificationCenter& reminders()
    {
        return platform::UserNotificationCenter::defaultUserNotificationCenter();
    }

    platform::ScopedManualClock clock;
    platform::UndoManager undo;
    std::shared_ptr<FakeDocumentIdSource> preferences = std::make_shared<FakeDocumentIdSource>();
    platform::Ref<TarvikActivityTypes> types = std::make_shared<TarvikActivityTypes>();
    platform::Ref<TarvikEquipment> store = std::make_shared<TarvikEquipment>();
};
