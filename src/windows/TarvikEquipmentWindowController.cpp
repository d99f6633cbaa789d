/*
 * Runs a document's equipment window: it builds a split layout of a groups sidebar, two equipment
 * displays (tile grid and outline) that share one area, a history chart and a status line, and
 * keeps them in step with three observed document preferences. The constructor registers the
 * preference observers, loadWindow creates the window and split view, awakeFromNib builds the
 * panels and toolbar, and windowDidLoad presents the initially requested item; the destructor
 * undoes this and detaches every delegate. Switching displays goes through updateDisplayMode,
 * either at once or as an animated slide that multiSplitViewDidOrderInView completes. Every area
 * resize stores the whole layout in the document preferences, and setupSplitView restores it.
 */
#include "src/windows/TarvikEquipmentWindowController.h"

#include "src/charts/ChartViewController.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikDocumentEquipmentPreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/views/ActivityGroupsViewController.h"
#include "src/windows/EquipmentCollectionViewController.h"
#include "src/windows/EquipmentOutlineViewController.h"
#include "src/windows/base/TarvikDocumentWindow.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZMultiSplitLayoutArea.h"
#include "framework/controls/QZStatusViewController.h"
#include "platform/archive/CodedValue.h"
#include "platform/archive/CodedValueVariant.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/OutlineView.h"

using platform::ObjectRef;
using platform::PredicateRef;

namespace {

// These selectors are both routed by the action table and set as the change actions of the sidebar
// and the displays, so the two uses must stay the same string.
const QString kEquipmentSelectionChanged = QStringLiteral("equipmentSelectionChanged:");
const QString kEquipmentGroupSelectionChanged = QStringLiteral("equipmentGroupSelectionChanged:");

// Pairs a preference key with the observation context that observeValueForKeyPath dispatches on.
struct ObservedEquipmentPreference {
    const char* key;
    const char* context;
};
// The constructor registers and the destructor removes exactly these rows, so a row added here is
// both observed and released without further changes.
const ObservedEquipmentPreference kObservedEquipmentPreferences[] = {
    {"equipmentDisplay", kTarvikEquipmentWindowControllerDisplayModeChangeContext},
    {"showEquipmentSidebar", kTarvikEquipmentWindowControllerShowEquipmentSidebarChangeContext},
    {"showEquipmentChart", kTarvikEquipmentWindowControllerShowEquipmentChartChangeContext},
};

} // namespace

// Built once on first use, on top of the base controller's table; each selector maps to the
// handler of the same name, except "delete:", which maps to deleteCurrentEquipment.
const platform::ActionTable& TarvikEquipmentWindowController::staticActionTable()
{
    static const platform::ActionTable table =
        platform::ActionTableBuilder<TarvikEquipmentWindowController>(&TarvikBaseWindowController::staticActionTable())
            .action(kEquipmentGroupSelectionChanged, &TarvikEquipmentWindowController::equipmentGroupSelectionChanged)
            .action(kEquipmentSelectionChanged, &TarvikEquipmentWindowController::equipmentSelectionChanged)
            .action(QStringLiteral("switchToCollectionDisplay:"), &TarvikEquipmentWindowController::switchToCollectionDisplay)
            .action(QStringLiteral("switchToListDisplay:"), &TarvikEquipmentWindowController::switchToListDisplay)
            .action(QStringLiteral("switchEquipmentDisplay:"), &TarvikEquipmentWindowController::switchEquipmentDisplay)
            .action(QStringLiteral("toggleWindowFeatures:"), &TarvikEquipmentWindowController::toggleWindowFeatures)
            .action(QStringLiteral("delete:"), &TarvikEquipmentWindowController::deleteCurrentEquipment)
            .action(QStringLiteral("editCurrentEquipment:"), &TarvikEquipmentWindowController::editCurrentEquipment)
            .action(QStringLiteral("editEquipmentChecks:"), &TarvikEquipmentWindowController::editEquipmentChecks)
            .action(QStringLiteral("clearFiredFlagAndEditEquipmentChecks:"),
                    &TarvikEquipmentWindowController::clearFiredFlagAndEditEquipmentChecks)
            .action(QStringLiteral("editCurrentActivityType:"), &TarvikEquipmentWindowController::editCurrentActivityType)
            .action(QStringLiteral("addNewEquipment:"), &TarvikEquipmentWindowController::addNewEquipment)
            .build();
    return table;
}

