/*
 * Drives the details pane for one or more activities. An ArrayController holds the activities with
 * all of them selected, and the pane's fields bind to its "selection.*" key paths, so a mixed
 * selection shows a placeholder and an edit reaches every activity. The first activity's type
 * decides the top area's colour, the unit labels and the value transformers for distance, speed
 * and pace. Call order matters: loadView builds the views, awakeFromNib (run from viewDidLoad)
 * binds and starts observing, and only after that does setActivities refresh the interface;
 * tearDown, also run by the destructor, undoes the observers, delegates and bindings.
 */
#include "src/views/ActivityDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZFixedBindingComboBox.h"
#include "framework/controls/QZSimpleImageView.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZImageCache.h"
#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"
#include "platform/core/Timer.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/views/ActivityDetailsViewControllerTimeZones.h"

#include <QPainter>

using namespace platform;

// Only the address of this array matters: observeValueForKeyPath compares the context pointer
// against it to recognise changes of an activity's "editable" key.
inline const char kActivityDetailsViewControllerEditableContext[] = "kActivityDetailsViewControllerEditableContext";

namespace {

// The date picker's key path. It is shared because the binding is made once in bindStaticFields
// and made again with a date placeholder for multi-selections.
const QString kSelectionDate = QStringLiteral("selection.date");

// What a field shows, greyed, for activities whose values differ.
QString multipleValuesPlaceholder()
{
    return localized(QStringLiteral("UI:ActivityDetails:Multiple Values"));
}

// Options for the unit-dependent number fields. A mixed selection shows the placeholder and stays
// editable. The transformer converts between stored values and the displayed units. Editable and
// enabled state are not derived from the binding.
QVariantMap dynamicBindingOptions(std::shared_ptr<ValueTransformer> transformer)
{
    return {
        {BindingOption::MultipleValuesPlaceholder, multipleValuesPlaceholder()},
        {BindingOption::AllowsEditingMultipleValuesSelection, true},
        {BindingOption::RaisesForNotApplicableKeys, true},
        {BindingOption::ConditionallySetsEditable, false},
        {BindingOption::ConditionallySetsEnabled, false},
        {BindingOption::ValueTransformer, QVariant::fromValue(std::move(transformer))},
    };
}

// Shared base options: a mixed selection can still be edited, and a key that does not apply raises
// instead of being ignored.
QVariantMap editingBindingOptions()
{
    return {
        {BindingOption::AllowsEditingMultipleValuesSelection, true},
        {BindingOption::RaisesForNotApplicableKeys, true},
    };
}

// The template tinted, so the lock shows on the coloured top area.
Image tintedLockImage(const QString& name, const Color& tint)
{
    // Both templates are loaded once and kept for the life of the process; every call then only
    // picks one of them.
    static const Image locked = QZImageCache::imageNamed(QStringLiteral("LockLockedTemplate"));
    static const Image unlocked = QZImageCache::imageNamed(QStringLiteral("LockUnlockedTemplate"));
    // Any name other than the locked template yields the unlocked image.
    const Image& image = name == u"LockLockedTemplate" ? locked : unlocked;
    // With no image or no valid tint, the template comes back untinted.
    if (image.isNull() || !tint)
        return image;
    // Draws the template into a 16×16 point image at scale 2. SourceIn then keeps the template's
    // alpha and replaces its colour with the tint.
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        image.drawInRect(painter, QRectF(0, 0, 16, 16));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, 16, 16), tint.toQColor());
    });
}

} // namespace

const KeyTable& ActivityDetailsViewController::staticKeyTable()
{
    // Builds the key table once. "activities" is computed from the stored list, and the other keys
    // are read-only getters.
    static const KeyTable table = [] {
        using Self = ActivityDetailsViewController;
        KeyTableBuilder<Self> builder(&Object::staticKeyTable());
        builder.computed(QStringLiteral("activities"), [](const Self& self) { return kvc::toVariant(self.activities()); })
            .readOnly(QStringLiteral("lockButtonHidden"), &Self::lockButtonHidden)
            .readOnly(QStringLiteral("showsVelocityAsPace"), &Self::showsVelocityAsPace)
            .readOnly(QStringLiteral("velocityDisplayButtonTitle"), &Self::velocityDisplayButtonTitle)
            .readOnly(QStringLiteral("regionResetControlsHidden"), &Self::regionResetControlsHidden)
            .readOnly(QStringLiteral("distanceUnitName"), &Self::distanceUnitName)
            .readOnly(QStringLiteral("speedUnitName"), &Self::speedUnitName)
            .readOnly(QStringLiteral("paceUnitName"), &Self::paceUnitName);
        // Declares every derived key dependent on "activities", so the change notifications sent
        // by setActivities also reach observers of these keys. lockButtonHidden is stored and
        // notified on its own, so it is not in this list.
        for (const char* key : {"showsVelocityAsPace", "velocityDisplayButtonTitle", "regionResetControlsHidden",
                                "distanceUnitName", "speedUnitName", "paceUnitName"})
            builder.dependsOn(QString::fromLatin1(key), {QStringLiteral("activities")});
        return builder.build();
    }();
    return table;
}

