#pragma once

#include "platform/core/Object.h"
#include "platform/ui/ViewController.h"
#include "src/core/model/WeatherData.h"

#include <memory>

class AppPreferences;
class QZAngleSliderView;
class QZAutoSwitchTextField;
class QZBorderedImageView;
namespace platform {
class ObjectController;
class PopUpButton;
class SegmentedControl;
class TextField;
} // namespace platform

// The view of one weather record ("WeatherDataView"): the condition as a pop-up of condition
// groups with a light, plain and heavy modifier (as text when read-only), its image,
// temperature, humidity, wind speed and gusts, the wind angle on a slider and the felt
// temperature. Edits go to the record at once.
class WeatherDataViewController : public platform::ViewController, public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // Positions within a group of three conditions.
    enum ConditionModifier { ModifierLight = 0, ModifierPlain = 1, ModifierHeavy = 2 };

    WeatherDataViewController(AppPreferences& preferences, bool editable, const QString& notAvailableMessage,
                              bool usesNauticalUnits);
    ~WeatherDataViewController() override;

    const platform::Ref<TarvikWeatherData>& weatherData() const { return m_weatherData; }
    // Null detaches the view from its record.
    void setWeatherData(const platform::Ref<TarvikWeatherData>& weatherData);
    AppPreferences& preferences() const { return *m_preferences; }
    bool editable() const { return m_editable; }
    const QString& weatherNotAvailableMessage() const { return m_weatherNotAvailableMessage; }
    void setWeatherNotAvailableMessage(const QString& message);
    bool usesNauticalUnits() const { return m_usesNauticalUnits; }
    QString speedUnitName() const;

    // Actions of the pop-up's items (the sender must be one) and of the modifier segment.
    void selectCondition(const platform::ActionArgument& sender);
    void conditionModifierSelected(const platform::ActionArgument& sender);
    // The record takes entry `modifier` of group `index` (the group's middle entry when the
    // modifier does not fit the group).
    void setSelectedConditionIndex(int index, int modifier);

    platform::ObjectController& dataController() const { return *m_dataController; }
    platform::PopUpButton* conditionsPopupButton() const { return m_conditionsPopupButton; }
    platform::SegmentedControl* conditionsModifierSegment() const { return m_conditionsModifierSegment; }
    QZBorderedImageView* conditionImage() const { return m_conditionImage; }
    platform::TextField* conditionField() const { return m_conditionField; }
    QZAutoSwitchTextField* windDirectionField() const { return m_windDirectionField; }
    QZAutoSwitchTextField* temperatureField() const { return m_temperatureField; }
    QZAutoSwitchTextField* humidityField() const { return m_humidityField; }
    QZAutoSwitchTextField* windSpeedField() const { return m_windSpeedField; }
    QZAutoSwitchTextField* windGustField() const { return m_windGustField; }
    QZAngleSliderView* windAngleSlider() const { return m_windAngleSlider; }
    platform::TextField* feelsLikeLabel() const { return m_feelsLikeLabel; }
    platform::TextField* notAvailableLabel() const { return m_notAvailableLabel; }

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void addNotAvailableLabel();
    void setupEditableFields();
    void setupConditionsControl();
    void setupWindAngleSlider();
    void setupWeatherConditions();
    void updateConditionSelection();
    void updateFeelsLikeLabel();
    void updateWindSpeedBindings();
    void updateUnitLabels();
    void updateConditionImage();
    void bindDataFields();
    void addDataObservers();
    void removeDataObservers();
    void triggerChangeEventsForWeatherData();

    AppPreferences* m_preferences;
    bool m_editable;
    QString m_weatherNotAvailableMessage;
    bool m_usesNauticalUnits;
    platform::Ref<TarvikWeatherData> m_weatherData;
    std::shared_ptr<platform::ObjectController> m_dataController;

    platform::PopUpButton* m_conditionsPopupButton = nullptr;
    platform::SegmentedControl* m_conditionsModifierSegment = nullptr;
    QZBorderedImageView* m_conditionImage = nullptr;
    platform::TextField* m_conditionField = nullptr;
    QZAutoSwitchTextField* m_windDirectionField = nullptr;
    QZAutoSwitchTextField* m_temperatureField = nullptr;
    QZAutoSwitchTextField* m_humidityField = nullptr;
    QZAutoSwitchTextField* m_windSpeedField = nullptr;
    QZAutoSwitchTextField* m_windGustField = nullptr;
    QZAngleSliderView* m_windAngleSlider = nullptr;
    platform::TextField* m_feelsLikeLabel = nullptr;
    platform::TextField* m_notAvailableLabel = nullptr;
    platform::TextField* m_temperatureUnitLabel = nullptr;
    platform::TextField* m_windSpeedUnitLabel = nullptr;
    platform::TextField* m_windGustUnitLabel = nullptr;
};
