/*
 * Tests for the activity types chooser popover. SetUp fixes a fake screen, resets the remembered
 * scope to All, attaches an undo manager to the document data and shows a parent window whose
 * delegate records editor requests. Each test opens an ActivityTypesWindowController over chosen
 * activities and loads its view. It then drives the chooser through the array controller's
 * selection or the scope bar. Finally it calls endTurn so clock-driven and queued work runs before
 * checking type ids and undo state. TearDown resets the shared preference and screens so no test
 * sees another's state.
 */
#include "ViewsTestDocument.h"
#include "support/Screenshots.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/ActivityTypesChooserController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UndoManager.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include "platform/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QPainter>

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// The main window's part: opens the types editor when the chooser asks for it.
class TypesEditorOpener : public ActionTarget, public WindowDelegate {
public:
    // Only editActivityTypes: is claimed, so the chooser's editor request is the one action this
    // target records.
    bool respondsToAction(const QString& action) const override { return action == QStringLiteral("editActivityTypes:"); }
    bool performAction(const QString& action, const ActionArgument&) override
    {
        // Each received action is kept so a test can check whether, and how often, the request
        // arrived.
        received << action;
        return true;
    }
    QStringList received;
};

class ActivityTypesChooserTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // A single fixed 1440 by 1000 screen at scale 1.0 keeps the popover's placement
        // independent of the machine's displays.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
        // Every type shows unless a test narrows the scope.
        AppPreferences::sharedPreferences().setActivityTypesWindowSelectedScopeBarButtonContext(
            kActivityTypesWindowControllerAllButtonContext);
        // The chooser's type changes are checked through this manager's canUndo and undo.
        doc.data->setUndoManager(&undo);
        // The opener becomes the parent window's delegate so it can receive the editActivityTypes:
        // request.
        parent.setDelegate(&opener);
        parent.makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so undo goes before doc; detaching here keeps
        // the data from holding a pointer to a destroyed manager.
        doc.data->setUndoManager(nullptr);
        // The preference is app-wide; resetting it to empty stops a remembered scope leaking into
        // the next test.
        AppPreferences::sharedPreferences().setActivityTypesWindowSelectedScopeBarButtonContext(QString());
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
    TarvikActivityTypes& types() { return *doc.data->activityTypeStore(); }
    // Looks up a type in the document's store by a Latin-1 id such as "Running".
    TarvikActivityType::Ref type(const char* id) { return types().activityTypeForId(QString::fromLatin1(id)); }
    // Activities come back in the order given, which matters because the category scope follows
    // the first one.
    ActivityTypesViewController::ActivityList activities(std::initializer_list<int> indexes) const
    {
        ActivityTypesViewController::ActivityList list;
        for (int index : indexes)
            list << doc.activities[index];
        return list;
    }
    std::unique_ptr<ActivityTypesWindowController> open(const ActivityTypesViewController::ActivityList& edited)
    {
        auto popover = std::make_unique<ActivityTypesWindowController>(doc.data->activityTypeStore(), edited, &parent,
                                                                       QRectF(300, 500, 40, 20));
        // Loading the view builds the chooser's array controller, scope bar and initial selection
        // before a test reads them.
        popover->typesController()->view();
        return popover;
    }
    // A click on a tile: the grid selects it alone.
    static void click(ActivityTypesViewController& chooser, const TarvikActivityType::Ref& type)
    {
        // Replacing the selection with exactly one type is how these tests stand in for a click on
        // its tile.
        chooser.arrayController()->setSelectedObjects({type});
    }
    void endTurn()
    {
        // Advancing the manual clock by one second lets timed work such as a close animation
        // finish; events and the main queue are then drained so deferred calls run before the
        // assertions.
        clock.advance(1.0);
        QCoreApplication::processEvents();
        MainQueue::drain();
    }
    static QZScopeBarButton* selectedScope(ActivityTypesViewController& chooser)
    {
        // Returns nullptr when no scope button is selected, so callers assert before
        // dereferencing.
        return chooser.scopeBarView()->bar().findSelectedButton();
    }
    static QZScopeBarButton* scopeTitled(ActivityTypesViewController& chooser, const QString& title)
    {
        // Matches buttons by visible title and returns nullptr when none has it, as for My Types
        // once no type is in use.
        for (const auto& item : chooser.scopeBarView()->bar().items())
            if (item->title() == title)
                return item.get();
        return nullptr;
    }
    QStringList typeIds(std::initializer_list<int> indexes) const
    {
        QStringList ids;
        for (int index : indexes)
            ids << doc.activities[index]->activityTypeId().value_or(QString());
        return ids;
    }

    // Declared first, the manual clock is built before the document and window and destroyed last;
    // parent, declared last, is destroyed before the opener it uses as delegate.
    ScopedManualClock clock{Date(900000000.0)};
    ViewsTestDocument doc;
    UndoManager undo;
    TypesEditorOpener opener;
    Window parent{QRectF(100, 60, 900, 800)};
};

} // namespace

