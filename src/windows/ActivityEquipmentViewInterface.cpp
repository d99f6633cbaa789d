// The interface "ActivityEquipmentView", laid out in code: the filter bar over the tile grid,
// the message for a document without equipment, Manage (or Add) and Done; the sizing by
// rows, the filter bar's set-up, and the grid's drawing and mouse handling through the one
// tile renderer.

#include "src/windows/ActivityEquipmentViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewItem.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/windows/ActivityEquipmentMiniController.h"

#include <cmath>

using namespace platform;

namespace {
// Starting layout in points; adjustViewSize later resizes the grid and filter bar and grows or
// shrinks the root by the difference.
constexpr double kPickerWidth = 300.0;
constexpr double kPickerMargin = 12.0;
constexpr double kPickerButtonHeight = 28.0;
// The grid starts at 12 + 28 + 8 = 48, above the button row with an 8-point gap.
constexpr double kPickerGridY = 12.0 + kPickerButtonHeight + 8.0;
constexpr double kPickerGridHeight = 140.0;
constexpr double kPickerBarHeight = 24.0;
// Total height is 48 + 140 + 24 + 8 = 220: the buttons, grid, filter bar and a top gap.
constexpr double kPickerHeight = kPickerGridY + kPickerGridHeight + kPickerBarHeight + 8.0;
// Used by adjustViewSize for the grid width and for the one-row limit, since 5 or fewer tiles fit
// on one row.
constexpr int kPickerColumns = 5;
// adjustViewSize adds the horizontal pair of these insets to the width and the vertical pair to
// the height.
const QZEdgeInsets kPickerContentSpacing = QZEdgeInsetsMake(4, 8, 4, 8);
} // namespace

void ActivityEquipmentViewController::loadView()
{
    // From the bottom (y-up): Manage and Done, the tile grid, the filter bar.
    auto* root = new View(QRectF(0, 0, kPickerWidth, kPickerHeight));
    // Not resizable, because adjustViewSize sets the grid and bar frames itself after resizing the
    // root.
    auto* grid = new QZCollectionView(QRectF(0, kPickerGridY, kPickerWidth, kPickerGridHeight));
    grid->setAutoresizingMask(ViewNotSizable);
    root->addSubview(grid);
    m_collectionView = grid;
    // Inset by 8 on each side and placed directly on the grid's top edge, at 48 + 140.
    auto* bar = new QZScopeBarView(QRectF(8, kPickerGridY + kPickerGridHeight, kPickerWidth - 16, kPickerBarHeight));
    bar->setAutoresizingMask(ViewNotSizable);
    root->addSubview(bar);
    m_scopeBarView = bar;

    auto* info = TextField::labelWithString(QString());
    // Same area as the grid, inset by the margin; it stays hidden unless viewDidLoad finds no
    // equipment.
    info->setFrame(grid->frame().adjusted(kPickerMargin, 0, -kPickerMargin, 0));
    info->setLineBreakMode(LineBreakMode::WordWrap);
    info->setAlignment(Qt::AlignCenter);
    info->setHidden(true);
    root->addSubview(info);
    m_noEquipmentInfo = info;

    // Manage stays at the left margin when the root is resized, and only Done is shifted.
    auto* manage = new Button(Button::Type::Push, QRectF(kPickerMargin, 12, 150, kPickerButtonHeight));
    manage->setTarget(this);
    manage->setAction(QStringLiteral("manageEquipment:"));
    manage->setAutoresizingMask(ViewNotSizable);
    root->addSubview(manage);
    m_manageButton = manage;
    // Right-aligned at 300 - 12 - 90 = 198; adjustViewSize moves it by the width change to keep it
    // right-aligned.
    auto* done = new Button(Button::Type::Push, QRectF(kPickerWidth - kPickerMargin - 90, 12, 90, kPickerButtonHeight));
    done->setTarget(this);
    done->setAction(QStringLiteral("doneEdit:"));
    // Return triggers Done.
    done->setKeyEquivalent(QStringLiteral("\r"));
    done->setAutoresizingMask(ViewNotSizable);
    root->addSubview(done);
    m_doneButton = done;
    setView(root);
}

void ActivityEquipmentViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_manageButton->setTitle(localized(QStringLiteral("UI:Button:Manage:Ellipsis")));
    QZCollectionView& grid = *m_collectionView;
    // This one renderer draws and handles the mouse for every tile through withRenderer.
    m_equipmentController = std::make_unique<CollectionEquipmentMiniController>(&grid, false, 0);
    m_equipmentController->setSmallBorder(true);

    QZScopeBar& bar = m_scopeBarView->bar();
    bar.setTransparentBackground(true);
    bar.setDelegate(this);
    bar.setMultiline(true);
    // The bar must be filled before adjustViewSize, which measures its buttons to size the bar.
    setupFilterBar();
    adjustViewSize();

    // Selected before the selection is observed: opening assigns nothing.
    updateSelectedObjects();
    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), ObservingOptionNew,
                                   kActivityEquipmentViewControllerSelectedObjectsChangeContext);
    // The flag lets stopObservingSelection in the destructor remove the observer only if it was
    // added.
    m_observingSelection = true;

    grid.setDelegate(this);
    grid.setDrawsBackground(false);
    // With toggle mode and multi-selection, each click adds or removes one tile from the array
    // controller's selection through the binding below.
    grid.setSelectionToggleMode(true);
    grid.setSupportsMultiSelection(true);
    grid.setItemSize(CollectionEquipmentMiniController::kEquipmentMiniItemSize);
    grid.setItemSpacing(kItemSpacing);
    grid.setContentSpacing(kPickerContentSpacing);
    grid.setShowsFadeLayers(true);
    grid.bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    grid.bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));

    // This runs after adjustViewSize, so the message takes the final grid and bar frames.
    if (!m_equipment || m_equipment->items().isEmpty()) {
        const QString add = localized(QStringLiteral("UI-EQUIPMENT-BTN:Add Equipment..."));
        QRectF frame = grid.frame();
        // The message covers the grid height plus the bar height, the area of both hidden views.
        frame.setHeight(frame.height() + m_scopeBarView->frame().height());
        m_noEquipmentInfo->setFrame(frame.adjusted(kPickerMargin, 0, -kPickerMargin, 0));
        grid.setHidden(true);
        m_scopeBarView->setHidden(true);
        m_noEquipmentInfo->setStringValue(
            localizedFormat(QStringLiteral("UI-EQUIPMENT-MESSAGE:There is no equipment yet, use \"%@\" to add equipment now."), add));
        m_noEquipmentInfo->setHidden(false);
        // Manage takes the same title that the message quotes.
        m_manageButton->setTitle(add);
    }
}

ActivityEquipmentViewController::~ActivityEquipmentViewController()
{
    // Observation and bindings are undone first, so the grid and array controller cannot call back
    // into this controller during destruction.
    stopObservingSelection();
    // The pointer is null if the view was never loaded or the grid is gone.
    if (QZCollectionView* grid = m_collectionView.data()) {
        grid->setDelegate(nullptr);
        grid->unbind(QStringLiteral("content"));
        grid->unbind(QStringLiteral("selectionIndexes"));
    }
    if (QZScopeBarView* bar = m_scopeBarView.data())
        bar->bar().setDelegate(bar);
}

