// The interface "ActivityTypes", laid out in code, and the tile grid's drawing and mouse
// handling through the type tile renderer.

#include "src/views/ActivityTypesChooserController.h"

#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "src/views/CollectionActivityTypeController.h"

#include <utility>

using namespace platform;

namespace {
constexpr double kTypesChooserWidth = 440.0;
constexpr double kTypesChooserHeight = 380.0;
constexpr double kTypesChooserMargin = 16.0;
constexpr double kTypesChooserButtonHeight = 28.0;
constexpr double kTypesChooserBarInitialHeight = 24.0;
constexpr double kTypesChooserBarGap = 4.0;
} // namespace

void ActivityTypesViewController::loadView()
{
    // From the bottom (y-up): Manage and Done, the tile grid, the scope bar along the top.
    auto* root = new View(QRectF(0, 0, kTypesChooserWidth, kTypesChooserHeight));
    // The Manage and Done row ends at 12 + 28 = 40 points from the bottom; the grid starts 8
    // points above that, at 48.
    const double buttonsTop = 12.0 + kTypesChooserButtonHeight;
    // The bar sits 8 points below the top edge: 380 − 8 − 24 = 348.
    const double barY = kTypesChooserHeight - 8.0 - kTypesChooserBarInitialHeight;
    // The grid fills the gap between the button row and the bar: it is 348 − 4 − 40 − 8 = 296
    // points tall, so it ends 4 points under the bar. A different bar height or margin changes
    // this height.
    auto* grid = new QZCollectionView(
        QRectF(0, buttonsTop + 8.0, kTypesChooserWidth, barY - kTypesChooserBarGap - buttonsTop - 8.0));
    root->addSubview(grid);
    m_collectionView = grid;
    // The bar is inset 8 points on each side, so it is 440 − 16 = 424 wide.
    auto* bar = new QZScopeBarView(QRectF(8, barY, kTypesChooserWidth - 16, kTypesChooserBarInitialHeight));
    root->addSubview(bar);
    m_scopeBarView = bar;

    auto* manage = new Button(Button::Type::Push, QRectF(kTypesChooserMargin, 12, 120, kTypesChooserButtonHeight));
    manage->setTarget(this);
    // Action names use the trailing-colon form and must match manageActivityTypes and doneEdit as
    // declared in the header, or the click reaches nothing.
    manage->setAction(QStringLiteral("manageActivityTypes:"));
    root->addSubview(manage);
    m_manageButton = manage;
    auto* done = new Button(Button::Type::Push, QRectF(kTypesChooserWidth - kTypesChooserMargin - 90, 12, 90,
                                                       kTypesChooserButtonHeight));
    done->setTarget(this);
    done->setAction(QStringLiteral("doneEdit:"));
    // Return triggers Done, the same as a double click on a tile.
    done->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(done);
    m_doneButton = done;
    setView(root);
}

void ActivityTypesViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_manageButton->setTitle(localized(QStringLiteral("UI:Button:Manage:Ellipsis")));
    // With this object as delegate, button choices arrive in QZScopeBarDidSelectButton.
    QZScopeBar& bar = m_scopeBarView->bar();
    bar.setTransparentBackground(true);
    bar.setDelegate(this);
    bar.setMultiline(true);

    // Selected before the selection is observed: opening changes no type.
    setCurrentSelection();
    // The scope may be null; the filter below then falls back to no predicate, and every type
    // shows.
    const ScopeObject scope = updateCategories();
    // When Done is hidden, the grid takes the root view's whole bounds.
    if (m_doneButtonHidden) {
        m_doneButton->setHidden(true);
        m_collectionView->setFrame(view()->bounds());
    }
    // The flag stays set until the end of the method, because filtering, sorting and binding below
    // can each change the selection. Restoring the earlier value rather than false keeps any
    // enclosing caller's setting.
    const bool wasApplying = std::exchange(m_applyingOwnSelection, true);
    m_arrayController->setFilterPredicate(
        scope ? scope->value(kActivityTypesWindowControllerObjectKey).value<PredicateRef>() : nullptr);
    m_arrayController->setSortDescriptors(sortDescriptors());
    // m_observingSelection records that this registration exists.
    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), ObservingOptionNew,
                                   kActivityTypeCollectionSelectedObjectsChangeContext);
    m_observingSelection = true;

    QZCollectionView& grid = *m_collectionView;
    // One renderer is shared by all tiles; withRenderer points it at a tile for each draw or mouse
    // call.
    m_activityTypeController = std::make_unique<CollectionActivityTypeController>(&grid, false, 0);
    m_activityTypeController->setSmallBorder(true);
    m_activityTypeController->setPrintLabel(true);
    grid.setDelegate(this);
    grid.setItemSize(CollectionActivityTypeController::kActivityTypeItemSize);
    grid.setContentSpacing(QZEdgeInsetsMake(0, 12, 4, 8));
    grid.setDrawsBackground(false);
    // Together with the next line, the grid keeps exactly one tile chosen.
    grid.setRequiresSelection(true);
    grid.setSupportsMultiSelection(false);
    // With sections on, the grid enumerates items through
    // collectionViewWillBeginEnumeratingSection and the section index callback.
    grid.setSupportsSections(true);
    grid.setSectionTopSpacing(8);
    grid.setSectionBottomSpacing(4);
    grid.setShowsFadeLayers(true);
    // The edited objects' type shows at opening, wherever it stands.
    grid.oneTimeNeedsEnsureSelectionVisibility(true);
    // A grid that takes fewer selected tiles than the edited objects have types writes back.
    grid.bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    // Content is bound first, so these selection indexes refer to the arranged, filtered and
    // sorted objects.
    grid.bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));
    m_applyingOwnSelection = wasApplying;
}