TEST_F(ActivityTypesChooserTest, OpeningChangesNothingAndAClickGivesEveryEditedActivityTheTypeInOneUndoStep)
{
    // Cleared before opening, so any action found later must come from the chooser and opening
    // alone must add none.
    undo.removeAllActions();
    auto popover = open(activities({0, 1}));
    ActivityTypesViewController& chooser = *popover->typesController();
    endTurn();
    EXPECT_EQ(typeIds({0, 1}), (QStringList{"Running", "Biking"}));
    EXPECT_FALSE(undo.canUndo());
    // Activities of two different types open with both types selected.
    const QList<ObjectRef> selected = chooser.arrayController()->selectedObjects();
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected.contains(ObjectRef(type("Running"))) && selected.contains(ObjectRef(type("Biking"))));

    // Narrowing the tiles to the second activity's category chooses nothing.
    chooser.scopeBarView()->bar().selectButton(scopeTitled(chooser, type("Biking")->localizedCategory()));
    endTurn();
    EXPECT_EQ(typeIds({0, 1}), (QStringList{"Running", "Biking"}));
    EXPECT_FALSE(undo.canUndo());

    // Returning to All first means the clicked tile is among the arranged objects whatever its
    // category.
    chooser.scopeBarView()->bar().selectButton(scopeTitled(chooser, QStringLiteral("All")));
    click(chooser, type("Hiking"));
    endTurn();
    // Both activities now have Hiking, and one undo below restores both, so the change was grouped
    // into a single step.
    EXPECT_EQ(typeIds({0, 1}), (QStringList{"Hiking", "Hiking"}));
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(typeIds({0, 1}), (QStringList{"Running", "Biking"}));
}

TEST_F(ActivityTypesChooserTest, AClickOnTheFirstActivitysOwnTypeLeavesEveryActivityAsItIs)
{
    auto popover = open(activities({0, 1}));
    ActivityTypesViewController& chooser = *popover->typesController();
    // Cleared after opening, so only the click can register an undo action.
    undo.removeAllActions();
    // Running is already activity 0's type; choosing it must leave activity 1 as Biking and
    // register nothing.
    click(chooser, type("Running"));
    endTurn();
    EXPECT_EQ(typeIds({0, 1}), (QStringList{"Running", "Biking"}));
    EXPECT_FALSE(undo.canUndo());

    // An equipment item gets the clicked type the same way.
    doc.shoes->setActivityTypeId(QStringLiteral("Running"));
    // This constructor takes the equipment item itself instead of an activity list.
    ActivityTypesWindowController equipmentPopover(doc.data->activityTypeStore(), doc.shoes, &parent, QRectF(300, 500, 40, 20));
    ActivityTypesViewController& equipmentChooser = *equipmentPopover.typesController();
    equipmentChooser.view();
    // The chooser opens with the item's current type selected.
    EXPECT_EQ(equipmentChooser.arrayController()->selectedObjects(), QList<ObjectRef>{type("Running")});
    click(equipmentChooser, type("Hiking"));
    // No endTurn is needed: the item carries the new type right after the click.
    EXPECT_EQ(doc.shoes->activityTypeId(), QStringLiteral("Hiking"));
}

