// The laps list ("ActivityLaps"), laid out in code: the tile grid above a bar with the switch
// to single-lap details on the left and Done on the right.

#include "src/views/ActivityLapsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/views/ActivityListMainWindow.h"
#include "src/views/CollectionActivityController.h"

#include <cmath>

using namespace platform;

// Observation contexts are matched by address in observeValueForKeyPath, not by their text; two
// separate arrays always have two different addresses.
inline const char kActivityLapsCollectionUnitOptionsChangeContext[] = "kActivityLapsCollectionUnitOptionsChangeContext";
inline const char kActivityLapsCollectionSelectedObjectsChangeContext[] = "kActivityLapsCollectionSelectedObjectsChangeContext";

namespace {

// The form as drawn: a grid of two by two tiles above the button bar; the grid is refitted
// to the laps when the form loads.
constexpr double kLapsBarHeight = 40.0;
// Works out to 16 + 15 + 360 + 1 = 392 wide and 8 + 196 + 1 = 205 high.
constexpr QSizeF kLapsInterfaceGridSize{16.0 + 15.0 + 2 * 180.0 + 1.0, 8.0 + 2 * 98.0 + 1.0};
constexpr double kLapsDoneWidth = 90.0;

} // namespace

// Chains to the base controller's table, so the base actions still resolve. The selector strings
// added here must match the ones loadView passes to setAction.
const ActionTable& ActivityLapsViewController::staticActionTable()
{
    using Self = ActivityLapsViewController;
    // A function-local static, so the table is built once on the first call.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("switchDislayMode:"), &Self::switchDislayMode)
                                         .build();
    return table;
}

// Binds the content only when an activity is given. The unitOptions observer is registered at
// once, before any view exists, so its handler checks for the collection view.
ActivityLapsViewController::ActivityLapsViewController(Ref<TarvikDocumentPreferences> preferences, Ref<Activity> activity,
                                                       Ref<TarvikActivityTypes> activityTypes, ActivityListMainWindow* mainWindow)
    : m_preferences(std::move(preferences)), m_activity(std::move(activity)), m_appPreferences(&AppPreferences::sharedPreferences()),
      m_activityTypes(std::move(activityTypes)), m_mainWindow(mainWindow), m_arrayController(std::make_shared<ArrayController>())
{
    // Lets the selection stay empty instead of being forced onto a lap.
    m_arrayController->setAvoidsEmptySelection(false);
    if (m_activity)
        m_arrayController->bind(BindingName::ContentArray, m_activity, QStringLiteral("laps"));
    m_appPreferences->addObserver(this, QStringLiteral("unitOptions"), ObservingOptionNew,
                                  kActivityLapsCollectionUnitOptionsChangeContext);
}

ActivityLapsViewController::~ActivityLapsViewController()
{
    tearDown();
}

// Safe to call more than once. The preferences pointer is cleared and the flag reset, so each
// observer is removed only once. Each unbind is guarded by a check except the last, which runs
// every time.
void ActivityLapsViewController::tearDown()
{
    if (m_collectionView) {
        m_collectionView->setDelegate(nullptr);
        m_collectionView->unbind(QStringLiteral("content"));
        m_collectionView->unbind(QStringLiteral("selectionIndexes"));
    }
    if (m_appPreferences) {
        m_appPreferences->removeObserver(this, QStringLiteral("unitOptions"), kActivityLapsCollectionUnitOptionsChangeContext);
        m_appPreferences = nullptr;
    }
    if (m_observing) {
        m_arrayController->removeObserver(this, QStringLiteral("selectedObjects"), kActivityLapsCollectionSelectedObjectsChangeContext);
        m_observing = false;
    }
    m_arrayController->unbind(BindingName::ContentArray);
}

