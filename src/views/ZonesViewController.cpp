/*
 * Keeps one zone set and its value-range bar in step in both directions. updateZonesValueRanges
 * builds one observed range per visible zone. A drag on the bar changes a range's maxValue or
 * color, which observeValueForKeyPath writes back to the zone, while a change of the set's
 * zonesOptions rebuilds all ranges. setZones swaps the set, wrapping the swap in the
 * configuration's finished and start editing notifications and moving the zonesOptions
 * observation. The name editor and the heart-rate controls are driven by the bar's delegate
 * callbacks and the action table; most outlets are checked for null, so one controller serves both
 * interfaces.
 */
#include "src/views/ZonesViewController.h"

#include "framework/common/ChartTypes.h"
#include "framework/controls/QZValueRangesView.h"
#include "platform/core/Date.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikAthlete.h"

#include <cmath>
#include <limits>

using namespace platform;

namespace {

// The key paths observed on each range and on the zone set.
const QString kZonesRangeMaxValueKey = QStringLiteral("maxValue");
const QString kZonesRangeColorKey = QStringLiteral("color");
const QString kZonesOptionsKey = QStringLiteral("zonesOptions");

// The action names are shared by the action table and by menu validation, so both match the same
// items.
const QString kPercentHRMaxAction = QStringLiteral("setPercentHRMaxZonesOption:");
const QString kPercentHRReserveAction = QStringLiteral("setPercentHRReserveZonesOption:");
const QString kAbsoluteHRAction = QStringLiteral("setAbsoluteHRZonesOption:");

// The option a menu action sets; -1 for other actions.
qint64 heartRateOptionOfAction(const QString& action)
{
    // For example, an item whose action is "setAbsoluteHRZonesOption:" maps to
    // TarvikZonesOptionAbsolute; any other action gives -1, and validateMenuItem then leaves that
    // item's state alone.
    if (action == kPercentHRMaxAction)
        return TarvikZonesOptionPercentOfMaximum;
    if (action == kPercentHRReserveAction)
        return TarvikZonesOptionPercentOfReserve;
    if (action == kAbsoluteHRAction)
        return TarvikZonesOptionAbsolute;
    return -1;
}

} // namespace

const ActionTable& ZonesViewController::staticActionTable()
{
    using Self = ZonesViewController;
    // Built once; lookups fall back to the parent table given first.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("applyZoneName:"), &Self::applyZoneName)
                                         .action(QStringLiteral("applyZoneNameOnEnter:"), &Self::applyZoneNameOnEnter)
                                         .action(QStringLiteral("changeHeartRateOption:"), &Self::changeHeartRateOption)
                                         .action(kPercentHRMaxAction, &Self::setPercentHRMaxZonesOption)
                                         .action(kPercentHRReserveAction, &Self::setPercentHRReserveZonesOption)
                                         .action(kAbsoluteHRAction, &Self::setAbsoluteHRZonesOption)
                                         .action(QStringLiteral("done:"), &Self::done)
                                         .build();
    return table;
}

ZonesViewController::ZonesViewController(const QString& nibName, const TarvikAthlete* athlete, TarvikDocumentZones::Ref zones,
                                         TarvikDocumentVariableConfiguration::Ref variableConfiguration)
    : m_nibName(nibName),
      m_athlete(athlete),
      m_zones(std::move(zones)),
      m_variableConfiguration(std::move(variableConfiguration))
{
    // Observes the zonesOptions of the set given here; with a null set nothing is observed until
    // setZones gets one.
    addZonesObserver();
}

ZonesViewController::~ZonesViewController()
{
    // Forgets a pending name rather than writing it into a set that is going away.
    m_nameEditingZone = nullptr;
    // Posts the finished-editing notification for the shown set and drops its options observation
    // while the members still exist.
    setZones(nullptr);
    clearZonesValueRanges();
    if (QZValueRangesView* bar = m_valueRangesView.data())
        bar->setDelegate(nullptr);
}

