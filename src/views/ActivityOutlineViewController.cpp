/*
 * Drives an outline table of activities in which each activity with more than one lap expands into
 * lap rows. A static catalogue maps each column identifier to a key path, an optional value
 * transformer and an optional nil placeholder, and cell values are read and formatted through it.
 * The constructor turns the stored sort preference into one sort descriptor. awakeFromNib then
 * creates the array controller, registers key-value and notification observers, wires the outline
 * and restores its columns, and the destructor undoes this. Content or unit changes reload the
 * table while keeping the selection. Column and sort changes are written back to the document
 * preferences, and proposed selections are narrowed to activities only or to laps of one activity.
 */
#include "src/views/ActivityOutlineViewController.h"
#include "platform/archive/CodedValueVariant.h"

#include "src/views/ActivityListMainWindow.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/DateValueTransformers.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/StandaloneDisplayValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZImageBadgeTextCell.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZColors.h"

#include "platform/archive/CodedValue.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/TreeController.h"

using namespace platform;

namespace {

// Serves as the date column's identifier and key path, as the fallback sort key, and as the
// identifier assumed when a cell comes with no column.
const QString kDate = QStringLiteral("date");
const QString kEquipment = QStringLiteral("equipment");

// Separates lap rows from activity rows; callers test this before or alongside the Activity cast.
bool isLap(const ObjectRef& object)
{
    return dynamic_cast<LapMetrics*>(object.get()) != nullptr;
}

} // namespace

// Built once and chained to the base table so the inherited actions stay reachable. It adds the
// selector that awakeFromNib installs as the outline's double action.
const ActionTable& ActivityOutlineViewController::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<ActivityOutlineViewController>(&ActivityCollectionBaseViewController::staticActionTable())
            .action(QStringLiteral("outlineViewDoubleClick:"), &ActivityOutlineViewController::outlineViewDoubleClick)
            .build();
    return table;
}

// Preferences may be null; the controller then sorts by date, descending. The weak main-window
// pointer later receives lap selections and serves as the equipment menu's delegate.
ActivityOutlineViewController::ActivityOutlineViewController(std::shared_ptr<TarvikData> data,
                                                             TarvikDocumentPreferences* preferences,
                                                             ActivityListMainWindow* equipmentMenuDelegate)
    : ActivityCollectionBaseViewController(std::move(data)), m_preferences(preferences),
      m_equipmentMenuDelegate(equipmentMenuDelegate)
{
    // The stored order, except keys that cannot sort the rows as stored.
    std::optional<QString> key = m_preferences ? m_preferences->outlineSortDescriptorKey() : std::optional<QString>(kDate);
    // Without preferences the key is "date", which resolves to key path "date", so the result is
    // newest first.
    bool ascending = m_preferences ? m_preferences->outlineSortDescriptorAscending() : false;
    // The stored key is the sort key path; a column identifier is read as its column's path.
    std::optional<QString> keyPath;
    if (key && *key != QStringLiteral("notes") && *key != QStringLiteral("dateDependingOnSelectionOrderIndex")) {
        // A stored column identifier resolves to its column's key path, for example "averagePace"
        // becomes "averagePaceOrSwimPace". A stored value that already equals some column's key
        // path, such as "regionInfoCity", which sortDescriptorsDidChange saves, is kept as is.
        if (tableColumnInfos().contains(*key))
            keyPath = tableColumnInfos().value(*key).keyPath;
        else
            for (const ActivityOutlineColumnInfo& info : tableColumnInfos())
                if (info.keyPath == *key)
                    keyPath = *key;
    }
    // An unknown, empty or rejected key overrides the stored direction too. A stored "notes"
    // descending, for example, ends up as date ascending.
    if (!keyPath) {
        keyPath = kDate;
        ascending = true;
    }
    // After construction the list holds exactly one descriptor. awakeFromNib hands it to both the
    // content controller and the outline.
    m_sortDescriptors = {std::make_shared<SortDescriptor>(*keyPath, ascending)};
}

