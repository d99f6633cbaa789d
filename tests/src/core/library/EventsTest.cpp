/*
 * Tests for the events list and its events: adding, removing and renaming under an undo manager,
 * setting the time of day, working with no undo manager, and reading and rewriting a legacy
 * archive fixture. The Events fixture turns off grouping by event, so every undo group comes from
 * step, and each undo() or redo() reverts or replays exactly one step. The archive tests register
 * the library and event coding first, then read named root keys from one fixture file.
 */
#include "DocumentPreferencesTestSupport.h"

#include "src/core/library/TarvikEvents.h"

#include "platform/core/Calendar.h"
#include "platform/core/Exception.h"
#include "platform/core/UndoManager.h"

namespace {

// One fixture file holds several root keys: "legacyNotes" and the damaged cases "damaged" and
// "wrongName".
constexpr const char* kEventsFixture = "events-legacy.archive";

// Every date is in May 2024 and goes through the current calendar, so expected and actual dates
// are built the same way and compare equal in any time zone.
platform::Date dateAt(int day, int hour, int minute, int second = 0)
{
    platform::DateComponents components;
    components.year = 2024;
    components.month = 5;
    components.day = day;
    components.hour = hour;
    components.minute = minute;
    components.second = second;
    return platform::Calendar::current().dateFromComponents(components);
}

class Events : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With grouping by event off, only the explicit begin/end pairs in step make groups, so
        // each undo() reverts one whole step.
        undo.setGroupsByEvent(false);
        events->setUndoManager(&undo);
        // The list is set up with the undo manager first and then starts observing its data, which
        // is what the undo tests below rely on.
        events->startObservingData();
    }
    // One undo group per step, as the application's events would make.
    template <class Step>
    void step(Step&& change)
    {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }

    platform::UndoManager undo;
    TarvikEvents::Ref events = std::make_shared<TarvikEvents>();
};

} // namespace

TEST_F(Events, AddingIsUndoneAndRedoneWithTheSameObservedEvent)
{
    const auto event = TarvikEvent::initWithDate(dateAt(3, 9, 0));
    ObservedValues items(*events, QStringLiteral("items"));
    step([&] { events->addEvent(event); });
    EXPECT_TRUE(events->isDirty());
    undo.undo();
    EXPECT_TRUE(events->items().isEmpty());
    undo.redo();
    ASSERT_EQ(events->items().size(), 1);
    EXPECT_EQ(events->items().first(), event);
    // Undo sends a removal and redo sends an insertion, so the observer sees three changes for one
    // add.
    EXPECT_EQ(items.kinds, (QList<platform::ChangeKind>{platform::ChangeKind::Insertion, platform::ChangeKind::Removal,
                                                         platform::ChangeKind::Insertion}));
    // Observed again: a rename after the redo is recorded.
    step([&] { event->setName(QStringLiteral("Race")); });
    // The redo observes the event again, so the rename is recorded and its undo restores the unset
    // name.
    undo.undo();
    EXPECT_FALSE(event->name());
}

TEST_F(Events, RemovingTwoIsUndoneTogether)
{
    const auto first = TarvikEvent::initWithDate(dateAt(1, 8, 0));
    const auto second = TarvikEvent::initWithDate(dateAt(2, 8, 0));
    step([&] {
        events->addEvent(first);
        events->addEvent(second);
    });
    // Both removals are in one step, so a single undo brings back both events.
    step([&] { events->removeEvents({first, second}); });
    EXPECT_TRUE(events->items().isEmpty());
    undo.undo();
    EXPECT_EQ(events->items().size(), 2);
    EXPECT_TRUE(events->items().contains(first) && events->items().contains(second));
}

