/*
 * Shows an athlete's log items in a sortable table and hands selection, editing and copying on to
 * a delegate or the pasteboard. The constructor sets up the array controller with the stored or
 * default sort and watches the unit preference. After loadView builds the table, awakeFromNib
 * wires up the header menu, the stored column setup, the delegate, the double action and the
 * observers, once. setItems fills the controller, and selection changes reach the delegate after a
 * short delay, together with an anchor rectangle. Column moves, resizes and sort changes are
 * written back to the athlete preferences.
 */
#include "src/windows/AthleteHistoryTableViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/QZColors.h"
#include "platform/archive/CodedValueVariant.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Cell.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentAthletePreferences.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTreeView>
#include <cmath>

using namespace platform;

namespace {

// Identifier of the date column, handed to the header menu setup.
const QString kHistoryDateColumn = QStringLiteral("date");
// Default sort, used descending when no key is stored.
const QString kHistoryDefaultSortKey = QStringLiteral("dateOnly");
const QString kHistoryUnitOptions = QStringLiteral("unitOptions");
const QString kHistoryArrangedObjects = QStringLiteral("arrangedObjects");
const QString kHistorySelectionIndexes = QStringLiteral("selectionIndexes");
// The table reports its selection a moment later, so it finishes its own change before the
// popover opens or moves.
constexpr double kHistorySelectionReportDelay = 0.01;

} // namespace

// Maps the action names "copy:" and "tableDoubleClicked:" to methods. The table's double action
// refers to the latter by name.
const ActionTable& AthleteHistoryTableViewController::staticActionTable()
{
    using Self = AthleteHistoryTableViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("copy:"), &Self::copy)
                                         .action(QStringLiteral("tableDoubleClicked:"), &Self::tableDoubleClicked)
                                         .build();
    return table;
}

// Without document preferences, m_preferences stays null and nothing about columns or sorting is
// stored.
AthleteHistoryTableViewController::AthleteHistoryTableViewController(std::shared_ptr<TarvikData> data,
                                                                     TarvikDocumentPreferences* preferences)
    : m_data(std::move(data)), m_preferences(preferences ? preferences->athletePreferences().get() : nullptr)
{
    const std::optional<QString> key = m_preferences ? m_preferences->tableSortDescriptorKey() : std::nullopt;
    // An empty stored key counts as none and gives the default sort.
    if (key && !key->isEmpty())
        m_sortDescriptors = {std::make_shared<SortDescriptor>(*key, m_preferences->tableSortDescriptorAscending())};
    else
        m_sortDescriptors = {std::make_shared<SortDescriptor>(kHistoryDefaultSortKey, false)};
    m_contentController = std::make_shared<ArrayController>();
    // The selection may be empty, as the table also allows.
    m_contentController->setAvoidsEmptySelection(false);
    m_contentController->setSortDescriptors(m_sortDescriptors);
    // Watched from construction on, and removed unconditionally in the destructor, unlike the
    // content observers.
    AppPreferences::sharedPreferences().addObserver(this, kHistoryUnitOptions, ObservingOptionNew,
                                                    kAthleteHistoryTableViewControllerPreferencesUnitOptionsChangeContext);
}

AthleteHistoryTableViewController::~AthleteHistoryTableViewController()
{
    // The pending selection report and the column notification handlers capture this, so they are
    // dropped first.
    MainQueue::cancelAll(this);
    m_columnObservations.clear();
    AppPreferences::sharedPreferences().removeObserver(this, kHistoryUnitOptions,
                                                       kAthleteHistoryTableViewControllerPreferencesUnitOptionsChangeContext);
    // Content observers exist only after awakeFromNib has run with a table.
    if (m_observing) {
        m_contentController->removeObserver(this, kHistoryArrangedObjects, kAthleteHistoryTableViewControllerArrangedObjectsChangeContext);
        m_contentController->removeObserver(this, kHistorySelectionIndexes, kAthleteHistoryTableViewControllerSelectionIndexChangeContext);
    }
    // Clears the table's pointers back to this controller.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
        m_table->setTarget(nullptr);
    }
}

// The ten columns handed to the header menu together with its "Reset" item.
QStringList AthleteHistoryTableViewController::defaultVisibleColumns()
{
    return {"date",          "time",          "weight",       "restingHeartrate", "maximumHeartrate", "basalMetabolicRate",
            "activeMetabolicRate", "calorieIntake", "bodyFatMass", "bodyFatPercent"};
}

