#pragma once

#include "framework/chart/QZChartMainArea.h"
#include "framework/controls/QZShapeWindowController.h"
#include "src/charts/ChartConfigurationItemInterface.h"
#include "src/charts/ChartConfigurationItemViewFlags.h"

#include <memory>
#include <vector>

class QZChartArea;
class QZChartSeries;
class ChartConfigurationItemViewController;

namespace platform {
class Menu;
} // namespace platform

class ChartConfigurationItemViewControllerDelegate {
public:
    virtual ~ChartConfigurationItemViewControllerDelegate() = default;
    // Removes the popover's series and its item.
    virtual void chartConfigurationItemViewControllerRequestsRemoval(ChartConfigurationItemViewController& controller) = 0;
};

// The popover of a series button: edits the series' configuration item in place through
// bindings (the chart manager observes the item, so the chart follows every edit). The
// interface name picks one of the layouts by item kind and chart mode; a layout holds only the
// rows its kind uses, and a missing outlet skips the steps that need it.
class ChartConfigurationItemViewController : public QZShapeWindowViewController, public QZChartAreaAlternateRequesting {
    PLATFORM_ACTION_TABLE
public:
    ChartConfigurationItemViewController(std::shared_ptr<QZChartSeries> series,
                                         TarvikDocumentChartConfigurationItem::Ref configurationItem,
                                         std::shared_ptr<TarvikDocumentBaseChartPreferences> chartPreferences,
                                         TarvikDocumentZonesPreferences::Ref zonesPreferences, bool hideRemoveButton,
                                         bool renameLineAverage, const QString& nibName);
    ~ChartConfigurationItemViewController() override;

    const std::shared_ptr<QZChartSeries>& series() const { return m_series; }
    const TarvikDocumentChartConfigurationItem::Ref& configurationItem() const { return m_configurationItem; }
    const std::shared_ptr<TarvikDocumentBaseChartPreferences>& chartPreferences() const { return m_chartPreferences; }
    const TarvikDocumentZonesPreferences::Ref& zonesPreferences() const { return m_zonesPreferences; }
    const QString& nibName() const { return m_nibName; }
    bool removeButtonHidden() const { return m_removeButtonHidden; }
    bool renameLineAverage() const { return m_renameLineAverage; }
    ChartConfigurationItemViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ChartConfigurationItemViewControllerDelegate* delegate) { m_delegate = delegate; }
    // A delegate that lives as long as the popover.
    void setOwnedDelegate(std::unique_ptr<ChartConfigurationItemViewControllerDelegate> delegate);
    // Set before the view loads: they decide which rows the view keeps.
    bool showGearChangeEventCheckBox() const { return m_showGearChangeEventCheckBox; }
    void setShowGearChangeEventCheckBox(bool show) { m_showGearChangeEventCheckBox = show; }
    bool groupByControlsHidden() const { return m_flags->groupByControlsHidden(); }
    void setGroupByControlsHidden(bool hidden);
    // What the controls bind to besides the item.
    const std::shared_ptr<ChartConfigurationItemViewFlags>& flags() const { return m_flags; }

    // The chart area that can reopen the popover with the zone editor; not retained.
    QZChartArea* alternateViewControllerTarget() const;
    void setRequestAlternateViewControllerTarget(QZChartArea* area) override;

    // Actions.
    void done(const platform::ActionArgument& sender = nullptr);
    void remove(const platform::ActionArgument& sender = nullptr);
    void configureZones(const platform::ActionArgument& sender = nullptr);
    // Menu items of the display pop-up: their tag is the value type.
    void setBarDisplayValue(const platform::ActionArgument& sender);
    void setLineDisplayValue(const platform::ActionArgument& sender);
    void setDotDisplayValue(const platform::ActionArgument& sender);
    void setDisplayType(int displayType, int valueType);

    // The display-type menu: bar, line and dot groups of the allowed value types.
    std::shared_ptr<platform::Menu> displayTypeMenu();
    QString titleForDisplayType(int displayType, int valueType) const;
    void updateDisplayPopupButtonTitle();

    // The value types offered for the item's display type, and the item's place among them.
    TarvikDocumentBaseChartPreferences::ValueTypeList chartValueTypes() const { return m_flags->chartValueTypes(); }
    qsizetype valueTypeIndex() const { return m_flags->valueTypeIndex(); }
    void setValueTypeIndex(qsizetype index) { m_flags->setValueTypeIndex(index); }

    // The height change that the hidden history rows make.
    double setupHistoryControls();
    void setupYAxisMinMaxValueFields();

    // Outlets (null where the layout has no such control).
    platform::Slider* barSplitSlider() const { return m_outlets.barSplitSlider; }
    platform::PopUpButton* displayPopupButton() const { return m_outlets.displayPopupButton; }
    platform::Button* averageCheckBox() const { return m_outlets.averageCheckBox; }
    platform::Button* gearChangeEventsCheckBox() const { return m_outlets.gearChangeEventsCheckBox; }
    platform::Button* zonesCheckBox() const { return m_outlets.zonesCheckBox; }
    platform::Button* zonesLinkButton() const { return m_outlets.zonesLinkButton; }
    platform::SegmentedControl* zonesLegendMatrix() const { return m_outlets.zonesLegendMatrix; }
    platform::TextField* historyGroupingLabel() const { return m_outlets.historyGroupingLabel; }
    platform::TextField* historySmoothingLabel() const { return m_outlets.historySmoothingLabel; }
    platform::Slider* historySmoothingSlider() const { return m_outlets.historySmoothingSlider; }
    const std::shared_ptr<platform::ObjectController>& itemController() const { return m_outlets.itemController; }
    platform::TextField* yAxisMinValueField() const { return m_outlets.yAxisMinValueField; }
    platform::TextField* yAxisMaxValueField() const { return m_outlets.yAxisMaxValueField; }
    platform::TextField* historyForecastLabel() const { return m_outlets.historyForecastLabel; }
    platform::TextField* historyForecastField() const { return m_outlets.historyForecastField; }
    platform::Stepper* historyForecastStepper() const { return m_outlets.historyForecastStepper; }
    platform::TextField* historyForecastDaysLabel() const { return m_outlets.historyForecastDaysLabel; }
    platform::Button* removeButton() const { return m_outlets.removeButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void awakeFromNib();
    void adjustViewHeight(double delta);
    void setDisplayValueFromMenuItem(int displayType, const platform::ActionArgument& sender);
    void unbindControls();

    ChartConfigurationItemOutlets m_outlets;

    std::shared_ptr<QZChartSeries> m_series;
    TarvikDocumentChartConfigurationItem::Ref m_configurationItem;
    std::shared_ptr<TarvikDocumentBaseChartPreferences> m_chartPreferences;
    TarvikDocumentZonesPreferences::Ref m_zonesPreferences;
    std::shared_ptr<ChartConfigurationItemViewFlags> m_flags;
    QString m_nibName;
    bool m_removeButtonHidden = false;
    bool m_renameLineAverage = false;
    bool m_showGearChangeEventCheckBox = false;
    ChartConfigurationItemViewControllerDelegate* m_delegate = nullptr;
    std::unique_ptr<ChartConfigurationItemViewControllerDelegate> m_ownedDelegate;
    std::weak_ptr<platform::Object> m_alternateViewControllerTarget;
};
