/*
 * Runs the chart panel. The constructor builds a ChartViewManagementController and hands it the
 * activity types, the athlete and the axis unit labels. loadView makes the chart view once, and
 * viewDidLoad gives it the context menu and glass look, then passes its main area to the manager,
 * which fills it from then on. Zoom calls forward to the chart view and do nothing or answer false
 * until it exists, and the context menu is rebuilt from one of two static row tables picked by the
 * manager's mode.
 */
#include "src/charts/ChartViewController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/MenuItem.h"

namespace {

// The menu's rows by mode; an empty title is a separator.
struct ChartMenuRow {
    // A localization key for the item's title, and the action name the item sends.
    const char* title;
    const char* action;
    // Marks the rows of the subdivision choice, which get the radio on-state image.
    bool subdivision = false;
};

const ChartMenuRow kActivityChartMenu[] = {
    {"UI:OSX:Chart:Menu:Context:Zoom In", "makeChartZoomIn:"},
    {"UI:OSX:Chart:Menu:Context:Zoom Out", "makeChartZoomOut:"},
    {"UI:OSX:Chart:Menu:Context:Zoom All", "makeChartZoomAll:"},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Distance Based", "makeChartDistanceBased:"},
    {"UI:OSX:Chart:Menu:Context:Time Based", "makeChartTimeBased:"},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Quick Statistics", "toggleChartShowMetrics:"},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Subdivisions:None", "setChartSubdivisionNone:", true},
    {"UI:OSX:Chart:Menu:Context:Subdivisions:Sections", "setChartSubDivisionsSections:", true},
    {"UI:OSX:Chart:Menu:Context:Subdivisions:Segments", "setChartSubDivisionsSegments:", true},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Grid Lines", "toggleChartShowGridLines:"},
};

// History charts get zoom, a way to the activity and grid lines, with no basis, statistics or
// subdivision rows.
const ChartMenuRow kHistoryChartMenu[] = {
    {"UI:OSX:Chart:Menu:Context:Zoom In", "makeChartZoomIn:"},
    {"UI:OSX:Chart:Menu:Context:Zoom Out", "makeChartZoomOut:"},
    {"UI:OSX:Chart:Menu:Context:Zoom All", "makeChartZoomAll:"},
    {"", ""},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Goto Activity", "gotoActivity:"},
    {"", ""},
    {"UI:OSX:Chart:Menu:Context:Grid Lines", "toggleChartShowGridLines:"},
};

} // namespace

// The manager registers itself with each non-null coordinator and detaches from them when it is
// destroyed.
ChartViewController::ChartViewController(std::shared_ptr<TarvikDocumentBaseChartPreferences> basePreferences,
                                         TarvikDocumentVariableConfiguration::Ref variableConfiguration,
                                         TarvikChartSelectionCoordinator* activitySelectionCoordinator,
                                         TarvikChartSelectionCoordinator* athleteSelectionCoordinator, int mode,
                                         std::shared_ptr<TarvikActivityTypes> activityTypes,
                                         std::shared_ptr<TarvikAthlete> athlete, std::shared_ptr<TarvikSegments> segments)
    : m_chartManager(std::make_shared<ChartViewManagementController>(
          std::move(basePreferences), std::move(variableConfiguration), std::move(segments),
          activitySelectionCoordinator, athleteSelectionCoordinator, mode))
{
    m_chartManager->setActivityTypes(std::move(activityTypes));
    m_chartManager->setAthlete(std::move(athlete));
    m_chartManager->setShowAxisUnitLabels(true);
}

// QPointer drops to null if the view was deleted elsewhere, and once the view has a parent widget
// that parent deletes it, so only an unparented, never-loaded view is deleted here.
ChartViewController::~ChartViewController()
{
    // Never shown: the view is still ours.
    if (!isViewLoaded() && m_chart && !m_chart->parentWidget())
        delete m_chart.data();
}

void ChartViewController::loadView()
{
    // The view is made only on the first load and reused after that; it starts with an empty rect
    // and its autoresize mask sizes it with its host.
    if (!m_chart) {
        m_chart = new QZChartView(QRectF());
        m_chart->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    }
    setView(m_chart.data());
    QZVisualEffectViewController::loadView();
}

void ChartViewController::viewDidLoad()
{
    QZVisualEffectViewController::viewDidLoad();
    m_chart->setMenu(chartContextMenu());
    m_chart->preferences()->setTransparentBackground(true);
    m_chart->preferences()->setGlassScopebar(true);
    // Handing over the main area makes the manager apply its grid, metrics and message settings to
    // it; until then a rebuild only chooses the configuration.
    m_chartManager->setChartMainArea(m_chart->mainArea());
}

// No unfiltered list is passed, so the manager keeps none, and a blank chart shows the no-activity
// message only when this list is empty.
void ChartViewController::showActivities(const ActivityList& activities)
{
    m_chartManager->setupChartForActivities(activities);
}

// Before the view loads, the zoom calls do nothing and the queries below answer false.
void ChartViewController::zoomIn()
{
    if (m_chart)
        m_chart->zoomIn();
}

void ChartViewController::zoomOut()
{
    if (m_chart)
        m_chart->zoomOut();
}

void ChartViewController::zoomAll()
{
    if (m_chart)
        m_chart->zoomAll();
}

bool ChartViewController::canZoomIn() const
{
    return m_chart && m_chart->canZoomIn();
}

bool ChartViewController::canZoomOut() const
{
    return m_chart && m_chart->canZoomOut();
}

bool ChartViewController::canZoomAll() const
{
    return m_chart && m_chart->canZoomAll();
}

void ChartViewController::saveLayout()
{
    m_chartManager->saveChartLayoutInPreferences();
}

std::shared_ptr<platform::Menu> ChartViewController::chartContextMenu() const
{
    auto menu = platform::Menu::make();
    // Looked up once per menu; if the image is missing, subdivision rows simply get no on-state
    // image.
    const platform::Image radio = QZImageCache::imageNamed(QStringLiteral("mi_radio"));
    const auto addRows = [&](const auto& rows) {
        for (const ChartMenuRow& row : rows) {
            // An empty title, tested by its first character, adds a separator and no item.
            if (!*row.title) {
                menu->addSeparator();
                continue;
            }
            platform::MenuItem* item =
                menu->addItem(platform::localized(QString::fromLatin1(row.title)), QString::fromLatin1(row.action));
            if (row.subdivision && !radio.isNull())
                item->setOnStateImage(radio);
        }
    };
    // Any mode other than history gets the activity menu.
    if (m_chartManager->mode() == ChartViewManagementController::ModeHistory)
        addRows(kHistoryChartMenu);
    else
        addRows(kActivityChartMenu);
    return menu;
}
