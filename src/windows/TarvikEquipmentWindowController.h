#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/windows/NewEquipmentSheetController.h"

#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/windows/base/TarvikBaseWindowController.h"

#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Action.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Validation.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

class Activity;
class ActivityGroupsViewController;
class ChartViewController;
class Equipment;
class EquipmentCollectionViewController;
class EquipmentOutlineViewController;
class QZStatusViewController;
class TarvikData;
class TarvikDocumentPreferences;
class TarvikEquipment;
namespace platform {
class Alert;
class Menu;
} // namespace platform

// Observation contexts of the equipment window; each is compared by address.
inline const char kTarvikEquipmentWindowControllerDisplayModeChangeContext[] =
    "kTarvikEquipmentWindowControllerDisplayModeChangeContext";
inline const char kTarvikEquipmentWindowControllerShowEquipmentSidebarChangeContext[] =
    "kTarvikEquipmentWindowControllerShowEquipmentSidebarChangeContext";
inline const char kTarvikEquipmentWindowControllerShowEquipmentChartChangeContext[] =
    "kTarvikEquipmentWindowControllerShowEquipmentChartChangeContext";

// The areas of the equipment window's split layout, and the document preferences key of its
// stored layout.
inline const QString kTarvikEquipmentWindowControllerSidebarSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerSidebarSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerCollectionSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerCollectionSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerChartSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerChartSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerContentSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerContentSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerOuterSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerOuterSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerStatusSplitAreaName =
    QStringLiteral("kTarvikEquipmentWindowControllerStatusSplitAreaName");
inline const QString kTarvikEquipmentWindowControllerSplitLayoutKey =
    QStringLiteral("kTarvikEquipmentWindowControllerSplitLayoutKey");

// The identifiers of the equipment window's toolbar and its items; stored by the toolbar's autosave.
namespace TarvikEquipmentToolbarItem {
inline const QString View = QStringLiteral("F8735EC9-945E-454C-ADF0-C3960C1F42C1");
inline const QString WindowFeatures = QStringLiteral("54F65D08-81EE-476F-B2AF-EAC4D6DFAFD6");
inline const QString Action = QStringLiteral("FD7B13F4-87EF-4CAC-A851-DDBC57619DAC");
} // namespace TarvikEquipmentToolbarItem
inline const QString kTarvikEquipmentToolbarIdentifier = QStringLiteral("Tarvik5Pro-Equipment");

