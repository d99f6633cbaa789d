/*
 * Tests the main window's search filter popover through a fixture that opens a window controller
 * over a test document, on one fake screen, with metric units and a manual clock. `run` moves that
 * clock frame by frame so animations and queued main-queue work finish. Tests drive the query
 * builder's field and operator popups and value field, the recent-search tokens and the clear
 * button. They then read back the search field text, the document activities the display
 * controller arranges, and the document's recent filters. TearDown closes an open popover, waits
 * out its fade, and restores units, toolbar defaults and screens.
 */
#include "tests/src/views/ViewsTestDocument.h"

#include "src/app/SearchQueryBuilderViewController.h"
#include "src/app/TarvikSearchFilterPredicateProducer.h"
#include "src/app/TarvikSearchFilterViewController.h"
#include "src/app/TarvikWindowController.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/views/ActivityCollectionBaseViewController.h"
#include "support/Screenshots.h"

#include "framework/common/AppPreferences.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/ui/TokenField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UiTestSupport.h"

#include <QPainter>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

class SearchFilterPopoverTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A single 1440×900 screen at scale 1.0, so window and popover placement do not depend on
        // the machine's displays.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
        // The units in force before this are kept in m_units and put back in TearDown.
        AppPreferences::sharedPreferences().setUnitOptions(kMetricUnitOptions);
        // The default toolbar, which holds the search field.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        doc.data->resetActivityGroups();
        controller = std::make_shared<TarvikWindowController>(doc.data, doc.data->preferencesRef());
        controller->window()->setFrame(QRectF(60, 80, 1100, 700));
        controller->window()->makeKeyAndOrderFront();
        // Drains queued main-thread work so the controller's deferred setup is done before any
        // test body runs.
        MainQueue::drain();
    }
    void TearDown() override
    {
        // The popover fades out and deletes itself.
        if (TarvikSearchFilterWindowController* popover = controller->searchFilterPopover())
            popover->closeWindowAndMakeParentKey(false);
        // Half a second of simulated frames, about 30 steps, lets the fade-out finish so the
        // popover has deleted itself by the check below.
        run(0.5);
        EXPECT_EQ(controller->searchFilterPopover(), nullptr);
        // The controller is released before the drain, so work queued by its destruction runs
        // before defaults, units and screens are restored.
        controller.reset();
        MainQueue::drain();
        // Removed again, as in SetUp, so no toolbar layout stored during the test reaches the next
        // one.
        UserDefaults::standard().removeObjectForKey(Toolbar::defaultsKey(kTarvikMainToolbarIdentifier));
        AppPreferences::sharedPreferences().setUnitOptions(m_units);
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    void run(double seconds)
    {
        // Steps of 1/60 s until the total reaches `seconds`, giving roughly seconds × 60 frames;
        // floating-point accumulation can add one more.
        for (double done = 0; done < seconds; done += 1.0 / 60) {
            // Clock first, then the animation frame, then the queue, so work an animation queues
            // on this frame is handled in the same step.
            clock.advance(1.0 / 60);
            TimedAnimation::runFrame();
            MainQueue::drain();
        }
    }
    SearchField& searchField() { return *controller->searchField(); }
    TarvikSearchFilterViewController& openPopover()
    {
        // Opens the popover the way the search field's button does; no sender is passed.
        controller->searchFieldSearchButtonClicked(nullptr);
        TarvikSearchFilterWindowController* popover = controller->searchFilterPopover();
        EXPECT_TRUE(popover);
        // The 0.3 s lets the opening animation end before the view controller is handed to the
        // test.
        run(0.3); // the zoom in
        return *popover->searchFilterViewController();
    }
    // Picks the field of that short key from the builder's menu, as the user does.
    static void chooseField(SearchQueryBuilderViewController& builder, const QString& key)
    {
        // Indices into searchableFields are used as popup indices; the first test checks that the
        // popup titles follow the same order.
        const QList<QVariantMap>& fields = builder.searchableFields();
        for (int index = 0; index < fields.size(); ++index)
            if (fields[index].value(kSearchQueryBuilderViewControllerFieldNameKey) == key) {
                builder.fieldsPopup()->chooseItemAtIndex(index);
                return;
            }
        // Reached only when no field has that key; the test goes on with the previously chosen
        // field.
        ADD_FAILURE() << "no field " << key.toStdString();
    }
    QList<int> shownActivities() const
    {
        // Collects indices into doc.activities in document order, not the order of the arranged
        // objects, so comparisons do not depend on sorting.
        QList<int> shown;
        const QList<ObjectRef>& arranged =
            controller->currentActivityDisplayController()->contentObjectsController()->arrangedObjects();
        for (int index = 0; index < doc.activities.size(); ++index)
            if (arranged.contains(ObjectRef(doc.activities.at(index))))
                shown << index;
        return shown;
    }

    // Read when the fixture is built, before SetUp switches to metric.
    qint64 m_units = AppPreferences::sharedPreferences().unitOptions();
    // A manual clock that moves only through run() or an explicit advance.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    std::shared_ptr<TarvikWindowController> controller;
};

} // namespace