// Unbinds first, so the controller no longer follows the old activity. With no activity, the
// content is set to an empty list so that no old laps remain on display.
void ActivityLapsViewController::setActivity(Ref<Activity> activity)
{
    m_arrayController->unbind(BindingName::ContentArray);
    m_activity = std::move(activity);
    if (m_activity)
        m_arrayController->bind(BindingName::ContentArray, m_activity, QStringLiteral("laps"));
    else
        m_arrayController->setContent({});
}

void ActivityLapsViewController::loadView()
{
    // The root takes the grid plus the bar: 392 by 205 + 40 = 245.
    auto* root = new View(QRectF(0, 0, kLapsInterfaceGridSize.width(), kLapsInterfaceGridSize.height() + kLapsBarHeight));
    m_collectionView = new QZCollectionView(QRectF(QPointF(0, kLapsBarHeight), kLapsInterfaceGridSize));
    root->addSubview(m_collectionView);
    m_switchButton = new Button(Button::Type::Push, QRectF(8, 6, 150, 28));
    m_switchButton->setTarget(this);
    m_switchButton->setAction(QStringLiteral("switchDislayMode:"));
    root->addSubview(m_switchButton);
    // Right-aligned with an 8-point margin: 392 - 8 - 90 = 294. adjustViewSize later moves it by
    // the same amount that the width changes.
    m_doneButton = new Button(Button::Type::Push, QRectF(root->frame().width() - 8 - kLapsDoneWidth, 6, kLapsDoneWidth, 28));
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // The Return key triggers Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);
}

// Relies on loadView having created the collection view and both buttons. The selectedObjects
// observer is registered before the first lap is selected, so that initial selection is already
// broadcast to the main window.
void ActivityLapsViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_switchButton->setTitle(localized(QStringLiteral("UI:Laps:Show Lap Details")));
    m_collectionView->setItemSize(CollectionActivityController::kStandardLapItemSize);
    adjustViewSize();
    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), ObservingOptionNew,
                                   kActivityLapsCollectionSelectedObjectsChangeContext);
    m_observing = true;
    // The renderer exists before the view becomes its delegate; its callbacks also skip their work
    // while it is null.
    m_itemController = std::make_unique<CollectionActivityController>(m_collectionView, m_activityTypes.get(), false, 1);
    m_collectionView->setDelegate(this);
    m_collectionView->setDrawsBackground(false);
    m_collectionView->setItemSpacing(collectionItemSpacing(), false);
    m_collectionView->setContentSpacing(collectionContentSpacing());
    m_collectionView->setShowsFadeLayers(true);
    m_collectionView->bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    m_collectionView->bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));
    if (m_activity && !m_activity->laps().isEmpty())
        m_arrayController->setSelectionIndex(0);
}

// Fits the grid to the lap count. 1 to 3 laps give one column with one row per lap; 4 to 6 laps
// give two columns with (laps + 1) / 2 rows, for example 5 laps give 3 rows; 7 or more laps are
// capped at 2 columns by 4 rows. With no laps the designed size stays. Whatever the grid gains or
// loses is added to the root, and Done shifts sideways so it stays at the right edge while the
// switch button stays put.
void ActivityLapsViewController::adjustViewSize()
{
    const qsizetype laps = m_activity ? m_activity->laps().size() : 0;
    if (laps < 1 || !m_collectionView)
        return;
    const int columns = laps <= 3 ? 1 : 2;
    const int rows = laps <= 3 ? int(laps) : laps <= 6 ? int((laps + 1) / 2) : 4;
    const QSizeF tile = CollectionActivityController::kStandardLapItemSize;
    const QSizeF spacing = collectionItemSpacing();
    const QZEdgeInsets content = collectionContentSpacing();
    // Room for a scroll bar is added to the width whatever the row count.
    const QSizeF size(content.left + content.right + m_collectionView->scrollBarWidth() + columns * tile.width()
                          + (columns - 1) * spacing.width(),
                      content.top + content.bottom + rows * tile.height() + (rows - 1) * spacing.height());
    QRectF grid = m_collectionView->frame();
    const QSizeF difference(size.width() - grid.width(), size.height() - grid.height());
    grid.setSize(size);
    m_collectionView->setFrame(grid);
    QRectF own = view()->frame();
    own.setSize(own.size() + difference);
    view()->setFrame(own);
    QRectF done = m_doneButton->frame();
    done.translate(difference.width(), 0);
    m_doneButton->setFrame(done);
}

