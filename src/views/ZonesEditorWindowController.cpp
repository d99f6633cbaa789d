/*
 * Runs the zones sheet. The constructor fills an array controller with the zone sets of the
 * configuration item that applies to the activity. windowDidLoad embeds a ZonesViewController in
 * the container and starts observing the list's selection, and each selection change hands the
 * chosen set to that editor through updateZones. The slider writes its number of zones straight
 * into the selected set, while a change of the shared unit options only redraws the embedded
 * editor. The destructor removes both observations and releases the embedded editor before the
 * remaining members are destroyed.
 */
#include "src/views/ZonesEditorWindowController.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/views/ZonesViewController.h"

using namespace platform;

namespace {

// The key paths observed: unitOptions on the shared preferences and selectionIndex on the array
// controller of the sets.
const QString kZonesEditorUnitOptionsKey = QStringLiteral("unitOptions");
const QString kZonesEditorSelectionIndexKey = QStringLiteral("selectionIndex");

// Null without an activity or when its type is not a TarvikActivityType; callers then use
// non-nautical units and an empty category or type name.
std::shared_ptr<TarvikActivityType> zonesEditorActivityType(const Activity* activity)
{
    return activity ? std::dynamic_pointer_cast<TarvikActivityType>(activity->activityType()) : nullptr;
}

} // namespace

const ActionTable& ZonesEditorWindowController::staticActionTable()
{
    using Self = ZonesEditorWindowController;
    // Built once and shared by all instances; it inherits BaseSheetController's actions and adds
    // the two that Done and the slider name in loadWindow.
    static const ActionTable table = ActionTableBuilder<Self>(&BaseSheetController::staticActionTable())
                                         .action(QStringLiteral("done:"), &Self::done)
                                         .action(QStringLiteral("numberOfZonesChanged:"), &Self::numberOfZonesChanged)
                                         .build();
    return table;
}

ZonesEditorWindowController::ZonesEditorWindowController(TarvikData::Ref data, Ref<Activity> activity, Document* document)
    : BaseSheetController(QStringLiteral("ZonesEditor"), document),
      m_tarvikData(std::move(data)),
      m_activity(std::move(activity)),
      m_zonesController(std::make_shared<ArrayController>())
{
    // With the table's ban on empty selection, a set stays selected whenever the list has any.
    m_zonesController->setAvoidsEmptySelection(true);
    // Without a configuration item the controller stays empty: the list shows nothing, the editor
    // gets a null set and the slider is disabled.
    if (const TarvikDocumentZonesPreferences::Ref zones = zonesPreferences())
        m_zonesController->setContent({zones->zones().begin(), zones->zones().end()});
    // Kept for the controller's whole life and removed in the destructor with the same key and
    // context.
    AppPreferences::sharedPreferences().addObserver(this, kZonesEditorUnitOptionsKey, ObservingOptionNew,
                                                    kZonesEditorWindowControllerUnitOptionsChangeContext);
}

ZonesEditorWindowController::~ZonesEditorWindowController()
{
    AppPreferences::sharedPreferences().removeObserver(this, kZonesEditorUnitOptionsKey,
                                                       kZonesEditorWindowControllerUnitOptionsChangeContext);
    // The selection is observed only from windowDidLoad on, so the flag keeps a sheet that never
    // loaded from removing an observer it never added.
    if (m_observingSelection)
        m_zonesController->removeObserver(this, kZonesEditorSelectionIndexKey,
                                          kZonesEditorWindowControllerZonesSelectionChangeContext);
    // The editor ends editing of its set while the document's objects are still there.
    m_zonesViewController.reset();
}

TarvikDocumentVariableConfiguration* ZonesEditorWindowController::variableConfiguration() const
{
    // Null when there is no data or the data has no preferences.
    TarvikDocumentPreferences* preferences = m_tarvikData ? m_tarvikData->preferences() : nullptr;
    return preferences ? preferences->variableConfiguration().get() : nullptr;
}

TarvikDocumentZonesPreferences::Ref ZonesEditorWindowController::zonesPreferences() const
{
    TarvikDocumentVariableConfiguration* configuration = variableConfiguration();
    // Null when there is no configuration or no item applies to the activity.
    const auto item = configuration ? configuration->configurationForActivity(m_activity.get()) : nullptr;
    return item ? item->zonesConfiguration() : nullptr;
}