TarvikAthlete* AthleteHistoryTableViewController::athlete() const
{
    return m_data ? m_data->athlete() : nullptr;
}

// m_items keeps the caller's order, which selectHistoryAtStartIndex indexes into, while the
// controller shows a sorted arrangement.
void AthleteHistoryTableViewController::setItems(const Items& items)
{
    m_items = items;
    QList<ObjectRef> content;
    content.reserve(items.size());
    for (const auto& item : items)
        content << item;
    m_contentController->setContent(content);
}

// ---- set-up ------------------------------------------------------------------------------

void AthleteHistoryTableViewController::awakeFromNib()
{
    // Runs only once, and only after the table exists.
    if (m_observing || !m_table)
        return;
    m_observing = true;
    QZTableView& table = *m_table;
    m_headerMenu = Menu::make();
    table.prepareColumnsHeaderMenu(*m_headerMenu, localized(QStringLiteral("Reset")), defaultVisibleColumns(),
                                   table.tableColumnWithIdentifier(kHistoryDateColumn));
    table.setHeaderMenu(m_headerMenu);
    // Restored before the move and resize notifications are watched, so the restore does not write
    // the setup back.
    restoreStoredColumnSetup();
    table.setTarget(this);
    table.setDoubleAction(QStringLiteral("tableDoubleClicked:"));
    table.setDelegate(this);
    m_contentController->addObserver(this, kHistoryArrangedObjects, ObservingOptionNew,
                                     kAthleteHistoryTableViewControllerArrangedObjectsChangeContext);
    m_contentController->addObserver(this, kHistorySelectionIndexes, ObservingOptionNew,
                                     kAthleteHistoryTableViewControllerSelectionIndexChangeContext);
    auto& center = NotificationCenter::defaultCenter();
    // Only notifications sent by this table reach the handlers.
    const void* sender = static_cast<const View*>(m_table.data());
    m_columnObservations.push_back(
        center.observe(TableViewColumnDidMoveNotification, sender, [this](const Notification&) { storeColumnSetup(); }));
    m_columnObservations.push_back(
        center.observe(TableViewColumnDidResizeNotification, sender, [this](const Notification&) { storeColumnSetup(); }));
    updateMassColumnTitles();
}

void AthleteHistoryTableViewController::restoreStoredColumnSetup()
{
    // With no preferences or nothing stored, the table keeps its built columns.
    if (!m_preferences || m_preferences->tableColumnSetup().isNil())
        return;
    // A setup that is no list of columns is damaged: the default columns stay.
    const QVariant stored = m_preferences->tableColumnSetup().toVariant();
    if (stored.typeId() == QMetaType::QVariantList)
        m_table->restoreColumnSetup(stored.toList());
}

void AthleteHistoryTableViewController::storeColumnSetup()
{
    // Skipped while a restore is moving columns; otherwise a half-restored setup would be stored.
    if (!m_table || !m_preferences || m_table->restoringSetup())
        return;
    m_preferences->setTableColumnSetup(codedValueFromVariant(m_table->columnSetup()));
}

void AthleteHistoryTableViewController::sortDescriptorsDidChange(TableView& table, const QList<SortDescriptorRef>&)
{
    // Only the first descriptor is stored. An empty list is kept in memory but leaves the stored
    // sort alone.
    m_sortDescriptors = table.sortDescriptors();
    if (m_sortDescriptors.isEmpty() || !m_preferences)
        return;
    m_preferences->setTableSortDescriptorKey(m_sortDescriptors.first()->key());
    m_preferences->setTableSortDescriptorAscending(m_sortDescriptors.first()->ascending());
}

// ---- titles ------------------------------------------------------------------------------

QString AthleteHistoryTableViewController::massTitle(const QString& format) const
{
    // The format's "%@" becomes the unit name; for example, "Bone (%@)" with the unit name kg
    // gives "Bone (kg)".
    return localized(format).replace(QStringLiteral("%@"), AppPreferences::sharedPreferences().weightUnitName());
}

QString AthleteHistoryTableViewController::weightColumnTitle() const { return massTitle(QStringLiteral("Weight (%@)")); }
QString AthleteHistoryTableViewController::muscleMassColumnTitle() const { return massTitle(QStringLiteral("UI:Muscle (%@)")); }
QString AthleteHistoryTableViewController::boneMassColumnTitle() const { return massTitle(QStringLiteral("UI:Bone (%@)")); }
QString AthleteHistoryTableViewController::visceralFatMassColumnTitle() const { return massTitle(QStringLiteral("UI:V. Fat (%@)")); }
QString AthleteHistoryTableViewController::bodyFatMassColumnTitle() const { return massTitle(QStringLiteral("UI:Fat (%@)")); }

