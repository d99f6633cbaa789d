#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "framework/map/QZMapPreferences.h"
#include "platform/core/IndexSet.h"
#include "src/core/library/TarvikDocumentVariableConfigurationItem.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class Control;
class PopUpButton;
class Slider;
class Stepper;
class TabView;
class View;
} // namespace platform

// The popover of the map's configuration button: the base map and overlay providers (on the
// map view's preferences) and the track settings of the current configuration, edited in place
// through bindings; the track manager follows both.
class TrackConfigurationViewController : public QZShapeWindowViewController {
    PLATFORM_ACTION_TABLE
public:
    TrackConfigurationViewController(TarvikDocumentVariableConfigurationItem::Ref configurationItem,
                                     std::shared_ptr<QZMapPreferences> mapPreferences, bool showMapProviderOnly);
    ~TrackConfigurationViewController() override;

    const TarvikDocumentVariableConfigurationItem::Ref& configurationItem() const { return m_configurationItem; }
    const std::shared_ptr<QZMapPreferences>& mapPreferences() const { return m_mapPreferences; }
    bool showMapProviderOnly() const { return m_showMapProviderOnly; }

    TarvikDocumentTrackPreferences::Ref trackPreferences() const;
    TarvikDocumentZonesPreferences::Ref zonesPreferences() const;

    // The settings tab last used, kept for the application's run so every popover opens on it.
    static qint64 selectedTabIndex();
    static void setSelectedTabIndex(qint64 index);

    platform::IndexSet selectedMapProviderIndexes() const;
    void setSelectedMapProviderIndexes(const platform::IndexSet& indexes);
    platform::IndexSet selectedMapOverlayProviderIndexes() const;
    void setSelectedMapOverlayProviderIndexes(const platform::IndexSet& indexes);

    void setupMapProviders();
    void mapProviderChanged(const platform::ActionArgument& sender = nullptr);
    void mapOverlayProviderChanged(const platform::ActionArgument& sender = nullptr);
    void numberOfPeaksStepperAction(const platform::ActionArgument& sender = nullptr);
    void setOpacityToMaximum(const platform::ActionArgument& sender = nullptr);
    void setOpacityToMinimum(const platform::ActionArgument& sender = nullptr);
    void setThicknessToMaximum(const platform::ActionArgument& sender = nullptr);
    void setThicknessToMinimum(const platform::ActionArgument& sender = nullptr);
    void done(const platform::ActionArgument& sender = nullptr);
    // The popover answers the zoom commands while it is key, so they do not reach the map.
    void zoomIn(const platform::ActionArgument& = nullptr) {}
    void zoomOut(const platform::ActionArgument& = nullptr) {}
    void zoomExtents(const platform::ActionArgument& = nullptr) {}

    platform::PopUpButton* mapProviderPopup() const { return m_mapProviderPopup; }
    platform::PopUpButton* mapOverlayProviderPopup() const { return m_mapOverlayProviderPopup; }
    platform::View* mapProviderControlsContainer() const { return m_mapProviderControlsContainer; }
    platform::View* settingsControlsContainer() const { return m_settingsControlsContainer; }
    platform::Slider* opacitySlider() const { return m_opacitySlider; }
    platform::Slider* thicknessSlider() const { return m_thicknessSlider; }
    platform::Stepper* numberOfPeaksStepper() const { return m_numberOfPeaksStepper; }
    platform::TabView* settingsTabView() const { return m_settingsTabView; }

    // Fills a pop-up with the providers: an optional no-selection item (tag NotFound) first,
    // a separator before each new group when grouping, the selected provider chosen.
    static void setupMapProviders(const QZMapPreferences::Providers& providers, const QZMapProviderRef& selected,
                                  platform::PopUpButton& popup, const QString& noSelectionItemTitle, bool grouping);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::View* makeProviderControls(double width);
    platform::View* makeSettingsControls(double width);
    platform::View* makeMarkersPage(const QRectF& frame);
    platform::View* makeStylePage(const QRectF& frame);
    platform::Button* addCheckBox(platform::View& page, double y, const char* titleKey, const char* keyPath);
    platform::Button* addShortcutButton(platform::View& page, const QRectF& frame, const QString& title,
                                        const QString& action);
    void collapseToProviders();

    platform::PopUpButton* m_mapProviderPopup = nullptr;
    platform::PopUpButton* m_mapOverlayProviderPopup = nullptr;
    platform::View* m_mapProviderControlsContainer = nullptr;
    platform::View* m_settingsControlsContainer = nullptr;
    platform::Slider* m_opacitySlider = nullptr;
    platform::Slider* m_thicknessSlider = nullptr;
    platform::Stepper* m_numberOfPeaksStepper = nullptr;
    platform::TabView* m_settingsTabView = nullptr;
    std::vector<platform::Control*> m_boundControls;
    TarvikDocumentVariableConfigurationItem::Ref m_configurationItem;
    std::shared_ptr<QZMapPreferences> m_mapPreferences;
    bool m_showMapProviderOnly = false;
};
