/*
 * Runs the lap details popover: an array controller holds the activity's laps and keeps one lap
 * selected, and every field binds to that selection, so stepping through laps only changes the
 * selection. The constructor binds the laps and starts observing them and the activity's lock;
 * loadView builds the form, and viewDidLoad trims the part details page, binds the fields, sets up
 * the scope bar and shows the first lap. Changes to the laps rebuild the lap menu and the
 * neighbour buttons; tearDown, also run by the destructor, removes the observers and bindings. The
 * window controller owns a view controller made for the same activity.
 */
#include "src/views/ActivityLapDetailsWindowController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "framework/controls/QZScopeBarView.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"

#include <QPainter>

using namespace platform;

// Observation contexts are compared by address in observeValueForKeyPath; their text only keeps
// the two apart.
inline const char kActivityLapDetailsArrangedLapsChangeContext[] = "kActivityLapDetailsArrangedLapsChangeContext";
inline const char kActivityLapDetailsActivityEditableChangeContext[] = "kActivityLapDetailsActivityEditableChangeContext";

namespace {

// Localized format of the scope bar's lap title, filled with the activity type's part name and the
// lap number.
const QString kLapTitleFormat = QStringLiteral("UI-PART-BTN:%@ - %ld");

// Value bindings raise for keys that don't apply and do not set editability themselves, since each
// field's Editable is bound separately to the selection's lock.
QVariantMap lapValueBindingOptions(std::shared_ptr<ValueTransformer> transformer)
{
    return {
        {BindingOption::RaisesForNotApplicableKeys, true},
        {BindingOption::ConditionallySetsEditable, false},
        {BindingOption::ValueTransformer, QVariant::fromValue(std::move(transformer))},
    };
}

// The units of a lap follow its activity's type: swim units for swimming, nautical ones for
// types that use them, the unit options otherwise.
struct LapUnits {
    bool swim = false;
    bool nautical = false;

    // Swim units win over nautical ones: a swimming type never counts as nautical, and a null type
    // gives the plain unit options.
    explicit LapUnits(const TarvikActivityType* type)
        : swim(type && type->isSwimmingActivity()), nautical(!swim && type && type->usesNauticalUnits())
    {
    }
    QString distanceName(const AppPreferences& preferences) const
    {
        return swim ? preferences.swimDistanceUnitName()
                    : nautical ? preferences.nauticalDistanceUnitName() : preferences.distanceUnitName();
    }
    // Swim types use the plain speed unit, and nautical types the plain pace unit.
    QString speedName(const AppPreferences& preferences) const
    {
        return nautical ? preferences.nauticalSpeedUnitName() : preferences.speedUnitName();
    }
    QString paceName(const AppPreferences& preferences) const
    {
        return swim ? preferences.swimPaceUnitName() : preferences.paceUnitName();
    }
};

} // namespace

const ActionTable& ActivityLapDetailsViewController::staticActionTable()
{
    using Self = ActivityLapDetailsViewController;
    // Chained to the base table so its actions still resolve; the selector strings must match
    // those the controls and menu items send.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("switchDislayMode:"), &Self::switchDislayMode)
                                         .action(QStringLiteral("toggleLock:"), &Self::toggleLock)
                                         .action(QStringLiteral("toggleVelocityDisplay:"), &Self::toggleVelocityDisplay)
                                         .action(QStringLiteral("selectLapMenuItem:"), &Self::selectLapMenuItem)
                                         .action(QStringLiteral("selectGroup:"), &Self::selectGroup)
                                         .build();
    return table;
}

