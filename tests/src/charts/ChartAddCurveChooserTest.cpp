// The add-curve chooser: its category bar and sections, Add and the double click handing the
// curve to the chart manager, previews made only for tiles on screen, and its screenshot.
#include "ChartManagerTestSupport.h"

#include "src/charts/ChartAddCurveViewController.h"
#include "src/charts/ChartViewController.h"
#include "src/charts/TarvikChartPopoverFactory.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZScopeBarButton.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/AnimationFrames.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/Screenshots.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

using namespace tarvik::test;

namespace {

// Curve types are assigned in turn by position, so index 7 gets the second entry and the types
// repeat every six curves.
constexpr int kAddCurveChooserTypes[] = {PVChartTypeHeartRate, PVChartTypeSpeed,       PVChartTypeCadence,
                                         PVChartTypeElevation,  PVChartTypeTemperature, PVChartTypePace};

// One curve per section title, titled after the title and its position.
ChartAddCurveItems curvesUnder(const QStringList& sectionTitles)
{
    ChartAddCurveItems items;
    // For sections {"A", "B", "A"} the titles are "A 0", "B 1" and "A 2"; the index keeps titles
    // unique when section titles repeat.
    for (qsizetype index = 0; index < sectionTitles.size(); ++index)
        items << ChartAddCurveItem::addCurveItemWithTitle(
            QStringLiteral("%1 %2").arg(sectionTitles[index]).arg(index),
            kAddCurveChooserTypes[index % std::size(kAddCurveChooserTypes)], 0, sectionTitles[index]);
    return items;
}

class ChartAddCurveChooserTest : public ChartManagerTest {
protected:
    // Lays the grid out and lets its layout transaction complete.
    static void settle(ChartAddCurveViewController& chooser)
    {
        QZCollectionView& grid = *chooser.collectionV();
        // Rendering the container layer at the grid's size forces a layout pass. Several rounds of
        // events and queue draining follow so that work queued by one round runs in the next.
        platform::LayerRenderer::renderToImage(*grid.controller()->containerLayer(), grid.frame().size());
        platform::Transaction::flush();
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            platform::MainQueue::drain();
        }
    }
    static QList<QZScopeBarButton*> categoryButtons(ChartAddCurveViewController& chooser)
    {
        QList<QZScopeBarButton*> buttons;
        // Separators are skipped, so index 0 is the All button and each later index is one
        // category.
        for (const auto& item : chooser.scopeBarView()->bar().items())
            if (!item->isSeparator())
                buttons << item.get();
        return buttons;
    }
    static QStringList arrangedTitles(ChartAddCurveViewController& chooser)
    {
        QStringList titles;
        // The arranged objects follow the current category filter, so this lists what the selected
        // button shows.
        for (const auto& object : chooser.arrayController()->arrangedObjects())
            titles << std::static_pointer_cast<ChartAddCurveItemObject>(object)->title();
        return titles;
    }
    // Gives the first offered curve of that chart type, or null if none is offered.
    static std::shared_ptr<ChartAddCurveItemObject> itemOfType(ChartAddCurveViewController& chooser, int chartType)
    {
        for (const auto& item : chooser.items())
            if (item->item().type == chartType)
                return item;
        return nullptr;
    }
    // The manager's tool-button popover is released from its owner only once it is known to be a
    // chooser. A popover of any other kind is destroyed when this returns null.
    std::unique_ptr<ChartAddCurveViewController> openFromToolButton()
    {
        auto popover = manager->chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(area(), area());
        auto* chooser = dynamic_cast<ChartAddCurveViewController*>(popover.get());
        if (!chooser)
            return nullptr;
        popover.release();
        // Loads the chooser's view before a test looks at its buttons or items.
        chooser->view();
        return std::unique_ptr<ChartAddCurveViewController>(chooser);
    }

    // Handed to the manager so the tool button can build the chooser.
    TarvikChartPopoverFactory factory;
};

