#pragma once

// Helpers for the athlete tests: local dates, entries, an athlete with an undo manager,
// archives of athletes through our own archiver and from fixtures.

#include "LibraryTestSupport.h"

#include "src/core/library/TarvikAthlete.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

#include <QDateTime>
#include <gtest/gtest.h>

using Entry = TarvikAthleteWeightHistoryItem;
using EntryRef = TarvikAthleteWeightHistoryItem::Ref;

// A moment in the user's time zone.
inline platform::Date localDate(int year, int month, int day, int hour = 8, int minute = 0)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

inline EntryRef entryOn(platform::Date date, AthleteLogNumber weight = {}, AthleteLogNumber resting = {},
                        AthleteLogNumber maximum = {})
{
    return std::make_shared<Entry>(date, weight, resting, maximum, AthleteLogNumber());
}

inline QByteArray archivedAthlete(const platform::Ref<TarvikAthlete>& athlete)
{
    return platform::KeyedArchiver::archivedData(platform::CodedValue(athlete), QStringLiteral("athlete"));
}

inline platform::Ref<TarvikAthlete> athleteFromArchive(const QByteArray& data, platform::Error* error = nullptr)
{
    registerLibraryClasses();
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikAthlete")}, data,
                                                                QStringLiteral("athlete"), error)
        .objectAs<TarvikAthlete>();
}

// Counts the bulk-addition notifications of one athlete.
struct BulkNotifications {
    explicit BulkNotifications(const TarvikAthlete& athlete)
        : will(platform::NotificationCenter::defaultCenter().observe(
              kTarvikDataWillAddMultipleAthleteLogEntriesNotificationName, &athlete,
              [this](const platform::Notification&) { ++willCount; })),
          did(platform::NotificationCenter::defaultCenter().observe(
              kTarvikDataDidAddMultipleAthleteLogEntriesNotificationName, &athlete,
              [this](const platform::Notification&) {
                  EXPECT_EQ(didCount, willCount - 1) << "the did-add notification follows its will-add";
                  ++didCount;
              }))
    {
    }
    int willCount = 0;
    int didCount = 0;
    platform::NotificationObservation will;
    platform::NotificationObservation did;
};

// A document's athlete with an undo manager whose groups the test opens and closes.
class AthleteWithUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        undo.setGroupsByEvent(false);
        athlete->setUndoManager(&undo);
    }
    void TearDown() override { athlete->setUndoManager(nullptr); }

    // One user action: a top-level undo group around `edit`.
    template <class Edit>
    void act(Edit edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
    }

    platform::UndoManager undo;
    platform::Ref<TarvikAthlete> athlete = std::make_shared<TarvikAthlete>();
};

inline void PrintTo(const AthleteLogNumber& value, std::ostream* out)
{
    if (value.isInteger())
        *out << value.toInteger();
    else if (value.isFloating())
        *out << value.toDouble() << " (floating)";
    else
        *out << "none";
}