ActivityLapDetailsViewController::ActivityLapDetailsViewController(Ref<TarvikDocumentPreferences> documentPreferences,
                                                                   TarvikData::Ref tarvikData, Ref<Activity> activity)
    : m_preferences(&AppPreferences::sharedPreferences()), m_documentPreferences(std::move(documentPreferences)),
      m_tarvikData(std::move(tarvikData)), m_activity(std::move(activity)), m_arrayController(std::make_shared<ArrayController>())
{
    // The controller does not pick a lap by itself; selectLapAtIndex makes the selection.
    m_arrayController->setAvoidsEmptySelection(false);
    // The activity type is looked up once and stays null when the activity has no type id or the
    // store lacks it; the units, labels and part details page depend on it.
    if (m_activity && m_activity->activityTypeId() && m_tarvikData && m_tarvikData->activityTypeStore())
        m_activityType = m_tarvikData->activityTypeStore()->activityTypeForId(*m_activity->activityTypeId());
    if (m_activity)
        m_arrayController->bind(BindingName::ContentArray, m_activity, QStringLiteral("laps"));
    m_arrayController->addObserver(this, QStringLiteral("arrangedObjects"), ObservingOptionNew,
                                   kActivityLapDetailsArrangedLapsChangeContext);
    // A lap's lock is its activity's, which tells of changes.
    if (m_activity)
        m_activity->addObserver(this, QStringLiteral("editable"), ObservingOptionNew, kActivityLapDetailsActivityEditableChangeContext);
    // Marks the observers as registered, so tearDown removes them only once although it can run
    // before the destructor runs it again.
    m_observing = true;
}

ActivityLapDetailsViewController::~ActivityLapDetailsViewController()
{
    tearDown();
}

void ActivityLapDetailsViewController::tearDown()
{
    if (m_observing) {
        m_arrayController->removeObserver(this, QStringLiteral("arrangedObjects"), kActivityLapDetailsArrangedLapsChangeContext);
        if (m_activity)
            m_activity->removeObserver(this, QStringLiteral("editable"), kActivityLapDetailsActivityEditableChangeContext);
        m_observing = false;
    }
    // The bar's delegate goes back to its own view, so the bar no longer calls this controller.
    if (m_scopeBarView)
        m_scopeBarView->bar().setDelegate(m_scopeBarView);
    // Controls nulled by forgetPartDetailsControls are skipped.
    for (Control* control : std::initializer_list<Control*>{
             m_distanceField, m_totalDistanceField, m_avgSpeedField, m_minSpeedField, m_maxSpeedField, m_avgPaceField,
             m_minPaceField, m_maxPaceField, m_exerciseCombobox, m_exerciseGroupField, m_exerciseGroupStepper,
             m_exerciseCountedUnitsField, m_exerciseCountedUnitsStepper, m_exerciseIsActiveFlagCheckbox}) {
        if (control) {
            control->unbind(BindingName::Value);
            control->unbind(BindingName::Editable);
        }
    }
    m_arrayController->unbind(BindingName::ContentArray);
}

QList<ObjectRef> ActivityLapDetailsViewController::laps() const
{
    return m_arrayController->arrangedObjects();
}

void ActivityLapDetailsViewController::setLap(Ref<LapMetrics> lap)
{
    m_lap = std::move(lap);
}

// ---- derived values ---------------------------------------------------------------------------

bool ActivityLapDetailsViewController::lockIsOpen() const
{
    // The lock reads open only if every selected lap is editable; no selection, or any locked lap,
    // reads as locked.
    const QList<ObjectRef> selected = m_arrayController->selectedObjects();
    if (selected.isEmpty())
        return false;
    return std::all_of(selected.begin(), selected.end(), [](const ObjectRef& object) {
        const auto* lap = dynamic_cast<const LapMetrics*>(object.get());
        return lap && lap->editable();
    });
}

Image ActivityLapDetailsViewController::lockImage() const
{
    // Both template images are loaded once per run; a null one is returned unchanged.
    static const Image locked = QZImageCache::imageNamed(QStringLiteral("LockLockedTemplate"));
    static const Image unlocked = QZImageCache::imageNamed(QStringLiteral("LockUnlockedTemplate"));
    const Image& image = lockIsOpen() ? unlocked : locked;
    if (image.isNull())
        return image;
    // The templates are drawn large; the button shows them at icon size, grey like a label.
    return Image::drawn(QSizeF(16, 16), 2.0, [&](QPainter& painter) {
        image.drawInRect(painter, QRectF(0, 0, 16, 16));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, 16, 16), QColor(90, 90, 90));
    });
}

bool ActivityLapDetailsViewController::showsVelocityAsPace() const
{
    // A missing type id is passed as an empty string; without an activity, data or store the
    // velocity shows as speed.
    return m_activity && m_tarvikData && m_tarvikData->activityTypeStore()
        && m_tarvikData->activityTypeStore()->usesPaceForActivityType(m_activity->activityTypeId().value_or(QString()));
}

