// The main window's new-activity and duplicate sheets: the type and place a new activity starts
// with, what Add and Cancel remember and add, and the date a copy is made on.

#include "DocumentMainWindowFixture.h"

#include "src/app/DuplicateActivitySheetController.h"
#include "src/app/NewActivitySheetController.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"

using namespace platform;
using tarvik::test::DocumentMainWindowTest;

namespace {

// Adds sheet helpers to the main-window fixture. The remembered values live in the document
// preferences as a CodedDictionary under the "last new" keys.
class NewActivitySheetTest : public DocumentMainWindowTest {
protected:
    // Shows the sheet through the main window and returns the controller the window then holds, so
    // each call opens a sheet anew.
    NewActivitySheetController& openNewActivitySheet()
    {
        main->showNewActivityWindow();
        NewActivitySheetController* sheet = main->newActivitySheetController();
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }
    // remember() replaces the whole stored dictionary with exactly the given keys. remembered()
    // reads it back as an optional.
    void remember(const CodedDictionary& info) { doc.data->preferences()->setLastNewObjectInfo(info); }
    std::optional<CodedDictionary> remembered() const { return doc.data->preferences()->lastNewObjectInfo(); }
};

// Starts the fixture's document from TarvikData::makeNew() instead of the fixture's usual data.
// `fresh` keeps a handle so the test can check the document starts with no activities.
class FreshDocumentNewActivityTest : public NewActivitySheetTest {
protected:
    TarvikData::Ref initialData() override
    {
        fresh = TarvikData::makeNew();
        return fresh;
    }
    TarvikData::Ref fresh;
};

} // namespace

// A new document with nothing remembered offers "Biking" as the first type.
TEST_F(FreshDocumentNewActivityTest, TheFirstNewActivityIsABikeRide)
{
    ASSERT_TRUE(fresh->activities().isEmpty());
    main->showNewActivityWindow();
    ASSERT_NE(main->newActivitySheetController(), nullptr);
    EXPECT_EQ(main->newActivitySheetController()->activity()->activityTypeId(), QStringLiteral("Biking"));
}

TEST_F(NewActivitySheetTest, ARememberedTypeDeletedSinceFallsBackToTheFirstUsedType)
{
    TarvikActivityTypes& types = *doc.data->activityTypeStore();
    // Raising Hiking's usage counter makes at least one type count as used, so the fallback list
    // is not empty.
    types.activityTypeForId(QStringLiteral("Hiking"))->increaseActivityUsageCounterBy(1);
    const auto used = types.usedTypesInActivities(true, false);
    ASSERT_TRUE(used && !used->isEmpty());
    TarvikActivityType::Ref unused;
    // Ends with the last type, in items() order, that is not among the used ones.
    for (const TarvikActivityType::Ref& type : types.items())
        if (!used->contains(type))
            unused = type;
    ASSERT_TRUE(unused);
    const QString unusedId = unused->uniqueId();
    remember({{kTarvikDocumentPreferencesLastNewActivityTypeIdKey, CodedValue(unusedId)}});
    EXPECT_EQ(openNewActivitySheet().activity()->activityTypeId(), unusedId) << "while the type exists";
    // Cancel adds nothing and stores nothing, so the remembered unused id is still in place when
    // the sheet opens again.
    openNewActivitySheet().cancelAddingActivity(ActionArgument());
    settle();

    // The remembered id now names no type, so the next sheet must fall back to the first type of
    // usedTypesInActivities(true, false).
    ASSERT_TRUE(types.removeTypes({unused}));
    EXPECT_EQ(openNewActivitySheet().activity()->activityTypeId(), used->first()->uniqueId());
}

TEST_F(NewActivitySheetTest, AddPlacesTheActivityAtTheRememberedCityAndRemembersItsValues)
{
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    ASSERT_TRUE(index);
    // The city's coordinate from the country index. The test later expects the added activity's
    // start and end to lie exactly on it.
    const auto munich = index->coordinateForCountryCode(QStringLiteral("DEU"), QStringLiteral("Bayern"), QString::fromUtf8("München"));
    ASSERT_TRUE(munich);
    // Everything the sheet reads on opening. The route is stored as an integer instead of text, to
    // show that such an entry is ignored.
    remember({{kTarvikDocumentPreferencesLastNewActivityTypeIdKey, CodedValue(QStringLiteral("Running"))},
              {kTarvikDocumentPreferencesLastNewRegionCountryCodeKey, CodedValue(QStringLiteral("DEU"))},
              {kTarvikDocumentPreferencesLastNewRegionDivisionKey, CodedValue(QStringLiteral("Bayern"))},
              {kTarvikDocumentPreferencesLastNewRegionCityKey, CodedValue(QString::fromUtf8("München"))},
              {kTarvikDocumentPreferencesLastNewLocationKey, CodedValue(QStringLiteral("Englischer Garten"))},
              // Not a text: a damaged entry is skipped, and removed once the next values are stored.
              {kTarvikDocumentPreferencesLastNewRouteKey, CodedValue(qint64(7))}});
    // Counted so the test can check that exactly one activity is added.
    const qsizetype before = doc.data->activities().size();

    NewActivitySheetController& sheet = openNewActivitySheet();
    const std::shared_ptr<Activity> added = sheet.activity();
    EXPECT_EQ(added->activityTypeId(), QStringLiteral("Running"));
    EXPECT_EQ(added->regionInfoCity(), QString::fromUtf8("München"));
    EXPECT_EQ(added->location(), QStringLiteral("Englischer Garten"));
    // The integer route entry is skipped, so the new activity has no route.
    EXPECT_EQ(added->route(), std::nullopt);
    // Changed after the sheet opened, so the test can see that Add stores the activity's values at
    // that moment, not the ones read on opening.
    added->setActivityTypeId(QStringLiteral("Hiking")); // as the inspector would
    sheet.doneAddingActivity(ActionArgument());
    settle();

    EXPECT_EQ(main->newActivitySheetController(), nullptr) << "released once closed";
    ASSERT_EQ(doc.data->activities().size(), before + 1);
    EXPECT_TRUE(doc.data->activities().contains(added));
    // Both ends are set to the city's coordinate: the latitude is checked on the start and the
    // longitude on the end.
    ASSERT_TRUE(added->hasStartEndLocation());
    EXPECT_DOUBLE_EQ(added->startLocation()->latitude(), munich->latitude());
    EXPECT_DOUBLE_EQ(added->endLocation()->longitude(), munich->longitude());
    EXPECT_EQ(doc.data->undoManager()->undoActionName(), platform::localized(QStringLiteral("UNDO:New Activity")));

    // value_or gives an empty dictionary, so missing info fails the checks below instead of
    // throwing.
    const CodedDictionary info = remembered().value_or(CodedDictionary());
    EXPECT_EQ(info.value(kTarvikDocumentPreferencesLastNewActivityTypeIdKey).toString(), QStringLiteral("Hiking"));
    EXPECT_EQ(info.value(kTarvikDocumentPreferencesLastNewRegionCityKey).toString(), QString::fromUtf8("München"));
    // The route entry is dropped, not kept, when the activity has no route.
    EXPECT_FALSE(info.contains(kTarvikDocumentPreferencesLastNewRouteKey)) << "no route: the key goes";
}

