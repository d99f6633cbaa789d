#pragma once

#include "src/views/ActivityCollectionBaseViewController.h"
#include "src/views/SegmentTreeNode.h"

#include "framework/controls/QZTableView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SortDescriptor.h"
#include "platform/graphics/Font.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/QZArrayController.h"
#include "platform/ui/TreeController.h"

#include <QPointer>

class TarvikDocumentPreferences;
class TarvikSegments;

inline const char kSegmentOutlineViewActivitiesChangeContext[] = "kSegmentOutlineViewActivitiesChangeContext";
inline const char kSegmentOutlineViewControllerSelectedObjectsChangeContext[] =
    "kSegmentOutlineViewControllerSelectedObjectsChangeContext";
inline const char kSegmentOutlineViewControllerUnitOptionsChangeContext[] =
    "kSegmentOutlineViewControllerUnitOptionsChangeContext";

// The segments display of the collection area: the document's segments that have matches in
// the shown activities, each expanding into those matches. The tree is rebuilt in place when
// the shown activities or the segments change, so rows keep their selection and expansion. The
// selection is the activities of the selected match rows; a selected segment row stands for all
// its matches only where the window asks for it (limitActivitiesToSelectedSegments).
class SegmentOutlineViewController : public ActivityCollectionBaseViewController,
                                     public platform::OutlineViewDelegate,
                                     public QZOutlineViewColumnDelegate,
                                     private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    SegmentOutlineViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences);
    ~SegmentOutlineViewController() override;

    static QStringList defaultVisibleColumns();

    TarvikDocumentPreferences* preferences() const { return m_preferences; }
    void setPreferences(TarvikDocumentPreferences* preferences) { m_preferences = preferences; }
    const SegmentTreeNode::Ref& rootNode() const { return m_rootNode; }
    QZOutlineView* outlineView() const { return m_outlineView; }
    platform::TreeController* treeController() const { return m_treeController.get(); }
    const std::shared_ptr<platform::Menu>& headerMenu() const { return m_headerMenu; }
    const QList<platform::SortDescriptorRef>& sortDescriptors() const { return m_sortDescriptors; }

    void awakeFromNib() override;
    void rebuildTree();
    void segmentAddedNotification(const platform::Notification& notification);
    void segmentRemovedNotification(const platform::Notification& notification);

    // ---- base overrides ----
    platform::ArrayController* contentObjectsController() const override { return m_activitiesController.get(); }
    platform::ObjectRef currentObject() const override;
    QList<platform::ObjectRef> currentObjectCollection() const override;
    QList<platform::ObjectRef> currentActivityCollection() const { return currentObjectCollection(); }
    QList<platform::ObjectRef> currentSelection() const override;
    void setCurrentSelection(const QList<platform::ObjectRef>& activities) override;
    using ActivityCollectionBaseViewController::setCurrentSelection;
    platform::ObjectRef contextObject() const override { return clickedContextObject(); }
    platform::View* collectionContainerView() const override;
    Anchor anchorFrameForActivity(const platform::ObjectRef& activity, const QString& action) const override;
    bool wantsSortOrderMenu() const override { return false; }
    bool wantsSortDescriptorMenu() const override { return false; }
    bool wantsActivityLapsMenuItem() const override { return false; }
    bool validateMenuItem(platform::MenuItem&) override { return true; }

    // ---- selection ----
    SegmentTreeNode::Ref currentSegmentTreeNode() const;
    // The distinct segments of the selected rows (a match row counts for its segment); none
    // when nothing is selected.
    std::optional<QList<TarvikSegment::Ref>> currentSelectedSegments() const;
    platform::ObjectRef clickedContextObject() const;
    // The distinct activities of the nodes and, when recursive, of their descendants.
    static std::optional<QList<platform::ObjectRef>> activitiesFromTreeNodes(const SegmentTreeNode::NodeList& nodes,
                                                                              bool recursive);
    // Those of the activities that the selected rows cover, a segment row with all its matches.
    std::optional<QList<platform::ObjectRef>> limitActivitiesToSelectedSegments(
        const QList<platform::ObjectRef>& activities) const;
    void sendSelectionChangedMessage();

    void outlineViewDoubleClick(const platform::ActionArgument& sender);
    static QString doubleClickActionForModifiers(unsigned modifierFlags);

    // ---- column arrangement and sorting ----
    void outlineViewColumnDidMove() { storeColumnSetup(); }
    void outlineViewColumnDidResize() { storeColumnSetup(); }
    void QZOutlineViewDidChangeColumnVisibity(QZOutlineView&, platform::TableColumn*) override { storeColumnSetup(); }
    void QZOutlineViewDidRestoreColumns(QZOutlineView&) override { storeColumnSetup(); }
    void sortDescriptorsDidChange(platform::TableView& table, const QList<platform::SortDescriptorRef>& old) override;

    // ---- row looks ----
    void willDisplayCellForItem(platform::OutlineView&, platform::Cell& cell, platform::TableColumn* column,
                                const QVariant& item) override;
    bool shouldEditTableColumn(platform::TableView&, platform::TableColumn*, int) override { return false; }
    static SegmentTreeNode::Ref nodeOfItem(const QVariant& item);

protected:
    void loadView() override;

private:
    friend struct SegmentOutlineInterface;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
    void storeColumnSetup();
    SegmentTreeNode::NodeList selectedNodes() const;

    QPointer<QZOutlineView> m_outlineView;
    std::shared_ptr<platform::QZArrayController> m_activitiesController;
    std::shared_ptr<platform::TreeController> m_treeController;
    std::shared_ptr<platform::Menu> m_headerMenu;
    TarvikDocumentPreferences* m_preferences = nullptr;
    QList<platform::SortDescriptorRef> m_sortDescriptors;
    platform::Ref<TarvikSegments> m_segments;
    SegmentTreeNode::Ref m_rootNode;
    platform::Font m_segmentFont;
    platform::Font m_activityFont;
    platform::Font m_matchInfoFont;
    std::vector<platform::NotificationObservation> m_observations;
    bool m_observing = false;
};
