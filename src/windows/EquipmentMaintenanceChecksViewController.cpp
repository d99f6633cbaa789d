/*
 * Edits the maintenance checks of one equipment item in a table whose delegate this controller is.
 * The checks reach the table through an ArrayController bound to the item's "maintenanceChecks".
 * The controller observes the shared preferences' unit options to redraw, and each check's sound
 * to play a preview. The observed checks are kept in m_observedChecks so that adding and removing
 * can drop the old observers and observe the new list. Adding and removing go through
 * TarvikEquipment, while the type, sound and fired edits go straight to the check from table
 * clicks and pop-up menus. m_menuCheck carries the clicked check to the menu's action only while
 * the menu is up.
 */
#include "src/windows/EquipmentMaintenanceChecksViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ThemeSoundPlayer.h"
#include "src/core/library/TarvikEquipment.h"

using namespace platform;

namespace {

// The two contexts are told apart by address in observeValueForKeyPath (the array decays to a
// pointer), so their text is never compared.
const char kChecksEditorUnitOptionsContext[] = "kChecksEditorUnitOptionsContext";
const char kChecksEditorCheckSoundContext[] = "kChecksEditorCheckSoundContext";
const QString kChecksEditorUnitOptionsKey = QStringLiteral("unitOptions");
const QString kChecksEditorSoundKey = QStringLiteral("sound");
// Same text as the observed key but a separate role: this one is matched against a table column's
// identifier.
const QString kChecksEditorSoundColumn = QStringLiteral("sound");

// Looks up "UI-EQ-CK:Sound:<name>" and falls back to the theme name itself when the lookup hands
// back the key unchanged. For example, "bell" with no translation shows as "bell".
QString displayNameOfSound(const QString& name)
{
    const QString key = QStringLiteral("UI-EQ-CK:Sound:") + name;
    const QString text = localized(key);
    return text == key ? name : text;
}

} // namespace

const ActionTable& EquipmentMaintenanceChecksViewController::staticActionTable()
{
    using Self = EquipmentMaintenanceChecksViewController;
    // Built once. It chains to the base controller's table, so selectors not listed here are still
    // resolved by QZShapeWindowViewController.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("addRemoveCheck:"), &Self::addRemoveCheck)
                                         .action(QStringLiteral("resetChecks:"), &Self::resetChecks)
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("tableClicked:"), &Self::tableClicked)
                                         .action(QStringLiteral("chooseCheckType:"), &Self::chooseCheckType)
                                         .action(QStringLiteral("chooseCheckSound:"), &Self::chooseCheckSound)
                                         .build();
    return table;
}

EquipmentMaintenanceChecksViewController::EquipmentMaintenanceChecksViewController(Ref<TarvikEquipment> tarvikEquipment)
    : m_tarvikEquipment(std::move(tarvikEquipment)),
      m_preferences(&AppPreferences::sharedPreferences()),
      m_soundPlayer(&ThemeSoundPlayer::shared()),
      m_checksController(std::make_shared<ArrayController>())
{
    // Lets the selection be empty, so after a removal no other row gets selected and a remove with
    // nothing selected does nothing.
    m_checksController->setAvoidsEmptySelection(false);
    // Must be balanced by the removal in the destructor with the same key and context.
    m_preferences->addObserver(this, kChecksEditorUnitOptionsKey, ObservingOptionNew, kChecksEditorUnitOptionsContext);
}

EquipmentMaintenanceChecksViewController::~EquipmentMaintenanceChecksViewController()
{
    // The table may outlive this controller, so its delegate is cleared first. The QPointer is
    // null if the table is already gone.
    if (TableView* table = m_tableView.data())
        table->setDelegate(nullptr);
    m_preferences->removeObserver(this, kChecksEditorUnitOptionsKey, kChecksEditorUnitOptionsContext);
    // Detaching removes the sound observers of every observed check and unbinds the checks
    // controller before the members are destroyed.
    setEquipment(nullptr);
}

void EquipmentMaintenanceChecksViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_resetButton->setTitle(localized(QStringLiteral("UI:Button:Reset")));
    m_tableView->setDelegate(this);
}

