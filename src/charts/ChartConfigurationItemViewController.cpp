/*
 * Drives the popover that edits one chart series' configuration item. loadView has
 * ChartConfigurationItemInterface build the view and fill the outlets, and viewDidLoad then runs
 * awakeFromNib. That pass fills the display menu, hides or shrinks the rows that the flags and
 * chart type rule out, repositions the zones link and binds the y-axis fields. Controls made by
 * the builder reach this controller's methods by selector name through the action table. Recorded
 * bindings are dropped in the destructor, and a removal request goes to the delegate before the
 * popover closes.
 */
#include "src/charts/ChartConfigurationItemViewController.h"

#include "framework/chart/QZChartArea.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/common/ChartTypes.h"
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "src/charts/ChartConfigurationItemInterface.h"
#include "src/core/library/TarvikDocumentChartPreferences.h"

#include <cmath>

using namespace platform;

namespace {

// The series' y value types that decide how the axis limits read.
constexpr int kChartConfigurationYValueInteger = 1;
constexpr int kChartConfigurationYValueGradient = 2;
constexpr int kChartConfigurationYValueTime = 3;
// With this type both axis fields are disabled and left unbound; any type not listed here,
// including 0 when there is no series, gets a plain decimal formatter with 2 fraction digits.
constexpr int kChartConfigurationYValueNoLimits = 4;

// The popover's gap between the zones check box and its link.
constexpr double kChartConfigurationZonesLinkGap = 4.0;

// Top edge of a view within its parent, since y grows upward in these layouts.
double controlTop(const View& view)
{
    return view.frame().y() + view.frame().height();
}

// Axis limits as plain numbers; an unreadable entry clears the limit instead of being refused.
class AxisLimitFormatter : public Formatter {
public:
    // Uses the decimal style, with 0 fraction digits for integer series and 2 for every other
    // type.
    explicit AxisLimitFormatter(int maximumFractionDigits)
    {
        m_number.setIgnoreInvalidValues(true);
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(maximumFractionDigits);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_number.stringForObjectValue(value); }
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};

} // namespace

const ActionTable& ChartConfigurationItemViewController::staticActionTable()
{
    using Self = ChartConfigurationItemViewController;
    // Chains to the base table so inherited actions still resolve. These selector strings must
    // match the ones the layout builder and displayTypeMenu give their controls, or those clicks
    // reach no method.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("done:"), &Self::done)
                                         .action(QStringLiteral("remove:"), &Self::remove)
                                         .action(QStringLiteral("configureZones:"), &Self::configureZones)
                                         .action(QStringLiteral("setBarDisplayValue:"), &Self::setBarDisplayValue)
                                         .action(QStringLiteral("setLineDisplayValue:"), &Self::setLineDisplayValue)
                                         .action(QStringLiteral("setDotDisplayValue:"), &Self::setDotDisplayValue)
                                         .build();
    return table;
}

// Builds the flags object from the item and both preferences; the layout builder later binds
// controls to it.
ChartConfigurationItemViewController::ChartConfigurationItemViewController(
    std::shared_ptr<QZChartSeries> series, TarvikDocumentChartConfigurationItem::Ref configurationItem,
    std::shared_ptr<TarvikDocumentBaseChartPreferences> chartPreferences,
    TarvikDocumentZonesPreferences::Ref zonesPreferences, bool hideRemoveButton, bool renameLineAverage,
    const QString& nibName)
    : m_series(std::move(series)),
      m_configurationItem(std::move(configurationItem)),
      m_chartPreferences(std::move(chartPreferences)),
      m_zonesPreferences(std::move(zonesPreferences)),
      m_flags(std::make_shared<ChartConfigurationItemViewFlags>(m_configurationItem, m_chartPreferences,
                                                                m_zonesPreferences, false)),
      m_nibName(nibName),
      m_removeButtonHidden(hideRemoveButton),
      m_renameLineAverage(renameLineAverage)
{
}

ChartConfigurationItemViewController::~ChartConfigurationItemViewController()
{
    unbindControls();
}

// Called from the destructor. The axis fields are bound outside boundControls, so they are unbound
// on their own; every other recorded control loses each binding it exposes, and the list is then
// emptied.
void ChartConfigurationItemViewController::unbindControls()
{
    // A view destroyed with its window took its controls and their bindings along.
    if (!isViewLoaded()) {
        m_outlets = ChartConfigurationItemOutlets();
        return;
    }
    if (m_outlets.itemController && m_outlets.yAxisMinValueField && m_outlets.yAxisMaxValueField) {
        m_outlets.yAxisMinValueField->unbind(BindingName::Value);
        m_outlets.yAxisMaxValueField->unbind(BindingName::Value);
    }
    for (Control* control : m_outlets.boundControls)
        for (const QString& binding : control->exposedBindings())
            control->unbind(binding);
    m_outlets.boundControls.clear();
}