const ActionTable& ActivityDetailsViewController::staticActionTable()
{
    using Self = ActivityDetailsViewController;
    // Maps the selector-style action names sent by the pane's controls to the methods below.
    // Unmatched actions fall back to the base view controller's table.
    static const ActionTable table = ActionTableBuilder<Self>(&QZViewController::staticActionTable())
                                         .action(QStringLiteral("toggleLock:"), &Self::toggleLock)
                                         .action(QStringLiteral("toggleVelocityDisplay:"), &Self::toggleVelocityDisplay)
                                         .action(QStringLiteral("resetRegionInfo:"), &Self::resetRegionInfo)
                                         .action(QStringLiteral("assignEquipment:"), &Self::assignEquipment)
                                         .action(QStringLiteral("chooseTimeZone:"), &Self::chooseTimeZone)
                                         .action(QStringLiteral("chooseCountry:"), &Self::chooseCountry)
                                         .build();
    return table;
}

ActivityDetailsViewController::ActivityDetailsViewController(TarvikData::Ref tarvikData)
    : m_tarvikData(std::move(tarvikData)), m_preferences(&AppPreferences::sharedPreferences()),
      m_activitiesController(std::make_shared<ArrayController>()),
      m_timeZones(ActivityDetailsViewControllerTimeZones::sharedTimeZones().timezones())
{
    // Lets the controller hold an empty selection. Without this, clearing the activities could
    // make the controller pick an object on its own.
    m_activitiesController->setAvoidsEmptySelection(false);
    // Caches the countries' ISO3 codes in the same localized-name order that updateCountryPopUp
    // uses for the country menu.
    for (const QZMapCountryCodeRef& code : QZMapCountryIndex::countryCodesSortedByLocalizedName())
        m_countryCodes << code->ISO3Code();
}

ActivityDetailsViewController::~ActivityDetailsViewController()
{
    // tearDown null-checks every view and observes only while m_observing is set, so it also runs
    // safely when the view was never loaded.
    tearDown();
}

void ActivityDetailsViewController::tearDown()
{
    // Delegates are cleared first so the views stop calling back into this controller while it is
    // being destroyed.
    if (m_basicContainer)
        m_basicContainer->setColorDelegate(nullptr);
    if (m_tagsField)
        m_tagsField->setDelegate(nullptr);
    if (m_equipmentIdsField)
        m_equipmentIdsField->setDelegate(nullptr);
    if (m_equipmentMenu)
        m_equipmentMenu->setDelegate(nullptr);
    if (m_tabView)
        m_tabView->shouldSelect = nullptr;
    if (m_equipmentMessageTimer)
        m_equipmentMessageTimer->invalidate();
    if (m_observing) {
        // Undoes exactly the observers added in awakeFromNib. The flag ensures that removal
        // happens only after registration, and at most once.
        m_activitiesController->removeObserver(this, QStringLiteral("arrangedObjects"), kActivityDetailsViewControllerArrangedObjectsContext);
        for (const auto& activity : m_activities) {
            activity->removeObserver(this, QStringLiteral("timeZoneName"), kActivityDetailsViewControllerTimeZoneContext);
            activity->removeObserver(this, QStringLiteral("activityTypeId"), kActivityDetailsViewControllerActivityTypeIdContext);
            activity->removeObserver(this, QStringLiteral("editable"), kActivityDetailsViewControllerEditableContext);
        }
        m_observing = false;
    }
    // Bindings to this controller would keep it alive through its own views.
    if (m_lockButton)
        m_lockButton->unbind(BindingName::Hidden);
    if (m_regionResetButton)
        m_regionResetButton->unbind(BindingName::Hidden);
    // Unbinds the dynamic fields, then drops the cached description lists.
    unbindDynamicFields();
    releaseCaches();
}

// ---- state ------------------------------------------------------------------------------------

QList<ObjectRef> ActivityDetailsViewController::activityObjects() const
{
    // Converts the typed activity list into the generic object references the ArrayController
    // takes, keeping the same order.
    return {m_activities.begin(), m_activities.end()};
}