TEST_F(ActivityTypesChooserTest, TheMyScopeIsRememberedWhileATypeIsInUseAndTheCategoryScopeFollowsTheFirstActivity)
{
    // Two uses put Running under My Types; the assertions below expect it to be the only type
    // listed there.
    type("Running")->increaseActivityUsageCounterBy(2);
    {
        auto popover = open(activities({1}));
        ActivityTypesViewController& chooser = *popover->typesController();
        chooser.scopeBarView()->bar().selectButton(scopeTitled(chooser, QStringLiteral("My Types")));
        // Choosing My Types stores the star context in the shared preferences, which the next
        // popover reads.
        EXPECT_EQ(AppPreferences::sharedPreferences().activityTypesWindowSelectedScopeBarButtonContext(),
                  kActivityTypesWindowControllerStarButtonContext);
        EXPECT_EQ(chooser.arrayController()->arrangedObjects(), QList<ObjectRef>{type("Running")});
    }
    {
        // A fresh popover restores My Types from the stored context.
        auto popover = open(activities({1}));
        ActivityTypesViewController& chooser = *popover->typesController();
        ASSERT_TRUE(selectedScope(chooser));
        EXPECT_EQ(selectedScope(chooser)->title(), QStringLiteral("My Types"));
        EXPECT_EQ(chooser.arrayController()->arrangedObjects(), QList<ObjectRef>{type("Running")});
    }
    // Back at zero uses, the My Types button is gone and the stored star context falls back to
    // All.
    type("Running")->increaseActivityUsageCounterBy(-2);
    {
        auto popover = open(activities({1}));
        ActivityTypesViewController& chooser = *popover->typesController();
        EXPECT_FALSE(scopeTitled(chooser, QStringLiteral("My Types")));
        EXPECT_EQ(selectedScope(chooser)->title(), QStringLiteral("All"));
        EXPECT_EQ(chooser.arrayController()->arrangedObjects().size(), types().items().size());
    }

    // The category context (also when none is remembered) opens on the first activity's
    // category; a type without one on All.
    AppPreferences::sharedPreferences().setActivityTypesWindowSelectedScopeBarButtonContext(QString());
    const QString cycling = type("Biking")->localizedCategory();
    {
        // With order {1, 0}, Biking's activity comes first, so its category becomes the opening
        // scope.
        auto popover = open(activities({1, 0}));
        ActivityTypesViewController& chooser = *popover->typesController();
        EXPECT_EQ(selectedScope(chooser)->title(), cycling);
        for (const ObjectRef& shown : chooser.arrayController()->arrangedObjects())
            EXPECT_EQ(std::static_pointer_cast<TarvikActivityType>(shown)->localizedCategory(), cycling);
    }
    // Clearing Hiking's category sets up the case the comment above describes; the popover for
    // activity 5 must open on All.
    type("Hiking")->setCategory(QString());
    {
        auto popover = open(activities({5}));
        EXPECT_EQ(selectedScope(*popover->typesController())->title(), QStringLiteral("All"));
    }
}

TEST_F(ActivityTypesChooserTest, TilesStandInSectionsByCategoryInTheOrderOfTheSortedTypes)
{
    auto popover = open(activities({0}));
    ActivityTypesViewController& chooser = *popover->typesController();
    const QSizeF size = chooser.collectionV()->frame().size();
    // Rendering the container layer at the collection's frame size lets the grid lay out before
    // its sections are read.
    LayerRenderer::renderToImage(*chooser.collectionV()->controller()->containerLayer(), size);
    const QList<ActivityTypesCollectionSection>& sections = chooser.sections();
    ASSERT_GE(sections.size(), 2);
    qsizetype tiles = 0;
    QStringList titles;
    for (const ActivityTypesCollectionSection& section : sections) {
        titles << section.title();
        // Every tile's localized category must equal its section's title.
        for (const auto& item : section.items())
            EXPECT_EQ(item->localizedCategory(), section.title());
        tiles += section.items().size();
    }
    // Across all sections each type appears once, matching the store's count under the All scope.
    EXPECT_EQ(tiles, types().items().size());
    QStringList sorted = titles;
    // Titles must already be in locale-aware ascending order.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(titles, sorted);
    // removeDuplicates returns how many entries it removed, so zero means no category forms two
    // sections.
    EXPECT_EQ(titles.removeDuplicates(), 0);
}