void ChartConfigurationItemViewController::setOwnedDelegate(
    std::unique_ptr<ChartConfigurationItemViewControllerDelegate> delegate)
{
    // The controller owns the delegate given here and points m_delegate at it; a later call
    // releases the previous one.
    m_ownedDelegate = std::move(delegate);
    m_delegate = m_ownedDelegate.get();
}

void ChartConfigurationItemViewController::setGroupByControlsHidden(bool hidden)
{
    m_flags->setGroupByControlsHidden(hidden);
}

QZChartArea* ChartConfigurationItemViewController::alternateViewControllerTarget() const
{
    // Null once the area has been destroyed, or when the stored object is not a chart area.
    return dynamic_cast<QZChartArea*>(m_alternateViewControllerTarget.lock().get());
}

void ChartConfigurationItemViewController::setRequestAlternateViewControllerTarget(QZChartArea* area)
{
    // Weakly: the area may be rebuilt while the popover is open.
    m_alternateViewControllerTarget = area ? area->weak_from_this() : std::weak_ptr<Object>();
}

// ---- actions ------------------------------------------------------------------------------------

void ChartConfigurationItemViewController::done(const ActionArgument&)
{
    disconnectAndClose();
}

void ChartConfigurationItemViewController::remove(const ActionArgument&)
{
    // The window controller is told first, then the delegate is asked to remove the series, and
    // only after that does the popover close.
    if (QZShapeWindowController* controller = windowController())
        controller->willCloseAndRemoveDelegate();
    if (m_delegate)
        m_delegate->chartConfigurationItemViewControllerRequestsRemoval(*this);
    disconnectAndClose();
}

void ChartConfigurationItemViewController::configureZones(const ActionArgument&)
{
    // Does nothing when no area was set or when it has since been destroyed.
    if (QZChartArea* area = alternateViewControllerTarget())
        area->requestAlternateViewControllerForSeries(m_series);
}

void ChartConfigurationItemViewController::setDisplayValueFromMenuItem(int displayType, const ActionArgument& sender)
{
    // The menu item's tag carries the value type, as set in displayTypeMenu; a sender that is not
    // a menu item is ignored.
    if (const MenuItem* item = sender.senderAs<MenuItem>())
        setDisplayType(displayType, item->tag());
}

void ChartConfigurationItemViewController::setBarDisplayValue(const ActionArgument& sender)
{
    setDisplayValueFromMenuItem(PVChartDisplayTypeBar, sender);
}

void ChartConfigurationItemViewController::setLineDisplayValue(const ActionArgument& sender)
{
    setDisplayValueFromMenuItem(PVChartDisplayTypeLine, sender);
}

void ChartConfigurationItemViewController::setDotDisplayValue(const ActionArgument& sender)
{
    setDisplayValueFromMenuItem(PVChartDisplayTypeDot, sender);
}

// Writes both types to the item and retitles the popup; without an item, nothing changes.
void ChartConfigurationItemViewController::setDisplayType(int displayType, int valueType)
{
    if (!m_configurationItem)
        return;
    m_configurationItem->setDisplayType(displayType);
    m_configurationItem->setValueType(valueType);
    updateDisplayPopupButtonTitle();
}

// ---- display menu -------------------------------------------------------------------------------

QString ChartConfigurationItemViewController::titleForDisplayType(int displayType, int valueType) const
{
    // With renaming on, an average shown as a line or dots is titled with the Value name instead
    // of the average's own name; bars always keep the value type's name.
    const bool valueName = m_renameLineAverage && valueType == PVChartValueTypeAverage &&
                           (displayType == PVChartDisplayTypeLine || displayType == PVChartDisplayTypeDot);
    return localizedFormat(QStringLiteral("UI-CCONFIG-DTVT:%@%@%@"), PVLocalizedNameForChartDisplayType(displayType),
                           localized(QStringLiteral("UI-CCONFIG-DTVT-SEP: - ")),
                           valueName ? localized(QStringLiteral("CVT:Value")) : PVLocalizedNameForChartValueType(valueType));
}