void ActivityDetailsViewController::setActivities(const ActivityList& activities)
{
    // The observers are swapped around the assignment. Old activities lose theirs before the list
    // changes, new ones gain theirs afterwards, and this happens only when awakeFromNib has
    // already registered observers.
    const bool observing = m_observing;
    if (observing)
        for (const auto& activity : m_activities) {
            activity->removeObserver(this, QStringLiteral("timeZoneName"), kActivityDetailsViewControllerTimeZoneContext);
            activity->removeObserver(this, QStringLiteral("activityTypeId"), kActivityDetailsViewControllerActivityTypeIdContext);
            activity->removeObserver(this, QStringLiteral("editable"), kActivityDetailsViewControllerEditableContext);
        }
    // The will/did pair around the new content also notifies every key declared dependent on
    // "activities".
    willChangeValueForKey(QStringLiteral("activities"));
    m_activities = activities;
    m_activitiesController->setContent(activityObjects());
    // Selects every new activity, so the "selection.*" bindings cover all of them and not only the
    // first.
    selectAllActivities();
    didChangeValueForKey(QStringLiteral("activities"));
    if (observing)
        for (const auto& activity : m_activities) {
            activity->addObserver(this, QStringLiteral("timeZoneName"), ObservingOptionNew, kActivityDetailsViewControllerTimeZoneContext);
            activity->addObserver(this, QStringLiteral("activityTypeId"), ObservingOptionNew,
                                  kActivityDetailsViewControllerActivityTypeIdContext);
            activity->addObserver(this, QStringLiteral("editable"), ObservingOptionNew, kActivityDetailsViewControllerEditableContext);
        }
    // Before awakeFromNib the views are not bound yet, so the interface refresh is left to
    // awakeFromNib.
    if (m_awake) {
        resetDynamicBindings();
        updateDatePickerBindingForMultiSelection();
        updateDatePicker();
        updateActivityTypeIcon();
        m_basicContainer->viewDidUpdateBackgroundColor();
        updateDisplay();
    }
}

void ActivityDetailsViewController::setSelectionChoices(std::shared_ptr<TarvikSelectionChoices> choices)
{
    m_selectionChoices = std::move(choices);
    // Cached lists were merged from the previous choices, so they are dropped and rebuilt on the
    // next request.
    releaseCaches();
    if (m_awake)
        updateCompleters();
}

void ActivityDetailsViewController::setLockButtonHidden(bool hidden)
{
    setAndNotify(m_lockButtonHidden, hidden, QStringLiteral("lockButtonHidden"));
}

void ActivityDetailsViewController::selectAllActivities()
{
    // Selects indexes 0 to count minus one; with no arranged objects, the range and so the
    // selection are empty.
    m_activitiesController->setSelectionIndexes(IndexSet::range(0, m_activitiesController->arrangedObjects().size()));
}

// ---- derived values ---------------------------------------------------------------------------

TarvikActivityType* ActivityDetailsViewController::firstActivityType() const
{
    const Activity* first = firstActivity();
    // Yields null when there is no first activity, the activity has no type id, or there is no
    // activity type store. Callers then fall back to default colours and units.
    if (!first || !first->activityTypeId() || !m_tarvikData->activityTypeStore())
        return nullptr;
    // Returns a raw pointer into the store's shared object; callers use it at once and do not keep
    // it.
    return m_tarvikData->activityTypeStore()->activityTypeForId(*first->activityTypeId()).get();
}

View* ActivityDetailsViewController::topContainerView() const
{
    return m_basicContainer;
}

Color ActivityDetailsViewController::topContainerViewColor() const
{
    const TarvikActivityType* type = firstActivityType();
    return type ? type->color() : Color();
}

Color ActivityDetailsViewController::labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view)
{
    // Only the top container gets the activity type's colour; every other background view gets the
    // default colour.
    return &view == m_basicContainer ? topContainerViewColor() : Color();
}

std::optional<QTimeZone> ActivityDetailsViewController::firstValidTimeZone() const
{
    // Scans the selected activities in order and returns the first zone name that is non-empty and
    // known to Qt. For zones "", "Unknown/Zone", "Europe/Berlin" the result is Berlin; nullopt
    // when none qualifies.
    for (const ObjectRef& object : m_activitiesController->selectedObjects()) {
        const auto* activity = static_cast<const Activity*>(object.get());
        if (activity->timeZoneName().isEmpty())
            continue;
        const QByteArray name = activity->timeZoneName().toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(name))
            return QTimeZone(name);
    }
    return std::nullopt;
}