QString ActivityLapDetailsViewController::velocityDisplayButtonTitle() const
{
    return localized(showsVelocityAsPace() ? QStringLiteral("UI-BTN:Show as Speed") : QStringLiteral("UI-BTN:Show as Pace"));
}

// Empty when no lap is set or the set lap is no longer among the arranged laps.
std::optional<qsizetype> ActivityLapDetailsViewController::indexOfLap() const
{
    if (!m_lap)
        return std::nullopt;
    const qsizetype index = laps().indexOf(std::static_pointer_cast<Object>(m_lap));
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

QString ActivityLapDetailsViewController::titleForLapAtIndex(qsizetype index) const
{
    // Falls back to index + 1 when the index has no lap; for example index 0 with no laps gives
    // lap number 1.
    const auto* lap = dynamic_cast<const LapMetrics*>(laps().value(index).get());
    const QString partName = m_activityType ? m_activityType->localizedActivityPartName() : QString();
    return localizedFormat(kLapTitleFormat, partName, lap ? lap->lapNumber() : qint64(index + 1));
}

// ---- setting up -------------------------------------------------------------------------------

void ActivityLapDetailsViewController::loadView()
{
    auto* root = new View;
    buildInterface(*root);
    setView(root);
}

void ActivityLapDetailsViewController::viewDidLoad()
{
    // Order matters: the part details page is trimmed before its controls are bound, since
    // removing it nulls them, and the scope bar must exist before the first lap is selected so the
    // current-lap button gets its title.
    QZShapeWindowViewController::viewDidLoad();
    setupPartDetailsTab();
    establishDynamicBindings();
    bindExerciseFields();
    setupScopeBar();
    selectLapAtIndex(0);
    m_toggleSpeedPaceButton->setTitle(velocityDisplayButtonTitle());
    m_toggleSpeedPaceButton->sizeToFit();
    updateVelocityRows();
    m_groupSegments->setLabel(m_activityType ? m_activityType->localizedActivityPartName() : QString(), 2);
}

void ActivityLapDetailsViewController::establishDynamicBindings()
{
    const LapUnits units(m_activityType.get());
    // The transformers convert stored values to the type's units; the distance transformer serves
    // both distance fields.
    auto distance = std::make_shared<DistanceValueTransformer>();
    distance->setUsesSwimUnits(units.swim);
    distance->setUsesNauticalUnits(units.nautical);
    auto speed = std::make_shared<SpeedValueTransformer>();
    speed->setUsesNauticalUnits(units.nautical);
    auto pace = std::make_shared<PaceValueTransformer>();
    pace->setUsesSwimUnits(units.swim);

    // The pace fields read the same speed key paths as the speed fields, converted by the pace
    // transformer.
    const std::tuple<TextField*, const char*, std::shared_ptr<ValueTransformer>> rows[] = {
        {m_distanceField, "selection.distance", distance}, {m_totalDistanceField, "selection.rawDistance", distance},
        {m_avgSpeedField, "selection.averageSpeed", speed}, {m_minSpeedField, "selection.minSpeed", speed},
        {m_maxSpeedField, "selection.maxSpeed", speed},     {m_avgPaceField, "selection.averageSpeed", pace},
        {m_minPaceField, "selection.minSpeed", pace},       {m_maxPaceField, "selection.maxSpeed", pace},
    };
    // The figures follow the lock, which is the activity's.
    for (const auto& [field, keyPath, transformer] : rows) {
        field->bind(BindingName::Value, m_arrayController, QString::fromLatin1(keyPath), lapValueBindingOptions(transformer));
        field->bind(BindingName::Editable, m_arrayController, QStringLiteral("selection.editable"));
    }
    m_distanceUnitLabel->setStringValue(units.distanceName(*m_preferences));
    m_totalDistanceUnitLabel->setStringValue(units.distanceName(*m_preferences));
    m_speedUnitLabel->setStringValue(units.speedName(*m_preferences));
    m_paceUnitLabel->setStringValue(units.paceName(*m_preferences));
}

void ActivityLapDetailsViewController::bindExerciseFields()
{
    // A field and its stepper share a key path, so both show and edit the same value.
    const QVariantMap options{{BindingOption::RaisesForNotApplicableKeys, true}};
    const std::pair<Control*, const char*> fields[] = {
        {m_exerciseCombobox, "selection.exerciseDescription"},
        {m_exerciseGroupField, "selection.exerciseGroup"},
        {m_exerciseGroupStepper, "selection.exerciseGroup"},
        {m_exerciseCountedUnitsField, "selection.numberOfExerciseUnits"},
        {m_exerciseCountedUnitsStepper, "selection.numberOfExerciseUnits"},
        {m_exerciseIsActiveFlagCheckbox, "selection.isActiveExercise"},
    };
    for (const auto& [control, keyPath] : fields)
        if (control)
            control->bind(BindingName::Value, m_arrayController, QString::fromLatin1(keyPath), options);
    // Without a type, or once the part details page is gone, the labels keep their empty text.
    if (!m_activityType || !m_exerciseLabel)
        return;
    m_exerciseLabel->setStringValue(m_activityType->localizedExerciseName());
    m_exerciseCountedUnitsLabel->setStringValue(m_activityType->localizedExerciseCountedUnitsName());
    m_exerciseGroupLabel->setStringValue(m_activityType->localizedExerciseGroupName());
    m_exerciseIsActiveFlagLabel->setStringValue(m_activityType->localizedExerciseIsActiveName());
}

void ActivityLapDetailsViewController::forgetPartDetailsControls()
{
    // Called when the part details page is removed with its controls; the null pointers make later
    // binding and unbinding skip them.
    m_exerciseLabel = m_exerciseGroupLabel = m_exerciseCountedUnitsLabel = m_exerciseIsActiveFlagLabel = nullptr;
    m_exerciseCombobox = nullptr;
    m_exerciseGroupField = m_exerciseCountedUnitsField = nullptr;
    m_exerciseGroupStepper = m_exerciseCountedUnitsStepper = nullptr;
    m_exerciseIsActiveFlagCheckbox = nullptr;
    for (auto& row : m_exerciseRows)
        row.clear();
}

// Hidden rows keep their frame; only shown rows move, by offset points upward.
void ActivityLapDetailsViewController::makeExerciseUIComponents(const std::vector<View*>& components, bool visible, double offset)
{
    for (View* view : components) {
        view->setHidden(!visible);
        if (visible && offset != 0.0) {
            QRectF frame = view->frame();
            frame.translate(0, offset);
            view->setFrame(frame);
        }
    }
}

void ActivityLapDetailsViewController::setupPartDetailsTab()
{
    const TarvikActivityType* type = m_activityType.get();
    if (!type || !type->hasPartDetails()) {
        // The page goes with its controls.
        m_tabView->removeTabViewItemAtIndex(m_tabView->numberOfTabViewItems() - 1);
        m_groupSegments->setEnabled(false, 2);
        forgetPartDetailsControls();
        return;
    }
    const bool shown[kExerciseRowCount] = {
        type && type->hasExercise(),
        type && type->hasExerciseCountedUnits(),
        type && type->hasExerciseGroup(),
        type && type->hasExerciseIsActiveFlag(),
    };
    // Shown rows close up over hidden ones (y grows upwards: a lower row moves up).
    double offset = 0.0;
    // Example: with rows 28 apart and the name row hidden, the offset becomes 28 and the
    // counted-units row and every shown row below it move up 28 into the gap; with two rows hidden
    // above, the move is 56. A hidden last row adds nothing.
    for (int row = 0; row < kExerciseRowCount; ++row) {
        makeExerciseUIComponents(m_exerciseRows[row], shown[row], shown[row] ? offset : 0.0);
        if (!shown[row] && row + 1 < kExerciseRowCount)
            offset += m_exerciseRows[row].front()->frame().y() - m_exerciseRows[row + 1].front()->frame().y();
    }
}

void ActivityLapDetailsViewController::setupScopeBar()
{
    QZScopeBar& bar = m_scopeBarView->bar();
    bar.setTransparentBackground(true);
    bar.setCenterItems(true);
    bar.setDelegate(this);
    // The three buttons act as push buttons rather than selectable scope items; the middle one
    // shows the current lap's title and opens the lap menu.
    m_previousLapButton = bar.addButton(localized(QStringLiteral("UI-PART-BTN:Previous")), Color(),
                                        QZImageCache::imageNamed(QStringLiteral("LeftFacingTriangleTemplate")));
    m_currentLapButton = bar.addButton(QString(), Color(), Image());
    m_nextLapButton = bar.addButton(localized(QStringLiteral("UI-PART-BTN:Next")), Color(),
                                    QZImageCache::imageNamed(QStringLiteral("RightFacingTriangleTemplate")));
    m_nextLapButton->setImageAlignment(1);
    for (QZScopeBarButton* button : {m_previousLapButton, m_currentLapButton, m_nextLapButton})
        button->setSelectable(false);
    m_currentLapButton->setSplitPopupButton(false);
    m_currentLapButton->setPulldownButton(false);
    setupScopeBarMenu();
}

void ActivityLapDetailsViewController::setupScopeBarMenu()
{
    // The menu is made once and attached to the current-lap button; later calls only rebuild its
    // items.
    if (!m_lapsMenu) {
        m_lapsMenu = Menu::make(QString());
        if (m_currentLapButton)
            m_currentLapButton->setMenu(m_lapsMenu);
    }
    m_lapsMenu->removeAllItems();
    const qsizetype count = laps().size();
    for (qsizetype index = 0; index < count; ++index) {
        MenuItem* item = m_lapsMenu->addItem(titleForLapAtIndex(index), QStringLiteral("selectLapMenuItem:"));
        item->setTarget(this);
        // Each item's tag is its lap index, read back by selectLapMenuItem and by itemWithTag when
        // the menu pops up.
        item->setTag(int(index));
    }
}

// ---- stepping through the laps ----------------------------------------------------------------

void ActivityLapDetailsViewController::selectLapAtIndex(qsizetype index)
{
    const QList<ObjectRef> all = laps();
    // An out-of-range index, as with no laps, leaves the shown lap and selection unchanged but
    // still refreshes the buttons and the lock.
    if (index >= 0 && index < all.size()) {
        setLap(std::dynamic_pointer_cast<LapMetrics>(all.at(index)));
        m_arrayController->setSelectedObjects({all.at(index)});
        if (m_currentLapButton)
            m_currentLapButton->setTitle(titleForLapAtIndex(index));
    }
    updateLapButtons();
    updateLockButton();
}

void ActivityLapDetailsViewController::updateLapButtons()
{
    if (!m_previousLapButton)
        return;
    // A lap no longer among the activity's has no neighbours; the menu still reaches every lap.
    const std::optional<qsizetype> index = indexOfLap();
    const qsizetype count = laps().size();
    m_previousLapButton->setEnabled(index && *index > 0);
    // Example: with 3 laps and the shown lap at index 2, Previous is enabled and Next disabled;
    // with no known index both are disabled.
    m_nextLapButton->setEnabled(index && *index < count - 1);
    m_scopeBarView->updateLayout();
}

void ActivityLapDetailsViewController::selectLapMenuItem(const ActionArgument& sender)
{
    if (const auto* item = sender.senderAs<MenuItem>())
        selectLapAtIndex(item->tag());
}

void ActivityLapDetailsViewController::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    const std::optional<qsizetype> index = indexOfLap();
    if (!index)
        return;
    // The index checks repeat the buttons' enabled state, so a press at either end does nothing.
    if (&button == m_previousLapButton && *index >= 1)
        selectLapAtIndex(*index - 1);
    else if (&button == m_nextLapButton && *index + 1 < laps().size())
        selectLapAtIndex(*index + 1);
}