// The renderer is loaded with the tile's layer, type, selection and per-object state, used once by
// work, then emptied. State from one tile therefore never carries over into the next call.
template <typename Work>
void ActivityTypesViewController::withRenderer(const ObjectRef& item, Layer* layer, bool selected, Work&& work)
{
    CollectionActivityTypeController* renderer = m_activityTypeController.get();
    // Before viewDidLoad has created the renderer, every draw and mouse callback does nothing.
    if (!renderer)
        return;
    renderer->setLayer(layer);
    // An item that is not a TarvikActivityType yields a null type.
    renderer->setActivityType(std::dynamic_pointer_cast<TarvikActivityType>(item));
    renderer->setSelected(selected);
    renderer->activateStateStorageForObject(item);
    work(*renderer);
    renderer->setActivityType(nullptr);
    renderer->setLayer(nullptr);
    renderer->deactivateStateStorage();
}

void ActivityTypesViewController::collectionViewWillDisplayItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                                QZCollectionItemLayer*)
{
    // This is paired with collectionViewWillRemoveItem: state storage exists only while a tile is
    // on screen, and withRenderer activates it per call.
    if (m_activityTypeController)
        m_activityTypeController->prepareStateStorageForObject(item);
}

void ActivityTypesViewController::collectionViewWillRemoveItem(QZCollectionView*, const ObjectRef& item, qsizetype)
{
    if (m_activityTypeController)
        m_activityTypeController->removeStateStorageForObject(item);
}

bool ActivityTypesViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                                   QZCollectionItemLayer* layer, bool isSelected,
                                                                   QPainter& painter)
{
    // The method always reports the tile as drawn.
    withRenderer(item, layer, isSelected,
                 [&](CollectionActivityTypeController& renderer) { renderer.drawRect(painter, layer->bounds()); });
    return true;
}

void ActivityTypesViewController::collectionViewMouseDown(QZCollectionView*, const Event& event, QPointF location,
                                                          const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                          bool isSelected)
{
    // Down, moved, dragged and exited events go to the renderer whatever the click count.
    withRenderer(item, layer, isSelected, [&](CollectionActivityTypeController& r) { r.mouseDown(event, location); });
}

void ActivityTypesViewController::collectionViewMouseUp(QZCollectionView* view, const Event& event, QPointF location,
                                                        const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                        bool isSelected)
{
    // The first click of a double click has chosen the type already.
    if (event.clickCount() == 2) {
        // The view is passed as the sender of Done.
        doneEdit(view);
        return;
    }
    // Clicks counted three or more fall through both branches and are ignored.
    if (event.clickCount() == 1)
        withRenderer(item, layer, isSelected, [&](CollectionActivityTypeController& r) { r.mouseUp(event, location); });
}

void ActivityTypesViewController::collectionViewMouseMoved(QZCollectionView*, const Event& event, QPointF location,
                                                           const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                           bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityTypeController& r) { r.mouseMoved(event, location); });
}

void ActivityTypesViewController::collectionViewMouseDragged(QZCollectionView*, const Event& event, QPointF location,
                                                             const ObjectRef& item, qsizetype,
                                                             QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityTypeController& r) { r.mouseDragged(event, location); });
}

void ActivityTypesViewController::collectionViewMouseMovedAway(QZCollectionView*, const Event* event,
                                                               const ObjectRef& item, qsizetype,
                                                               QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionActivityTypeController& r) { r.mouseExited(event); });
}
