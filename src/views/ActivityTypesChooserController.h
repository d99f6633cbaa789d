#pragma once

#include "framework/controls/QZCollectionViewDelegate.h"
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZShapeWindowController.h"
#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZScopeBarView.h"
#include "platform/core/Predicate.h"
#include "platform/ui/Button.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class Activity;
class CollectionActivityTypeController;
class Equipment;
namespace platform {
class ArrayController;
} // namespace platform

// The represented object of a scope-bar button: its context and, for My and the categories,
// the predicate that filters the tiles.
inline const QString kActivityTypesWindowControllerContextKey = QStringLiteral("kActivityTypesWindowControllerContextKey");
inline const QString kActivityTypesWindowControllerObjectKey = QStringLiteral("kActivityTypesWindowControllerObjectKey");
// The contexts; the last one chosen is remembered in the application preferences.
inline const QString kActivityTypesWindowControllerAllButtonContext =
    QStringLiteral("kActivityTypesWindowControllerAllButtonContext");
inline const QString kActivityTypesWindowControllerStarButtonContext =
    QStringLiteral("kActivityTypesWindowControllerStarButtonContext");
inline const QString kActivityTypesWindowControllerCategoryButtonContext =
    QStringLiteral("kActivityTypesWindowControllerCategoryButtonContext");

// Observation context of the chooser's selected types.
inline const char kActivityTypeCollectionSelectedObjectsChangeContext[] = "kActivityTypeCollectionSelectedObjectsChangeContext";

// One section of the chooser's grid: the types of one localised category.
class ActivityTypesCollectionSection {
public:
    explicit ActivityTypesCollectionSection(QString title) : m_title(std::move(title)) {}
    static ActivityTypesCollectionSection collectionSectionWithTitle(const QString& title)
    {
        return ActivityTypesCollectionSection(title);
    }
    const QString& title() const { return m_title; }
    const TarvikActivityTypes::TypeList& items() const { return m_items; }
    void addItem(const TarvikActivityTypes::TypeRef& type) { m_items << type; }

private:
    QString m_title;
    TarvikActivityTypes::TypeList m_items;
};