void ActivityLapDetailsViewController::QZScopeBarDidSelectPopupForButton(QZScopeBar&, QZScopeBarButton& button)
{
    if (&button != m_currentLapButton || !m_lapsMenu)
        return;
    const std::optional<qsizetype> index = indexOfLap();
    // The shown lap's item is passed to be marked; none is passed when the lap is unknown.
    m_scopeBarView->popupMenuForButton(button, index ? m_lapsMenu->itemWithTag(int(*index)) : nullptr);
}

void ActivityLapDetailsViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    if (context == kActivityLapDetailsActivityEditableChangeContext) {
        // The fields bound to the lap's lock hear of it through the selection.
        m_arrayController->willChangeValueForKey(QStringLiteral("selection"));
        m_arrayController->didChangeValueForKey(QStringLiteral("selection"));
        updateLockButton();
        return;
    }
    // Before the view loads there is no menu or button to refresh.
    if (context != kActivityLapDetailsArrangedLapsChangeContext || !isViewLoaded())
        return;
    // Laps were added or removed: the menu's titles and the neighbours of the shown lap change.
    setupScopeBarMenu();
    // Keeps the shown lap selected at its new index after the laps change; a removed lap leaves
    // the selection as the array controller set it.
    if (const std::optional<qsizetype> index = indexOfLap())
        m_arrayController->setSelectionIndex(*index);
    updateLapButtons();
    updateLockButton();
}