void AthleteHistoryTableViewController::updateMassColumnTitles()
{
    if (!m_table)
        return;
    // The five mass columns. A column that is not present is skipped.
    const std::pair<const char*, QString> titles[] = {
        {"weight", weightColumnTitle()},           {"muscleMass", muscleMassColumnTitle()},
        {"boneMass", boneMassColumnTitle()},       {"visceralFatMass", visceralFatMassColumnTitle()},
        {"bodyFatMass", bodyFatMassColumnTitle()},
    };
    for (const auto& [identifier, title] : titles)
        if (TableColumn* column = m_table->tableColumnWithIdentifier(QString::fromLatin1(identifier)))
            column->setTitle(title);
}

// ---- observation -------------------------------------------------------------------------

void AthleteHistoryTableViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                               const void* context)
{
    // Contexts are compared by address, not by key path.
    if (context == kAthleteHistoryTableViewControllerSelectionIndexChangeContext) {
        // Selections set by selectHistoryAtStartIndex are not reported back.
        if (m_settingSelection)
            return;
        // A burst of changes is reported once, with the selection it ends in.
        m_selectionReport.cancel();
        m_selectionReport = MainQueue::after(kHistorySelectionReportDelay, [this] { notifyDelegateOfSelectionChange(); }, this);
    } else if (context == kAthleteHistoryTableViewControllerPreferencesUnitOptionsChangeContext) {
        // A unit change alters the shown values, so the rows are rearranged, the mass titles
        // renamed and the table redrawn.
        m_contentController->rearrangeObjects();
        updateMassColumnTitles();
        if (m_table)
            m_table->reloadData();
    }
}

void AthleteHistoryTableViewController::notifyDelegateOfSelectionChange()
{
    const qsizetype count = m_contentController->arrangedObjects().size();
    const qsizetype index = m_contentController->selectionIndex();
    const Items selected = selectedHistoryItems();
    // Nothing is reported without a delegate, with no selection, or with a selection index outside
    // the arranged rows.
    if (!m_delegate || index < 0 || index >= count || selected.isEmpty())
        return;
    // The anchor is taken at the row of the selection index.
    m_delegate->athleteHistoryTableViewControllerDidSelectItems(*this, selected, anchorFrameForRow(int(index)));
}

// ---- selection and editing ---------------------------------------------------------------

AthleteHistoryTableViewController::Items AthleteHistoryTableViewController::selectedHistoryItems() const
{
    // Selected objects of any other type are left out.
    Items selected;
    for (const ObjectRef& object : m_contentController->selectedObjects())
        if (auto item = std::dynamic_pointer_cast<TarvikAthleteWeightHistoryItem>(object))
            selected << item;
    return selected;
}

TarvikAthleteWeightHistoryItem::Ref AthleteHistoryTableViewController::itemAtRow(int row) const
{
    const QList<ObjectRef>& arranged = m_contentController->arrangedObjects();
    // Out-of-range rows, such as -1, give null.
    if (row < 0 || row >= arranged.size())
        return nullptr;
    return std::dynamic_pointer_cast<TarvikAthleteWeightHistoryItem>(arranged.at(row));
}

void AthleteHistoryTableViewController::editSelectedHistoryItems()
{
    // Passes -1 when there is no table, which the next method turns down.
    editSelectedHistoryItemsWithAnchorRow(m_table ? m_table->selectedRow() : -1);
}

void AthleteHistoryTableViewController::editSelectedHistoryItemsWithAnchorRow(int row)
{
    const Items selected = selectedHistoryItems();
    // Needs a row inside the arranged rows, a selection and a delegate. The row only places the
    // anchor; the items are the whole selection.
    if (row < 0 || row >= m_contentController->arrangedObjects().size() || selected.isEmpty() || !m_delegate)
        return;
    m_delegate->athleteHistoryTableViewControllerWantsEditItems(*this, selected, anchorFrameForRow(row));
}

void AthleteHistoryTableViewController::tableDoubleClicked(const ActionArgument&)
{
    // Uses the clicked row for the anchor, not the selected one.
    if (m_table)
        editSelectedHistoryItemsWithAnchorRow(m_table->clickedRow());
}

void AthleteHistoryTableViewController::savePendingEdits()
{
    m_contentController->commitEditing();
}