// ---- creation ---------------------------------------------------------------------------------

TarvikEquipmentWindowController::TarvikEquipmentWindowController(DataRef data, TarvikDocumentPreferences* preferences,
                                                                 const QStringList& initiallySelectedEquipment)
    : m_tarvikData(std::move(data)), m_documentPreferences(preferences),
      m_initiallySelectedEquipment(initiallySelectedEquipment)
{
    // With no preferences passed, the data's own preferences are used; if both are missing,
    // nothing is observed and awakeFromNib builds no panels.
    if (!m_documentPreferences && m_tarvikData)
        m_documentPreferences = m_tarvikData->preferencesRef().get();
    if (m_tarvikData)
        m_equipment = m_tarvikData->equipmentStore();
    // Closing this window leaves the document open.
    setShouldCloseDocument(false);
    if (m_documentPreferences) {
        for (const ObservedEquipmentPreference& observed : kObservedEquipmentPreferences)
            m_documentPreferences->addObserver(this, QString::fromLatin1(observed.key), platform::ObservingOptionNew,
                                               observed.context);
        // Records the registration so that the destructor removes observers only when they were
        // added.
        m_preferencesObserved = true;
    }
}

TarvikEquipmentWindowController::~TarvikEquipmentWindowController()
{
    // Both delayed calls are cancelled first, so their blocks cannot run once teardown has begun;
    // the blocks also check a weak reference.
    m_chartRevealCall.cancel();
    m_patchResponderChainsCall.cancel();
    if (QZShapeWindowController* popover = m_currentStickyDetailWindowController.get())
        popover->setDelegate(nullptr);
    if (m_deleteAlert && m_deleteAlert->isRunning())
        m_deleteAlert->respond(1001); // ends as "Don't Delete"
    // The toolbar is cleared before the preference observers and panel delegates are released.
    clearWindowToolbar();
    if (m_preferencesObserved)
        for (const ObservedEquipmentPreference& observed : kObservedEquipmentPreferences)
            m_documentPreferences->removeObserver(this, QString::fromLatin1(observed.key), observed.context);
    // Every panel's delegate is cleared, so no panel calls back into this controller after it is
    // gone.
    if (m_multiSplitView)
        m_multiSplitView->setDelegate(nullptr);
    if (m_groupsViewController)
        m_groupsViewController->setDelegate(nullptr);
    for (ActivityCollectionBaseViewController* display :
         {static_cast<ActivityCollectionBaseViewController*>(m_collectionViewController.get()),
          static_cast<ActivityCollectionBaseViewController*>(m_outlineViewController.get())})
        if (display)
            display->setDelegate(nullptr);
    if (m_statusViewController)
        m_statusViewController->setDelegate(nullptr);
}

TarvikEquipment* TarvikEquipmentWindowController::equipment() const
{
    return m_equipment.get();
}

void TarvikEquipmentWindowController::loadWindow()
{
    // The window opens with a fixed frame. The split view fills its content and resizes with it,
    // and the split view is kept through a guarded pointer before the window is handed over.
    auto window = std::make_unique<TarvikDocumentMainWindow>(QRectF(160, 140, 1040, 700));
    auto* split = new QZMultiSplitView(QRectF(QPointF(), window->contentRect().size()));
    split->setAutoresizingMask(platform::ViewWidthSizable | platform::ViewHeightSizable);
    window->setContentView(split);
    window->awakeFromNib();
    m_multiSplitView = split;
    setWindow(std::move(window));
}

