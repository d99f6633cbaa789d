// The interface "ChartAddCurve", laid out in code: the category bar along the top, the tile
// grid, Cancel and Add at the bottom.

#include "src/charts/ChartAddCurveViewController.h"

#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "src/views/CollectionItemController.h"

using namespace platform;

namespace {
// Root view size and layout constants. The frames below use y-up coordinates, so small y values
// sit at the bottom of the window.
constexpr double kAddCurveChooserWidth = 480.0;
constexpr double kAddCurveChooserHeight = 420.0;
constexpr double kAddCurveChooserMargin = 16.0;
constexpr double kAddCurveChooserButtonHeight = 28.0;
constexpr double kAddCurveChooserBarInitialHeight = 24.0;
constexpr double kAddCurveChooserBarGap = 4.0;
} // namespace

void ChartAddCurveViewController::loadView()
{
    auto* root = new View(QRectF(0, 0, kAddCurveChooserWidth, kAddCurveChooserHeight));
    // Top edge of the button row is 12 + 28 = 40.
    const double buttonsTop = 12.0 + kAddCurveChooserButtonHeight;
    // Bottom of the category bar is 420 - 8 - 24 = 388, so its top edge is 412. The 24 is only a
    // starting height: layoutScopeBar later resizes the bar and keeps that top edge.
    const double barY = kAddCurveChooserHeight - 8.0 - kAddCurveChooserBarInitialHeight;
    // The grid runs from y = 48 with height 388 - 4 - 40 - 8 = 336, so its top is at 384. That
    // leaves the 4-unit gap below the bar, which layoutScopeBar reads back from these frames.
    auto* grid = new QZCollectionView(QRectF(0, buttonsTop + 8.0, kAddCurveChooserWidth,
                                             barY - kAddCurveChooserBarGap - buttonsTop - 8.0));
    root->addSubview(grid);
    m_collectionView = grid;
    auto* bar = new QZScopeBarView(QRectF(8, barY, kAddCurveChooserWidth - 16, kAddCurveChooserBarInitialHeight));
    root->addSubview(bar);
    m_scopeBarView = bar;

    const double buttonWidth = 90.0;
    // Add is right-aligned: x = 480 - 16 - 90 = 374. Return triggers it.
    auto* add = new Button(Button::Type::Push, QRectF(kAddCurveChooserWidth - kAddCurveChooserMargin - buttonWidth, 12,
                                                      buttonWidth, kAddCurveChooserButtonHeight));
    add->setTarget(this);
    // This action name must match an entry in staticActionTable, which maps it to doneEdit.
    add->setAction(QStringLiteral("doneEdit:"));
    add->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(add);
    m_addButton = add;
    // Cancel sits 8 units left of Add: x = 374 - 8 - 90 = 276. Escape triggers it and runs
    // cancelEdit.
    auto* cancel = new Button(Button::Type::Push, QRectF(add->frame().x() - 8 - buttonWidth, 12, buttonWidth,
                                                         kAddCurveChooserButtonHeight));
    cancel->setTarget(this);
    cancel->setAction(QStringLiteral("cancelEdit:"));
    cancel->setKeyEquivalent(QStringLiteral("\x1b"));
    root->addSubview(cancel);
    m_cancelButton = cancel;
    // The controller keeps only QPointers to the subviews; the view tree set here holds them.
    setView(root);
}

void ChartAddCurveViewController::viewDidLoad()
{
    // The base class runs first, then titles, delegates and layout are applied to the views made
    // in loadView.
    QZShapeWindowViewController::viewDidLoad();
    m_addButton->setTitle(localized(QStringLiteral("UI:Button:Add")));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    QZScopeBar& bar = m_scopeBarView->bar();
    bar.setTransparentBackground(true);
    bar.setDelegate(this);
    bar.setMultiline(true);

    // Rebuilds the bar with "All" selected and returns All's represented object. That object
    // carries no predicate, so the filter starts cleared.
    const ScopeObject scope = updateCategories();
    selectCategoryPredicate(scope ? scope->value(kChartAddCurveViewControllerObjectKey).value<PredicateRef>() : nullptr);
    // Watches the selection so Add is enabled only while a tile is chosen. m_observingSelection
    // records the registration so stopObservingSelection removes it at most once.
    m_arrayController->addObserver(this, QStringLiteral("selectedObjects"), ObservingOptionNew,
                                   kChartAddCurveCollectionSelectedObjectsChangeContext);
    m_observingSelection = true;
    // Sets the Add button's enabled state for the current selection.
    m_addButton->setEnabled(!m_arrayController->selectedObjects().isEmpty());

    QZCollectionView& grid = *m_collectionView;
    grid.setDelegate(this);
    // The tile width is derived from the grid's current frame, so the grid must already have its
    // frame from loadView.
    grid.setItemSize(chartItemSize());
    grid.setItemSpacing(QSizeF(0, 0));
    // chartItemSize subtracts 12 and 8 from the grid width, so changing these insets may require
    // matching changes there.
    grid.setContentSpacing(QZEdgeInsetsMake(12, 8, 0, 4));
    grid.setDrawsBackground(false);
    grid.setRequiresSelection(true);
    grid.setSupportsMultiSelection(false);
    grid.setSupportsSections(true);
    grid.setSectionTopSpacing(20);
    grid.setSectionBottomSpacing(4);
    grid.setShowsFadeLayers(true);
    // The grid shows the controller's filtered arranged objects and shares its selection indexes.
    // Picking a tile therefore changes selectedObjects, which the observer registered above sees.
    grid.bind(QStringLiteral("content"), m_arrayController, QStringLiteral("arrangedObjects"));
    grid.bind(QStringLiteral("selectionIndexes"), m_arrayController, QStringLiteral("selectionIndexes"));
    // This item controller draws the section headers and the selection frame for this grid.
    m_collectionItemController = std::make_unique<CollectionItemController>(&grid, false, 0);
}
