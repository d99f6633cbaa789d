#pragma once

#include "framework/controls/QZViewController.h"
#include "platform/core/Predicate.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Validation.h"

#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

class TarvikData;
namespace platform {
class ArrayController;
class IndexSet;
class OutlineView;
class TreeController;
class View;
} // namespace platform

inline const QString kSortDescriptorNameKey = QStringLiteral("kSortDescriptorNameKey");
inline const QString kSortDescriptorKeyKey = QStringLiteral("kSortDescriptorKeyKey");

// One entry of the group-by or sort-by catalogue: the localised title and the key path; the
// entry for no grouping has no key.
struct ActivityCollectionDescriptor {
    QString name;
    std::optional<QString> key;
    bool operator==(const ActivityCollectionDescriptor&) const = default;
};

// The common base of the list displays of the collection area: binds its content controller
// to the document data only while shown, applies the window's filter and selection, selects
// by id, and builds the group-by, sort-by and context menus whose items travel the responder
// chain. Subclasses supply the controller, the container view and the selection accessors.
class ActivityCollectionBaseViewController : public QZVisualEffectViewController, public platform::MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    explicit ActivityCollectionBaseViewController(std::shared_ptr<TarvikData> data = nullptr);
    ~ActivityCollectionBaseViewController() override;

    const std::shared_ptr<TarvikData>& tarvikData() const { return m_tarvikData; }
    void setTarvikData(std::shared_ptr<TarvikData> data) { m_tarvikData = std::move(data); }
    bool willResetSelection() const { return m_willResetSelection; }
    bool objectControllerConnected() const { return m_objectControllerConnected; }

    virtual void awakeFromNib() {}
    bool containsFirstResponder() const;
    void makeFirstResponder();
    // Delete and Backspace send "delete:" up the responder chain, as the menus' Delete does.
    void keyDown(const platform::Event& event) override;

    // ---- activation ----
    virtual platform::ArrayController* contentObjectsController() const { return nullptr; }
    void activatePredicate(const platform::PredicateRef& predicate, platform::ArrayController* controller);
    virtual void setupArrayController(bool activate, const platform::PredicateRef& predicate,
                                      const std::optional<QList<platform::ObjectRef>>& selection);
    virtual void activateView(bool activate, const platform::PredicateRef& predicate,
                              const std::optional<QList<platform::ObjectRef>>& selection)
    {
        setupArrayController(activate, predicate, selection);
    }
    void setFilterPredicate(const platform::PredicateRef& predicate);
    // The content's key path below the data root; the equipment lists answer their own.
    virtual QString contentKeyPath() const { return QStringLiteral("activities"); }

    // ---- selection (subclass hooks) ----
    virtual platform::ObjectRef currentObject() const { return nullptr; }
    virtual QList<platform::ObjectRef> currentObjectCollection() const { return {}; }
    virtual QList<platform::ObjectRef> currentSelection() const { return {}; }
    virtual void setCurrentSelection(const QList<platform::ObjectRef>& /*objects*/) {}
    virtual platform::ObjectRef contextObject() const { return currentObject(); }
    virtual platform::View* collectionContainerView() const { return nullptr; }

    // The delayed report of the content controller's selected objects to the window; skipped
    // while the controller is about to rearrange or an activation is resetting the selection.
    void reportContentSelectionChange();

    void selectMostRecentActivityWithId(const std::optional<QString>& uniqueId);
    void selectMostRecentActivity() { selectMostRecentActivityWithId(std::nullopt); }
    bool selectActivityWithId(const QString& uniqueId);

    virtual void outlineViewDidResetSameSelectionIndexes(platform::OutlineView& /*outline*/,
                                                         const platform::IndexSet& /*indexes*/)
    {
    }
    // How an outline shows an object as an item; the outline routines look rows up by it.
    virtual QVariant outlineItemForObject(const platform::ObjectRef& object) const;
    void setCurrentSelection(const QList<platform::ObjectRef>& objects, platform::ArrayController& contentController,
                             platform::OutlineView& outline);
    void setCurrentSelection(const QList<platform::ObjectRef>& objects, platform::TreeController& treeController,
                             platform::OutlineView& outline);

    // ---- menu wishes ----
    virtual bool wantsActivityGroupDescriptorMenu() const { return false; }
    virtual bool wantsSortOrderMenu() const { return false; }
    virtual bool wantsSortDescriptorMenu() const { return false; }
    virtual bool wantsGroupByMenu() const { return false; }
    virtual bool wantsActivityContextMenuItems() const { return true; }
    virtual bool wantsActivityLapsMenuItem() const { return false; }
    virtual bool wantsEquipmentContextMenuItems() const { return false; }

    // ---- catalogues ----
    virtual QList<ActivityCollectionDescriptor> groupByDescriptorInfo() const;
    virtual QList<ActivityCollectionDescriptor> sortDescriptorInfo() const;
    const QList<ActivityCollectionDescriptor>& makeGroupByMenuDescriptors();
    const QList<ActivityCollectionDescriptor>& makeSortByMenuDescriptors();

    virtual std::optional<QString> currentGroupByDescriptorKey() const { return std::nullopt; }
    virtual void setCurrentGroupByDescriptorKey(const std::optional<QString>& /*key*/) {}
    virtual bool currentGroupByOrderAscending() const { return true; }
    virtual void setCurrentGroupByOrderAscending(bool /*ascending*/) {}
    virtual std::optional<QString> currentSortDescriptorKey() const { return std::nullopt; }
    virtual void setCurrentSortDescriptorKey(const std::optional<QString>& /*key*/) {}
    virtual bool currentSortOrderAscending() const { return true; }
    virtual void setCurrentSortOrderAscending(bool /*ascending*/) {}

    void changeCurrentGroupByDescriptor(const platform::ActionArgument& sender);
    void makeGroupByOrderAscending(const platform::ActionArgument&) { setCurrentGroupByOrderAscending(true); }
    void makeGroupByOrderDescending(const platform::ActionArgument&) { setCurrentGroupByOrderAscending(false); }
    void changeCurrentSortDescriptor(const platform::ActionArgument& sender);
    void makeSortOrderAscending(const platform::ActionArgument&) { setCurrentSortOrderAscending(true); }
    void makeSortOrderDescending(const platform::ActionArgument&) { setCurrentSortOrderAscending(false); }

    std::shared_ptr<platform::Menu> descriptorMenuWithDescriptors(const QList<ActivityCollectionDescriptor>& descriptors,
                                                                  const QString& action) const;
    bool validateMenuItem(platform::MenuItem& item) override;
    virtual void addCustomMenuItemsToMenu(platform::Menu& /*menu*/) {}
    const std::shared_ptr<platform::Menu>& contextMenu();

    virtual void updateContent() {}

    // The rectangle in window coordinates that anchors an editor's popover; empty when the
    // display has no anchor for the object.
    struct Anchor {
        QRectF frame;
        bool primaryAnchorNotAvailable = false;
        QSizeF imageOffset;
        // Drawn at the anchor by the popover; none for most anchors.
        platform::Image image;
    };
    virtual Anchor anchorFrameForActivity(const platform::ObjectRef& /*activity*/, const QString& /*action*/) const
    {
        return {};
    }
    virtual Anchor anchorFrameForEquipment(const platform::ObjectRef& /*equipment*/, const QString& /*action*/) const
    {
        return {};
    }

protected:
    // Set while an activation restores a selection, so that the steps between go unreported.
    void setWillResetSelection(bool on) { m_willResetSelection = on; }

private:
    void unbindContent();

    std::shared_ptr<TarvikData> m_tarvikData;
    bool m_willResetSelection = false;
    std::shared_ptr<platform::Menu> m_contextMenu;
    std::optional<QList<ActivityCollectionDescriptor>> m_groupByMenuDescriptors;
    std::optional<QList<ActivityCollectionDescriptor>> m_sortByMenuDescriptors;
    bool m_objectControllerConnected = false;
};