QString ZonesEditorWindowController::heading() const
{
    TarvikDocumentVariableConfiguration* configuration = variableConfiguration();
    if (!configuration)
        return QString();
    // If the lookup leaves the kind at -1, the switch falls to its default and the heading is
    // empty.
    int kind = -1;
    configuration->configurationForActivity(m_activity.get(), &kind);
    const auto type = zonesEditorActivityType(m_activity.get());
    switch (kind) {
    case TarvikConfigurationKindDefault: return localized(QStringLiteral("UI:Zones"));
    case TarvikConfigurationKindCategory:
        // Without an activity type the quoted name is empty, e.g. Zones for Category "".
        return localizedFormat(QStringLiteral("UI:Zones for Category \"%@\""), type ? type->localizedCategory() : QString());
    case TarvikConfigurationKindActivityType:
        return localizedFormat(QStringLiteral("UI:Zones for \"%@\" activities"), type ? type->localizedName() : QString());
    default: return QString();
    }
}

void ZonesEditorWindowController::windowDidLoad()
{
    BaseSheetController::windowDidLoad();
    // The observer is added before the editor exists; updateZones returns early while
    // m_zonesViewController is null, so a selection change in between is ignored.
    m_zonesController->addObserver(this, kZonesEditorSelectionIndexKey, ObservingOptionNew,
                                   kZonesEditorWindowControllerZonesSelectionChangeContext);
    m_observingSelection = true;
    TarvikDocumentVariableConfiguration* configuration = variableConfiguration();
    // No set is given here; updateZones at the end supplies the selected one. The configuration is
    // passed as a shared pointer through shared_from_this so the editor can post its editing
    // notifications.
    m_zonesViewController = std::make_unique<ZonesViewController>(
        ZonesViewController::kRangesViewNibName, m_tarvikData ? m_tarvikData->athlete() : nullptr, nullptr,
        configuration ? std::static_pointer_cast<TarvikDocumentVariableConfiguration>(configuration->shared_from_this())
                      : nullptr);
    View* container = m_zonesViewContainer.data();
    View* zonesView = m_zonesViewController->view();
    // The editor's view fills the container and follows its size.
    zonesView->setFrame(container->bounds());
    zonesView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    container->addSubview(zonesView);
    if (TextField* heading = m_headingField.data())
        heading->setStringValue(this->heading());
    // Shows the set that is selected when the window loads.
    updateZones(false);
}

TarvikDocumentZones::Ref ZonesEditorWindowController::selectedZones() const
{
    const QList<ObjectRef> selected = m_zonesController->selectedObjects();
    // The first selected object; null when nothing is selected or when it is not a
    // TarvikDocumentZones.
    return selected.isEmpty() ? nullptr : std::dynamic_pointer_cast<TarvikDocumentZones>(selected.first());
}

void ZonesEditorWindowController::updateZones(bool)
{
    if (!m_zonesViewController)
        return;
    const TarvikDocumentZones::Ref zones = selectedZones();
    // The units first: the bar asks for its texts while it takes the set.
    const auto type = zonesEditorActivityType(m_activity.get());
    m_zonesViewController->setUseNauticalUnits(type && type->usesNauticalUnits());
    m_zonesViewController->setZones(zones);
    // Without a set the slider and the label show 0 and the slider is disabled.
    const qint64 count = zones ? zones->numberOfZones() : 0;
    if (Slider* slider = m_numberOfZonesSlider.data()) {
        slider->setIntegerValue(count);
        slider->setEnabled(zones != nullptr);
    }
    if (TextField* label = m_numberOfZonesLabel.data())
        label->setIntegerValue(count);
}

void ZonesEditorWindowController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    // The context pointer, not the key path, chooses the reaction.
    if (context == kZonesEditorWindowControllerZonesSelectionChangeContext)
        updateZones(true);
    else if (context == kZonesEditorWindowControllerUnitOptionsChangeContext && m_zonesViewController)
        m_zonesViewController->updateAll();
}

void ZonesEditorWindowController::numberOfZonesChanged(const ActionArgument&)
{
    const TarvikDocumentZones::Ref zones = selectedZones();
    Slider* slider = m_numberOfZonesSlider.data();
    if (!zones || !slider)
        return;
    // The slider gives a double, which is rounded to whole zones: 5.6 becomes 6.
    const qint64 count = qRound64(slider->doubleValue());
    // Only a real change is written, so repeated actions at the same value during a drag leave the
    // set alone.
    if (count != zones->numberOfZones()) {
        zones->setNumberOfZones(count);
        // The set keeps its own limits; the slider and label show what it took.
        updateZones(true);
    }
}

void ZonesEditorWindowController::done(const ActionArgument&)
{
    // Taking first responder for the window itself pulls it from any field in the sheet before the
    // sheet closes.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(sheet);
    endSheetWithReturnCode(1);
}

void ZonesEditorWindowController::didEndSheetWithReturnCode(long)
{
    // The delegate hears of every close whatever the return code; without a delegate nothing
    // happens.
    if (m_editorDelegate)
        m_editorDelegate->zonesEditorWindowControllerDidClose(*this);
}