// Edits made in the sheet are thrown away. The stored dictionary is compared whole and is still
// exactly the one remembered.
TEST_F(NewActivitySheetTest, CancelRemembersNothingAndAddsNothing)
{
    remember({{kTarvikDocumentPreferencesLastNewLocationKey, CodedValue(QStringLiteral("Harbour"))}});
    const qsizetype before = doc.data->activities().size();
    NewActivitySheetController& sheet = openNewActivitySheet();
    sheet.activity()->setLocation(QStringLiteral("Somewhere else"));
    sheet.activity()->setActivityTypeId(QStringLiteral("Swimming"));
    sheet.cancelAddingActivity(ActionArgument());
    settle();

    EXPECT_EQ(main->newActivitySheetController(), nullptr);
    EXPECT_EQ(doc.data->activities().size(), before);
    EXPECT_EQ(remembered(), (CodedDictionary{{kTarvikDocumentPreferencesLastNewLocationKey, CodedValue(QStringLiteral("Harbour"))}}));
}

TEST_F(NewActivitySheetTest, AnUndatedActivityIsDuplicatedOnTheCurrentDateAndCancelMakesNoCopy)
{
    main->setCurrentActivitySelection({doc.undated});
    settle();
    ASSERT_EQ(main->currentActivity(), doc.undated);
    // The action must be enabled for the undated activity before the test tries it.
    ASSERT_TRUE(mainWindowValidates(QStringLiteral("duplicateActivity:")));
    const qsizetype before = doc.data->activities().size();

    // The first sheet is cancelled: it is released and no copy is made. The second one duplicates.
    main->duplicateActivity();
    ASSERT_NE(main->duplicateActivitySheetController(), nullptr);
    main->duplicateActivitySheetController()->cancel();
    settle();
    EXPECT_EQ(main->duplicateActivitySheetController(), nullptr);
    EXPECT_EQ(doc.data->activities().size(), before);

    main->duplicateActivity();
    DuplicateActivitySheetController* sheet = main->duplicateActivitySheetController();
    ASSERT_NE(sheet, nullptr);
    const Date offered = sheet->date();
    // For an activity without a date, the sheet offers today.
    EXPECT_EQ(offered, Date::now());
    sheet->duplicate();
    settle();
    ASSERT_EQ(doc.data->activities().size(), before + 1);
    bool copied = false;
    // The copy is any activity other than the undated original that carries the offered date. The
    // `||` keeps `copied` true once found.
    for (const auto& activity : doc.data->activities())
        copied = copied || (activity != doc.undated && activity->date() == offered);
    EXPECT_TRUE(copied) << "the copy carries the date the sheet offered";
}

TEST_F(NewActivitySheetTest, TheSheetsAreOfferedOnlyOutsideTheEditorAndTheDashboard)
{
    main->setCurrentActivitySelection({doc.activities[1]});
    settle();
    EXPECT_TRUE(mainWindowValidates(QStringLiteral("showNewActivityWindow:")));
    EXPECT_TRUE(mainWindowValidates(QStringLiteral("duplicateActivity:")));
    // The dashboard disables both actions as soon as the preference changes, with no settle before
    // the check.
    doc.data->preferences()->setDashboardVisible(true);
    EXPECT_FALSE(mainWindowValidates(QStringLiteral("showNewActivityWindow:")));
    EXPECT_FALSE(mainWindowValidates(QStringLiteral("duplicateActivity:")));
    doc.data->preferences()->setDashboardVisible(false);
    // Settled after hiding the dashboard, before the selection changes. An empty selection then
    // disables only duplicating.
    settle();
    main->setCurrentActivitySelection({});
    settle();
    EXPECT_FALSE(mainWindowValidates(QStringLiteral("duplicateActivity:"))) << "no current activity";
    EXPECT_TRUE(mainWindowValidates(QStringLiteral("showNewActivityWindow:")));
}