std::optional<Date> ActivityDetailsViewController::firstValidDate() const
{
    // Returns the first selected activity that has a date, or nullopt when none does.
    for (const ObjectRef& object : m_activitiesController->selectedObjects())
        if (const auto& date = static_cast<const Activity*>(object.get())->date())
            return date;
    return std::nullopt;
}

Image ActivityDetailsViewController::lockImage() const
{
    // One non-editable activity is enough for the locked image, matching how a mixed selection
    // counts as locked.
    const bool anyLocked = std::any_of(m_activities.begin(), m_activities.end(), [](const auto& a) { return !a->editable(); });
    // The tint is the container's contrast colour at the lock button. Without a container, it is
    // an invalid colour, which leaves the template untinted.
    const Color tint = m_basicContainer ? m_basicContainer->backgroundContrastColorForView(m_lockButton) : Color();
    return tintedLockImage(anyLocked ? QStringLiteral("LockLockedTemplate") : QStringLiteral("LockUnlockedTemplate"), tint);
}

bool ActivityDetailsViewController::showsVelocityAsPace() const
{
    const Activity* first = firstActivity();
    // The pace setting is stored per activity type in the store. An activity with no type id is
    // looked up under an empty string.
    return first && m_tarvikData->activityTypeStore()
        && m_tarvikData->activityTypeStore()->usesPaceForActivityType(first->activityTypeId().value_or(QString()));
}

QString ActivityDetailsViewController::velocityDisplayButtonTitle() const
{
    return localized(showsVelocityAsPace() ? QStringLiteral("UI-BTN:Show as Speed") : QStringLiteral("UI-BTN:Show as Pace"));
}

bool ActivityDetailsViewController::regionResetControlsHidden() const
{
    // The reset button is hidden unless the first activity has a start location to derive region
    // data from.
    const Activity* first = firstActivity();
    return !first || !first->startLocation();
}

QString ActivityDetailsViewController::distanceUnitName() const
{
    // Swimming takes precedence over nautical units; every other type uses the general distance
    // unit.
    const TarvikActivityType* type = firstActivityType();
    if (type && type->isSwimmingActivity())
        return m_preferences->swimDistanceUnitName();
    if (type && type->usesNauticalUnits())
        return m_preferences->nauticalDistanceUnitName();
    return m_preferences->distanceUnitName();
}

QString ActivityDetailsViewController::speedUnitName() const
{
    const TarvikActivityType* type = firstActivityType();
    // A swimming type that also uses nautical units still gets the general speed unit.
    if (type && !type->isSwimmingActivity() && type->usesNauticalUnits())
        return m_preferences->nauticalSpeedUnitName();
    return m_preferences->speedUnitName();
}

QString ActivityDetailsViewController::paceUnitName() const
{
    const TarvikActivityType* type = firstActivityType();
    return type && type->isSwimmingActivity() ? m_preferences->swimPaceUnitName() : m_preferences->paceUnitName();
}

std::optional<QStringList> ActivityDetailsViewController::appendUniqueDescriptionsToOriginal(
    const std::optional<QStringList>& original, const QStringList& append) const
{
    // A missing original list yields nullopt, whatever the extra entries are.
    if (!original)
        return std::nullopt;
    QStringList result = *original;
    // Keeps the original order and appends each new entry not yet present. This also drops repeats
    // within the appended list: {"Good","Bad"} plus {"Bad","Tired","Tired"} gives
    // {"Good","Bad","Tired"}.
    for (const QString& entry : append)
        if (!result.contains(entry))
            result << entry;
    return result;
}

std::optional<QStringList> ActivityDetailsViewController::appendUniqueDescriptionsToOriginal(
    const std::optional<QStringList>& original, const QStringList& append, std::optional<QStringList>& cache) const
{
    // Merges only when the cache is empty. A nullopt result leaves the cache empty, so the merge
    // is tried again on the next call.
    if (!cache)
        cache = appendUniqueDescriptionsToOriginal(original, append);
    return cache;
}

std::optional<QStringList> ActivityDetailsViewController::moodDescriptions()
{
    // Returns the cached list when there is one. Without selection choices it returns the cache as
    // it is, which is nullopt after releaseCaches.
    if (m_moodCache || !m_selectionChoices)
        return m_moodCache;
    return appendUniqueDescriptionsToOriginal(m_selectionChoices->moodDescriptions(), m_preferences->moodDescriptions(), m_moodCache);
}