// A document's equipment window: the items as tiles or as an outline, filtered by the equipment
// groups sidebar, a history chart of the activities that use the selected items (one series per
// item, in the order they were selected) and a status line. It deletes items, removing them from
// the activities that use them in one undo step. Closing it never closes the document.
class TarvikEquipmentWindowController : public TarvikBaseWindowController,
                                        public platform::ToolbarDelegate,
                                        public QZMultiSplitViewDelegate,
                                        public QZShapeWindowControllerDelegate,
                                        public NewEquipmentSheetDelegate,
                                        public platform::MenuItemValidation,
                                        private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    using DataRef = std::shared_ptr<TarvikData>;
    using EquipmentRef = std::shared_ptr<Equipment>;
    using EquipmentList = QList<EquipmentRef>;
    using ActivityList = QList<std::shared_ptr<Activity>>;

    // `preferences` null: the data's own. The ids select their first item once the window has loaded.
    TarvikEquipmentWindowController(DataRef data, TarvikDocumentPreferences* preferences,
                                    const QStringList& initiallySelectedEquipment = {});
    ~TarvikEquipmentWindowController() override;

    const DataRef& tarvikData() const { return m_tarvikData; }
    TarvikEquipment* equipment() const;
    TarvikDocumentPreferences* documentPreferences() const { return m_documentPreferences; }

    // ---- panels ----
    QZMultiSplitView* multiSplitView() const { return m_multiSplitView; }
    ActivityGroupsViewController* groupsViewController() const { return m_groupsViewController.get(); }
    EquipmentCollectionViewController* collectionViewController() const { return m_collectionViewController.get(); }
    EquipmentOutlineViewController* outlineViewController() const { return m_outlineViewController.get(); }
    ActivityCollectionBaseViewController* currentEquipmentDisplayController() const { return m_currentDisplay; }
    ChartViewController* chartViewController() const { return m_chartViewController.get(); }
    QZStatusViewController* statusViewController() const { return m_statusViewController.get(); }

    // ---- window ----
    QString windowTitleForDocumentDisplayName(const QString& displayName) const override;
    void windowWillClose() override;

    // Selects the item as the only selection of the active display; an unknown id is logged.
    void presentEquipmentWithId(const QString& equipmentId);

    // ---- display mode and window features ----
    int displayModeSegmentIndex() const;
    void setDisplayModeSegmentIndex(int index);
    // 0 the tile grid, 1 the outline; other values change nothing. Animated only while a display is active.
    void updateDisplayMode(bool animated);
    // 0 sidebar, 1 chart.
    void updateVisibiltyForWindowFeature(int feature);
    void applyWindowFeaturesSettings();
    void showChartAreaAnimated(bool animated);
    void multiSplitViewDidOrderInView(QZMultiSplitView& view, platform::View* orderedIn,
                                      platform::View* orderedOut) override;
    void multiSplitViewDidResizeArea(QZMultiSplitView& view, QZMultiSplitLayoutArea* area) override;

    // ---- selection, chart and status ----
    void equipmentGroupSelectionChanged(const platform::ActionArgument& sender = {});
    void equipmentSelectionChanged(const platform::ActionArgument& sender = {});
    void updateForEquipmentItems(const EquipmentList& items);
    void updateChartForEquipmentItems(const EquipmentList& items);
    // The OR of "equipmentIds contains <id>" for the items, in their order; null without items.
    static platform::PredicateRef equipmentUsePredicate(const EquipmentList& items);
    void updateStatus();
    // The active display's current selection and its first item.
    EquipmentList currentSelection() const;
    EquipmentRef currentEquipment() const;

    // ---- editor anchors ----
    struct EquipmentAnchor {
        QRectF frame;
        bool primaryAnchorNotAvailable = false;
        QSizeF imageOffset;
        platform::Image image;
    };
    // The first non-empty anchor of the items in the active display, else its view's bounds in
    // window coordinates narrowed to at most 100 × 20 around their centre.
    EquipmentAnchor anchorFrameForEquipment(const EquipmentList& items, const QString& selector) const;
    static QRectF narrowedAnchorFrame(const QRectF& bounds);
    QRectF contextRectForEditingEquipment() const;

    // ---- editors (TarvikEquipmentWindowControllerEditors.cpp) ----
    void editCurrentEquipment(const platform::ActionArgument& sender);
    void editEquipmentChecks(const platform::ActionArgument& sender);
    void clearFiredFlagAndEditEquipmentChecks(const platform::ActionArgument& sender);
    void editCurrentActivityType(const platform::ActionArgument& sender);
    void addNewEquipment(const platform::ActionArgument& sender = nullptr);
    void editEquipmentItems(const EquipmentList& items);
    void showEquipmentMaintenanceChecks(const EquipmentRef& item);
    void showActivityTypes(const EquipmentRef& item);
    // Anchors a popover at the items in the active display and shows it; only the details
    // popover stays open while the window has other work.
    void showAuxiliaryWindowWithController(QZShapeWindowController* controller, const EquipmentList& items,
                                           const QString& selector);
    void notifyControllersToClose();
    QZShapeWindowController* currentStickyDetailWindowController() const { return m_currentStickyDetailWindowController.get(); }
    NewEquipmentSheetController* newEquipmentSheetController() const { return m_newEquipmentSheet.get(); }
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller) override;
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override;
    void newEquipmentSheetDidClose(NewEquipmentSheetController& sheet) override;

    // ---- deleting ----
    // Asks first when activities use the item; deletes at once when none does.
    void deleteEquipment(const EquipmentRef& item);
    void deleteEquipment(const EquipmentRef& item, const ActivityList& activities);
    static void removeEquipmentFromActivities(const Equipment& item, const ActivityList& activities);
    void confirmDelete();
    // The open delete confirmation, or null.
    platform::Alert* deleteConfirmation() const { return m_deleteAlert.get(); }

    // ---- actions ----
    void switchToCollectionDisplay(const platform::ActionArgument& sender = {});
    void switchToListDisplay(const platform::ActionArgument& sender = {});
    void switchEquipmentDisplay(const platform::ActionArgument& sender = {});
    void toggleWindowFeatures(const platform::ActionArgument& sender = {});
    void deleteCurrentEquipment(const platform::ActionArgument& sender = {});
    bool validateMenuItem(platform::MenuItem& item) override;

    // ---- toolbar ----
    void setupWindowToolbar();
    platform::Toolbar* toolbar() const { return m_toolbar.get(); }
    platform::SegmentedControl* displayModeSegment() const { return m_displayModeSegment.data(); }
    platform::SegmentedControl* windowFeaturesSegment() const { return m_windowFeaturesSegment.data(); }
    platform::PopUpButton* toolbarActionPopupButton() const { return m_toolbarActionPopupButton.data(); }
    static QStringList toolbarAllowedItemIdentifierList();
    static QStringList toolbarDefaultItemIdentifierList();
    platform::ToolbarItemRef itemForItemIdentifier(platform::Toolbar& toolbar, const QString& identifier,
                                                   bool willBeInserted) override;
    QStringList allowedItemIdentifiers(platform::Toolbar&) override { return m_toolbarAllowedItemIdentifiers; }
    QStringList defaultItemIdentifiers(platform::Toolbar&) override { return m_toolbarDefaultItemIdentifiers; }
    void toolbarWillAddItem(const platform::Notification& notification) override;
    void toolbarDidRemoveItem(const platform::Notification& notification) override;