void EquipmentMaintenanceChecksViewController::setSoundPlayer(ThemeSoundPlayer* player)
{
    // Passing null restores the application's shared player, so m_soundPlayer is never null.
    m_soundPlayer = player ? player : &ThemeSoundPlayer::shared();
}

// Built once. The order is both the menu order and the pop-up index base in willDisplayCell, where
// an offered name sits at its position plus one.
const QStringList& EquipmentMaintenanceChecksViewController::offeredSoundNames()
{
    // Names of the freedesktop sound theme that suit a reminder.
    static const QStringList names{
        QStringLiteral("alarm-clock-elapsed"), QStringLiteral("bell"),          QStringLiteral("complete"),
        QStringLiteral("dialog-information"),  QStringLiteral("dialog-warning"), QStringLiteral("message"),
        QStringLiteral("message-new-instant"), QStringLiteral("phone-incoming-call"), QStringLiteral("service-login"),
        QStringLiteral("window-attention"),    QStringLiteral("window-question"),
    };
    return names;
}

void EquipmentMaintenanceChecksViewController::setEquipment(const Equipment::Ref& equipment)
{
    // Setting the same item again is a no-op, which keeps its checks from being observed twice.
    if (equipment == m_equipment)
        return;
    // Old observers go and the old binding is dropped before the new item is stored, so no stale
    // check keeps calling back.
    removeCheckObservers();
    m_checksController->unbind(BindingName::ContentArray);
    m_equipment = equipment;
    if (m_equipment) {
        m_checksController->bind(BindingName::ContentArray, m_equipment, QStringLiteral("maintenanceChecks"));
        addCheckObservers();
    } else {
        // With no item the table is emptied rather than left showing the previous item's checks.
        m_checksController->setContent({});
    }
}

MaintenanceCheck::Ref EquipmentMaintenanceChecksViewController::checkAtRow(int row) const
{
    const QList<ObjectRef>& arranged = m_checksController->arrangedObjects();
    // Rows outside the arranged list, such as the -1 of a click below the last row, give null, as
    // does an object that is not a MaintenanceCheck.
    return row >= 0 && row < arranged.size() ? std::dynamic_pointer_cast<MaintenanceCheck>(arranged.at(row)) : nullptr;
}

// ---- observing the checks' sounds ----

void EquipmentMaintenanceChecksViewController::addCheckObservers()
{
    if (!m_equipment)
        return;
    for (const MaintenanceCheck::Ref& check : m_equipment->maintenanceChecks())
        addObserversForCheck(*check);
    // This snapshot is what removeCheckObservers walks later, so it must be taken together with
    // the observers it stands for.
    m_observedChecks = m_equipment->maintenanceChecks();
}

void EquipmentMaintenanceChecksViewController::removeCheckObservers()
{
    // The checks observed then, not those of now: an undo may have added or taken some.
    for (const MaintenanceCheck::Ref& check : std::as_const(m_observedChecks))
        removeObserversForCheck(*check);
    // Clearing makes a second removal harmless.
    m_observedChecks.clear();
}

void EquipmentMaintenanceChecksViewController::addObserversForCheck(MaintenanceCheck& check)
{
    check.addObserver(this, kChecksEditorSoundKey, ObservingOptionNew, kChecksEditorCheckSoundContext);
}

void EquipmentMaintenanceChecksViewController::removeObserversForCheck(MaintenanceCheck& check)
{
    check.removeObserver(this, kChecksEditorSoundKey, kChecksEditorCheckSoundContext);
}

void EquipmentMaintenanceChecksViewController::observeValueForKeyPath(const QString&, Object* object,
                                                                      const KeyValueChange&, const void* context)
{
    if (context == kChecksEditorUnitOptionsContext) {
        reloadTable(); // values and units are shown in the display units
    } else if (context == kChecksEditorCheckSoundContext) {
        const auto* check = dynamic_cast<const MaintenanceCheck*>(object);
        // Only a non-empty sound plays, so choosing "None" (stored as no sound) is silent.
        if (check && check->sound() && !check->sound()->isEmpty())
            m_soundPlayer->playSoundNamed(*check->sound());
    }
}