// Returns null when nothing is selected or the first selected object is not a lap. The pointer
// does not own the lap.
LapMetrics* ActivityLapsViewController::currentSelection() const
{
    const QList<ObjectRef> selected = m_arrayController->selectedObjects();
    return selected.isEmpty() ? nullptr : dynamic_cast<LapMetrics*>(selected.first().get());
}

// Tells the main window about a selected lap only when there is both a lap and a main window.
void ActivityLapsViewController::broadcastLapChange()
{
    LapMetrics* lap = currentSelection();
    ActivityListMainWindow* mainWindow = m_mainWindow.get();
    if (lap && mainWindow)
        mainWindow->lapSelectionChanged(*lap);
}

// Both registrations land here and are told apart by their context. A unit change only redraws the
// item layers, and only once the view exists.
void ActivityLapsViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kActivityLapsCollectionSelectedObjectsChangeContext)
        broadcastLapChange();
    else if (context == kActivityLapsCollectionUnitOptionsChangeContext && m_collectionView)
        m_collectionView->setNeedsDisplayItemLayers();
}

// Commits any pending edit before dropping the activity; does nothing when no activity is set.
void ActivityLapsViewController::disconnectObject()
{
    if (m_activity) {
        m_arrayController->commitEditing();
        setActivity(nullptr);
    }
}

void ActivityLapsViewController::cancelEdits()
{
    m_arrayController->discardEditing();
}

void ActivityLapsViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

// Sets the preference and asks the hosting window to reopen with the other controller, then
// finishes editing.
void ActivityLapsViewController::switchDislayMode(const ActionArgument&)
{
    AppPreferences::sharedPreferences().setShowActivityLapDetailsWindow(true);
    if (ActivityLapDetailsBaseWindowController* window = ActivityLapDetailsBaseWindowController::lapWindowOf(*this))
        window->setReopenWithAlternateWindowController(true);
    finishEditing();
}

// ---- the one renderer --------------------------------------------------------------------------

void ActivityLapsViewController::setupActivityControllerForActivityIndex(qsizetype index, QZCollectionItemLayer* layer,
                                                                         bool isSelected)
{
    const QList<ObjectRef>& laps = m_arrayController->arrangedObjects();
    auto lap = index >= 0 && index < laps.size() ? std::dynamic_pointer_cast<LapMetrics>(laps.at(index)) : nullptr;
    CollectionActivityController& renderer = *m_itemController;
    renderer.setLayer(layer);
    // The lap first: a renderer with a lap leaves the activity's own figures alone.
    renderer.setLap(lap);
    Activity* owner = lap ? lap->activity() : nullptr;
    renderer.setActivity(owner ? std::static_pointer_cast<Activity>(owner->shared_from_this()) : nullptr);
    renderer.setSelected(isSelected);
    // Per-item state is switched on only for a real lap.
    if (lap)
        renderer.activateStateStorageForObject(lap);
}

// Clears everything that setup set, so the shared renderer keeps no layer or lap between calls.
void ActivityLapsViewController::resetActivityController()
{
    CollectionActivityController& renderer = *m_itemController;
    renderer.setActivity(nullptr);
    renderer.setLap(nullptr);
    renderer.setLayer(nullptr);
    renderer.deactivateStateStorage();
}