void ActivityEquipmentViewController::setupFilterBar()
{
    QZScopeBar& bar = m_scopeBarView->bar();
    // Rebuilt from scratch: All is always present, Used only when the activity has equipment ids,
    // and Groups and Items, after a separator, only when there are active groups.
    bar.clear();
    bar.setButtonMode(0);
    const QString stored = AppPreferences::sharedPreferences().activityEquipmentWindowSelectedScopeBarButtonContext();
    const auto add = [&](const char* titleKey, const QString& context) {
        QZScopeBarButton* button = bar.addButton(localized(QString::fromLatin1(titleKey)), Color(), Image());
        // Each button carries a map built from its context, and the chosen button's predicate is
        // read from that map below.
        button->setRepresentedObject(representedObjectForContext(context, nullptr));
        return button;
    };
    QZScopeBarButton* chosen = add("AE:All", kActivityEquipmentFilterAllContext);
    if (m_activity && !m_activity->equipmentIds().isEmpty()) {
        QZScopeBarButton* used = add("AE:Used", kActivityEquipmentFilterUsedContext);
        // The stored choice selects a button only if that button was added; otherwise All stays
        // selected.
        if (stored == kActivityEquipmentFilterUsedContext)
            chosen = used;
    }
    qsizetype groups = 0, items = 0;
    // Needs both a positive result and a positive group count from the out-parameter.
    if (m_equipment && m_equipment->numberOfActiveEquipmentGroups(&groups, &items) > 0 && groups > 0) {
        bar.addSeparator();
        QZScopeBarButton* groupsButton = add("AE:Groups", kActivityEquipmentFilterGroupsContext);
        QZScopeBarButton* itemsButton = add("AE:Items", kActivityEquipmentFilterItemsContext);
        if (stored == kActivityEquipmentFilterGroupsContext)
            chosen = groupsButton;
        if (stored == kActivityEquipmentFilterItemsContext)
            chosen = itemsButton;
    }
    bar.setSelectedButton(chosen);
    const auto represented = std::static_pointer_cast<QVariantMap>(chosen->representedObject());
    const PredicateRef predicate = represented->value(kActivityEquipmentWindowControllerObjectKey).value<PredicateRef>();
    // When the map has no predicate, the list falls back to nonRetiredItemsFilter.
    selectFilterPredicate(predicate ? predicate : nonRetiredItemsFilter());
}

void ActivityEquipmentViewController::adjustViewSize()
{
    qsizetype active = 0;
    if (m_equipment)
        for (const Equipment::Ref& item : m_equipment->items())
            active += item->isRetired() ? 0 : 1;
    // The tile count is the larger of the non-retired items and the activity's equipment ids. At
    // zero, the starting layout is kept.
    const qsizetype n = std::max(active, m_activity ? m_activity->equipmentIds().size() : qsizetype(0));
    QZCollectionView* grid = m_collectionView.data();
    QZScopeBarView* barView = m_scopeBarView.data();
    if (n < 1 || !grid || !barView)
        return;
    const QSizeF tile = CollectionEquipmentMiniController::kEquipmentMiniItemSize;
    // For example, 4 tiles give one row, 8 give two rows, and 12 give two rows plus part of a
    // third (kPartRowFraction of a tile plus one spacing), which shows there is more to scroll.
    const int rows = n < 6 ? 1 : 2;
    const double partRow = n >= 11 ? kPartRowFraction * tile.height() + kItemSpacing.height() : 0.0;
    // The width is the insets, 5 tiles, 4 gaps and the scroll bar, so the scroll bar never covers
    // a column.
    const double width = std::round(kPickerContentSpacing.left + kPickerContentSpacing.right + kPickerColumns * tile.width() +
                                    (kPickerColumns - 1) * kItemSpacing.width() + grid->scrollBarWidth());
    const double height = std::round(kPickerContentSpacing.top + kPickerContentSpacing.bottom + rows * tile.height() +
                                     (rows - 1) * kItemSpacing.height() + partRow);
    // The bar is measured at the grid's width with an unbounded height, so multiline buttons wrap
    // to as many rows as needed; its height change adds to dH.
    const QSizeF barSize = barView->bar().sizeInFrame(QRectF(0, 0, width, 10000));
    const QRectF oldGrid = grid->frame();
    const QRectF oldBar = barView->frame();
    const double dW = width - oldGrid.width();
    const double dH = (height - oldGrid.height()) + (barSize.height() - oldBar.height());

    View& root = *view();
    // The root grows by the grid and bar changes. In y-up coordinates the grid keeps its
    // bottom-left origin and grows upward, and the bar is placed on its new top edge.
    root.setFrameSize(QSizeF(root.frame().width() + dW, root.frame().height() + dH));
    grid->setFrame(QRectF(oldGrid.topLeft(), QSizeF(width, height)));
    m_doneButton->setFrameOrigin(m_doneButton->frame().topLeft() + QPointF(dW, 0));
    barView->setFrame(QRectF(oldBar.x(), oldGrid.y() + height, barSize.width(), barSize.height()));
    {
        // The host layer follows the view only once the view is shown; the buttons need it now.
        ScopedTransaction noAnimation(true);
        barView->scopeLayer()->setFrame(barView->bounds());
    }
    barView->updateLayout();
}