void TarvikEquipmentWindowController::awakeFromNib()
{
    // Without data or preferences no panels exist; the later methods all test their panel pointers
    // for null, so they then do nothing.
    if (!m_tarvikData || !m_documentPreferences)
        return;
    // The order matters: the split view must exist before the display mode and status can use its
    // areas, and the toolbar must exist before its segments are synced to the preferences.
    setupSplitView();
    updateDisplayMode(false);
    updateStatus();
    setupWindowToolbar();
    applyWindowFeaturesSettings();
    selectViewSegment();
    // Once the views have their places in the window.
    platform::WeakPtr<platform::ActionTarget> self(this);
    // The responder chains are patched 0.1 s later; the weak reference skips the call if the
    // controller is gone, and the destructor also cancels it.
    m_patchResponderChainsCall = platform::MainQueue::after(0.1, [this, self] {
        if (self)
            patchViewControllerResponderChains();
    });
}

void TarvikEquipmentWindowController::patchViewControllerResponderChains()
{
    for (QZViewController* panel :
         {static_cast<QZViewController*>(m_groupsViewController.get()),
          static_cast<QZViewController*>(m_collectionViewController.get()),
          static_cast<QZViewController*>(m_outlineViewController.get()),
          static_cast<QZViewController*>(m_chartViewController.get())})
        if (panel)
            panel->patchResponderChain();
}

void TarvikEquipmentWindowController::windowDidLoad()
{
    TarvikBaseWindowController::windowDidLoad();
    // The ids are taken out and the list is cleared, so only the first call presents anything, and
    // only the first id is used.
    const QStringList ids = std::move(m_initiallySelectedEquipment);
    m_initiallySelectedEquipment.clear();
    if (!ids.isEmpty())
        presentEquipmentWithId(ids.first());
}

QString TarvikEquipmentWindowController::windowTitleForDocumentDisplayName(const QString& displayName) const
{
    // The title is a localized format that holds the document's display name.
    return platform::localizedFormat(QStringLiteral("UI:OSX:Window:Title:Equipment"), displayName);
}

void TarvikEquipmentWindowController::windowWillClose()
{
    TarvikBaseWindowController::windowWillClose();
    // The chart keeps its own layout, and it is saved on each close.
    if (m_chartViewController)
        m_chartViewController->saveLayout();
}

// ---- split layout -----------------------------------------------------------------------------