// A single renderer serves every tile. Each call brackets the work with setup and reset, so the
// work must not keep references to its state. Before viewDidLoad creates the renderer, the call
// does nothing.
template <typename Work>
void ActivityLapsViewController::withLapAtIndex(qsizetype index, QZCollectionItemLayer* layer, bool isSelected, Work&& work)
{
    if (!m_itemController)
        return;
    setupActivityControllerForActivityIndex(index, layer, isSelected);
    work(*m_itemController);
    resetActivityController();
}

// Prepares per-item state as a tile appears, and removeStateStorageForObject drops it as the tile
// leaves; both are keyed by the item.
void ActivityLapsViewController::collectionViewWillDisplayItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                               QZCollectionItemLayer*)
{
    if (m_itemController)
        m_itemController->prepareStateStorageForObject(item);
}

void ActivityLapsViewController::collectionViewWillRemoveItem(QZCollectionView*, const ObjectRef& item, qsizetype)
{
    if (m_itemController)
        m_itemController->removeStateStorageForObject(item);
}

bool ActivityLapsViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*, const ObjectRef&, qsizetype index,
                                                                  QZCollectionItemLayer* layer, bool isSelected, QPainter& painter)
{
    // The layer is dereferenced here, so it must not be null. The method returns true whether or
    // not a lap was found.
    withLapAtIndex(index, layer, isSelected,
                   [&](CollectionActivityController& renderer) { renderer.drawRect(painter, layer->bounds()); });
    return true;
}

void ActivityLapsViewController::collectionViewMouseDown(QZCollectionView*, const Event& event, QPointF location, const ObjectRef&,
                                                         qsizetype index, QZCollectionItemLayer* layer, bool isSelected)
{
    withLapAtIndex(index, layer, isSelected, [&](CollectionActivityController& r) { r.mouseDown(event, location); });
}

void ActivityLapsViewController::collectionViewMouseUp(QZCollectionView*, const Event& event, QPointF location, const ObjectRef&,
                                                       qsizetype index, QZCollectionItemLayer* layer, bool isSelected)
{
    withLapAtIndex(index, layer, isSelected, [&](CollectionActivityController& r) { r.mouseUp(event, location); });
}

void ActivityLapsViewController::collectionViewMouseMoved(QZCollectionView*, const Event& event, QPointF location, const ObjectRef&,
                                                          qsizetype index, QZCollectionItemLayer* layer, bool isSelected)
{
    withLapAtIndex(index, layer, isSelected, [&](CollectionActivityController& r) { r.mouseMoved(event, location); });
}

void ActivityLapsViewController::collectionViewMouseDragged(QZCollectionView*, const Event& event, QPointF location,
                                                            const ObjectRef&, qsizetype index, QZCollectionItemLayer* layer,
                                                            bool isSelected)
{
    withLapAtIndex(index, layer, isSelected, [&](CollectionActivityController& r) { r.mouseDragged(event, location); });
}

void ActivityLapsViewController::collectionViewMouseMovedAway(QZCollectionView*, const Event* event, const ObjectRef&,
                                                              qsizetype index, QZCollectionItemLayer* layer, bool isSelected)
{
    withLapAtIndex(index, layer, isSelected, [&](CollectionActivityController& r) { r.mouseExited(event); });
}

// The base class is initialised before the body moves activity away, so the base still receives
// the reference.
ActivityLapsWindowController::ActivityLapsWindowController(Ref<TarvikDocumentPreferences> preferences, Ref<Activity> activity,
                                                           Ref<TarvikActivityTypes> activityTypes, ActivityListMainWindow* mainWindow,
                                                           Window* parentWindow, const QRectF& anchorFrame)
    : ActivityLapDetailsBaseWindowController(activity, parentWindow, anchorFrame)
{
    setViewController(std::make_unique<ActivityLapsViewController>(std::move(preferences), std::move(activity),
                                                                   std::move(activityTypes), mainWindow));
}

// Relies on the view controller being the one set in the constructor.
ActivityLapsViewController* ActivityLapsWindowController::lapsController() const
{
    return static_cast<ActivityLapsViewController*>(viewController());
}