std::optional<QStringList> ActivityDetailsViewController::constitutionDescriptions()
{
    // Same cache rule as moodDescriptions: the application's constitution entries are appended to
    // the choices' list.
    if (m_constitutionCache || !m_selectionChoices)
        return m_constitutionCache;
    return appendUniqueDescriptionsToOriginal(m_selectionChoices->constitutionDescriptions(),
                                              m_preferences->constitutionDescriptions(), m_constitutionCache);
}

std::optional<QStringList> ActivityDetailsViewController::intensityDescriptions()
{
    // Same cache rule, for intensity entries.
    if (m_intensityCache || !m_selectionChoices)
        return m_intensityCache;
    return appendUniqueDescriptionsToOriginal(m_selectionChoices->intensityDescriptions(), m_preferences->intensityDescriptions(),
                                              m_intensityCache);
}

std::optional<QStringList> ActivityDetailsViewController::equipmentDescriptions()
{
    // The selection choices keep no equipment descriptions, so there is never a list.
    if (m_equipmentCache || !m_selectionChoices)
        return m_equipmentCache;
    return appendUniqueDescriptionsToOriginal(m_selectionChoices->equipmentDescriptions(), m_preferences->equipmentDescriptions(),
                                              m_equipmentCache);
}

// ---- view and bindings ------------------------------------------------------------------------

void ActivityDetailsViewController::loadView()
{
    // The whole interface is built in code under a plain root view before it is handed to the
    // controller.
    auto* root = new View;
    buildInterface(*root);
    setView(root);
}

void ActivityDetailsViewController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    // Runs the setup that needs the built views: colour delegate, bindings, observers and the
    // first refresh.
    awakeFromNib();
}

void ActivityDetailsViewController::awakeFromNib()
{
    // Set before any colour is requested, so the top area takes the first activity type's colour.
    m_basicContainer->setColorDelegate(this);
    // The combos are prepared for mixed values only when two or more activities are shown at load
    // time.
    if (m_activities.size() >= 2)
        prepareCombosForMultipleActivities();
    bindStaticFields();
    establishDynamicBindings();
    // Selects after binding, so the bound fields read the full selection.
    selectAllActivities();
    m_activitiesController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                        kActivityDetailsViewControllerArrangedObjectsContext);
    for (const auto& activity : m_activities) {
        activity->addObserver(this, QStringLiteral("timeZoneName"), ObservingOptionNew, kActivityDetailsViewControllerTimeZoneContext);
        activity->addObserver(this, QStringLiteral("activityTypeId"), ObservingOptionNew,
                              kActivityDetailsViewControllerActivityTypeIdContext);
        activity->addObserver(this, QStringLiteral("editable"), ObservingOptionNew, kActivityDetailsViewControllerEditableContext);
    }
    // From here on, setActivities moves the observers and refreshes the interface itself. tearDown
    // then removes the observers.
    m_observing = true;
    m_awake = true;
    updateDatePickerBindingForMultiSelection();
    updateDatePicker();
    m_toggleSpeedPaceButton->setTitle(velocityDisplayButtonTitle());
    m_toggleSpeedPaceButton->sizeToFit();
    updateActivityTypeIcon();
    updateTimeZonePopUp();
    updateCountryPopUp();
    updateCompleters();
    updateDisplay();
}

void ActivityDetailsViewController::bindStaticFields()
{
    // Text fields also show the placeholder for mixed values. Tags, equipment ids and the date get
    // the plain options instead.
    QVariantMap options = editingBindingOptions();
    options.insert(BindingOption::MultipleValuesPlaceholder, multipleValuesPlaceholder());
    const std::pair<TextField*, const char*> texts[] = {
        {m_locationCombo, "selection.location"},
        {m_routeCombo, "selection.route"},
        {m_moodCombo, "selection.mood"},
        {m_constitutionCombo, "selection.constitution"},
        {m_intensityCombo, "selection.intensity"},
        {m_regionInfoDivision, "selection.regionInfoDivision"},
        {m_regionInfoCity, "selection.regionInfoCity"},
        {m_notesField, "selection.notes"},
    };
    for (const auto& [field, keyPath] : texts)
        field->bind(BindingName::Value, m_activitiesController, QString::fromLatin1(keyPath), options);
    m_tagsField->setDelegate(this);
    m_tagsField->bind(BindingName::Value, m_activitiesController, QStringLiteral("selection.tags"), editingBindingOptions());
    m_equipmentIdsField->setDelegate(this);
    m_equipmentIdsField->bind(BindingName::Value, m_activitiesController, QStringLiteral("selection.equipmentIds"),
                              editingBindingOptions());
    // Bound without a placeholder here; updateDatePickerBindingForMultiSelection replaces this
    // binding when more than one activity is selected.
    m_datePicker->bind(BindingName::Value, m_activitiesController, kSelectionDate, editingBindingOptions());
    // The lock guards the recorded figures (activities start locked); the descriptive fields
    // stay open. A mixed selection counts as locked.
    for (TextField* field : m_editableFields)
        field->bind(BindingName::Editable, m_activitiesController, QStringLiteral("selection.editable"));
    // Binding to the controller itself needs a shared reference, so the controller must already be
    // owned by a shared pointer when the view loads.
    const ObjectRef self = shared_from_this();
    m_lockButton->bind(BindingName::Hidden, self, QStringLiteral("lockButtonHidden"));
    m_regionResetButton->bind(BindingName::Hidden, self, QStringLiteral("regionResetControlsHidden"));
}

