#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Object.h"
#include "platform/ui/TableView.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/MaintenanceCheck.h"

#include <QPointer>
#include <memory>

class AppPreferences;
class TarvikEquipment;

namespace platform {
class ArrayController;
class Button;
class SegmentedControl;
class ThemeSoundPlayer;
} // namespace platform

// The popover content "EquipmentMaintenanceChecks": a table of one item's maintenance checks
// (type, value with its unit, message, sound, fired), an add/remove control, Reset and
// Done. Adding and removing go through the equipment store, which records them for undo;
// every other edit is a change of the check that the store records as well. Fired checks
// stand out in bold red until they are re-armed. Choosing a sound plays it once.
class EquipmentMaintenanceChecksViewController : public QZShapeWindowViewController,
                                                 public platform::KeyValueObserver,
                                                 public platform::TableViewDelegate {
    PLATFORM_ACTION_TABLE
public:
    // Segments of the add/remove control.
    static constexpr int kAddCheckSegment = 0;
    static constexpr int kRemoveCheckSegment = 1;

    explicit EquipmentMaintenanceChecksViewController(platform::Ref<TarvikEquipment> tarvikEquipment);
    ~EquipmentMaintenanceChecksViewController() override;

    const platform::Ref<TarvikEquipment>& tarvikEquipment() const { return m_tarvikEquipment; }
    AppPreferences& preferences() const { return *m_preferences; }
    const Equipment::Ref& equipment() const { return m_equipment; }
    void setEquipment(const Equipment::Ref& equipment);
    void editEquipment(const Equipment::Ref& equipment) { setEquipment(equipment); }

    // The player of the sound previews; the application's by default.
    platform::ThemeSoundPlayer& soundPlayer() const { return *m_soundPlayer; }
    void setSoundPlayer(platform::ThemeSoundPlayer* player);
    // The theme sound names offered in the sound column, in menu order.
    static const QStringList& offeredSoundNames();

    // Actions.
    void addRemoveCheck(const platform::ActionArgument& sender = nullptr);
    void resetChecks(const platform::ActionArgument& sender = nullptr);
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    // The table's click: the type and sound columns offer their menus, the fired column toggles.
    void tableClicked(const platform::ActionArgument& sender = nullptr);
    void chooseCheckType(const platform::ActionArgument& sender = nullptr);
    void chooseCheckSound(const platform::ActionArgument& sender = nullptr);

    void disconnectObject() override { setEquipment(nullptr); }
    void cancelEdits() override {}

    // Fired rows in the bold system font and red, the others regular in the control text colour.
    void willDisplayCell(platform::TableView& table, platform::Cell& cell, platform::TableColumn* column, int row) override;

    platform::TableView* tableView() const { return m_tableView.data(); }
    platform::ArrayController* checksController() const { return m_checksController.get(); }
    platform::SegmentedControl* addRemoveControl() const { return m_addRemoveControl.data(); }
    platform::Button* doneButton() const { return m_doneButton.data(); }
    platform::Button* resetButton() const { return m_resetButton.data(); }
    MaintenanceCheck::Ref checkAtRow(int row) const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void addCheckObservers();
    void removeCheckObservers();
    void addObserversForCheck(MaintenanceCheck& check);
    void removeObserversForCheck(MaintenanceCheck& check);
    void reloadTable();
    void popUpMenuForCheck(const MaintenanceCheck::Ref& check, bool sounds);

    platform::Ref<TarvikEquipment> m_tarvikEquipment;
    AppPreferences* m_preferences = nullptr;
    Equipment::Ref m_equipment;
    // The checks whose sound is observed: those of the item when they were last counted.
    QList<MaintenanceCheck::Ref> m_observedChecks;
    // The check whose type or sound menu is open.
    MaintenanceCheck::Ref m_menuCheck;
    platform::ThemeSoundPlayer* m_soundPlayer = nullptr;
    std::shared_ptr<platform::ArrayController> m_checksController;
    QPointer<platform::TableView> m_tableView;
    QPointer<platform::SegmentedControl> m_addRemoveControl;
    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_resetButton;
};

// The popover of an item's maintenance checks, opened by the equipment window.
class EquipmentMaintenanceChecksWindowController : public QZShapeWindowController {
public:
    EquipmentMaintenanceChecksWindowController(platform::Ref<TarvikEquipment> tarvikEquipment,
                                               const Equipment::Ref& equipment, platform::Window* parentWindow = nullptr,
                                               const QRectF& anchorFrame = QRectF());

    EquipmentMaintenanceChecksViewController* checksController() const;
};