void TarvikEquipmentWindowController::setupSplitView()
{
    using Area = QZMultiSplitLayoutArea;
    TarvikDocumentPreferences& preferences = *m_documentPreferences;
    // Status and outer are the two top-level areas; outer nests the sidebar and content, and
    // content nests the chart and collection. The sidebar and chart start hidden when their
    // preference is off.
    const auto status = Area::areaWithName(kTarvikEquipmentWindowControllerStatusSplitAreaName, 0.01, 24, 24, 0, false);
    const auto sidebar = Area::areaWithName(kTarvikEquipmentWindowControllerSidebarSplitAreaName, 0.01, 188, 300, 188,
                                            true, {}, {}, !preferences.showEquipmentSidebar());
    const auto chart = Area::areaWithName(kTarvikEquipmentWindowControllerChartSplitAreaName, 0.4, 200, 0, 220, false,
                                          {}, {}, !preferences.showEquipmentChart());
    const auto collection =
        Area::areaWithName(kTarvikEquipmentWindowControllerCollectionSplitAreaName, 0.8, 260, 0, 0, true);
    const auto content = Area::areaWithName(kTarvikEquipmentWindowControllerContentSplitAreaName, 0.8, 0, 0, 0, true,
                                            {chart, collection});
    const auto outer = Area::areaWithName(kTarvikEquipmentWindowControllerOuterSplitAreaName, 0.9, 0, 0, 0, false,
                                          {sidebar, content});

    // The sidebar keeps its collapsed groups in the document preferences and sends
    // kEquipmentGroupSelectionChanged to this controller.
    m_groupsViewController = std::make_shared<ActivityGroupsViewController>(
        m_tarvikData.get(), &preferences.collapsedEquipmentGroups(), true, false);
    m_groupsViewController->setUsesVisualEffectsBackground(false);
    m_groupsViewController->setEquipmentMode(true);
    m_groupsViewController->setupViewInMultiSplitArea(sidebar.get(), this, kEquipmentGroupSelectionChanged);
    // The equipment groups are not edited here.
    if (platform::OutlineView* outline = m_groupsViewController->outline())
        outline->setMenu(nullptr);

    // The tile grid and the outline are both created up front and placed in the same collection
    // area; setupDisplay hides both, and updateDisplayMode later orders one of them in.
    m_collectionViewController = std::make_shared<EquipmentCollectionViewController>(m_tarvikData, &preferences);
    m_outlineViewController = std::make_shared<EquipmentOutlineViewController>(m_tarvikData, &preferences);
    setupDisplay(*m_collectionViewController);
    setupDisplay(*m_outlineViewController);
    collection->setViews({m_collectionViewController->view(), m_outlineViewController->view()});

    const auto& chartPreferences = preferences.equipmentPreferences();
    // When the document has no equipment chart preferences, null is passed for the variable
    // configuration as well.
    m_chartViewController = std::make_shared<ChartViewController>(
        chartPreferences, chartPreferences ? chartPreferences->variableConfiguration() : nullptr, nullptr, nullptr,
        ChartViewManagementController::ModeHistory, m_tarvikData->activityTypeStore(), m_tarvikData->athleteRef(),
        nullptr);
    m_chartViewController->setUsesAppearanceBackgroundColor(true);
    m_chartViewController->setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode::BehindWindow);
    m_chartViewController->setupViewInMultiSplitArea(chart.get(), nullptr, QString());
    // The chart is given the same equipment store that this controller keeps, and it runs in
    // equipment mode.
    m_chartViewController->chartManager().setEquipment(m_equipment);
    m_chartViewController->chartManager().setEquipmentMode(true);
    if (QZChartView* chartView = m_chartViewController->chart(); chartView && chartView->preferences())
        chartView->preferences()->setEmptyChartMessage(platform::localized(QStringLiteral("CC:No:Equipment:Message")));

    m_statusViewController = std::make_shared<QZStatusViewController>(false);
    m_statusViewController->setUsesVisualEffectsBackground(true);
    m_statusViewController->setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode::BehindWindow);
    m_statusViewController->setupViewInMultiSplitArea(status.get(), this, QString());

    QVariantMap storedLayout;
    // Only a map is used as a stored layout. A missing value is ignored without a log line, while
    // any other type is logged. An empty map passes null, so the built layout applies.
    const QVariant stored = preferences.splitLayoutForKey(kTarvikEquipmentWindowControllerSplitLayoutKey).toVariant();
    if (stored.typeId() == QMetaType::QVariantMap)
        storedLayout = stored.toMap();
    else if (stored.isValid())
        platform::logLine(QStringLiteral("The stored equipment window layout is not a dictionary; using the built one."));
    m_multiSplitView->addAreas({status, outer}, true, storedLayout.isEmpty() ? nullptr : &storedLayout);
    m_multiSplitView->setDelegate(this);
}

void TarvikEquipmentWindowController::setupDisplay(ActivityCollectionBaseViewController& display)
{
    // Only the active display has this controller as its delegate; the area holds both views.
    display.setUsesAppearanceBackgroundColor(true);
    // Selection changes in either display send kEquipmentSelectionChanged to its delegate.
    display.setChangeAction(kEquipmentSelectionChanged);
    display.view()->setHidden(true);
}

void TarvikEquipmentWindowController::multiSplitViewDidResizeArea(QZMultiSplitView&, QZMultiSplitLayoutArea*)
{
    // Each resize stores the complete current layout under the key that setupSplitView reads back.
    if (m_multiSplitView && m_documentPreferences)
        m_documentPreferences->saveSplitLayout(platform::codedValueFromVariant(m_multiSplitView->currentLayout()),
                                               kTarvikEquipmentWindowControllerSplitLayoutKey);
}

// ---- preferences --------------------------------------------------------------------------------

void TarvikEquipmentWindowController::observeValueForKeyPath(const QString&, platform::Object*,
                                                             const platform::KeyValueChange&, const void* context)
{
    // A display mode change updates the toolbar segment before switching displays; the sidebar and
    // chart flags map to features 0 and 1.
    if (context == kTarvikEquipmentWindowControllerDisplayModeChangeContext) {
        selectViewSegment();
        updateDisplayMode(true);
    } else if (context == kTarvikEquipmentWindowControllerShowEquipmentSidebarChangeContext) {
        updateVisibiltyForWindowFeature(0);
    } else if (context == kTarvikEquipmentWindowControllerShowEquipmentChartChangeContext) {
        updateVisibiltyForWindowFeature(1);
    }
}