void ActivityDetailsViewController::establishDynamicBindings()
{
    // The transformers are fixed when bound, so any change of the first activity's type needs
    // resetDynamicBindings to take effect.
    const TarvikActivityType* type = firstActivityType();
    const bool swim = type && type->isSwimmingActivity();
    // Nautical units apply only to types that are not swimming, the same rule that
    // distanceUnitName and speedUnitName follow.
    const bool nautical = !swim && type && type->usesNauticalUnits();
    auto distance = std::make_shared<DistanceValueTransformer>();
    distance->setUsesSwimUnits(swim);
    distance->setUsesNauticalUnits(nautical);
    auto speed = std::make_shared<SpeedValueTransformer>();
    speed->setUsesNauticalUnits(nautical);
    auto pace = std::make_shared<PaceValueTransformer>();
    pace->setUsesSwimUnits(swim);

    // Pace fields bind to the same speed key paths as the speed fields; only the transformer turns
    // the value into a pace.
    const std::tuple<TextField*, const char*, std::shared_ptr<ValueTransformer>> rows[] = {
        {m_distanceField, "selection.distance", distance}, {m_totalDistanceField, "selection.rawDistance", distance},
        {m_avgSpeedField, "selection.averageSpeed", speed}, {m_minSpeedField, "selection.minSpeed", speed},
        {m_maxSpeedField, "selection.maxSpeed", speed},     {m_avgPaceField, "selection.averageSpeed", pace},
        {m_minPaceField, "selection.minSpeed", pace},       {m_maxPaceField, "selection.maxSpeed", pace},
    };
    for (const auto& [field, keyPath, transformer] : rows)
        field->bind(BindingName::Value, m_activitiesController, QString::fromLatin1(keyPath), dynamicBindingOptions(transformer));

    const ObjectRef self = shared_from_this();
    const QVariantMap labelOptions{{BindingOption::RaisesForNotApplicableKeys, true}};
    // The unit labels bind to this controller's derived names, which update when "activities"
    // changes because of the key table's dependencies.
    m_distanceUnitLabel->bind(BindingName::Value, self, QStringLiteral("distanceUnitName"), labelOptions);
    m_totalDistanceUnitLabel->bind(BindingName::Value, self, QStringLiteral("distanceUnitName"), labelOptions);
    m_speedUnitLabel->bind(BindingName::Value, self, QStringLiteral("speedUnitName"), labelOptions);
    m_paceUnitLabel->bind(BindingName::Value, self, QStringLiteral("paceUnitName"), labelOptions);
    // Shows the speed or the pace rows to match the current setting.
    updateVelocityRows();
}

void ActivityDetailsViewController::unbindDynamicFields()
{
    // Null checks let this run from tearDown before the view exists. The unit labels are unbound
    // as well, so the next establishDynamicBindings starts from a clean state.
    for (TextField* field : {m_distanceField, m_totalDistanceField, m_avgSpeedField, m_minSpeedField, m_maxSpeedField, m_avgPaceField,
                             m_minPaceField, m_maxPaceField, m_distanceUnitLabel, m_totalDistanceUnitLabel, m_speedUnitLabel,
                             m_paceUnitLabel})
        if (field)
            field->unbind(BindingName::Value);
}

void ActivityDetailsViewController::resetDynamicBindings()
{
    unbindDynamicFields();
    establishDynamicBindings();
}

void ActivityDetailsViewController::updateDatePickerBindingForMultiSelection()
{
    // With zero or one selected activity the method returns and leaves the existing binding as it
    // is.
    if (m_activitiesController->selectionIndexes().count() <= 1)
        return;
    QVariantMap options = editingBindingOptions();
    // The placeholder for a mixed selection is the first selected date, or the current time when
    // no activity has one.
    options.insert(BindingOption::MultipleValuesPlaceholder, QVariant::fromValue(firstValidDate().value_or(Date::now())));
    // The option set is fixed when bound, so the date picker is unbound and bound again to take
    // the new placeholder.
    m_datePicker->unbind(BindingName::Value);
    m_datePicker->bind(BindingName::Value, m_activitiesController, kSelectionDate, options);
}