// Teardown releases the notification observations first, because their callbacks capture this. It
// then removes the key-value observers, drops the content binding and detaches the outline.
ActivityOutlineViewController::~ActivityOutlineViewController()
{
    m_propertyObservation = {};
    m_columnObservations.clear();
    // Only awakeFromNib registers these observers, so a controller that never awoke has nothing to
    // remove.
    if (m_observing) {
        m_contentController->removeObserver(this, QStringLiteral("arrangedObjects"),
                                            kActivityOutlineViewControllerActivitiesChangeContext);
        AppPreferences::sharedPreferences().removeObserver(this, QStringLiteral("unitOptions"),
                                                           kActivityOutlineViewControllerUnitOptionsChangeContext);
    }
    if (m_contentController)
        m_contentController->unbind(BindingName::ContentArray);
    // The outline is held through a QPointer and can outlive this controller. Clearing the data
    // source and delegate stops it from calling back into a destroyed object.
    if (m_outlineView) {
        m_outlineView->setDataSource(nullptr);
        m_outlineView->setDelegate(nullptr);
    }
}

// These identifiers are what the header menu's Reset restores. "activityTypeId" is not in the
// catalogue; willDisplayCellForItem fills that column with an image instead.
QStringList ActivityOutlineViewController::defaultVisibleColumns()
{
    return {"date",     "timeOfDay",    "countryCode", "division",         "city",     "location",       "duration",
            "distance", "averageSpeed", "averagePace", "ascent",           "averageHeartrate", "calories", "averageCadence",
            "activityTypeId"};
}

// The lambda runs once, on first use, under C++ static initialisation. Several identifiers may
// share one key path; "date" and "dayOfWeek" both read "date", so sorting by either orders rows by
// date.
const QHash<QString, ActivityOutlineColumnInfo>& ActivityOutlineViewController::tableColumnInfos()
{
    static const QHash<QString, ActivityOutlineColumnInfo> infos = [] {
        // none leaves a missing value as an invalid QVariant, shown as nothing. empty shows an
        // empty string instead.
        const std::optional<QString> none;
        const std::optional<QString> empty = QString();
        // Each factory call makes a new transformer per column. plain is a null pointer, meaning
        // the value is shown untransformed.
        auto timeInterval = [] { return std::make_shared<TimeIntervalValueTransformer>(); };
        auto distance = [] { return std::make_shared<DistanceValueTransformer>(); };
        auto smallDistance = [] { return std::make_shared<SmallDistanceValueTransformer>(); };
        auto speed = [] { return std::make_shared<SpeedValueTransformer>(); };
        std::shared_ptr<ValueTransformer> plain;
        QHash<QString, ActivityOutlineColumnInfo> table;
        // QHash::insert replaces any earlier entry with the same identifier, so a repeated id
        // keeps only its last definition.
        auto add = [&](const char* id, const char* keyPath, std::shared_ptr<ValueTransformer> transformer,
                       std::optional<QString> placeholder) {
            table.insert(QString::fromUtf8(id), {QString::fromUtf8(keyPath), std::move(transformer), std::move(placeholder)});
        };
        add("date", "date", plain, none);
        // The identifiers "friendlyTimeOfDay" and "timeOfDay" read different key paths,
        // "timeOfDay" and "timeOfDayString", so an identifier is not always its key path.
        add("friendlyTimeOfDay", "timeOfDay", std::make_shared<FriendlyTimeOfDayValueTransformer>(), none);
        add("timeOfDay", "timeOfDayString", plain, none);
        add("dayOfWeek", "date", std::make_shared<DayOfWeekValueTransformer>(), none);
        add("timezone", "timeZoneName", std::make_shared<TimezoneDisplayValueTransformer>(), none);
        add("countryCode", "regionInfoCountryCode", plain, none);
        add("division", "regionInfoDivision", plain, none);
        add("city", "regionInfoCity", plain, none);
        add("location", "locationAndRoute", plain, empty);
        add("route", "route", plain, none);
        add("rawDuration", "rawDuration", timeInterval(), empty);
        add("rawDistance", "rawDistance", distance(), empty);
        add("duration", "duration", timeInterval(), empty);
        add("distance", "distance", distance(), none);
        add("averageSpeed", "averageSpeed", speed(), empty);
        add("minSpeed", "minSpeed", speed(), empty);
        add("maxSpeed", "maxSpeed", speed(), empty);
        // The pace columns read values that switch to swim pace where the activity provides it,
        // and format them as time intervals.
        add("averagePace", "averagePaceOrSwimPace", timeInterval(), none);
        add("minPace", "minPaceOrSwimPace", timeInterval(), none);
        add("maxPace", "maxPaceOrSwimPace", timeInterval(), none);
        add("ascent", "ascent", smallDistance(), empty);
        add("descent", "descent", smallDistance(), none);
        add("averageHeartrate", "averageHeartrate", plain, empty);
        add("minHeartrate", "minHeartrate", plain, empty);
        add("maxHeartrate", "maxHeartrate", plain, empty);
        add("calories", "calories", plain, empty);
        add("averageCadence", "averageCadence", plain, empty);
        add("minCadence", "minCadence", plain, empty);
        add("maxCadence", "maxCadence", plain, empty);
        add("averagePower", "averagePower", plain, empty);
        add("maxPower", "maxPower", plain, empty);
        add("totalEnergy", "totalEnergy", std::make_shared<EnergyValueTransformer>(), none);
        // Only this column shows a literal "--" when it has no value.
        add("peak", "peakAltitude", smallDistance(), QStringLiteral("--"));
        add("activityType", "localizedActivityType", plain, none);
        add("mood", "mood", plain, empty);
        add("constitution", "constitution", plain, empty);
        add("intensity", "intensity", plain, empty);
        // Dotted key paths walk through the activity's weather data.
        add("weather", "weatherData.localizedCondition", plain, none);
        add("temperature", "weatherData.temperature", std::make_shared<TemperatureValueTransformer>(), none);
        add("windDirection", "weatherData.effectiveWindDirection", plain, none);
        add("windSpeed", "weatherData.windSpeed", speed(), none);
        // For activity rows, willDisplayCellForItem replaces this value with the key path's string
        // form.
        add("equipment", "equipment", plain, none);
        // The identifier "notes" reads "plainNotes"; the constructor refuses "notes" as a stored
        // sort key.
        add("notes", "plainNotes", plain, none);
        add("rating", "rating", plain, none);
        add("tagList", "tagList", plain, none);
        add("trimp", "trimp", plain, none);
        add("effectivePower", "effectivePower", plain, none);
        add("trainingStressLevel", "trainingStressLevel", plain, none);
        add("trainingIntensity", "trainingIntensity", plain, none);
        add("heartrateVariability", "heartrateVariability", plain, none);
        return table;
    }();
    return infos;
}