// ---- display mode -------------------------------------------------------------------------------

PredicateRef TarvikEquipmentWindowController::filterPredicate() const
{
    // Null when there is no sidebar, which leaves a display unfiltered.
    return m_groupsViewController ? m_groupsViewController->currentCompoundPredicate() : nullptr;
}

namespace {

// Keeps, in selection order, only the entries that cast to platform::Object; any others are
// dropped.
QList<ObjectRef> equipmentSelectionObjects(const TarvikBaseWindowController::Selection& selection)
{
    QList<ObjectRef> objects;
    for (const auto& object : selection)
        if (auto item = std::dynamic_pointer_cast<platform::Object>(object))
            objects << item;
    return objects;
}

} // namespace

void TarvikEquipmentWindowController::activateDisplay(ActivityCollectionBaseViewController* display)
{
    // The display being shown receives the sidebar's filter and the window's current selection, so
    // switching keeps both.
    display->activateView(true, filterPredicate(), equipmentSelectionObjects(selectionOrder()));
}

void TarvikEquipmentWindowController::deactivateDisplay(ActivityCollectionBaseViewController* display)
{
    // The delegate is cleared first, so the outgoing display no longer reports to this controller
    // while it is deactivated with no filter or selection.
    display->setDelegate(nullptr);
    display->activateView(false, nullptr, std::nullopt);
}

void TarvikEquipmentWindowController::updateDisplayMode(bool animated)
{
    if (!m_multiSplitView || !m_documentPreferences || !m_collectionViewController)
        return;
    ActivityCollectionBaseViewController* target = nullptr;
    // Example: a preference of 1 with the tile grid current makes the outline the target; a value
    // of 0 while the grid is already current returns at the next check.
    switch (m_documentPreferences->equipmentDisplay()) {
    case 0:
        target = m_collectionViewController.get();
        break;
    case 1:
        target = m_outlineViewController.get();
        break;
    default:
        return; // a stored value of no display changes nothing
    }
    if (!target || target == m_currentDisplay)
        return;
    // A switch under way finishes first and then catches up.
    if (m_multiSplitView->isViewSwitchAnimationRunning())
        return;
    QZMultiSplitLayoutArea* area = m_multiSplitView->areaWithName(kTarvikEquipmentWindowControllerCollectionSplitAreaName);
    if (!area)
        return;
    ActivityCollectionBaseViewController* current = m_currentDisplay;
    // Animated path: the target is activated before the slide and the current display stays active
    // during it; m_currentDisplay is only updated in multiSplitViewDidOrderInView, and the focus
    // flag remembers whether to hand focus over.
    if (animated && current) {
        target->setDelegate(this);
        m_giveFirstResponderAfterSwitch = current->containsFirstResponder();
        m_multiSplitView->prepareAnimatedOrderInView(target->view(), area);
        activateDisplay(target);
        m_multiSplitView->orderInView(target->view(), area, true);
        return; // completes in multiSplitViewDidOrderInView
    }
    // Immediate path: the old display is deactivated, the new view is ordered in and activated,
    // focus moves across if the old display had it, and only then does the new display become
    // current.
    const bool hadFocus = current && current->containsFirstResponder();
    if (current)
        deactivateDisplay(current);
    target->setDelegate(this);
    m_multiSplitView->orderInView(target->view(), area, false);
    activateDisplay(target);
    if (hadFocus)
        target->makeFirstResponder();
    m_currentDisplay = target;
}