// ---- actions ----------------------------------------------------------------------------------

void ActivityLapDetailsViewController::disconnectObject()
{
    // Pending edits in the fields are written to the laps before the popover lets go of its
    // activity.
    if (m_activity)
        m_arrayController->commitEditing();
}

void ActivityLapDetailsViewController::cancelEdits()
{
    m_arrayController->discardEditing();
}

void ActivityLapDetailsViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void ActivityLapDetailsViewController::switchDislayMode(const ActionArgument&)
{
    // The preference records the switch to the list view; the flag asks the main window to open
    // the other popover once this one closes.
    m_preferences->setShowActivityLapDetailsWindow(false);
    if (ActivityLapDetailsBaseWindowController* window = ActivityLapDetailsBaseWindowController::lapWindowOf(*this))
        window->setReopenWithAlternateWindowController(true);
    finishEditing();
}

void ActivityLapDetailsViewController::toggleLock(const ActionArgument&)
{
    // Every selected lap is set to the opposite of the combined lock: with two laps, one editable
    // and one locked, the lock reads closed and both become editable.
    const bool open = lockIsOpen();
    for (const ObjectRef& object : m_arrayController->selectedObjects())
        if (auto* lap = dynamic_cast<LapMetrics*>(object.get()))
            lap->setEditable(!open);
    updateLockButton();
}