// Gives each catalogued column a sort prototype on its key path. A column on the stored key keeps
// the stored direction and every other column starts ascending. With a stored
// averagePaceOrSwimPace descending, for example, the averagePace column gets a descending
// prototype and the rest ascending ones.
void ActivityOutlineViewController::prepareTableColumns()
{
    if (!m_outlineView)
        return;
    const QString storedKeyPath = m_sortDescriptors.isEmpty() ? QString() : m_sortDescriptors.first()->key();
    // An empty descriptor list yields an empty key and ascending order. An empty key never
    // matches, because empty key paths are skipped below.
    const bool storedAscending = m_sortDescriptors.isEmpty() || m_sortDescriptors.first()->ascending();
    for (TableColumn* column : m_outlineView->tableColumns()) {
        const QString keyPath = tableColumnInfos().value(column->identifier()).keyPath;
        // QHash::value returns a default entry with an empty key path for identifiers outside the
        // catalogue, such as "activityTypeId". Those columns get no prototype.
        if (keyPath.isEmpty())
            continue;
        column->setSortDescriptorPrototype(
            std::make_shared<SortDescriptor>(keyPath, keyPath == storedKeyPath ? storedAscending : true));
    }
}

// Looks up the column's catalogue entry and reads the row object by its key path. A missing value
// yields the placeholder, or an invalid QVariant when there is none. A present value passes
// through the transformer when one is set.
QVariant ActivityOutlineViewController::valueForTableColumn(TableColumn* column, const ObjectRef& object) const
{
    if (!column || !object)
        return {};
    const auto found = tableColumnInfos().constFind(column->identifier());
    if (found == tableColumnInfos().constEnd() || found->keyPath.isEmpty())
        return {};
    const QVariant value = object->valueForKeyPath(found->keyPath);
    // Example: a row without peakAltitude shows "--" in "peak"; a missing location shows an empty
    // string; a missing distance shows nothing.
    if (!value.isValid() || value.isNull())
        return found->nilPlaceholder ? QVariant(*found->nilPlaceholder) : QVariant();
    return found->valueTransformer ? found->valueTransformer->transformedValue(value) : value;
}

// ---- lifecycle -------------------------------------------------------------------------