TEST_F(ChartAddCurveChooserTest, EachRunOfSectionTitlesGetsAButtonThatFiltersEveryItemOfItsTitleIgnoringCase)
{
    struct Case {
        QStringList sections;
        QStringList buttons;            // after All
        QList<QStringList> filtered;    // what each of those buttons arranges
        QStringList gridSections;
    };
    // The first case has one button per run of titles, so "A" gets two buttons. Each of them
    // filters every "A" item, while the grid shows one section per title. In the second case,
    // titles that differ only in case keep separate buttons and sections, but each button's filter
    // ignores case and arranges both.
    const Case cases[] = {
        {{"A", "B", "A"}, {"A", "B", "A"}, {{"A 0", "A 2"}, {"B 1"}, {"A 0", "A 2"}}, {"A", "B"}},
        {{"Heart Rate", "heart rate"},
         {"Heart Rate", "heart rate"},
         {{"Heart Rate 0", "heart rate 1"}, {"Heart Rate 0", "heart rate 1"}},
         {"Heart Rate", "heart rate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections.join(QLatin1Char(',')).toStdString());
        ChartAddCurveViewController chooser(curvesUnder(c.sections), nullptr);
        chooser.view();
        const QList<QZScopeBarButton*> buttons = categoryButtons(chooser);
        // One more than the category buttons, for All, which starts selected and arranges every
        // curve.
        ASSERT_EQ(buttons.size(), c.buttons.size() + 1);
        EXPECT_EQ(buttons[0]->title(), QStringLiteral("All"));
        EXPECT_EQ(chooser.scopeBarView()->bar().findSelectedButton(), buttons[0]);
        EXPECT_EQ(arrangedTitles(chooser).size(), c.sections.size());
        // Sections are read only after the grid has been laid out and settled.
        settle(chooser);
        QStringList sectionTitles;
        for (const ChartAddCurveSection& section : chooser.sections())
            sectionTitles << section.title();
        EXPECT_EQ(sectionTitles, c.gridSections);

        for (qsizetype index = 0; index < c.buttons.size(); ++index) {
            QZScopeBarButton& button = *buttons[index + 1];
            EXPECT_EQ(button.title(), c.buttons[index]);
            // Calls the scope bar's delegate method directly, as a click on the button would.
            chooser.QZScopeBarDidSelectButton(chooser.scopeBarView()->bar(), button);
            EXPECT_EQ(arrangedTitles(chooser), c.filtered[index]);
        }
        chooser.QZScopeBarDidSelectButton(chooser.scopeBarView()->bar(), *buttons[0]);
        EXPECT_EQ(arrangedTitles(chooser).size(), c.sections.size());
    }
}

TEST_F(ChartAddCurveChooserTest, AddNeedsASelectionAndADoubleClickAddsTheCurveToTheContextArea)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager().setPopoverFactory(&factory);
    manager->setupChartForActivities({run});
    auto chooser = openFromToolButton();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->contextArea(), &area());
    const auto cadence = itemOfType(*chooser, PVChartTypeCadence);
    ASSERT_TRUE(cadence);

    // Nothing chosen: Add is off and, sent anyway, does nothing.
    EXPECT_FALSE(chooser->addButton()->isEnabled());
    // With no selection Add is disabled, and sending it anyway leaves the chart with its one item.
    chooser->doneEdit();
    EXPECT_EQ(chartConfiguration().items().size(), 1);
    EXPECT_FALSE(chooser->items().isEmpty());

    chooser->arrayController()->setSelectedObjects({cadence});
    EXPECT_TRUE(chooser->addButton()->isEnabled());
    // A single click only selects.
    platform::Event click(platform::EventType::LeftMouseUp);
    click.setClickCount(1);
    chooser->collectionViewMouseUp(chooser->collectionV(), click, QPointF(10, 10), cadence, 0, nullptr, true);
    EXPECT_EQ(chartConfiguration().items().size(), 1);

    platform::Event second(platform::EventType::LeftMouseUp);
    second.setClickCount(2);
    // A double click on the selected cadence tile adds it to the context area as the second item.
    // A cadence series appears, the chooser's items are emptied and the manager no longer offers
    // cadence.
    chooser->collectionViewMouseUp(chooser->collectionV(), second, QPointF(10, 10), cadence, 0, nullptr, true);
    ASSERT_EQ(chartConfiguration().items().size(), 2);
    EXPECT_EQ(chartConfiguration().items().at(1)->chartType(), PVChartTypeCadence);
    EXPECT_TRUE(seriesOfType(PVChartTypeCadence));
    EXPECT_TRUE(chooser->items().isEmpty());
    EXPECT_FALSE(manager->curveAddItems().contains(cadence->item()));
}

