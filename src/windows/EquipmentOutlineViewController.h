/*
 * Declares the controller that drives the equipment outline: the content array controller holds
 * the items at the "equipment.items" key path, the tree controller feeds them to the outline view,
 * and the base class reaches them through the overrides below. Each column move, resize,
 * visibility change or restore calls storeColumnSetup, which writes the whole arrangement back,
 * and restoreStoredColumnSetup reads it. Sort changes reach the controller through
 * sortDescriptorsDidChange. Key-value changes reach it through the private observer override, told
 * apart by the two context strings.
 */
#pragma once

#include "src/views/ActivityCollectionBaseViewController.h"

#include "framework/controls/QZTableView.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TreeController.h"

#include <QPointer>

class Equipment;
class TarvikDocumentPreferences;

// The addresses of these two strings are the context values that observeValueForKeyPath compares
// to tell its observations apart. Being inline variables, each has one address across all
// translation units.
inline const char kEquipmentOutlineViewControllerSelectionChangeContext[] = "kEquipmentOutlineViewControllerSelectionChangeContext";
inline const char kEquipmentOutlineViewControllerUnitOptionsChangeContext[] = "kEquipmentOutlineViewControllerUnitOptionsChangeContext";

// The list display of the equipment window: one row per item of the document's equipment,
// filtered by the sidebar, with columns the user shows, hides, moves, resizes and sorts by.
// The arrangement and the sort live in the document preferences. The name column carries
// the item's activity-type icon and, for a numbered selection, the item's chart colour badge.
class EquipmentOutlineViewController : public ActivityCollectionBaseViewController,
                                       public platform::OutlineViewDelegate,
                                       public QZOutlineViewColumnDelegate,
                                       private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    EquipmentOutlineViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences);
    ~EquipmentOutlineViewController() override;

    static QStringList defaultVisibleColumns();
    // The sort a list opens with for the stored key and direction.
    static platform::SortDescriptorRef initialSortDescriptor(const std::optional<QString>& storedKey, bool storedAscending);

    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    QZOutlineView* outlineView() const { return m_outlineView; }
    platform::TreeController* treeController() const { return m_treeController.get(); }
    const std::shared_ptr<platform::Menu>& headerMenu() const { return m_headerMenu; }
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }

    void awakeFromNib() override;

    // ---- base overrides ----
    QString contentKeyPath() const override { return QStringLiteral("equipment.items"); }
    // This is the controller that holds the items at contentKeyPath; the base class reads the
    // content through it.
    platform::ArrayController* contentObjectsController() const override { return m_contentController.get(); }
    platform::ObjectRef currentObject() const override;
    // Another name for currentObject, so the two never differ.
    platform::ObjectRef currentEquipment() const { return currentObject(); }
    // Forwards to currentActivityCollection, so both give the same list.
    QList<platform::ObjectRef> currentObjectCollection() const override { return currentActivityCollection(); }
    QList<platform::ObjectRef> currentActivityCollection() const;
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects) override;
    using ActivityCollectionBaseViewController::setCurrentSelection;
    // Forwards to contextEquipment, so the context menu acts on equipment.
    platform::ObjectRef contextObject() const override { return contextEquipment(); }
    platform::View* collectionContainerView() const override;
    // The shared context menu gets equipment commands here and no activity commands.
    bool wantsActivityContextMenuItems() const override { return false; }
    bool wantsEquipmentContextMenuItems() const override { return true; }
    bool validateMenuItem(platform::MenuItem& item) override;
    Anchor anchorFrameForEquipment(const platform::ObjectRef& equipment, const QString& action) const override;

    // ---- context ----
    platform::ObjectRef clickedContextObject() const;
    platform::ObjectRef contextEquipment() const;
    static Equipment* equipmentFromRepresentedObject(const platform::ObjectRef& object);
    void sendSelectionChangedMessage();

    void outlineViewDoubleClick(const platform::ActionArgument& sender);
    // The action a double click sends for these modifier keys.
    static QString doubleClickActionForModifiers(unsigned modifierFlags);

    // ---- column arrangement ----
    void outlineViewColumnDidMove() { storeColumnSetup(); }
    void outlineViewColumnDidResize() { storeColumnSetup(); }
    void QZOutlineViewDidChangeColumnVisibity(QZOutlineView&, platform::TableColumn*) override { storeColumnSetup(); }
    void QZOutlineViewDidRestoreColumns(QZOutlineView&) override { storeColumnSetup(); }

    // ---- delegate ----
    void sortDescriptorsDidChange(platform::TableView& table, const QList<platform::SortDescriptorRef>& old) override;
    void willDisplayCellForItem(platform::OutlineView&, platform::Cell& cell, platform::TableColumn* column,
                                const QVariant& item) override;
    // False for every column and row, so cells in the list are never edited in place.
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn*, int) override { return false; }

protected:
    void loadView() override;

private:
    // Gives EquipmentOutlineInterface access to the private members below.
    friend struct EquipmentOutlineInterface;
    // The observer base is inherited privately, so only this class can pass itself to the
    // key-value observation calls.
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void storeColumnSetup();
    void restoreStoredColumnSetup();

    // QPointer becomes null when the view is destroyed, so outlineView() can return null and
    // callers must check it.
    QPointer<QZOutlineView> m_outlineView;
    std::shared_ptr<platform::QZArrayController> m_contentController;
    std::shared_ptr<platform::TreeController> m_treeController;
    std::shared_ptr<platform::Menu> m_headerMenu;
    TarvikDocumentPreferences* m_preferences = nullptr;
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    // Holds the column notification observations for as long as the controller keeps them.
    std::vector<platform::NotificationObservation> m_columnObservations;
    bool m_observing = false;
};