void EquipmentMaintenanceChecksViewController::reloadTable()
{
    if (TableView* table = m_tableView.data())
        table->reloadData();
}

// ---- actions ----

void EquipmentMaintenanceChecksViewController::addRemoveCheck(const ActionArgument& sender)
{
    if (!m_equipment || !m_tarvikEquipment)
        return;
    const auto* control = sender.senderAs<SegmentedControl>();
    // A sender that is not a SegmentedControl, including the default null argument, counts as the
    // add segment.
    const int segment = control ? control->selectedSegment() : kAddCheckSegment;
    // Observers come off before the store changes the list and go back on afterwards against the
    // new list. A removed check thus loses its observer and a new check gains one.
    removeCheckObservers();
    if (segment == kRemoveCheckSegment) {
        // Only the first selected check is removed, even under a multiple selection.
        const QList<ObjectRef> selected = m_checksController->selectedObjects();
        if (!selected.isEmpty())
            if (auto check = std::dynamic_pointer_cast<MaintenanceCheck>(selected.first()))
                m_tarvikEquipment->removeMaintenanceCheck(check, m_equipment);
    } else {
        m_tarvikEquipment->addNewMaintenanceCheckToEquipment(m_equipment);
    }
    addCheckObservers();
}

void EquipmentMaintenanceChecksViewController::resetChecks(const ActionArgument&)
{
    if (m_equipment)
        m_equipment->resetMaintenanceChecks();
    // Reloads even without an item so the table redraws.
    reloadTable();
}

void EquipmentMaintenanceChecksViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void EquipmentMaintenanceChecksViewController::tableClicked(const ActionArgument&)
{
    TableView* table = m_tableView.data();
    // A negative column means the click missed the columns, for example in the header or past the
    // last column.
    if (!table || table->clickedColumn() < 0)
        return;
    const MaintenanceCheck::Ref check = checkAtRow(table->clickedRow());
    if (!check)
        return;
    // The clicked column's identifier picks the edit. "type" and the sound column open their
    // menus, "fired" toggles the flag, and other columns do nothing.
    const QString column = table->tableColumns().at(std::size_t(table->clickedColumn()))->identifier();
    if (column == QStringLiteral("type"))
        popUpMenuForCheck(check, false);
    else if (column == kChecksEditorSoundColumn)
        popUpMenuForCheck(check, true);
    else if (column == QStringLiteral("fired"))
        check->setFired(!check->fired());
}

void EquipmentMaintenanceChecksViewController::popUpMenuForCheck(const MaintenanceCheck::Ref& check, bool sounds)
{
    TableView* table = m_tableView.data();
    const Event* click = Application::shared().currentEvent();
    // The click is converted from window coordinates (a null view) into the table's. Without a
    // current event the menu opens at the table's centre.
    const QPointF location = click ? table->convertPointFromView(click->locationInWindow(), nullptr) : table->bounds().center();
    auto menu = Menu::make();
    MenuItem* current = nullptr;
    // Each item targets this controller. The one matching the check's value is shown checked and
    // remembered so the menu opens positioned over it.
    const auto add = [&](const QString& title, const QString& action, bool isCurrent) {
        MenuItem* item = menu->addItem(title, action);
        item->setTarget(this);
        if (isCurrent) {
            item->setState(ControlStateValueOn);
            current = item;
        }
        return item;
    };
    if (sounds) {
        // An absent sound reads as empty, so "None" is the checked item.
        const QString chosen = check->sound().value_or(QString());
        add(localized(QStringLiteral("UI-EQ-CK:Sound:None")), QStringLiteral("chooseCheckSound:"), chosen.isEmpty());
        menu->addSeparator();
        for (const QString& name : offeredSoundNames())
            add(displayNameOfSound(name), QStringLiteral("chooseCheckSound:"), name == chosen)->setRepresentedObject(name);
    } else {
        // The tag carries the type constant that chooseCheckType reads back; a type with no
        // localized name gets an empty title.
        for (const qint32 type : {MaintenanceCheckTypeDistance, MaintenanceCheckTypeDuration, MaintenanceCheckTypeUsages,
                                  MaintenanceCheckTypeExpiration})
            add(TarvikLocalizedMaintenanceCheckTypeName(type).value_or(QString()), QStringLiteral("chooseCheckType:"),
                type == check->type())
                ->setTag(type);
    }
    // Set only around the pop-up call, so the choose actions find a check only while they run from
    // this menu.
    m_menuCheck = check;
    menu->popUpMenuPositioningItem(current, location, table);
    m_menuCheck = nullptr;
}