void ActivityDetailsViewController::updateDatePicker()
{
    // Dates are shown in the first valid selected zone, falling back to the system zone.
    m_datePicker->setTimeZone(firstValidTimeZone().value_or(QTimeZone::systemTimeZone()));
}

void ActivityDetailsViewController::triggerChangeForKey(const QString& key)
{
    // A will/did pair with no stored change makes observers re-read a computed key.
    willChangeValueForKey(key);
    didChangeValueForKey(key);
}

void ActivityDetailsViewController::observeValueForKeyPath(const QString& keyPath, Object* object, const KeyValueChange& change,
                                                           const void* context)
{
    // Contexts are compared by pointer identity; the key path, object and change are not needed by
    // any branch.
    if (context == kActivityDetailsViewControllerArrangedObjectsContext) {
        // New or rearranged content is selected in full again, so edits keep reaching every
        // activity.
        selectAllActivities();
    } else if (context == kActivityDetailsViewControllerTimeZoneContext) {
        updateDatePicker();
        updateTimeZonePopUp();
    } else if (context == kActivityDetailsViewControllerActivityTypeIdContext) {
        // A type change alters the pace choice, units, transformers, colour and icon, so all of
        // them are refreshed here.
        triggerChangeForKey(QStringLiteral("showsVelocityAsPace"));
        triggerChangeForKey(QStringLiteral("velocityDisplayButtonTitle"));
        resetDynamicBindings();
        m_basicContainer->viewDidUpdateBackgroundColor();
        updateActivityTypeIcon();
        m_toggleSpeedPaceButton->setTitle(velocityDisplayButtonTitle());
        updateLockButton();
    } else if (context == kActivityDetailsViewControllerEditableContext) {
        // An editable change only alters the lock image.
        updateDisplay();
    } else {
        (void)keyPath;
        (void)object;
        (void)change;
    }
}

void ActivityDetailsViewController::releaseCaches()
{
    // Every cached description list is rebuilt on its next request.
    m_moodCache.reset();
    m_constitutionCache.reset();
    m_intensityCache.reset();
    m_equipmentCache.reset();
    m_tagsCache.reset();
}

void ActivityDetailsViewController::disconnectObject()
{
    // Pending field edits are committed first, so they reach the old activities before the list is
    // cleared. setActivities then also removes those activities' observers.
    if (!m_activities.isEmpty()) {
        m_activitiesController->commitEditing();
        setActivities({});
    }
    m_selectionChoices.reset();
    releaseCaches();
}

void ActivityDetailsViewController::cancelEdits()
{
    // Drops uncommitted field edits instead of writing them to the activities.
    m_activitiesController->discardEditing();
}

void ActivityDetailsViewController::updateDisplay()
{
    // Notifies observers of lockImage and also sets the button's image directly.
    triggerChangeForKey(QStringLiteral("lockImage"));
    updateLockButton();
}

void ActivityDetailsViewController::updateLockButton()
{
    // The button may not exist yet when this runs before the view is loaded.
    if (m_lockButton)
        m_lockButton->setImage(lockImage());
}

void ActivityDetailsViewController::updateVelocityRows()
{
    // Exactly one of the two rows is visible: speed rows when pace is off, pace rows when it is
    // on.
    const bool pace = showsVelocityAsPace();
    for (View* view : m_speedRow)
        view->setHidden(pace);
    for (View* view : m_paceRow)
        view->setHidden(!pace);
}

void ActivityDetailsViewController::updateActivityTypeIcon()
{
    const Color color = topContainerViewColor();
    const TarvikActivityType* type = firstActivityType();
    // The icon is left unchanged when there is no type colour or no type.
    if (!color || !type)
        return;
    // A white icon on backgrounds darker than half brightness, a black one otherwise.
    const Color tint = isDarkerThan(color, 0.5) ? Color::calibratedWhite(1.0, 1.0) : Color::calibratedWhite(0.0, 1.0);
    m_activityImageView->setImage(type->imageWithColor(tint, QSizeF()));
}

// ---- actions ----------------------------------------------------------------------------------

void ActivityDetailsViewController::toggleLock(const ActionArgument&)
{
    willChangeValueForKey(QStringLiteral("lockImage"));
    // Each activity flips on its own. With one locked and one open activity, the first becomes
    // open and the second locked.
    for (const auto& activity : m_activities)
        activity->setEditable(!activity->editable());
    didChangeValueForKey(QStringLiteral("lockImage"));
    updateLockButton();
}