protected:
    void loadWindow() override;
    void awakeFromNib() override;
    void windowDidLoad() override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void setupSplitView();
    void setupDisplay(ActivityCollectionBaseViewController& display);
    // Puts the panels' controllers into their views' responder chains, so that their menus'
    // commands reach them.
    void patchViewControllerResponderChains();
    void activateDisplay(ActivityCollectionBaseViewController* display);
    void deactivateDisplay(ActivityCollectionBaseViewController* display);
    platform::PredicateRef filterPredicate() const;
    void selectViewSegment();
    void clearWindowToolbar();
    std::shared_ptr<platform::Menu> makeActionMenu();
    void deleteConfirmationEnded(long response);

    DataRef m_tarvikData;
    std::shared_ptr<TarvikEquipment> m_equipment;
    TarvikDocumentPreferences* m_documentPreferences = nullptr;
    QStringList m_initiallySelectedEquipment;
    bool m_preferencesObserved = false;

    QPointer<QZMultiSplitView> m_multiSplitView;
    std::shared_ptr<ActivityGroupsViewController> m_groupsViewController;
    std::shared_ptr<EquipmentCollectionViewController> m_collectionViewController;
    std::shared_ptr<EquipmentOutlineViewController> m_outlineViewController;
    ActivityCollectionBaseViewController* m_currentDisplay = nullptr;
    bool m_giveFirstResponderAfterSwitch = false;
    std::shared_ptr<ChartViewController> m_chartViewController;
    std::shared_ptr<QZStatusViewController> m_statusViewController;
    platform::DelayedCall m_chartRevealCall;
    platform::DelayedCall m_patchResponderChainsCall;

    std::unique_ptr<platform::Alert> m_deleteAlert;
    EquipmentRef m_equipmentToDelete;
    ActivityList m_activitiesAffectedByDeletion;

    std::shared_ptr<platform::Toolbar> m_toolbar;
    QStringList m_toolbarAllowedItemIdentifiers;
    QStringList m_toolbarDefaultItemIdentifiers;
    QPointer<platform::SegmentedControl> m_displayModeSegment;
    QPointer<platform::SegmentedControl> m_windowFeaturesSegment;
    QPointer<platform::PopUpButton> m_toolbarActionPopupButton;
    std::shared_ptr<platform::Menu> m_toolbarActionMenu;
    bool m_selectingViewSegment = false;
    platform::WeakPtr<QZShapeWindowController> m_currentStickyDetailWindowController;
    std::shared_ptr<NewEquipmentSheetController> m_newEquipmentSheet;
};