void EquipmentMaintenanceChecksViewController::chooseCheckType(const ActionArgument& sender)
{
    const auto* item = sender.senderAs<MenuItem>();
    // Picking the type already set changes nothing.
    if (item && m_menuCheck && item->tag() != m_menuCheck->type())
        m_menuCheck->setType(item->tag());
}

void EquipmentMaintenanceChecksViewController::chooseCheckSound(const ActionArgument& sender)
{
    const auto* item = sender.senderAs<MenuItem>();
    if (!item || !m_menuCheck)
        return;
    // An item without a represented object yields an empty string, which is stored as no sound.
    // Setting a name fires the sound observer, which plays the preview.
    const QString name = item->representedObject().toString();
    m_menuCheck->setSound(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

// ---- row display ----

void EquipmentMaintenanceChecksViewController::willDisplayCell(TableView&, Cell& cell, TableColumn* column, int row)
{
    const MaintenanceCheck::Ref check = checkAtRow(row);
    if (!check || !column)
        return;
    // All text in the table uses the small control font size, bold for fired checks.
    const double size = systemFontSizeForControlSize(ControlSize::Small);
    const bool fired = check->fired();
    if (cell.kind() == Cell::Kind::TextField) {
        cell.setFont(fired ? Font::boldSystemFont(size) : Font::systemFont(size));
        cell.setTextColor((fired ? QZColors::redColor() : SystemColors::controlText()).toQColor());
    } else if (cell.kind() == Cell::Kind::Button) {
        cell.setState(fired ? ControlStateValueOn : ControlStateValueOff); // check boxes draw their state
    } else if (cell.kind() == Cell::Kind::PopUpButton) {
        cell.setFont(fired ? Font::boldSystemFont(size) : Font::systemFont(size));
        if (column->identifier() == kChecksEditorSoundColumn) {
            // The pop-up shows a title by index: None, the offered names, else the stored name.
            const QString chosen = check->sound().value_or(QString());
            QStringList titles{localized(QStringLiteral("UI-EQ-CK:Sound:None"))};
            for (const QString& name : offeredSoundNames())
                titles << displayNameOfSound(name);
            // The index is 0 for no sound and the offered position plus one otherwise. An
            // unoffered name gets indexOf's -1 plus one, which is 0 again, so the next test tells
            // it from "None". For example, "bell" gives 2.
            qsizetype index = chosen.isEmpty() ? 0 : offeredSoundNames().indexOf(chosen) + 1;
            // A stored name that is not offered is appended as its own title so it still shows.
            // With None plus the eleven offered names that is index 12.
            if (index == 0 && !chosen.isEmpty()) {
                titles << chosen;
                index = titles.size() - 1;
            }
            cell.setItemTitles(titles);
            cell.setObjectValue(int(index));
        }
    }
}

// ---- the popover ----

EquipmentMaintenanceChecksWindowController::EquipmentMaintenanceChecksWindowController(Ref<TarvikEquipment> tarvikEquipment,
                                                                                       const Equipment::Ref& equipment,
                                                                                       Window* parentWindow,
                                                                                       const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The item is set before ownership passes to the window controller.
    auto editor = std::make_unique<EquipmentMaintenanceChecksViewController>(std::move(tarvikEquipment));
    editor->editEquipment(equipment);
    setViewController(std::move(editor));
}

EquipmentMaintenanceChecksViewController* EquipmentMaintenanceChecksWindowController::checksController() const
{
    // Assumes the view controller is still the editor set in the constructor.
    return static_cast<EquipmentMaintenanceChecksViewController*>(viewController());
}
