#pragma once

#include <memory>
#include <vector>

class ChartConfigurationItemViewController;

namespace platform {
class Button;
class Control;
class ObjectController;
class PopUpButton;
class SegmentedControl;
class Slider;
class Stepper;
class TextField;
class View;
} // namespace platform

// The controls of the series configuration popover that its controller works with; a layout
// leaves out what it does not hold.
struct ChartConfigurationItemOutlets {
    platform::Slider* barSplitSlider = nullptr;
    platform::PopUpButton* displayPopupButton = nullptr;
    platform::Button* averageCheckBox = nullptr;
    platform::Button* gearChangeEventsCheckBox = nullptr;
    platform::Button* zonesCheckBox = nullptr;
    platform::Button* zonesLinkButton = nullptr;
    platform::SegmentedControl* zonesLegendMatrix = nullptr;
    platform::TextField* historyGroupingLabel = nullptr;
    platform::TextField* historySmoothingLabel = nullptr;
    platform::Slider* historySmoothingSlider = nullptr;
    // Its content is the configuration item; the axis-limit fields bind through it.
    std::shared_ptr<platform::ObjectController> itemController;
    platform::TextField* yAxisMinValueField = nullptr;
    platform::TextField* yAxisMaxValueField = nullptr;
    platform::TextField* historyForecastLabel = nullptr;
    platform::TextField* historyForecastField = nullptr;
    platform::Stepper* historyForecastStepper = nullptr;
    platform::TextField* historyForecastDaysLabel = nullptr;
    platform::Button* removeButton = nullptr;
    // Every control the layout bound, unbound before the view goes.
    std::vector<platform::Control*> boundControls;
};

// The eight layouts of the series configuration popover, chosen by the controller's interface
// name; builds the view, fills the outlets and binds the controls to the item and the flags.
class ChartConfigurationItemInterface {
public:
    static platform::View* build(ChartConfigurationItemViewController& controller, ChartConfigurationItemOutlets& outlets);
};