std::shared_ptr<Menu> ChartConfigurationItemViewController::displayTypeMenu()
{
    auto menu = std::make_shared<Menu>();
    // Without preferences or an item, the menu stays empty.
    if (!m_chartPreferences || !m_configurationItem)
        return menu;
    // An empty optional means no restriction, so every listed value type is offered.
    const std::optional<QSet<int>> allowed =
        m_chartPreferences->allowedValueTypesForChartType(m_configurationItem->chartType());
    const auto addGroup = [&](int displayType, const std::optional<TarvikDocumentBaseChartPreferences::ValueTypeList>& types,
                              const QString& action) {
        // Only a group that starts on an empty menu omits the separator; any other group inserts
        // one just before its first accepted entry, so a group whose entries are all filtered out
        // adds nothing. For example, if the bar group adds nothing, the line group starts on an
        // empty menu and gets no separator.
        bool separated = menu->numberOfItems() == 0;
        for (const auto& entry : types.value_or(TarvikDocumentBaseChartPreferences::ValueTypeList())) {
            if (!entry || (allowed && !allowed->contains(entry->type())))
                continue;
            // An empty group sets nothing off.
            if (!separated) {
                menu->addItem(MenuItem::separatorItem());
                separated = true;
            }
            auto item = std::make_shared<MenuItem>(titleForDisplayType(displayType, entry->type()), action, QString());
            item->setTarget(this);
            item->setTag(entry->type());
            menu->addItem(item);
        }
    };
    // Athlete items get no bar group, and dots reuse the line value types only when the
    // preferences support dots.
    if (m_configurationItem->kind() != TarvikChartItemKindAthlete)
        addGroup(PVChartDisplayTypeBar, m_chartPreferences->chartValueTypesForBars(), QStringLiteral("setBarDisplayValue:"));
    addGroup(PVChartDisplayTypeLine, m_chartPreferences->chartValueTypesForLines(), QStringLiteral("setLineDisplayValue:"));
    if (m_chartPreferences->supportsDisplayType(PVChartDisplayTypeDot))
        addGroup(PVChartDisplayTypeDot, m_chartPreferences->chartValueTypesForLines(), QStringLiteral("setDotDisplayValue:"));
    return menu;
}

void ChartConfigurationItemViewController::updateDisplayPopupButtonTitle()
{
    if (m_outlets.displayPopupButton && m_configurationItem)
        m_outlets.displayPopupButton->setTitle(
            titleForDisplayType(m_configurationItem->displayType(), m_configurationItem->valueType()));
}

// ---- preparing the view -------------------------------------------------------------------------

void ChartConfigurationItemViewController::loadView()
{
    // The builder fills m_outlets, and awakeFromNib relies on those outlets.
    setView(ChartConfigurationItemInterface::build(*this, m_outlets));
}

void ChartConfigurationItemViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    // Runs after the base setup, once the outlets are filled.
    awakeFromNib();
}

// Subviews follow the masks the builder gave them, so top rows move with the top edge while bottom
// rows stay put; a negative delta shrinks the view.
void ChartConfigurationItemViewController::adjustViewHeight(double delta)
{
    QRectF frame = view()->frame();
    frame.setHeight(frame.height() + delta);
    view()->setFrame(frame);
}

void ChartConfigurationItemViewController::awakeFromNib()
{
    const auto* activityPreferences = dynamic_cast<const TarvikDocumentChartPreferences*>(m_chartPreferences.get());
    // One tick per index: a range of 0 to 4 gives 5 ticks.
    if (activityPreferences && m_outlets.barSplitSlider)
        m_outlets.barSplitSlider->setNumberOfTickMarks(
            int(activityPreferences->maximumBarSplitIndex() - activityPreferences->minimumBarSplitIndex() + 1));
    if (m_outlets.displayPopupButton) {
        m_outlets.displayPopupButton->setMenu(displayTypeMenu());
        updateDisplayPopupButtonTitle();
    }
    // Hiding the gear row shrinks the view by the distance between the average and gear tops, 28
    // points in the default layout where the two are neighbours, so the rows above slide down into
    // the freed space. Without an average box, the row is only hidden.
    if (m_outlets.gearChangeEventsCheckBox && !m_showGearChangeEventCheckBox) {
        if (m_outlets.averageCheckBox)
            adjustViewHeight(-(controlTop(*m_outlets.averageCheckBox) - controlTop(*m_outlets.gearChangeEventsCheckBox)));
        m_outlets.gearChangeEventsCheckBox->setHidden(true);
    }
    const int chartType = m_configurationItem ? m_configurationItem->chartType() : -1;
    if (m_outlets.zonesCheckBox) {
        // The box is sized to its title, and the link is moved to 4 points past the box's right
        // edge while keeping its own y.
        m_outlets.zonesCheckBox->sizeToFit();
        if (m_outlets.zonesLinkButton) {
            const QRectF box = m_outlets.zonesCheckBox->frame();
            m_outlets.zonesLinkButton->setFrameOrigin(
                QPointF(box.x() + box.width() + kChartConfigurationZonesLinkGap, m_outlets.zonesLinkButton->frame().y()));
        }
    } else if (m_outlets.zonesLinkButton) {
        // In layouts with only the link, gear charts hide it; otherwise it is sized to its title.
        if (chartType == PVChartTypeGears)
            m_outlets.zonesLinkButton->setHidden(true);
        else
            m_outlets.zonesLinkButton->sizeToFit();
    }
    // Gear charts disable the first legend segment, the one labelled Bounds.
    if (chartType == PVChartTypeGears && m_outlets.zonesLegendMatrix)
        m_outlets.zonesLegendMatrix->setEnabled(false, 0);
    // Only the history layout provides all seven of these outlets.
    if (m_outlets.historyGroupingLabel && m_outlets.historySmoothingLabel && m_outlets.historySmoothingSlider && m_outlets.historyForecastLabel &&
        m_outlets.historyForecastField && m_outlets.historyForecastStepper && m_outlets.historyForecastDaysLabel) {
        const double change = setupHistoryControls();
        if (change != 0)
            adjustViewHeight(change);
    }
    if (m_outlets.itemController && m_outlets.yAxisMinValueField && m_outlets.yAxisMaxValueField)
        setupYAxisMinMaxValueFields();
}