void ActivityOutlineViewController::awakeFromNib()
{
    // Loading the view runs this; a second run would observe twice and outlive the first.
    if (m_observing)
        return;
    // Created here and not in the constructor, so contentObjectsController and
    // currentObjectCollection stay empty until the view has loaded.
    m_contentController = std::make_shared<QZArrayController>();
    // ObservingOptionNew with a context pointer; observeValueForKeyPath tells this registration
    // from the unit-options one by that pointer.
    m_contentController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                     kActivityOutlineViewControllerActivitiesChangeContext);
    // Arranged objects come out already in the stored order before the first reload.
    m_contentController->setSortDescriptors(m_sortDescriptors);
    // Any unit option change reloads the table, so every cell is formatted again.
    AppPreferences::sharedPreferences().addObserver(this, QStringLiteral("unitOptions"), 0,
                                                    kActivityOutlineViewControllerUnitOptionsChangeContext);
    // Set before the outline check, so the destructor removes both observers even when no outline
    // was connected.
    m_observing = true;
    QZOutlineView* outline = m_outlineView;
    // Without an outline the controller still tracks content, but gets no columns, menus or column
    // notifications.
    if (!outline)
        return;
    outline->setSortDescriptors(m_sortDescriptors);
    // Runs after the outline gets the descriptors, so the prototypes are built from the same
    // stored key and direction.
    prepareTableColumns();
    outline->setTarget(this);
    // The selector matches the one registered in staticActionTable, so the double click reaches
    // outlineViewDoubleClick.
    outline->setDoubleAction(QStringLiteral("outlineViewDoubleClick:"));
    outline->setMenu(contextMenu());
    outline->setDataSource(this);
    outline->setDelegate(this);
    m_headerMenu = Menu::make();
    // The default visible columns are what the header menu's Reset entry brings back.
    outline->prepareColumnsHeaderMenu(*m_headerMenu, localized(QStringLiteral("Reset")), defaultVisibleColumns());
    outline->setHeaderMenu(m_headerMenu);
    // A stored setup is used only when it decodes to a list; any other stored value is ignored and
    // the outline keeps its columns.
    if (m_preferences && !m_preferences->outlineColumnSetup().isNil()) {
        const QVariant stored = m_preferences->outlineColumnSetup().toVariant();
        if (stored.typeId() == QMetaType::QVariantList)
            outline->restoreColumnSetup(stored.toList());
    }
    // The delegate pointer is weak, so get() may hand the menu a null delegate.
    if (m_equipmentMenu)
        m_equipmentMenu->setDelegate(m_equipmentMenuDelegate.get());
    auto& center = NotificationCenter::defaultCenter();
    // Column notifications are filtered to this outline, identified by its View base pointer.
    const void* table = static_cast<const View*>(outline);
    m_columnObservations.push_back(center.observe(TableViewColumnDidMoveNotification, table,
                                                  [this](const Notification&) { outlineViewColumnDidMove(); }));
    m_columnObservations.push_back(center.observe(TableViewColumnDidResizeNotification, table,
                                                  [this](const Notification&) { outlineViewColumnDidResize(); }));
    // Property changes are observed only from this controller's own data object, and only when one
    // exists.
    if (tarvikData())
        m_propertyObservation = center.observe(kTarvikDataDidChangeActivityPropertyNotificationName, tarvikData().get(),
                                               [this](const Notification& n) { activityPropertyChangeNotification(n); });
}

void ActivityOutlineViewController::observeValueForKeyPath(const QString& keyPath, Object* object,
                                                           const KeyValueChange& change, const void* context)
{
    (void)keyPath, (void)object, (void)change;
    // Skipped when the controller is not connected, when the array controller will rearrange again
    // later, or when there is no outline. The selection is read as activities, so a selected lap
    // comes back selected as its owning activity after the reload.
    if (context == kActivityOutlineViewControllerActivitiesChangeContext) {
        if (!objectControllerConnected() || m_contentController->willRearrangeLater() || !m_outlineView)
            return;
        const QList<ObjectRef> remembered = currentSelectionActivities();
        m_outlineView->reloadData();
        if (!remembered.isEmpty())
            setCurrentSelection(remembered);
    } else if (context == kActivityOutlineViewControllerUnitOptionsChangeContext) {
        if (m_outlineView)
            m_outlineView->reloadData();
    }
}

void ActivityOutlineViewController::activityPropertyChangeNotification(const Notification& notification)
{
    if (!m_outlineView)
        return;
    // The changed activity arrives in the notification's user info; a notification without it does
    // nothing.
    const ObjectRef activity = kvc::toObject(notification.userInfo.value(kTarvikDataDidChangeActivityPropertyNotificationActivityKey));
    if (!activity)
        return;
    const int row = m_outlineView->rowForItem(outlineItemForObject(activity));
    // A negative row means the activity has no row in the outline right now, so nothing is
    // reloaded. Otherwise only that one row is refreshed.
    if (row >= 0)
        m_outlineView->reloadDataForRows(IndexSet{row});
}

// ---- activation and selection ----------------------------------------------------------