bool ZonesViewController::heartRateSettingsHidden() const
{
    // Hidden with no set as well as for any set that is not heart rate.
    return !m_zones || m_zones->type() != PVChartTypeHeartRate;
}

void ZonesViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    hideNameEditor();
    if (Button* save = m_zoneNameSaveButton.data())
        save->sizeToFit();
    // The bar is used here without a null check, so each interface loaded must provide it.
    QZValueRangesView& bar = *m_valueRangesView;
    bar.setDelegate(this);
    bar.preferences().setTransparentBackground(true);
    bar.preferences().setShouldTryToAvoidMarkerOverlaps(true);
    // A set given to the constructor is first drawn here because the bar did not exist before, and
    // its start-editing notification is posted here for the same reason.
    if (m_zones) {
        updateZonesValueRanges();
        if (m_variableConfiguration)
            m_variableConfiguration->postStartEditingNotification(m_zones);
    }
    // Only the sheet's interface has the name editor; there a clicked zone stays highlighted while
    // its name is edited.
    if (m_zoneNameEditorContainer)
        bar.preferences().setPermanentlyHighlightClickedRange(true);
    updateHeartRateSettings();
}

void ZonesViewController::setZones(const TarvikDocumentZones::Ref& zones)
{
    // The order matters. The old set is finished and unobserved and its ranges are dropped before
    // m_zones changes, so the observer is removed from the set it was added to. Setting the same
    // set again posts finished and then start for it.
    if (m_zones && m_variableConfiguration)
        m_variableConfiguration->postFinishedEditingNotification(m_zones);
    removeZonesObserver();
    clearZonesValueRanges();
    m_zones = zones;
    updateZonesValueRanges();
    addZonesObserver();
    updateHeartRateSettings();
    if (m_zones && m_variableConfiguration)
        m_variableConfiguration->postStartEditingNotification(m_zones);
}

void ZonesViewController::addZonesObserver()
{
    // This and removeZonesObserver act on the current m_zones, so they must bracket every change
    // of it.
    if (m_zones)
        m_zones->addObserver(this, kZonesOptionsKey, ObservingOptionNew, kZonesViewControllerZonesOptionContext);
}

void ZonesViewController::removeZonesObserver()
{
    if (m_zones)
        m_zones->removeObserver(this, kZonesOptionsKey, kZonesViewControllerZonesOptionContext);
}

void ZonesViewController::addObserversForValueRange(QZValueRange& range)
{
    range.addObserver(this, kZonesRangeMaxValueKey, ObservingOptionNew, kZonesViewControllerMaxValueContext);
    range.addObserver(this, kZonesRangeColorKey, ObservingOptionNew, kZonesViewControllerColorContext);
}

void ZonesViewController::removeObserversForValueRange(QZValueRange& range)
{
    range.removeObserver(this, kZonesRangeMaxValueKey, kZonesViewControllerMaxValueContext);
    range.removeObserver(this, kZonesRangeColorKey, kZonesViewControllerColorContext);
}

void ZonesViewController::clearZonesValueRanges()
{
    // Each range stops being observed before it is released.
    for (const QZValueRangeRef& range : m_valueRanges)
        removeObserversForValueRange(*range);
    m_valueRanges.clear();
    hideNameEditor();
    m_nameEditingZone = nullptr;
}

void ZonesViewController::updateZonesValueRanges()
{
    clearZonesValueRanges();
    QZValueRangesView* bar = m_valueRangesView.data();
    // With no set or no bar, any bar is emptied and m_valueRanges stays empty.
    if (!m_zones || !bar) {
        if (bar)
            bar->clear();
        return;
    }
    // Hidden zones get no range, so a set of 10 items with 5 visible shows 5 ranges.
    for (const TarvikDocumentZone::Ref& zone : m_zones->items()) {
        if (!zone || !zone->visible())
            continue;
        // The top zone is open upwards, whatever bound it keeps for a larger set.
        const double maxValue = zone->topZone() ? std::numeric_limits<double>::quiet_NaN() : zone->maxValue();
        QZValueRangeRef range =
            QZValueRange::valueRangeWithName(zone->name(), maxValue, zone->color(), QVariant::fromValue(ObjectRef(zone)));
        addObserversForValueRange(*range);
        m_valueRanges.push_back(std::move(range));
    }
    // Only non-negative values are offered when the set mirrors negatives or does not allow them.
    const bool positiveOnly = m_zones->mirrorNegativeValues() || !m_zones->allowsNegativeValues();
    bar->setRanges(m_valueRanges, m_zones->valueIsInteger(), m_zones->minimumDifference(), positiveOnly, true);
    // The heart-rate controls follow the kind of the set now shown.
    updateHeartRateSettings();
}