TEST_F(SearchFilterPopoverTest, TheBuilderOffersTheFieldsByNameAndKeepsTheOperatorWhereItCan)
{
    // A builder on its own, outside any popover, with no parent.
    SearchQueryBuilderViewController builder(nullptr);
    // Loads the view so the popups are filled before they are read.
    builder.view();
    QStringList names;
    for (const QVariantMap& field : builder.searchableFields())
        names << field.value(kTarvikSearchFilterPredicateDescriptionKey).toString();
    QStringList sorted = names;
    // The offered names must already be in locale-aware order; a sorted copy is compared with the
    // original.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(names, sorted);
    // One builder entry per field of the producer's table for the current units.
    EXPECT_EQ(names.size(), TarvikSearchFilterPredicateProducer::availableSearchQueryFieldsUsingCurrentUnits().size());
    EXPECT_EQ(builder.fieldsPopup()->itemTitles(), names);
    EXPECT_EQ(builder.fieldsPopup()->indexOfSelectedItem(), 0);

    // A number field offers six operators and its unit; the fifth operator stays through Add.
    chooseField(builder, QStringLiteral("hr"));
    EXPECT_EQ(builder.operatorsPopup()->numberOfItems(), 6);
    EXPECT_EQ(builder.unitLabel()->stringValue(), localized(QStringLiteral("UNIT:bpm")));
    // Index 4 is "<", as the term below shows.
    builder.operatorsPopup()->selectItemAtIndex(4);
    // Surrounding blanks are trimmed: " 150 " gives the term "hr < 150".
    builder.valueField()->setStringValue(QStringLiteral(" 150 "));
    EXPECT_EQ(builder.searchTerm(), QStringLiteral("hr < 150"));
    // Add clears the value but keeps the operator index, which the two checks after it confirm.
    builder.addButtonClicked();
    EXPECT_EQ(builder.valueField()->stringValue(), QString());
    EXPECT_EQ(builder.operatorsPopup()->indexOfSelectedItem(), 4);

    // A text field has two operators and no unit: the fifth is gone, so the first; back again keeps the first.
    chooseField(builder, QStringLiteral("loc"));
    EXPECT_EQ(builder.operatorsPopup()->itemTitles(), (QStringList{"=", "<>"}));
    EXPECT_EQ(builder.operatorsPopup()->indexOfSelectedItem(), 0);
    EXPECT_EQ(builder.unitLabel()->stringValue(), QString());
    chooseField(builder, QStringLiteral("hr"));
    EXPECT_EQ(builder.operatorsPopup()->indexOfSelectedItem(), 0);

    // Blanks are no value.
    builder.valueField()->setStringValue(QStringLiteral("   "));
    // A value of only blanks yields no term at all.
    EXPECT_EQ(builder.searchTerm(), std::nullopt);
}

TEST_F(SearchFilterPopoverTest, AddedTermsJoinTheSearchTextAndFilterAtOnce)
{
    TarvikSearchFilterViewController& popover = openPopover();
    SearchQueryBuilderViewController& builder = *popover.searchQueryBuilderViewController();
    chooseField(builder, QStringLiteral("hr"));
    builder.operatorsPopup()->selectItemAtIndex(0); // ">"

    // What the field held → what it holds after adding 'hr > 150'.
    const std::pair<const char*, const char*> cases[] = {
        {"", "hr > 150"},
        {"marathon", "marathon; hr > 150"},
        {"  marathon  ", "marathon; hr > 150"},
        {"hr > 150", "hr > 150"},
    };
    // Add trims the old text, joins the new term after "; ", and does not append a term the field
    // already holds, as the last case shows.
    for (const auto& [before, after] : cases) {
        searchField().setStringValue(QString::fromUtf8(before));
        // Refilled on every pass because each Add empties the value field.
        builder.valueField()->setStringValue(QStringLiteral("150"));
        builder.addButton()->performClick();
        EXPECT_EQ(searchField().stringValue(), QString::fromUtf8(after)) << before;
        // Make Group is enabled once the search field holds a term.
        EXPECT_TRUE(popover.makeGroupButton()->isEnabled());
    }

    // Applied without Return: "ri" are Riverside and Ridge walk, of which only Riverside has less than 130 bpm.
    searchField().setStringValue(QStringLiteral("ri"));
    builder.operatorsPopup()->selectItemAtIndex(4); // "<"
    builder.valueField()->setStringValue(QStringLiteral("130"));
    // Add both filters the list and records the text as the newest recent search, with no separate
    // search step.
    builder.addButton()->performClick();
    EXPECT_EQ(searchField().stringValue(), QStringLiteral("ri; hr < 130"));
    // Index 0 is the only activity left after both conditions.
    EXPECT_EQ(shownActivities(), QList<int>{0});
    EXPECT_EQ(doc.data->preferences()->recentSearchFilters().value(0), QStringLiteral("ri; hr < 130"));

    // Without a value: a beep, and the search stays as it was.
    const int beeps = beepCount();
    // The value field is empty after the Add above, so this click has no term to add.
    builder.addButton()->performClick();
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_EQ(searchField().stringValue(), QStringLiteral("ri; hr < 130"));

    // Clear empties the field, shows everything again and leaves nothing to make a group of.
    popover.clearSearchButton()->performClick();
    EXPECT_EQ(searchField().stringValue(), QString());
    EXPECT_EQ(shownActivities().size(), doc.activities.size());
    // With the search text gone, Make Group is disabled again.
    EXPECT_FALSE(popover.makeGroupButton()->isEnabled());
}