// The start index is not used. endIndex indexes m_items in the order given to setItems and is then
// mapped to its sorted row.
void AthleteHistoryTableViewController::selectHistoryAtStartIndex(qint64, qint64 endIndex)
{
    // Held for the whole call, so the selection observer skips its report even on an early return.
    const QScopedValueRollback selecting(m_settingSelection, true);
    if (endIndex < 0 || endIndex >= m_items.size())
        return;
    const qsizetype row = m_contentController->arrangedObjects().indexOf(m_items.at(endIndex));
    // If the item is no longer arranged, or a pending edit will not commit, the selection stays as
    // it is.
    if (row < 0 || !m_contentController->commitEditing())
        return;
    m_contentController->setSelectionIndex(row);
    if (m_table)
        m_table->scrollRowToVisible(int(row));
}

// The table scrolls itself: its row rectangles are in content coordinates, and the visible
// part is the viewport (below the header) at the scroll offset.
QRectF AthleteHistoryTableViewController::anchorFrameForRow(int row) const
{
    // Returns an empty rectangle when there is no table, no row, or nothing of the row in view.
    if (row < 0 || !m_table)
        return {};
    QRectF rowRect = m_table->rectOfRow(row);
    if (rowRect.isEmpty())
        return {};
    const QTreeView* tree = m_table->qtView();
    const QPointF offset(tree->horizontalScrollBar()->value(), tree->verticalScrollBar()->value());
    const QRectF visible(offset, QSizeF(tree->viewport()->size()));
    // A row wholly out of view has nothing to point at; one partly in view is pointed at
    // where it shows.
    if (!rowRect.intersects(visible))
        return {};
    // Example: a viewport 200 high, scrolled to 100, shows 100 to 300. An 18-high row at 290 is
    // moved to 282 so it shows whole, and one at 90 is moved to 100.
    if (rowRect.top() >= visible.top() + visible.height() - rowRect.height())
        rowRect.moveTop(visible.top() + visible.height() - rowRect.height());
    else if (rowRect.top() < visible.top())
        rowRect.moveTop(visible.top());
    QRectF anchor = rowRect.intersected(visible);
    if (anchor.isEmpty())
        return {};
    // Narrows the rectangle to a centred square of the row's height; 760 wide and 18 high gives an
    // inset of 371 on each side.
    const double inset = std::trunc((anchor.width() - anchor.height()) * 0.5);
    anchor.adjust(inset, 0, -inset, 0);
    // Content → the table view's own coordinates → the window.
    const QPointF viewport = QPointF(tree->viewport()->mapTo(tree, QPoint(0, 0)));
    // With the viewport 20 below the tree's top and scrolled to 100, content y 282 becomes 282 +
    // 20 − 100 = 202.
    anchor.translate(viewport - offset);
    // A null view converts to window coordinates.
    return m_table->convertRectToView(anchor, nullptr);
}

// ---- copy and looks ----------------------------------------------------------------------

void AthleteHistoryTableViewController::copy(const ActionArgument&)
{
    const Items selected = selectedHistoryItems();
    // No selection, or a failed CSV conversion, gives no text.
    const std::optional<QString> text = selected.isEmpty() ? std::nullopt : TarvikAthlete::CSVStringFromHistoryItems(selected);
    if (!text) {
        beep();
        return;
    }
    Pasteboard& pasteboard = Pasteboard::general();
    pasteboard.clearContents();
    // Also beeps when the pasteboard refuses the string.
    if (!pasteboard.setString(*text))
        beep();
}

void AthleteHistoryTableViewController::willDisplayCell(TableView& table, Cell& cell, TableColumn*, int row)
{
    // Only text cells are styled.
    if (cell.kind() != Cell::Kind::TextField)
        return;
    const TarvikAthleteWeightHistoryItem::Ref item = itemAtRow(row);
    const TarvikAthlete* owner = athlete();
    // The athlete's current log item is shown bold, at 1.1 times the small system font size.
    const bool current = item && owner && owner->currentHistoryItem() == item;
    const double small = systemFontSizeForControlSize(ControlSize::Small);
    cell.setFont(current ? Font::boldSystemFont(small * 1.1) : Font::systemFont(small));
    Color color = QZColors::labelColor();
    // Selected rows use white text when the table has focus in the key window, and gray otherwise.
    if (table.selectedRowIndexes().containsIndex(row)) {
        const Window* window = table.window();
        const bool focused = window && window->isKeyWindow() && window->firstResponder() == &table;
        color = focused ? Color::white() : Color::gray();
    }
    cell.setTextColor(color.toQColor());
}