void ActivityOutlineViewController::setupArrayController(bool activate, const PredicateRef& predicate,
                                                         const std::optional<QList<ObjectRef>>& selection)
{
    // The base is given no selection; the selection is applied below only after the reload, once
    // its rows exist.
    ActivityCollectionBaseViewController::setupArrayController(activate, predicate, std::nullopt);
    if (m_outlineView)
        m_outlineView->reloadData();
    // A selection is restored only on activation; deactivating ignores it.
    if (activate && selection && m_outlineView)
        ActivityCollectionBaseViewController::setCurrentSelection(*selection, *m_contentController, *m_outlineView);
}

// Maps a row object to an activity: an activity as itself, a lap as its owning activity, and
// anything else as null.
Activity* ActivityOutlineViewController::activityFromObject(const ObjectRef& object)
{
    if (auto* activity = dynamic_cast<Activity*>(object.get()))
        return activity;
    if (auto* lap = dynamic_cast<LapMetrics*>(object.get()))
        return lap->activity();
    return nullptr;
}

// Turns an activity pointer back into a shared reference through shared_from_this; a null pointer
// stays null.
static ObjectRef activityRefOf(Activity* activity)
{
    return activity ? activity->shared_from_this() : nullptr;
}

// Visits the rows in the IndexSet's order and skips any row whose item is not an object.
QList<ObjectRef> ActivityOutlineViewController::objectsOfRows(const IndexSet& rows) const
{
    QList<ObjectRef> objects;
    if (!m_outlineView)
        return objects;
    for (qsizetype row : rows.indexes())
        if (ObjectRef object = kvc::toObject(m_outlineView->itemAtRow(static_cast<int>(row))))
            objects << object;
    return objects;
}

QList<ObjectRef> ActivityOutlineViewController::selectedActivitiesAndLaps() const
{
    return m_outlineView ? objectsOfRows(m_outlineView->selectedRowIndexes()) : QList<ObjectRef>();
}

// Yields the first object in selectedActivitiesAndLaps, or null when nothing is selected.
ObjectRef ActivityOutlineViewController::currentActivityOrLap() const
{
    const QList<ObjectRef> selected = selectedActivitiesAndLaps();
    return selected.isEmpty() ? nullptr : selected.first();
}

// A clicked row, as in a context click on an unselected row, wins over the selection; a click
// outside any row falls back to the first selected object.
ObjectRef ActivityOutlineViewController::clickedContextObject() const
{
    if (m_outlineView && m_outlineView->clickedRow() >= 0)
        if (ObjectRef clicked = kvc::toObject(m_outlineView->itemAtRow(m_outlineView->clickedRow())))
            return clicked;
    return currentActivityOrLap();
}

// Splits the selection into laps and activities, testing for laps first. Objects that are neither
// are dropped, and either output pointer may be null.
void ActivityOutlineViewController::currentActivitySelection(QList<ObjectRef>* activities, QList<ObjectRef>* laps) const
{
    for (const ObjectRef& object : selectedActivitiesAndLaps()) {
        if (isLap(object)) {
            if (laps)
                *laps << object;
        } else if (dynamic_cast<Activity*>(object.get())) {
            if (activities)
                *activities << object;
        }
    }
}

// Selected activities take precedence. A lap-only selection gives the owner of its first lap, and
// an empty selection gives an empty list.
QList<ObjectRef> ActivityOutlineViewController::currentSelectionActivities() const
{
    QList<ObjectRef> activities, laps;
    currentActivitySelection(&activities, &laps);
    if (!activities.isEmpty())
        return activities;
    if (!laps.isEmpty())
        if (ObjectRef owner = activityRefOf(activityFromObject(laps.first())))
            return {owner};
    return {};
}

// A selected lap reports its owning activity, so callers always get an activity or null.
ObjectRef ActivityOutlineViewController::currentObject() const
{
    return activityRefOf(activityFromObject(currentActivityOrLap()));
}

QList<ObjectRef> ActivityOutlineViewController::currentObjectCollection() const
{
    return m_contentController ? m_contentController->arrangedObjects() : QList<ObjectRef>();
}

// Unlike currentSelectionActivities, this returns an empty list when only laps are selected.
QList<ObjectRef> ActivityOutlineViewController::currentSelection() const
{
    QList<ObjectRef> activities;
    currentActivitySelection(&activities, nullptr);
    return activities;
}