void ZonesViewController::updateHeartRateSettings()
{
    if (View* settings = m_heartRateSettingsView.data())
        settings->setHidden(heartRateSettingsHidden());
    SegmentedControl* matrix = m_optionMatrix.data();
    // The segment index is the option value; the control is left alone for sets that are not heart
    // rate.
    if (matrix && m_zones && !heartRateSettingsHidden())
        matrix->setSelectedSegment(int(m_zones->zonesOptions()));
}

void ZonesViewController::updateAll()
{
    if (QZValueRangesView* bar = m_valueRangesView.data())
        bar->updateAll();
}

TarvikDocumentZone::Ref ZonesViewController::zoneOfRange(const QZValueRange& range)
{
    // Null when the represented object is not a TarvikDocumentZone.
    return std::dynamic_pointer_cast<TarvikDocumentZone>(range.representedObject().value<ObjectRef>());
}

void ZonesViewController::observeValueForKeyPath(const QString&, Object* object, const KeyValueChange&, const void* context)
{
    if (context == kZonesViewControllerZonesOptionContext) {
        // An option change re-expresses every bound, so the ranges are rebuilt from the zones
        // rather than patched.
        updateZonesValueRanges();
        return;
    }
    auto* range = dynamic_cast<QZValueRange*>(object);
    const TarvikDocumentZone::Ref zone = range ? zoneOfRange(*range) : nullptr;
    if (!zone)
        return;
    // A dragged bound is written to the zone and announced with the whole set; a color change is
    // written without a notification.
    if (context == kZonesViewControllerMaxValueContext) {
        zone->setMaxValue(range->maxValue());
        if (m_variableConfiguration)
            m_variableConfiguration->postDidChangeZonesNotificationWithZones(m_zones);
    } else if (context == kZonesViewControllerColorContext) {
        zone->setColor(range->color());
    }
}

// ---- name editor ----

void ZonesViewController::makeNameEditorVisibleWithZone(const TarvikDocumentZone::Ref& zone)
{
    TextField* field = m_zoneNameField.data();
    View* container = m_zoneNameEditorContainer.data();
    // In the popover interface, which has no name editor, the outlets are null and nothing
    // happens.
    if (!zone || !field || !container)
        return;
    // While the flag is set, the field is getting its text and focus, and applyZoneNameOnEnter
    // ignores any action this triggers, so the editor does not apply and close at once.
    m_settingUpNameField = true;
    m_nameEditingZone = zone;
    field->setStringValue(zone->name());
    container->setHidden(false);
    if (Window* window = field->window())
        window->makeFirstResponder(field);
    m_settingUpNameField = false;
}

void ZonesViewController::hideNameEditor()
{
    const bool wasNaming = m_nameEditingZone != nullptr;
    m_nameEditingZone = nullptr;
    // Hides the container only when a zone was being named or it is still visible.
    if (View* container = m_zoneNameEditorContainer.data(); container && (wasNaming || !container->isHidden()))
        container->setHidden(true);
}

void ZonesViewController::applyZoneNameAndHide()
{
    // Copied because hideNameEditor clears the member.
    const TarvikDocumentZone::Ref zone = m_nameEditingZone;
    TextField* field = m_zoneNameField.data();
    if (zone && field) {
        // The typed text, also when the field is still editing it.
        field->commitEditing();
        const QString name = field->stringValue();
        zone->setName(name);
        // The matching range is renamed too, so the bar shows the name without a rebuild.
        for (const QZValueRangeRef& range : m_valueRanges)
            if (zoneOfRange(*range) == zone)
                range->setName(name);
    }
    hideNameEditor();
}