void ActivityLapDetailsViewController::updateLockButton()
{
    if (m_lockButton)
        m_lockButton->setImage(lockImage());
}

void ActivityLapDetailsViewController::toggleVelocityDisplay(const ActionArgument&)
{
    if (!m_activity || !m_tarvikData || !m_tarvikData->activityTypeStore())
        return;
    // The speed-or-pace choice is kept per activity type id; the button title and the visible row
    // then follow it.
    m_tarvikData->activityTypeStore()->toggleUsesPaceForActivityType(m_activity->activityTypeId().value_or(QString()));
    m_toggleSpeedPaceButton->setTitle(velocityDisplayButtonTitle());
    m_toggleSpeedPaceButton->sizeToFit();
    updateVelocityRows();
}

void ActivityLapDetailsViewController::updateVelocityRows()
{
    const bool pace = showsVelocityAsPace();
    for (View* view : m_speedRow)
        view->setHidden(pace);
    for (View* view : m_paceRow)
        view->setHidden(!pace);
}

void ActivityLapDetailsViewController::selectGroup(const ActionArgument&)
{
    // The segment index is the tab index; the check skips a segment whose page was removed.
    const int segment = m_groupSegments->selectedSegment();
    if (segment >= 0 && segment < m_tabView->numberOfTabViewItems())
        m_tabView->selectTabViewItemAtIndex(segment);
}

ActivityLapDetailsWindowController::ActivityLapDetailsWindowController(Ref<TarvikDocumentPreferences> documentPreferences,
                                                                       TarvikData::Ref tarvikData, Ref<Activity> activity,
                                                                       Window* parentWindow, const QRectF& anchorFrame)
    : ActivityLapDetailsBaseWindowController(activity, parentWindow, anchorFrame)
{
    // The base class, initialized before this body runs, gets a copy of the activity reference
    // before it is moved into the view controller.
    setViewController(std::make_unique<ActivityLapDetailsViewController>(std::move(documentPreferences), std::move(tarvikData),
                                                                        std::move(activity)));
}

ActivityLapDetailsViewController* ActivityLapDetailsWindowController::detailsController() const
{
    // The static_cast relies on the constructor having set an ActivityLapDetailsViewController.
    return static_cast<ActivityLapDetailsViewController*>(viewController());
}