// Does nothing before awakeFromNib or without an outline.
void ActivityOutlineViewController::setCurrentSelection(const QList<ObjectRef>& objects)
{
    if (m_outlineView && m_contentController)
        ActivityCollectionBaseViewController::setCurrentSelection(objects, *m_contentController, *m_outlineView);
}

ObjectRef ActivityOutlineViewController::contextObject() const
{
    return activityRefOf(activityFromObject(clickedContextObject()));
}

View* ActivityOutlineViewController::collectionContainerView() const
{
    return m_outlineView;
}

// Reselecting the same rows is reported as if the selection had changed.
void ActivityOutlineViewController::outlineViewDidResetSameSelectionIndexes(OutlineView&, const IndexSet&)
{
    respondToOutlineViewSelectionChange();
}

void ActivityOutlineViewController::respondToOutlineViewSelectionChange()
{
    QList<ObjectRef> activities, laps;
    currentActivitySelection(&activities, &laps);
    // An empty selection reports an invalid QVariant rather than an empty list.
    if (activities.isEmpty() && laps.isEmpty())
        selectionChanged(QVariant());
    else
        sendSelectionChangedMessage();
}

void ActivityOutlineViewController::sendSelectionChangedMessage()
{
    QList<ObjectRef> activities, laps;
    currentActivitySelection(&activities, &laps);
    // A lap selection goes only to the main window, as its first lap. The return keeps activities
    // from also being reported. The static_cast relies on currentActivitySelection having sorted
    // this object into laps by its dynamic type.
    if (!laps.isEmpty()) {
        if (ActivityListMainWindow* mainWindow = m_equipmentMenuDelegate.get())
            mainWindow->lapSelectionChanged(static_cast<LapMetrics&>(*laps.first()));
        return;
    }
    selectionChanged(QVariant::fromValue(activities));
}

// Walks the proposed rows in order and collects activity rows until the first lap appears. That
// lap discards them and fixes the owning activity; after it, only laps of that owner are kept.
// Example: activity A at row 0, laps of A at rows 2 and 3, a lap of B at row 5 and activity C at
// row 6 give {2, 3}.
IndexSet ActivityOutlineViewController::selectionIndexesForProposedSelection(TableView&, const IndexSet& proposed)
{
    if (!m_outlineView)
        return proposed;
    IndexSet result;
    bool activitiesOnly = true;
    Activity* lapActivity = nullptr;
    for (qsizetype row : proposed.indexes()) {
        const ObjectRef object = kvc::toObject(m_outlineView->itemAtRow(static_cast<int>(row)));
        if (auto* lap = dynamic_cast<LapMetrics*>(object.get())) {
            if (activitiesOnly) {
                activitiesOnly = false;
                result = IndexSet();
                lapActivity = lap->activity();
            }
            if (lap->activity() == lapActivity)
                result.addIndex(row);
        } else if (dynamic_cast<Activity*>(object.get())) {
            if (activitiesOnly)
                result.addIndex(row);
        }
    }
    // An empty result, including an empty proposal to deselect everything, passes the proposal
    // through unchanged.
    return result.isEmpty() ? proposed : result;
}

// The action string is ignored. An empty anchor is returned when there is no outline or no row for
// the activity, or when the row is scrolled out of view.
ActivityCollectionBaseViewController::Anchor ActivityOutlineViewController::anchorFrameForActivity(const ObjectRef& activity,
                                                                                                  const QString&) const
{
    Anchor anchor;
    if (!m_outlineView)
        return anchor;
    const int row = m_outlineView->rowForItem(outlineItemForObject(activity));
    if (row < 0)
        return anchor;
    QRectF rect = m_outlineView->rectOfRow(row).intersected(m_outlineView->visibleRect());
    if (rect.isEmpty())
        return anchor;
    // Shrinks the visible row rect to a centered square of the row's height. With width 400 and
    // height 20, inset is trunc(380 × 0.5) = 190, leaving a 20-wide rect in the middle. A row
    // narrower than it is tall widens instead.
    const double inset = std::trunc((rect.width() - rect.height()) * 0.5);
    rect.adjust(inset, 0, -inset, 0);
    anchor.frame = m_outlineView->convertRectToView(rect, nullptr);
    return anchor;
}

// ---- menus and clicks --------------------------------------------------------------------