// ---- the grid, through the one tile renderer ----

template <typename Work>
void ActivityEquipmentViewController::withRenderer(const ObjectRef& item, Layer* layer, bool selected, Work&& work)
{
    // Before viewDidLoad creates the renderer, drawing and mouse events do nothing.
    CollectionEquipmentMiniController* renderer = m_equipmentController.get();
    if (!renderer)
        return;
    renderer->setLayer(layer);
    // dynamic_pointer_cast gives null for an item that is not Equipment.
    renderer->setEquipment(std::dynamic_pointer_cast<Equipment>(item));
    renderer->setSelected(selected);
    renderer->activateStateStorageForObject(item);
    work(*renderer);
    // Unbinding after each call stops one tile's equipment, layer or state from leaking into the
    // next tile's call.
    renderer->setEquipment(nullptr);
    renderer->setLayer(nullptr);
    renderer->deactivateStateStorage();
}

void ActivityEquipmentViewController::collectionViewWillDisplayItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                                    QZCollectionItemLayer*)
{
    // Per-object state lives in storage prepared here and removed in collectionViewWillRemoveItem,
    // because the shared renderer is reset after every call.
    if (m_equipmentController)
        m_equipmentController->prepareStateStorageForObject(item);
}

void ActivityEquipmentViewController::collectionViewWillRemoveItem(QZCollectionView*, const ObjectRef& item, qsizetype)
{
    if (m_equipmentController)
        m_equipmentController->removeStateStorageForObject(item);
}

bool ActivityEquipmentViewController::collectionViewNeedsDisplayOfItem(QZCollectionView*, const ObjectRef& item, qsizetype,
                                                                       QZCollectionItemLayer* layer, bool isSelected,
                                                                       QPainter& painter)
{
    withRenderer(item, layer, isSelected,
                 [&](CollectionEquipmentMiniController& renderer) { renderer.drawRect(painter, layer->bounds()); });
    // Reports true even when there is no renderer and nothing was drawn.
    return true;
}

void ActivityEquipmentViewController::collectionViewMouseDown(QZCollectionView*, const Event& event, QPointF location,
                                                              const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                              bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentMiniController& r) { r.mouseDown(event, location); });
}

void ActivityEquipmentViewController::collectionViewMouseUp(QZCollectionView*, const Event& event, QPointF location,
                                                            const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                            bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentMiniController& r) { r.mouseUp(event, location); });
}

void ActivityEquipmentViewController::collectionViewMouseMoved(QZCollectionView*, const Event& event, QPointF location,
                                                               const ObjectRef& item, qsizetype, QZCollectionItemLayer* layer,
                                                               bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentMiniController& r) { r.mouseMoved(event, location); });
}

void ActivityEquipmentViewController::collectionViewMouseDragged(QZCollectionView*, const Event& event, QPointF location,
                                                                 const ObjectRef& item, qsizetype,
                                                                 QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentMiniController& r) { r.mouseDragged(event, location); });
}

void ActivityEquipmentViewController::collectionViewMouseMovedAway(QZCollectionView*, const Event* event,
                                                                   const ObjectRef& item, qsizetype,
                                                                   QZCollectionItemLayer* layer, bool isSelected)
{
    withRenderer(item, layer, isSelected, [&](CollectionEquipmentMiniController& r) { r.mouseExited(event); });
}
