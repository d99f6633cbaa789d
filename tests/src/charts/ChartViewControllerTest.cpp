/*
 * Tests for the chart view controller. They check the context menu each mode offers, that
 * performing every menu item sends its action along the responder chain to a host, and that
 * loading the view wraps the chart and connects the manager. RecordingChartHost notes each command
 * it receives, and menuRows turns a menu into text for comparison. make builds a controller from
 * the preferences, types, athlete and segments of a ViewsTestDocument.
 */
#include "src/charts/ChartViewController.h"

#include "tests/src/views/ViewsTestDocument.h"

#include "src/core/library/TarvikDocumentChartPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/ContextMenuScope.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/VisualEffectView.h"

#include "platform/ui/UiTestSupport.h"

using namespace platform;
using tarvik::test::ViewsTestDocument;

namespace {

// Stands where the host window will: notes every chart command that reaches it.
class RecordingChartHost : public Responder {
    // Declares staticActionTable, which is defined below with one entry per command.
    PLATFORM_ACTION_TABLE
public:
    static const QStringList& commands()
    {
        // All eleven commands either mode's menu can send; the list is built once.
        static const QStringList names = {
            "makeChartZoomIn:",         "makeChartZoomOut:",      "makeChartZoomAll:",
            "makeChartDistanceBased:",  "makeChartTimeBased:",    "gotoActivity:",
            "toggleChartShowMetrics:",  "setChartSubdivisionNone:", "setChartSubDivisionsSections:",
            "setChartSubDivisionsSegments:", "toggleChartShowGridLines:"};
        return names;
    }
    // Commands in the order they arrived.
    QStringList received;
};

const ActionTable& RecordingChartHost::staticActionTable()
{
    // Built once, chained to Responder's table so that other actions go on there. Each command
    // appends its own name to received.
    static const ActionTable table = [] {
        ActionTable made(&Responder::staticActionTable());
        for (const QString& action : commands())
            made.add(action, [action](ActionTarget& target, const ActionArgument&) {
                static_cast<RecordingChartHost&>(target).received << action;
            });
        return made;
    }();
    return table;
}

// A menu as text: "-" for a separator, else the title's key and the action.
QStringList menuRows(const Menu& menu)
{
    QStringList rows;
    for (const auto& item : menu.items())
        rows << (item->isSeparatorItem() ? QStringLiteral("-") : item->title() + QStringLiteral(" ") + item->action());
    return rows;
}

QString row(const char* key, const char* action)
{
    return localized(QString::fromLatin1(key)) + QStringLiteral(" ") + QString::fromLatin1(action);
}

class ChartViewControllerTest : public tarvik::test::UiTest {
protected:
    // Mode 0 is the activity chart and 1 the history chart; both share the document's preferences.
    std::unique_ptr<ChartViewController> make(int mode)
    {
        TarvikDocumentPreferences& preferences = *doc.data->preferences();
        return std::make_unique<ChartViewController>(preferences.chartPreferences(), preferences.variableConfiguration(),
                                                     nullptr, nullptr, mode, doc.data->activityTypeStore(),
                                                     doc.data->athleteRef(), doc.data->segments());
    }

