/*
 * Declares the laps popover: ActivityLapsViewController shows one activity's laps in a
 * QZCollectionView and is that view's delegate for drawing, badges, mouse events and scrolling, as
 * well as a key-value observer. ActivityLapsWindowController hosts it in a shape window anchored
 * to a parent window. The view controller keeps the activity, its document preferences and
 * activity types, an array controller, a single CollectionActivityController for the tiles and the
 * collection view with its Done and switch buttons. Each delegate callback receives the item's
 * index and layer, and the private helpers take the same index and layer to work on the lap at
 * that position.
 */
#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZCollectionViewDelegate.h"
#include "src/views/ActivityLapDetailsBaseWindowController.h"

#include "platform/core/Object.h"
#include "platform/ui/Weak.h"

#include <memory>

// Forward declarations are enough because the header holds these types only by pointer, reference,
// Ref or smart pointer.
class Activity;
class ActivityListMainWindow;
class AppPreferences;
class CollectionActivityController;
class LapMetrics;
class QZCollectionView;
class TarvikActivityTypes;
class TarvikDocumentPreferences;

namespace platform {
class ArrayController;
class Button;
} // namespace platform

// The laps of one activity as lap tiles ("ActivityLaps"): one renderer draws every tile in
// turn, the grid is sized to the number of laps, and the selected lap goes to the main window
// that opened the popover.
class ActivityLapsViewController : public QZShapeWindowViewController,
                                   public QZCollectionViewDelegate,
                                   public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // The main window arrives as a raw pointer but is kept as a weak pointer, so this controller
    // never keeps it alive.
    ActivityLapsViewController(platform::Ref<TarvikDocumentPreferences> preferences, platform::Ref<Activity> activity,
                               platform::Ref<TarvikActivityTypes> activityTypes, ActivityListMainWindow* mainWindow);
    // Declared here and defined elsewhere so that the unique_ptr to CollectionActivityController,
    // an incomplete type in this header, is destroyed where that type is complete.
    ~ActivityLapsViewController() override;

    // One point of space between tiles, both across and down.
    static QSizeF collectionItemSpacing() { return {1.0, 1.0}; }
    // 8 points left and right, 4 above and below.
    static QZEdgeInsets collectionContentSpacing() { return QZEdgeInsetsMake(4, 8, 4, 8); }

    const platform::Ref<Activity>& activity() const { return m_activity; }
    void setActivity(platform::Ref<Activity> activity);
    // Dereferences the stored pointer, so it may be called only while m_appPreferences points at
    // preferences.
    AppPreferences& appPreferences() const { return *m_appPreferences; }
    QZCollectionView* collectionV() const { return m_collectionView; }
    const std::shared_ptr<platform::ArrayController>& arrayController() const { return m_arrayController; }
    platform::Button* doneButton() const { return m_doneButton; }
    platform::Button* switchButton() const { return m_switchButton; }
    // Dereferences m_itemController, so it needs the item controller to exist.
    CollectionActivityController& itemController() const { return *m_itemController; }

    // Fits the grid to the laps: up to three in one column, up to six in two, more in two
    // columns of four visible rows that scroll.
    void adjustViewSize();
    LapMetrics* currentSelection() const;
    void broadcastLapChange();

    void disconnectObject() override;
    void cancelEdits() override;
    // The sender defaults to null, so these can be called directly as well as sent as actions.
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void switchDislayMode(const platform::ActionArgument& sender = nullptr);

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // QZCollectionViewDelegate
    void collectionViewWillDisplayItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                       QZCollectionItemLayer* layer) override;
    void collectionViewWillRemoveItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView* view, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    // No item gets a badge: the text is empty for every tile.
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype,
                                            QZCollectionItemLayer*) override
    {
        return {};
    }
    void collectionViewMouseDown(QZCollectionView* view, const platform::Event& event, QPointF location,
                                 const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                 bool isSelected) override;
    void collectionViewMouseUp(QZCollectionView* view, const platform::Event& event, QPointF location,
                               const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                               bool isSelected) override;
    void collectionViewMouseMoved(QZCollectionView* view, const platform::Event& event, QPointF location,
                                  const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                  bool isSelected) override;
    void collectionViewMouseDragged(QZCollectionView* view, const platform::Event& event, QPointF location,
                                    const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                    bool isSelected) override;
    void collectionViewMouseMovedAway(QZCollectionView* view, const platform::Event* event, const platform::ObjectRef& item,
                                      qsizetype index, QZCollectionItemLayer* layer, bool isSelected) override;
    // Scrolling is always allowed, and the scroll start and end and the selection callbacks below
    // do nothing.
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setupActivityControllerForActivityIndex(qsizetype index, QZCollectionItemLayer* layer, bool isSelected);
    void resetActivityController();
    // A member template: its definition must be visible in every file that calls it.
    template <typename Work>
    void withLapAtIndex(qsizetype index, QZCollectionItemLayer* layer, bool isSelected, Work&& work);
    void tearDown();

    platform::Ref<TarvikDocumentPreferences> m_preferences;
    platform::Ref<Activity> m_activity;
    AppPreferences* m_appPreferences;
    platform::Ref<TarvikActivityTypes> m_activityTypes;
    // Where lap selections go: the window that opened the popover, whichever is main later.
    platform::WeakPtr<ActivityListMainWindow> m_mainWindow;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    std::unique_ptr<CollectionActivityController> m_itemController;
    // Raw pointers to subviews; they stay null until they are set.
    QZCollectionView* m_collectionView = nullptr;
    platform::Button* m_doneButton = nullptr;
    platform::Button* m_switchButton = nullptr;
    bool m_observing = false;
};

// The laps list popover.
class ActivityLapsWindowController : public ActivityLapDetailsBaseWindowController {
public:
    // Without a parent window and anchor frame, the null pointer and an empty rectangle are passed
    // on to the base class.
    ActivityLapsWindowController(platform::Ref<TarvikDocumentPreferences> preferences, platform::Ref<Activity> activity,
                                 platform::Ref<TarvikActivityTypes> activityTypes, ActivityListMainWindow* mainWindow,
                                 platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());
    // Returns the view controller this popover hosts.
    ActivityLapsViewController* lapsController() const;
};