// The content of the types chooser ("ActivityTypes"): the document's types as tiles in
// sections by category, filtered by a scope bar (all, the used ones, one category). A click
// on a tile gives the edited activities, or the equipment item, that type at once.
class ActivityTypesViewController : public QZShapeWindowViewController,
                                    public QZCollectionViewDelegate,
                                    public QZScopeBarDelegate,
                                    private platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    using ActivityList = QList<platform::Ref<Activity>>;
    using ScopeObject = std::shared_ptr<QVariantMap>;
    static constexpr double kSectionHeight = 30.0;

    explicit ActivityTypesViewController(platform::Ref<TarvikActivityTypes> types);
    ~ActivityTypesViewController() override;

    const platform::Ref<TarvikActivityTypes>& activityTypes() const { return m_activityTypes; }
    const ActivityList& activities() const { return m_activities; }
    void setActivities(const ActivityList& activities) { m_activities = activities; }
    const platform::Ref<Equipment>& equipment() const { return m_equipment; }
    void setEquipment(const platform::Ref<Equipment>& equipment) { m_equipment = equipment; }
    bool doneButtonHidden() const { return m_doneButtonHidden; }
    void setDoneButtonHidden(bool hidden) { m_doneButtonHidden = hidden; }
    bool closedForManagingActivityTypes() const { return m_closedForManagingActivityTypes; }

    // Set the edited objects; once the view is loaded their types become the selection.
    void editActivities(const ActivityList& activities);
    void editEquipment(const platform::Ref<Equipment>& equipment);

    // The edited objects' types (unknown ids skipped); none when there is none.
    std::optional<TarvikActivityTypes::TypeList> selectedActivityTypes() const;
    void setCurrentSelection();
    static platform::PredicateRef categoryPredicateWithLocalizedName(const QString& name);
    platform::PredicateRef predicateForUsedActivityTypes() const;
    static ScopeObject representedObjectForContext(const QString& context, const platform::PredicateRef& object);
    // Rebuilds the scope bar; answers the represented object of the button it selected.
    ScopeObject updateCategories();
    void selectCategoryPredicate(const platform::PredicateRef& predicate);
    static QList<platform::SortDescriptorRef> sortDescriptors();
    // Gives the edited objects the type, unless the first of them already has it.
    void setCurrentActivityTypeId(const std::optional<QString>& typeId);

    void disconnectObject() override;
    void cancelEdits() override;
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void manageActivityTypes(const platform::ActionArgument& sender = nullptr);
    void mapSelected(const platform::ActionArgument& sender = nullptr);

    // Sections, rebuilt on each enumeration of the grid.
    const QList<ActivityTypesCollectionSection>& sections() const { return m_sections; }
    void addItemToSectionWithIndex(const TarvikActivityTypes::TypeRef& type, qsizetype index);
    qsizetype makeSectionIndexEntryForItem(const platform::ObjectRef& item);

    platform::ArrayController* arrayController() const { return m_arrayController.get(); }
    QZCollectionView* collectionV() const { return m_collectionView.data(); }
    QZScopeBarView* scopeBarView() const { return m_scopeBarView.data(); }
    platform::Button* doneButton() const { return m_doneButton.data(); }
    platform::Button* manageButton() const { return m_manageButton.data(); }
    CollectionActivityTypeController* activityTypeController() const { return m_activityTypeController.get(); }

    // QZCollectionViewDelegate
    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype,
                                       QZCollectionItemLayer*) override;
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override;
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype,
                                            QZCollectionItemLayer*) override
    {
        return {};
    }
    void collectionViewMouseDown(QZCollectionView*, const platform::Event& event, QPointF location,
                                 const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                 bool isSelected) override;
    void collectionViewMouseUp(QZCollectionView*, const platform::Event& event, QPointF location,
                               const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                               bool isSelected) override;
    void collectionViewMouseMoved(QZCollectionView*, const platform::Event& event, QPointF location,
                                  const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                  bool isSelected) override;
    void collectionViewMouseDragged(QZCollectionView*, const platform::Event& event, QPointF location,
                                    const platform::ObjectRef& item, qsizetype index, QZCollectionItemLayer* layer,
                                    bool isSelected) override;
    void collectionViewMouseMovedAway(QZCollectionView*, const platform::Event* event, const platform::ObjectRef& item,
                                      qsizetype index, QZCollectionItemLayer* layer, bool isSelected) override;
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override {}
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}
    void collectionViewWillBeginEnumeratingSection(QZCollectionView*) override;
    void collectionViewDidEndEnumeratingSection(QZCollectionView*) override {}
    qint64 collectionViewNeedsSectionIndexForItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype) override;
    double collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype) override { return kSectionHeight; }
    bool collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView* view, qsizetype section,
                                                      const platform::ObjectRef& firstItem, qsizetype firstItemIndex,
                                                      QZCollectionSectionLayer* layer, QPainter& painter) override;

    // QZScopeBarDelegate
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    void QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton&) override {}
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutScopeBar();
    void stopObservingSelection();
    template <typename Work>
    void withRenderer(const platform::ObjectRef& item, platform::Layer* layer, bool selected, Work&& work);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    platform::Ref<TarvikActivityTypes> m_activityTypes;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    ActivityList m_activities;
    platform::Ref<Equipment> m_equipment;
    QList<ActivityTypesCollectionSection> m_sections;
    // Category keys in order of appearance; a type without category has the null string.
    QStringList m_sectionIndex;
    std::unique_ptr<CollectionActivityTypeController> m_activityTypeController;
    // Inside the view tree, which may go first.
    QPointer<QZCollectionView> m_collectionView;
    QPointer<QZScopeBarView> m_scopeBarView;
    QPointer<platform::Button> m_doneButton;
    QPointer<platform::Button> m_manageButton;
    bool m_doneButtonHidden = false;
    bool m_closedForManagingActivityTypes = false;
    bool m_observingSelection = false;
    // Set while the chooser itself changes the selection (opening, scope changes).
    bool m_applyingOwnSelection = false;
};

// The types chooser popover. Closed through Manage, it asks the first responder to open the
// types editor once the close animation has ended.
class ActivityTypesWindowController : public QZShapeWindowController {
public:
    ActivityTypesWindowController(platform::Ref<TarvikActivityTypes> types, const ActivityTypesViewController::ActivityList& activities,
                                  platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());
    ActivityTypesWindowController(platform::Ref<TarvikActivityTypes> types, const platform::Ref<Equipment>& equipment,
                                  platform::Window* parentWindow = nullptr, const QRectF& anchorFrame = QRectF());

    ActivityTypesViewController* typesController() const;
    void shapeWindowDidFinishCloseAnimation(QZShapeWindow& window) override;
};