    ViewsTestDocument doc;
};

TEST_F(ChartViewControllerTest, TheContextMenuOffersTheCommandsOfItsMode)
{
    const auto activities = make(0)->chartContextMenu();
    EXPECT_EQ(menuRows(*activities),
              (QStringList{row("UI:OSX:Chart:Menu:Context:Zoom In", "makeChartZoomIn:"),
                           row("UI:OSX:Chart:Menu:Context:Zoom Out", "makeChartZoomOut:"),
                           row("UI:OSX:Chart:Menu:Context:Zoom All", "makeChartZoomAll:"), "-",
                           row("UI:OSX:Chart:Menu:Context:Distance Based", "makeChartDistanceBased:"),
                           row("UI:OSX:Chart:Menu:Context:Time Based", "makeChartTimeBased:"), "-",
                           row("UI:OSX:Chart:Menu:Context:Quick Statistics", "toggleChartShowMetrics:"), "-",
                           row("UI:OSX:Chart:Menu:Context:Subdivisions:None", "setChartSubdivisionNone:"),
                           row("UI:OSX:Chart:Menu:Context:Subdivisions:Sections", "setChartSubDivisionsSections:"),
                           row("UI:OSX:Chart:Menu:Context:Subdivisions:Segments", "setChartSubDivisionsSegments:"), "-",
                           row("UI:OSX:Chart:Menu:Context:Grid Lines", "toggleChartShowGridLines:")}));
    // The history chart has no basis, statistics or subdivisions; its activity command stands
    // between separators.
    EXPECT_EQ(menuRows(*make(1)->chartContextMenu()),
              (QStringList{row("UI:OSX:Chart:Menu:Context:Zoom In", "makeChartZoomIn:"),
                           row("UI:OSX:Chart:Menu:Context:Zoom Out", "makeChartZoomOut:"),
                           row("UI:OSX:Chart:Menu:Context:Zoom All", "makeChartZoomAll:"), "-", "-",
                           row("UI:OSX:Chart:Menu:Context:Goto Activity", "gotoActivity:"), "-",
                           row("UI:OSX:Chart:Menu:Context:Grid Lines", "toggleChartShowGridLines:")}));

    // Only the subdivisions mark their on state with the radio image; nothing has a target or a key.
    ASSERT_FALSE(QZImageCache::imageNamed(QStringLiteral("mi_radio")).isNull());
    // Holds for every item of the mode 0 menu, separators included.
    for (const auto& item : activities->items()) {
        EXPECT_EQ(item->target(), nullptr);
        EXPECT_TRUE(item->keyEquivalent().isEmpty());
        EXPECT_EQ(!item->onStateImage().isNull(), item->action().startsWith(QStringLiteral("setChartSub")))
            << item->action().toStdString();
    }
}

TEST_F(ChartViewControllerTest, MenuCommandsTravelTheResponderChainToTheHost)
{
    auto controller = make(0);
    RecordingChartHost host;
    Window window(QRectF(0, 0, 600, 300));
    controller->view()->setFrame(window.contentView()->bounds());
    window.contentView()->addSubview(controller->view());
    // With the host as next responder, actions the controller does not handle go on to it.
    controller->patchResponderChain();
    controller->setNextResponder(&host);

    Menu* menu = controller->chart()->menu();
    ASSERT_NE(menu, nullptr);
    // The actions are performed while this scope for the chart is open.
    const ContextMenuScope scope(controller->chart());
    for (int index = 0; index < menu->numberOfItems(); ++index)
        if (!menu->itemAtIndex(index)->isSeparatorItem())
            EXPECT_TRUE(menu->performActionForItemAtIndex(index)) << index;
    // Ten commands in menu order; gotoActivity is absent because the mode 0 menu lacks it.
    EXPECT_EQ(host.received,
              (QStringList{"makeChartZoomIn:", "makeChartZoomOut:", "makeChartZoomAll:", "makeChartDistanceBased:",
                           "makeChartTimeBased:", "toggleChartShowMetrics:", "setChartSubdivisionNone:",
                           "setChartSubDivisionsSections:", "setChartSubDivisionsSegments:",
                           "toggleChartShowGridLines:"}));
}

TEST_F(ChartViewControllerTest, TheLoadedViewWrapsTheChartAndConnectsTheManager)
{
    auto controller = make(0);
    // Before the view loads there is no chart to fill and nothing to zoom.
    controller->showActivities({doc.activities[0]});
    // showActivities before the view loads leaves the manager without an area, and zooming does
    // nothing.
    EXPECT_EQ(controller->chartManager().chartMainArea(), nullptr);
    EXPECT_FALSE(controller->canZoomOut());
    controller->zoomIn();

    // Asking for view() loads it, and after that the chart and the manager's area exist.
    auto* effect = dynamic_cast<VisualEffectView*>(controller->view());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blendingMode(), VisualEffectView::BlendingMode::WithinWindow);
    QZChartView* chart = controller->chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(controller->contentView(), chart);
    EXPECT_EQ(controller->chartManager().chartMainArea(), chart->mainArea());
    EXPECT_TRUE(chart->preferences()->transparentBackground());
    EXPECT_TRUE(chart->preferences()->glassScopebar());
    EXPECT_TRUE(controller->chartManager().showAxisUnitLabels());
    EXPECT_EQ(controller->chartManager().mode(), 0);

    // A host that chooses the window's background before the view loads gets it.
    auto behind = make(1);
    // Set before the view loads; the view built next takes this mode.
    behind->setEffectiveBlendingMode(VisualEffectView::BlendingMode::BehindWindow);
    EXPECT_EQ(dynamic_cast<VisualEffectView*>(behind->view())->blendingMode(),
              VisualEffectView::BlendingMode::BehindWindow);
}

} // namespace