bool ActivityOutlineViewController::validateMenuItem(MenuItem& item)
{
    // Every menu item other than equipment assignment stays enabled.
    if (item.action() != QStringLiteral("assignEquipment:"))
        return true;
    const QString equipmentId = item.representedObject().toString();
    const Activity* activity = activityFromObject(contextObject());
    // The check mark shows whether the context activity, clicked or selected, already carries this
    // equipment id.
    const bool assigned = activity && activity->equipmentIds().contains(equipmentId);
    item.setState(assigned ? ControlStateValueOn : ControlStateValueOff);
    // Unassigned equipment stays enabled, as does everything when no equipment store exists.
    if (!assigned || !tarvikData() || !tarvikData()->equipmentStore())
        return true;
    const auto equipment = tarvikData()->equipmentStore()->findEquipmentWithId(equipmentId);
    // Assigned equipment that is retired is disabled; an unknown retirement state counts as not
    // retired.
    return !(equipment && equipment->retired().value_or(false));
}

QString ActivityOutlineViewController::doubleClickActionForModifiers(unsigned modifierFlags)
{
    // Example: option and shift show the weather, option alone edits the type, and shift alone or
    // no modifier edits the activity.
    const bool option = modifierFlags & OptionKeyMask;
    const bool shift = modifierFlags & ShiftKeyMask;
    if (option && shift)
        return QStringLiteral("showCurrentActivityWeather:");
    if (option)
        return QStringLiteral("editCurrentActivityType:");
    return QStringLiteral("editCurrentActivity:");
}

void ActivityOutlineViewController::outlineViewDoubleClick(const ActionArgument&)
{
    // Double clicks on the header or on empty space below the rows have a negative clicked row and
    // are ignored.
    if (!m_outlineView || m_outlineView->clickedRow() < 0)
        return;
    const Event* event = Application::shared().currentEvent();
    // Falls back to the live modifier state when the application has no current event.
    const QString action = doubleClickActionForModifiers(event ? event->modifierFlags() : Event::currentModifierFlags());
    // No target: the first responder above the table that answers it.
    m_outlineView->tryToPerform(action, this);
}

// ---- column arrangement ------------------------------------------------------------------

void ActivityOutlineViewController::storeColumnSetup()
{
    // Skipped while the outline reports that it is restoring a setup, so a half-restored
    // arrangement is not written back. Also skipped without an outline or preferences.
    if (!m_outlineView || !m_preferences || m_outlineView->restoringSetup())
        return;
    // The saved value is what awakeFromNib decodes and restores when it is a list.
    m_preferences->setOutlineColumnSetup(codedValueFromVariant(m_outlineView->columnSetup()));
}

void ActivityOutlineViewController::outlineViewColumnDidMove()
{
    // Moves and resizes arrive through the notifications registered in awakeFromNib; the
    // visibility and restore callbacks below save the same way.
    storeColumnSetup();
}

void ActivityOutlineViewController::outlineViewColumnDidResize()
{
    storeColumnSetup();
}

void ActivityOutlineViewController::QZOutlineViewDidChangeColumnVisibity(QZOutlineView&, TableColumn*)
{
    storeColumnSetup();
}

void ActivityOutlineViewController::QZOutlineViewDidRestoreColumns(QZOutlineView&)
{
    storeColumnSetup();
}

// ---- data source -------------------------------------------------------------------------

int ActivityOutlineViewController::numberOfChildrenOfItem(OutlineView&, const QVariant& item)
{
    // An invalid item is the root, whose children are the arranged objects. An activity lists its
    // laps only when it has more than one: 0 or 1 lap give 0 children, 3 laps give 3. This matches
    // isItemExpandable.
    if (!item.isValid())
        return static_cast<int>(currentObjectCollection().size());
    const ObjectRef object = kvc::toObject(item);
    if (auto* activity = dynamic_cast<Activity*>(object.get()); activity && !isLap(object)) {
        const auto count = activity->laps().size();
        return count == 1 ? 0 : static_cast<int>(count);
    }
    return 0;
}

QVariant ActivityOutlineViewController::child(OutlineView&, int index, const QVariant& item)
{
    // QList::value returns a default, null reference for an out-of-range index instead of failing.
    if (!item.isValid())
        return QVariant::fromValue(currentObjectCollection().value(index));
    const ObjectRef object = kvc::toObject(item);
    if (auto* activity = dynamic_cast<Activity*>(object.get()))
        return QVariant::fromValue(ObjectRef(activity->laps().value(index)));
    return {};
}

bool ActivityOutlineViewController::isItemExpandable(OutlineView&, const QVariant& item)
{
    const ObjectRef object = kvc::toObject(item);
    auto* activity = dynamic_cast<Activity*>(object.get());
    // Laps and activities with a single lap never show a disclosure triangle.
    return activity && activity->laps().size() > 1;
}