void ActivityDetailsViewController::toggleVelocityDisplay(const ActionArgument&)
{
    const Activity* first = firstActivity();
    // Without a first activity or a type store there is no setting to toggle.
    if (!first || !m_tarvikData->activityTypeStore())
        return;
    willChangeValueForKey(QStringLiteral("showsVelocityAsPace"));
    willChangeValueForKey(QStringLiteral("velocityDisplayButtonTitle"));
    // The setting is stored for the first activity's type, so it changes the display for every
    // activity of that type.
    m_tarvikData->activityTypeStore()->toggleUsesPaceForActivityType(first->activityTypeId().value_or(QString()));
    didChangeValueForKey(QStringLiteral("showsVelocityAsPace"));
    didChangeValueForKey(QStringLiteral("velocityDisplayButtonTitle"));
    m_toggleSpeedPaceButton->setTitle(velocityDisplayButtonTitle());
    // The title differs between "Show as Speed" and "Show as Pace", so the button is resized to
    // fit it.
    m_toggleSpeedPaceButton->sizeToFit();
    updateVelocityRows();
}

void ActivityDetailsViewController::resetRegionInfo(const ActionArgument&)
{
    // Every shown activity recomputes its region information from its own track.
    for (const auto& activity : m_activities)
        activity->updateRegionInformation(true, activity->track().get(), false);
}

void ActivityDetailsViewController::chooseTimeZone(const ActionArgument&)
{
    const MenuItem* item = m_timeZonePopUp->selectedItem();
    // Items without a zone name are ignored.
    if (!item || item->representedObject().toString().isEmpty())
        return;
    const QString name = item->representedObject().toString();
    // The zone goes to every shown activity. Their timeZoneName observers then update the date
    // picker and the pop-up.
    for (const auto& activity : m_activities)
        activity->setTimeZoneName(name);
}

void ActivityDetailsViewController::chooseCountry(const ActionArgument&)
{
    const MenuItem* item = m_regionInfoCountryCode->selectedItem();
    if (!item)
        return;
    // The "—" item carries an empty code, which clears the country instead of storing an empty
    // string.
    const QString code = item->representedObject().toString();
    for (const auto& activity : m_activities)
        activity->setRegionInfoCountryCode(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

void ActivityDetailsViewController::updateTimeZonePopUp()
{
    // The menu is built once, on the first update, and later calls only change the selected item.
    if (m_timeZonePopUp->numberOfItems() == 0) {
        // One menu for the application's zones; titles are the readable names.
        auto menu = std::make_shared<Menu>();
        for (const TimeZoneRef& zone : m_timeZones) {
            auto item = std::make_shared<MenuItem>(zone->title());
            item->setRepresentedObject(zone->name());
            menu->addItem(item);
        }
        m_timeZonePopUp->setMenu(menu);
    }
    const std::optional<QTimeZone> zone = firstValidTimeZone();
    // The item is chosen by zone id: the first valid selected zone, or the system zone when none
    // is valid.
    m_timeZonePopUp->selectItemWithRepresentedObject(QString::fromUtf8(zone.value_or(QTimeZone::systemTimeZone()).id()));
}

void ActivityDetailsViewController::updateCountryPopUp()
{
    // Built once. A leading "—" item with an empty code stands for no country, followed by the
    // countries in localized-name order.
    if (m_regionInfoCountryCode->numberOfItems() == 0) {
        auto menu = std::make_shared<Menu>();
        auto none = std::make_shared<MenuItem>(QStringLiteral("—"));
        none->setRepresentedObject(QString());
        menu->addItem(none);
        for (const QZMapCountryCodeRef& code : QZMapCountryIndex::countryCodesSortedByLocalizedName()) {
            auto item = std::make_shared<MenuItem>(code->localizedName());
            item->setRepresentedObject(code->ISO3Code());
            menu->addItem(item);
        }
        m_regionInfoCountryCode->setMenu(menu);
    }
    const Activity* first = firstActivity();
    // Shows the first activity's country, and "—" when it has none or there is no activity.
    m_regionInfoCountryCode->selectItemWithRepresentedObject(first ? first->regionInfoCountryCode().value_or(QString()) : QString());
}

bool ActivityDetailsViewController::tabViewShouldSelectTabViewItem(TabView& tabView, int index) const
{
    (void)tabView;
    // Of all the tabs, only the one at index 1 can be selected.
    return index == 1;
}