void ZonesViewController::applyZoneName(const ActionArgument&)
{
    applyZoneNameAndHide();
}

void ZonesViewController::applyZoneNameOnEnter(const ActionArgument&)
{
    if (!m_settingUpNameField)
        applyZoneNameAndHide();
}

QString ZonesViewController::QZValueRangesViewNeedsTextForRange(QZValueRangesView&, QZValueRange& range)
{
    const TarvikDocumentZone::Ref zone = zoneOfRange(range);
    if (!zone)
        return QString();
    // The text describes the range's upper bound, in nautical form when the sheet's activity type
    // or the popover's argument asked for it.
    return zone->descriptionOfValue(range.maxValue(), m_useNauticalUnits ? TarvikZonesTextNautical : 0);
}

void ZonesViewController::QZValueRangesViewDidClickRange(QZValueRangesView&, QZValueRange* range)
{
    // A click on no range commits a pending name and closes the editor.
    if (!range) {
        if (m_nameEditingZone)
            applyZoneNameAndHide();
        return;
    }
    // Without the name editor a click on a range does nothing.
    if (m_zoneNameEditorContainer)
        makeNameEditorVisibleWithZone(zoneOfRange(*range));
}

// ---- heart-rate options ----

void ZonesViewController::setNewHRZonesOption(qint64 option)
{
    // A value outside TarvikZonesOptionPercentOfMaximum to TarvikZonesOptionAbsolute, such as -1,
    // changes nothing.
    if (!m_zones || option < TarvikZonesOptionPercentOfMaximum || option > TarvikZonesOptionAbsolute)
        return;
    TarvikAthleteWeightHistoryItem::Ref today;
    // The athlete's entry for today; without an athlete the conversion gets a null entry.
    if (m_athlete)
        today = m_athlete->historyItemForDate(Date::now(), true);
    // If the conversion changes zonesOptions, the observation rebuilds the ranges.
    m_zones->convertHeartrateZonesToOption(option, today.get());
}

void ZonesViewController::changeHeartRateOption(const ActionArgument&)
{
    // The selected segment index is taken as the option, the reverse of updateHeartRateSettings.
    if (SegmentedControl* matrix = m_optionMatrix.data())
        setNewHRZonesOption(matrix->selectedSegment());
}

void ZonesViewController::setPercentHRMaxZonesOption(const ActionArgument&)
{
    setNewHRZonesOption(TarvikZonesOptionPercentOfMaximum);
}

void ZonesViewController::setPercentHRReserveZonesOption(const ActionArgument&)
{
    setNewHRZonesOption(TarvikZonesOptionPercentOfReserve);
}

void ZonesViewController::setAbsoluteHRZonesOption(const ActionArgument&)
{
    setNewHRZonesOption(TarvikZonesOptionAbsolute);
}

bool ZonesViewController::validateMenuItem(MenuItem& item)
{
    const qint64 option = heartRateOptionOfAction(item.action());
    // Only the three heart-rate items get a state: on for the set's current option, off otherwise
    // or with no set. Every item stays enabled.
    if (option >= 0)
        item.setState(m_zones && m_zones->zonesOptions() == option ? ControlStateValueOn : ControlStateValueOff);
    return true;
}

void ZonesViewController::done(const ActionArgument&)
{
    // Done in the popover closes it; the set already holds every edit.
    disconnectAndClose();
}

std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(
    const QString& nibName, const TarvikAthlete* athlete, std::shared_ptr<TarvikDocumentZones> zones,
    std::shared_ptr<TarvikDocumentVariableConfiguration> variableConfiguration, bool useNauticalUnits)
{
    auto controller =
        std::make_unique<ZonesViewController>(nibName, athlete, std::move(zones), std::move(variableConfiguration));
    // The units are set on the controller before it is returned to the chart manager.
    controller->setUseNauticalUnits(useNauticalUnits);
    return controller;
}