QVariant ActivityOutlineViewController::objectValueForTableColumn(OutlineView&, TableColumn* column, const QVariant& item)
{
    return valueForTableColumn(column, kvc::toObject(item));
}

// Keeps only the table's first descriptor. The selection is read before the resort moves rows and
// reapplied after, and the key and direction are saved for the next constructor. An empty
// descriptor list changes nothing.
void ActivityOutlineViewController::sortDescriptorsDidChange(TableView& table, const QList<SortDescriptorRef>&)
{
    if (table.sortDescriptors().isEmpty() || !m_contentController)
        return;
    const SortDescriptorRef descriptor = table.sortDescriptors().first();
    const QList<ObjectRef> remembered = currentSelectionActivities();
    m_sortDescriptors = {descriptor};
    // QList equality compares the shared pointers element by element, so a table holding any extra
    // descriptor is trimmed back to one.
    if (table.sortDescriptors() != m_sortDescriptors)
        table.setSortDescriptors(m_sortDescriptors);
    m_contentController->setSortDescriptors(m_sortDescriptors); // rearranges, and the observation reloads
    if (!remembered.isEmpty())
        setCurrentSelection(remembered);
    if (m_preferences) {
        m_preferences->setOutlineSortDescriptorKey(descriptor->key());
        m_preferences->setOutlineSortDescriptorAscending(descriptor->ascending());
    }
}

// ---- decoration --------------------------------------------------------------------------

void ActivityOutlineViewController::willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn* column,
                                                           const QVariant& item)
{
    const ObjectRef object = kvc::toObject(item);
    auto* activity = dynamic_cast<Activity*>(object.get());
    const bool lapRow = !activity && isLap(object); // one cast for most rows: this runs for every cell
    // A call with no column is handled as the date column.
    const QString identifier = column ? column->identifier() : kDate;
    // Without a type store the date badges have no type image or color, and the activityTypeId
    // column shows an empty image.
    const auto* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
    const Color textColor = QZColors::labelColor();

    if (identifier == kDate) {
        if (auto* badgeCell = dynamic_cast<QZImageBadgeTextCell*>(&cell)) {
            QVariantList badges, badgeColors;
            // Image and badge text color are cleared first, so rows that set nothing, such as lap
            // rows, end with neither.
            badgeCell->setImage(Image());
            badgeCell->setBadgeTextColor(Color());
            if (activity) {
                const QString typeId = activity->activityTypeId().value_or(QString());
                Color typeColor;
                if (types) {
                    badgeCell->setImage(types->imageForId(typeId, textColor, QSizeF(16, 16)));
                    typeColor = types->colorForId(typeId);
                }
                const qint64 order = activity->selectionOrderIndex();
                // Only activities with a valid selection order get a number badge. Order 0 shows
                // "1" in the first chart series color; the text turns white when that color is
                // darker than 0.5.
                const bool numbered = order >= 0 && order != Activity::kNotSelected;
                if (numbered) {
                    badges << QString::number(order + 1);
                    const Color series = colorForMultiSeriesChartSeriesWithIndex(order);
                    badgeColors << QVariant::fromValue(series);
                    badgeCell->setBadgeTextColor(isDarkerThan(series, 0.5) ? Color::white() : textColor);
                }
                // The type color follows the number in badges without a matching badgeColors
                // entry. An activity at order 2 with a typed color gets badges "3" and its type
                // color, and one badge color.
                if (!typeColor.isNull())
                    badges << QVariant::fromValue(typeColor);
            }
            badgeCell->setBadges(badges);
            badgeCell->setBadgeColors(badgeColors);
        }
    } else if (identifier == QStringLiteral("activityTypeId")) {
        // The type image is tinted with the type's own color here, but with the label color in the
        // date column. It is set both as the cell's image and as its object value.
        Image image;
        if (activity && types) {
            const QString typeId = activity->activityTypeId().value_or(QString());
            image = types->imageForId(typeId, types->colorForId(typeId), QSizeF(16, 16));
        }
        cell.setImage(image);
        cell.setObjectValue(QVariant::fromValue(image));
    } else if (identifier == kEquipment && activity) {
        cell.setObjectValue(activity->valueForKeyPath(kEquipment).toString());
    }

    // Applies to every text column. Highlighted rows use white, and lap rows lighten the color by
    // 0.3 so they stand apart from their activity.
    if (cell.kind() == Cell::Kind::TextField) {
        Color color = cell.isHighlighted() ? Color::white() : textColor;
        if (lapRow)
            color = color.highlight(0.3);
        cell.setTextColor(color.toQColor());
    }
}