void TarvikEquipmentWindowController::multiSplitViewDidOrderInView(QZMultiSplitView&, platform::View* orderedIn,
                                                                   platform::View*)
{
    ActivityCollectionBaseViewController* incoming = nullptr;
    // The ordered-in view identifies the incoming display, and views of other areas are ignored.
    if (m_collectionViewController && orderedIn == m_collectionViewController->view())
        incoming = m_collectionViewController.get();
    else if (m_outlineViewController && orderedIn == m_outlineViewController->view())
        incoming = m_outlineViewController.get();
    if (!incoming)
        return; // another area's switch
    // The outgoing display is only deactivated after the slide, so it stays live while it is still
    // on screen.
    if (ActivityCollectionBaseViewController* outgoing = m_currentDisplay; outgoing && outgoing != incoming)
        deactivateDisplay(outgoing);
    if (m_giveFirstResponderAfterSwitch)
        incoming->makeFirstResponder();
    // The flag is reset on every completed switch, so it cannot carry over to a later one.
    m_giveFirstResponderAfterSwitch = false;
    m_currentDisplay = incoming;
    // A mode chosen while the slide ran.
    updateDisplayMode(false);
}

int TarvikEquipmentWindowController::displayModeSegmentIndex() const
{
    // Falls back to the tile grid index when there are no preferences.
    return m_documentPreferences ? m_documentPreferences->equipmentDisplay() : 0;
}

void TarvikEquipmentWindowController::setDisplayModeSegmentIndex(int index)
{
    // Ignored while selectViewSegment sets the segment itself, so the preference is not written
    // back from its own update.
    if (m_documentPreferences && !m_selectingViewSegment)
        m_documentPreferences->setEquipmentDisplay(index);
}

void TarvikEquipmentWindowController::selectViewSegment()
{
    if (!m_displayModeSegment || !m_documentPreferences)
        return;
    const int mode = m_documentPreferences->equipmentDisplay();
    // Out-of-range modes leave the segment alone; for example, a mode of 2 on a two-segment
    // control changes nothing, and neither does the mode that is already selected.
    if (mode < 0 || mode >= m_displayModeSegment->segmentCount() || mode == m_displayModeSegment->selectedSegment())
        return;
    m_selectingViewSegment = true;
    m_displayModeSegment->setSelectedSegment(mode);
    m_selectingViewSegment = false;
}

// ---- window features ------------------------------------------------------------------------------

void TarvikEquipmentWindowController::updateVisibiltyForWindowFeature(int feature)
{
    if (!m_multiSplitView || !m_documentPreferences)
        return;
    // The sidebar is revealed or hidden at once. The chart is filled for the current selection
    // first and revealed 0.1 s later, and it is hidden only when it is not already hidden. Any
    // other feature value only resyncs the segments.
    if (feature == 0) {
        if (m_documentPreferences->showEquipmentSidebar())
            m_multiSplitView->revealAreaNamed(kTarvikEquipmentWindowControllerSidebarSplitAreaName);
        else
            m_multiSplitView->hideAreaNamed(kTarvikEquipmentWindowControllerSidebarSplitAreaName);
    } else if (feature == 1) {
        if (m_documentPreferences->showEquipmentChart()) {
            // The chart is filled for the selection before its area appears.
            updateForEquipmentItems(currentSelection());
            platform::WeakPtr<platform::ActionTarget> self(this);
            m_chartRevealCall = platform::MainQueue::after(0.1, [this, self] {
                if (self)
                    showChartAreaAnimated(true);
            });
        } else if (!m_multiSplitView->isAreaHidden(kTarvikEquipmentWindowControllerChartSplitAreaName)) {
            m_multiSplitView->hideAreaNamed(kTarvikEquipmentWindowControllerChartSplitAreaName);
        }
    }
    // The segments are resynced after every change, whichever feature changed.
    applyWindowFeaturesSettings();
}

// The animation flag is ignored, and the area is always revealed the same way.
void TarvikEquipmentWindowController::showChartAreaAnimated(bool)
{
    if (m_multiSplitView)
        m_multiSplitView->revealAreaNamed(kTarvikEquipmentWindowControllerChartSplitAreaName);
}

void TarvikEquipmentWindowController::applyWindowFeaturesSettings()
{
    if (!m_windowFeaturesSegment || !m_documentPreferences)
        return;
    // Segment 0 mirrors the sidebar preference and segment 1 the chart preference, the same
    // indices that updateVisibiltyForWindowFeature uses.
    m_windowFeaturesSegment->setSelected(m_documentPreferences->showEquipmentSidebar(), 0);
    m_windowFeaturesSegment->setSelected(m_documentPreferences->showEquipmentChart(), 1);
}
