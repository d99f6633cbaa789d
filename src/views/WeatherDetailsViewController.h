#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Date.h"
#include "src/core/model/WeatherData.h"

#include <memory>
#include <optional>

class AppPreferences;
class QZHyperLinkTextField;
class QZMapCoordinate;
class QZUIProgressView;
class WeatherDataViewController;
namespace platform {
class Button;
class TextField;
class View;
} // namespace platform

// The weather popover's content ("WeatherDetails"): a heading, the record's view, and below it
// the service's attribution link, refetch, manual entry and Done. An empty record with a
// place is looked up when the popover opens. Answers arriving after the popover closed still
// fill the record but leave the interface alone.
class WeatherDetailsViewController : public TarvikAutoHeightAdjustingShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    WeatherDetailsViewController(AppPreferences& preferences, const platform::Ref<TarvikWeatherData>& weatherData,
                                 std::shared_ptr<QZMapCoordinate> coordinate, std::optional<platform::Date> timestamp,
                                 const QString& heading, bool readonly, bool usesNauticalUnits);
    ~WeatherDetailsViewController() override;

    AppPreferences& preferences() const { return *m_preferences; }
    const platform::Ref<TarvikWeatherData>& weatherData() const { return m_weatherData; }
    const std::shared_ptr<QZMapCoordinate>& coordinate() const { return m_coordinate; }
    const std::optional<platform::Date>& timestamp() const { return m_timestamp; }
    const QString& heading() const { return m_heading; }
    bool fetchingData() const { return m_fetchingData; }
    bool didGatherWeatherData() const { return m_didGatherWeatherData; }
    WeatherDataViewController& recordedWeatherController() const { return *m_recordedWeatherController; }

    // The service's attribution page: "/poweredby/" on the host of its endpoint; empty
    // when no endpoint host is configured.
    static QString providerLinkAddress();

    void gatherWeatherInformation();
    void updateUserInterface();
    void enterDataManually(const platform::ActionArgument& sender = nullptr);
    void refetchWeatherData(const platform::ActionArgument& sender = nullptr);
    void providerLinkClicked(const platform::ActionArgument& sender = nullptr);
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void disconnectObject() override;
    // Escape drops only the field edit in progress; everything else was applied at once.
    void cancelEdits() override;

    platform::TextField* headingField() const { return m_headingField; }
    platform::View* recordedWeatherContainer() const { return m_recordedWeatherContainer; }
    QZUIProgressView* progressIndicator() const { return m_progressIndicator; }
    platform::Button* manualButton() const { return m_manualButton; }
    platform::Button* refetchButton() const { return m_refetchButton; }
    platform::Button* doneButton() const { return m_doneButton; }
    QZHyperLinkTextField* linkTextField() const { return m_linkTextField; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setupLinkField();
    void lookupEnded(bool succeeded);

    AppPreferences* m_preferences;
    platform::Ref<TarvikWeatherData> m_weatherData;
    std::shared_ptr<QZMapCoordinate> m_coordinate;
    std::optional<platform::Date> m_timestamp;
    QString m_heading;
    std::unique_ptr<WeatherDataViewController> m_recordedWeatherController;
    bool m_fetchingData = false;
    bool m_didGatherWeatherData = false;
    bool m_disconnected = false;

    platform::TextField* m_headingField = nullptr;
    platform::View* m_recordedWeatherContainer = nullptr;
    QZUIProgressView* m_progressIndicator = nullptr;
    platform::Button* m_manualButton = nullptr;
    platform::Button* m_refetchButton = nullptr;
    platform::Button* m_doneButton = nullptr;
    QZHyperLinkTextField* m_linkTextField = nullptr;
};