TEST_F(Events, PropertyChangesAreUndoneToTheOldValueOrNone)
{
    const auto event = TarvikEvent::initWithDate(dateAt(3, 9, 0));
    event->setName(QStringLiteral("Old"));
    step([&] { events->addEvent(event); });
    step([&] { event->setName(QStringLiteral("New")); });
    step([&] { event->setLocation(QStringLiteral("Park")); });
    // Undo goes newest first: the location goes back to unset, then the name goes back to "Old".
    undo.undo();
    EXPECT_FALSE(event->location());
    undo.undo();
    EXPECT_EQ(event->name(), QStringLiteral("Old"));
    undo.redo();
    EXPECT_EQ(event->name(), QStringLiteral("New"));
}

TEST_F(Events, TimeOfDayKeepsTheDayAndDropsSeconds)
{
    const auto event = TarvikEvent::initWithDate(dateAt(3, 9, 0));
    ObservedValues dates(*event, QStringLiteral("date"));
    // Only the hour and minute of the given date are used: day 20 at 17:45:30 becomes 17:45:00 on
    // day 3, with one date change observed.
    event->setTimeOfDay(dateAt(20, 17, 45, 30));
    EXPECT_EQ(event->date(), dateAt(3, 17, 45));
    EXPECT_EQ(dates.values.size(), 1);
}

TEST(EventsWithoutUndo, NothingIsRecordedAndTheListStaysClean)
{
    const auto events = std::make_shared<TarvikEvents>();
    events->startObservingData();
    const auto event = TarvikEvent::initWithDate(platform::Date(100.0));
    events->addEvent(event);
    event->setName(QStringLiteral("Ride"));
    events->removeEvents({event});
    // With no undo manager, adding, renaming and removing leave the list not dirty.
    EXPECT_FALSE(events->isDirty());
    EXPECT_TRUE(events->items().isEmpty());
}

TEST(EventsArchive, LegacyStyledNotesReadAsPlainTextAndAreSavedPlain)
{
    // Both registrations are needed before the events list and its parts can be decoded.
    registerLibraryClasses();
    TarvikEvents::registerCoding();
    platform::Error error;
    const auto events = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                            {QStringLiteral("TarvikEvents")}, libraryFixture(kEventsFixture), QStringLiteral("legacyNotes"), &error)
                            .objectAs<TarvikEvents>();
    ASSERT_TRUE(events) << error.localizedDescription().toStdString();
    ASSERT_EQ(events->items().size(), 2);
    // Notes stored in the legacy styled form come back as plain strings, and the second event also
    // keeps its all-day flag and its one-hour duration.
    EXPECT_EQ(events->items()[0]->notes(), QStringLiteral("Bring the bike"));
    EXPECT_EQ(events->items()[1]->notes(), QStringLiteral("plain"));
    EXPECT_TRUE(events->items()[1]->allDay());
    EXPECT_EQ(events->items()[1]->duration(), 3600.0);

    // Writing the list again stores the notes under the plain key, and no styled-text class name
    // appears in the bytes.
    const QByteArray saved = platform::KeyedArchiver::archivedData(platform::CodedValue(events), QStringLiteral("events"));
    EXPECT_TRUE(saved.contains("plainNotes"));
    EXPECT_FALSE(saved.contains("NSAttributedString"));
    const auto reread = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikEvents")}, saved,
                                                                             QStringLiteral("events"))
                            .objectAs<TarvikEvents>();
    EXPECT_EQ(reread->items()[0]->notes(), QStringLiteral("Bring the bike"));
    // The re-read event keeps the same notes and date as the one read from the legacy fixture.
    EXPECT_EQ(reread->items()[0]->date(), events->items()[0]->date());
}

TEST(EventsArchive, DamagedPartsAreDecodingErrors)
{
    registerLibraryClasses();
    TarvikEvents::registerCoding();
    for (const char* key : {"damaged", "wrongName"}) {
        platform::Error error;
        const auto events = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
            {QStringLiteral("TarvikEvents")}, libraryFixture(kEventsFixture), QString::fromLatin1(key), &error);
        // A damaged root gives a nil result and a non-zero error code, not a partly read list.
        EXPECT_TRUE(events.isNil()) << key;
        EXPECT_NE(error.code(), 0) << key;
    }
}