TEST_F(SearchFilterPopoverTest, RecentSearchesAreTokensThatSearchAgainOrAreForgotten)
{
    // Added oldest first; the tokens list them newest first, as the next check shows.
    for (const char* text : {"d > 15", "marathon", "ri"})
        doc.data->preferences()->addSearchFilter(QString::fromUtf8(text));
    TarvikSearchFilterViewController& popover = openPopover();
    TokenField& tokens = *popover.recentsTokens();
    EXPECT_EQ(tokens.representedObjects(), QVariantList({"ri", "marathon", "d > 15"}));
    EXPECT_FALSE(tokens.tokensEditable());

    // A double click on a token searches for it.
    tokens.selectTokenAtIndex(2);
    // Sends the token field's double-click action by hand with the third token, "d > 15",
    // selected.
    Application::shared().sendAction(tokens.doubleAction(), tokens.target(), &tokens);
    EXPECT_EQ(searchField().stringValue(), QStringLiteral("d > 15"));
    EXPECT_EQ(shownActivities(), (QList<int>{1, 3, 4}));

    // Deleted tokens leave the document at once; the tokens show the rest a moment later.
    run(0.1);
    tokens.selectTokenAtIndex(0);
    // The second argument extends the selection, so tokens 0 and 1 are both selected.
    tokens.selectTokenAtIndex(1, true);
    // Snapshot taken before deleting, because the tokens themselves refresh only after a delay.
    const QVariantList before = tokens.representedObjects();
    tokens.deleteSelectedTokens();
    const QStringList remaining = doc.data->preferences()->recentSearchFilters();
    EXPECT_FALSE(remaining.contains(QStringLiteral("ri")));
    EXPECT_EQ(remaining.size(), before.size() - 2);
    // The popover's own list reads the document at once, unlike the token field.
    EXPECT_EQ(popover.recentSearchFilters(), remaining);

    // Another document change within the delay: the tokens follow only after it.
    doc.data->preferences()->addSearchFilter(QStringLiteral("cal > 500"));
    // At 0.04 s after the last change the tokens are still stale; at 0.06 s they have followed.
    // The refresh delay therefore lies in between.
    clock.advance(0.04);
    MainQueue::drain();
    EXPECT_NE(tokens.representedObjects().value(0), QStringLiteral("cal > 500"));
    clock.advance(0.02);
    MainQueue::drain();
    QVariantList shown;
    // The expected tokens as a QVariantList, built from the document's strings.
    for (const QString& text : doc.data->preferences()->recentSearchFilters())
        shown << text;
    EXPECT_EQ(tokens.representedObjects(), shown);
}

TEST_F(SearchFilterPopoverTest, ScreenshotOfThePopoverWithThreeRecentSearches)
{
    for (const char* text : {"d > 15", "loc = Riverside", "ri; hr < 130"})
        doc.data->preferences()->addSearchFilter(QString::fromUtf8(text));
    searchField().setStringValue(QStringLiteral("ri; hr < 130"));
    // Runs the search so the window shows the filtered list in the picture.
    searchField().performSearch();
    TarvikSearchFilterViewController& popover = openPopover();
    chooseField(*popover.searchQueryBuilderViewController(), QStringLiteral("d"));
    popover.searchQueryBuilderViewController()->valueField()->setStringValue(QStringLiteral("10"));
    // Refreshes the Make Group button after the builder was changed in code, before the picture is
    // taken.
    popover.updateMakeGroupsButton();
    popover.recentsTokens()->selectTokenAtIndex(1);
    // Lets pending layout and paint events run so the grabs below show the current state.
    QCoreApplication::processEvents();

    // The window and the popover on one picture, the popover possibly reaching past the window.
    QWidget* content = controller->window()->widget();
    QWidget* shape = controller->searchFilterPopover()->shapeWindow()->widget();
    const QRect backRect(content->mapToGlobal(QPoint(0, 0)), content->size());
    const QRect frontRect(shape->mapToGlobal(QPoint(0, 0)), shape->size());
    // Screen rectangles of window and popover, united and widened by 16 px on each side, so a
    // popover reaching past the window stays in the picture.
    const QRect all = backRect.united(frontRect).adjusted(-16, -16, 16, 16);
    QImage image(all.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 238, 242));
    QPainter painter(&image);
    // Both grabs are placed relative to the union's top-left, window first, so the popover is
    // drawn over it.
    painter.drawImage(backRect.topLeft() - all.topLeft(), content->grab().toImage());
    painter.drawImage(frontRect.topLeft() - all.topLeft(), shape->grab().toImage());
    painter.end();
    EXPECT_EQ(popover.recentsTokens()->numberOfTokens(), 3);
    // ASSERT, so a failed save ends the test as a failure.
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("app-search-popover"))));
}