// Returns the height change for hidden history rows. In the history layout the three labels sit at
// 134, 78 and 50. Hiding grouping gives -56, the grouping and stacking rows; hiding smoothing or
// forecast gives -28 each, so all three hidden give -112.
double ChartConfigurationItemViewController::setupHistoryControls()
{
    if (!m_outlets.historyGroupingLabel || !m_outlets.historySmoothingLabel || !m_outlets.historyForecastLabel)
        return 0;
    const double groupingY = m_outlets.historyGroupingLabel->frame().y();
    const double smoothingY = m_outlets.historySmoothingLabel->frame().y();
    const double forecastY = m_outlets.historyForecastLabel->frame().y();
    const double smoothingToForecast = smoothingY - forecastY;
    double change = 0;
    if (m_flags->historyGroupControlsHidden())
        change = -std::trunc(groupingY - smoothingY);
    if (m_flags->historySmoothingControlsHidden())
        change -= smoothingToForecast;
    if (m_flags->historyForecastControlsHidden())
        change -= smoothingToForecast;
    return change;
}

void ChartConfigurationItemViewController::setupYAxisMinMaxValueFields()
{
    if (!m_outlets.itemController || !m_outlets.yAxisMinValueField || !m_outlets.yAxisMaxValueField)
        return;
    const int yValueType = m_series ? m_series->yValueType() : 0;
    // No limits: both fields are disabled and never bound.
    if (yValueType == kChartConfigurationYValueNoLimits) {
        m_outlets.yAxisMinValueField->setEnabled(false);
        m_outlets.yAxisMaxValueField->setEnabled(false);
        return;
    }
    QVariantMap options;
    // An empty limit, or no selection, shows the localized Auto text.
    const QString automatic = localized(QStringLiteral("CYMM:Auto"));
    options.insert(BindingOption::NoSelectionPlaceholder, automatic);
    options.insert(BindingOption::NullPlaceholder, automatic);
    // Gradient and time series are read through value transformers instead of a number formatter.
    if (yValueType == kChartConfigurationYValueGradient)
        options.insert(BindingOption::ValueTransformer, QVariant::fromValue(std::shared_ptr<ValueTransformer>(
                                                            std::make_shared<GradientValueTransformer>())));
    else if (yValueType == kChartConfigurationYValueTime)
        options.insert(BindingOption::ValueTransformer, QVariant::fromValue(std::shared_ptr<ValueTransformer>(
                                                            std::make_shared<TimeIntervalValueTransformer>())));
    // The formatter goes first: setting it redraws the field, which would drop a bound placeholder.
    if (yValueType != kChartConfigurationYValueGradient && yValueType != kChartConfigurationYValueTime) {
        // Integer series show whole numbers; every other type shows up to two decimals.
        const int fractionDigits = yValueType == kChartConfigurationYValueInteger ? 0 : 2;
        m_outlets.yAxisMinValueField->setFormatter(std::make_shared<AxisLimitFormatter>(fractionDigits));
        m_outlets.yAxisMaxValueField->setFormatter(std::make_shared<AxisLimitFormatter>(fractionDigits));
    }
    // Bound through itemController, whose content is the configuration item, so both fields edit
    // that item's limits using the same options.
    m_outlets.yAxisMinValueField->bind(BindingName::Value, m_outlets.itemController,
                                       QStringLiteral("selection.minYAxisValue"), options);
    m_outlets.yAxisMaxValueField->bind(BindingName::Value, m_outlets.itemController,
                                       QStringLiteral("selection.maxYAxisValue"), options);
}