TEST_F(ChartAddCurveChooserTest, PreviewsExistOnlyForTilesOnScreenAndComeBackWithTheirTile)
{
    useItems({lineItem(PVChartTypeHeartRate)});
    const auto run = addActivity(chartRunTrack(), "Running", 0);
    makeManager();
    manager->setupChartForActivities({run});
    // Sixteen curves in four sections, S0 to S3, four each, so the grid is taller than the chooser
    // and must scroll.
    QStringList sections;
    for (int index = 0; index < 16; ++index)
        sections << QStringLiteral("S%1").arg(index / 4);
    // Built with a manager set up like the real one, so tiles can build chart previews.
    ChartAddCurveViewController chooser(curvesUnder(sections), ChartViewManagementController::initUsingSetupFrom(*manager));
    chooser.view();
    settle(chooser);

    const auto& items = chooser.items();
    const auto first = items.first();
    const auto last = items.last();
    // The first tile is on screen and has a one-series preview; the last is off screen and has
    // none.
    ASSERT_TRUE(first->item().mainArea);
    EXPECT_EQ(first->item().mainArea->allSeries().size(), 1u);
    EXPECT_FALSE(last->item().mainArea);
    // For every item, a preview exists exactly when its tile is visible.
    for (const auto& item : items)
        EXPECT_EQ(bool(item->item().mainArea), chooser.visibleItems().contains(item.get())) << item->title().toStdString();

    // Laid out again, a tile keeps the preview it has.
    const QZChartMainArea* made = first->item().mainArea.get();
    // Counted now so the reused tile can be compared later.
    const size_t previewLayers = chooser.visibleItems().value(first.get())->sublayers().size();
    EXPECT_GT(previewLayers, 0u);
    chooser.collectionV()->setNeedsDisplayItemLayers();
    settle(chooser);
    EXPECT_EQ(first->item().mainArea.get(), made);

    QZCollectionViewController& grid = *chooser.collectionV()->controller();
    // The test means nothing unless the grid can scroll.
    ASSERT_GT(grid.scrollOffsetMax(), 0.0);
    // Scrolling to the end frees the first preview and builds one for the last tile.
    grid.setScrollOffsetChecked(grid.scrollOffsetMax());
    settle(chooser);
    EXPECT_FALSE(first->item().mainArea);
    ASSERT_TRUE(last->item().mainArea);
    EXPECT_EQ(last->item().mainArea->allSeries().size(), 1u);

    // Scrolling back builds the first preview anew and frees the last.
    grid.setScrollOffsetChecked(0.0);
    settle(chooser);
    ASSERT_TRUE(first->item().mainArea);
    EXPECT_EQ(first->item().mainArea->allSeries().size(), 1u);
    EXPECT_FALSE(last->item().mainArea);
    // A reused tile layer shows the new preview alone, not stacked over the one it had before.
    EXPECT_EQ(chooser.visibleItems().value(first.get())->sublayers().size(), previewLayers);
}

TEST_F(ChartAddCurveChooserTest, ScreenshotOfTheChooserOpenedByTheToolButton)
{
    // One fixed screen and a manual clock starting at zero, so layout and animation timing come
    // out the same on every run.
    platform::Screen::setScreensForTesting({{QRectF(0, 0, 1440, 1000), QRectF(0, 0, 1440, 1000), 1.0}});
    platform::ScopedManualClock clock(platform::Date(0.0));
    useItems({lineItem(PVChartTypeSpeed)});
    const auto run = addActivity(chartRunTrack(900.0), "Running", 0);
    ChartViewController panel(chartPreferences, variableConfiguration, nullptr, nullptr, 0, data->activityTypeStore(),
                              data->athleteRef(), data->segments());
    panel.chartManager().setPopoverFactory(&factory);
    platform::Window window(QRectF(200, 200, 900, 400));
    panel.view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(panel.view());
    window.makeKeyAndOrderFront();
    panel.showActivities({run});
    // Each frame advances the clock a quarter second, ticks animations, then drains the main queue
    // and processes events.
    const auto runFrames = [&](int frames) {
        for (int step = 0; step < frames; ++step) {
            clock.advance(0.25);
            platform::AnimationFrames::shared().tick();
            platform::MainQueue::drain();
            QCoreApplication::processEvents();
        }
    };
    runFrames(4);

    QZChartMainArea& mainArea = *panel.chart()->mainArea();
    // Opens the accessory popover as a scope-bar button at that spot would, with no button or
    // sender passed.
    mainArea.displayScopeBarAccessoryForButton(nullptr, QRectF(850, 360, 20, 20), nullptr);
    QZShapeWindowController* popover = mainArea.currentAccessoryWindowController();
    ASSERT_NE(popover, nullptr);
    auto* chooser = dynamic_cast<ChartAddCurveViewController*>(popover->viewController());
    ASSERT_NE(chooser, nullptr);
    runFrames(8);
    // After the popover's frames have run, some tiles are visible and each of them has a preview.
    ASSERT_FALSE(chooser->visibleItems().isEmpty());
    for (const auto& item : chooser->items()) {
        if (chooser->visibleItems().contains(item.get()))
            EXPECT_TRUE(item->item().mainArea) << item->title().toStdString();
    }

    platform::Window& shape = *popover->shapeWindow();
    // The grabbed window is drawn 16 pixels in from each edge of a larger gray image, leaving a
    // border around it.
    QImage image(shape.widget()->size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    painter.drawImage(QPoint(16, 16), shape.widget()->grab().toImage());
    painter.end();
    // The popover is closed and given frames to go away before the image is saved, and the main
    // area must no longer hold it.
    popover->closeWindowAndMakeParentKey(false);
    runFrames(8);
    EXPECT_EQ(mainArea.currentAccessoryWindowController(), nullptr);
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("charts-add-curve-chooser"))));
}

} // namespace