TEST_F(ActivityTypesChooserTest, ManageClosesAndAsksForTheEditorOnlyAfterTheCloseAnimation)
{
    // Created with new and set to autorelease on close, so the controller frees itself; the test
    // keeps no owner.
    auto* popover = new ActivityTypesWindowController(doc.data->activityTypeStore(), activities({0}), &parent,
                                                      QRectF(300, 500, 40, 20));
    popover->setAutoreleasesWhenClosed(true);
    // Shown without animation so the popover is open at once.
    popover->orderFrontWindowUsingAnimation(false);
    ActivityTypesViewController& chooser = *popover->typesController();
    chooser.manageButton()->performClick();
    // The chooser closes immediately, but the editor request is still pending.
    EXPECT_TRUE(chooser.closedForManagingActivityTypes());
    EXPECT_TRUE(opener.received.isEmpty());
    // The turn lets the close animation's time pass; only then is the request delivered.
    endTurn();
    EXPECT_EQ(opener.received, QStringList{QStringLiteral("editActivityTypes:")});
    // Managing types leaves the activity's type unchanged.
    EXPECT_EQ(typeIds({0}), QStringList{QStringLiteral("Running")});
}

TEST_F(ActivityTypesChooserTest, ADoubleClickClosesWithTheTypeTheFirstClickChose)
{
    auto* popover = new ActivityTypesWindowController(doc.data->activityTypeStore(), activities({0}), &parent,
                                                      QRectF(300, 500, 40, 20));
    popover->setAutoreleasesWhenClosed(true);
    popover->orderFrontWindowUsingAnimation(false);
    // The weak pointer becomes null once the autoreleasing controller has been freed.
    WeakPtr<Responder> alive(popover);
    ActivityTypesViewController& chooser = *popover->typesController();
    click(chooser, type("Biking"));
    Event second(EventType::LeftMouseUp);
    second.setClickCount(2);
    // A second mouse-up on the same Biking tile with click count 2 makes a double-click.
    chooser.collectionViewMouseUp(chooser.collectionV(), second, QPointF(10, 10), type("Biking"), 0, nullptr, true);
    // Closing starts during the mouse-up itself, before any turn.
    EXPECT_TRUE(popover->controllerIsClosing());
    endTurn();
    EXPECT_FALSE(alive);
    // The first click's choice stands, and a double-click never asks for the editor.
    EXPECT_EQ(typeIds({0}), QStringList{QStringLiteral("Biking")});
    EXPECT_TRUE(opener.received.isEmpty());
}

TEST_F(ActivityTypesChooserTest, Screenshot)
{
    // A used type makes My Types appear in the screenshot.
    type("Running")->increaseActivityUsageCounterBy(3);
    ActivityTypesWindowController popover(doc.data->activityTypeStore(), activities({3}), &parent, QRectF(300, 700, 40, 20));
    popover.orderFrontWindowUsingAnimation(false);
    endTurn();
    Window& shape = *popover.shapeWindow();
    // The canvas is 32 pixels larger than the shape window's widget, so drawing at (16, 16) leaves
    // a 16-pixel grey border all round.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // Closed without notifying before the stack-held controller is destroyed at the end of the
    // test.
    popover.closeImmediatelyAndDoNotNotify();
    ASSERT_TRUE(image.save(tarvik::test::screenshotPath(QStringLiteral("views-types-chooser"))));
}
