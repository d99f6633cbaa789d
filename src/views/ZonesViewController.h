#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "framework/controls/QZValueRange.h"
#include "framework/controls/QZValueRangesView.h"
#include "framework/controls/QZValueRangesViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Validation.h"
#include "src/core/library/TarvikDocumentVariableConfiguration.h"
#include "src/core/library/TarvikDocumentZones.h"

#include <QPointer>
#include <memory>
#include <vector>

class TarvikAthlete;
namespace platform {
class Menu;
} // namespace platform

// Observation contexts (each string equals its name).
inline const char* const kZonesViewControllerMaxValueContext = "kZonesViewControllerMaxValueContext";
inline const char* const kZonesViewControllerColorContext = "kZonesViewControllerColorContext";
inline const char* const kZonesViewControllerZonesOptionContext = "kZonesViewControllerZonesOptionContext";

// The editor of one zone set: its zones as ranges of a value-range bar whose dividers move the
// zones' upper bounds, a click on a zone to rename it, and for heart rate the choice of how the
// bounds are expressed. Every change goes to the zone objects at once; the variable
// configuration announces the start and end of editing a set and every change of its bounds.
// The interface is "ZonesRangesView" (the sheet: with the name editor) or
// "ZonesChartConfigurationView" (the chart's popover: a heading and Done, no name editor).
class ZonesViewController : public QZShapeWindowViewController,
                            public QZValueRangesViewDelegate,
                            public platform::KeyValueObserver,
                            public platform::MenuItemValidation {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kRangesViewNibName = QStringLiteral("ZonesRangesView");
    static inline const QString kChartConfigurationViewNibName = QStringLiteral("ZonesChartConfigurationView");

    // The athlete gives the heart rates of conversions; it belongs to the document, which
    // outlives its editors. The zone set may be null.
    ZonesViewController(const QString& nibName, const TarvikAthlete* athlete, TarvikDocumentZones::Ref zones,
                        TarvikDocumentVariableConfiguration::Ref variableConfiguration);
    ~ZonesViewController() override;

    const QString& nibName() const { return m_nibName; }
    const TarvikDocumentZones::Ref& zones() const { return m_zones; }
    // Ends editing of the set shown (did-finish), shows the new one and starts editing it
    // (will-start) when there is one.
    void setZones(const TarvikDocumentZones::Ref& zones);
    const TarvikAthlete* athlete() const { return m_athlete; }
    void setAthlete(const TarvikAthlete* athlete) { m_athlete = athlete; }
    const TarvikDocumentVariableConfiguration::Ref& variableConfiguration() const { return m_variableConfiguration; }
    bool useNauticalUnits() const { return m_useNauticalUnits; }
    void setUseNauticalUnits(bool on) { m_useNauticalUnits = on; }
    const std::vector<QZValueRangeRef>& valueRanges() const { return m_valueRanges; }
    const TarvikDocumentZone::Ref& nameEditingZone() const { return m_nameEditingZone; }
    void setNameEditingZone(const TarvikDocumentZone::Ref& zone) { m_nameEditingZone = zone; }
    bool settingUpNameField() const { return m_settingUpNameField; }
    // Only heart-rate sets have the options.
    bool heartRateSettingsHidden() const;

    void clearZonesValueRanges();
    void updateZonesValueRanges();
    // Redraws the bar, its texts in the current units.
    void updateAll();

    // Name editor.
    void makeNameEditorVisibleWithZone(const TarvikDocumentZone::Ref& zone);
    void hideNameEditor();
    void applyZoneNameAndHide();
    void applyZoneName(const platform::ActionArgument& sender = nullptr);
    void applyZoneNameOnEnter(const platform::ActionArgument& sender = nullptr);

    // Value-range bar delegate.
    QString QZValueRangesViewNeedsTextForRange(QZValueRangesView& view, QZValueRange& range) override;
    void QZValueRangesViewDidClickRange(QZValueRangesView& view, QZValueRange* range) override;
    void QZValueRangesViewDidCompleteDragOfRange(QZValueRangesView&, QZValueRange&) override {}

    // Heart-rate options (TarvikZonesOption): converts the bounds with the athlete's log
    // entry of today (best guess).
    void setNewHRZonesOption(qint64 option);
    void changeHeartRateOption(const platform::ActionArgument& sender = nullptr);
    void setPercentHRMaxZonesOption(const platform::ActionArgument& sender = nullptr);
    void setPercentHRReserveZonesOption(const platform::ActionArgument& sender = nullptr);
    void setAbsoluteHRZonesOption(const platform::ActionArgument& sender = nullptr);
    bool validateMenuItem(platform::MenuItem& item) override;

    void done(const platform::ActionArgument& sender = nullptr);

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Outlets; those of the name editor are null in an interface without it.
    QZValueRangesView* valueRangesView() const { return m_valueRangesView.data(); }
    platform::SegmentedControl* optionMatrix() const { return m_optionMatrix.data(); }
    platform::View* heartRateSettingsView() const { return m_heartRateSettingsView.data(); }
    platform::View* zoneNameEditorContainer() const { return m_zoneNameEditorContainer.data(); }
    platform::TextField* zoneNameField() const { return m_zoneNameField.data(); }
    platform::Button* zoneNameSaveButton() const { return m_zoneNameSaveButton.data(); }
    platform::TextField* headingField() const { return m_headingField.data(); }
    // The three option items, the context menu of the heart-rate settings.
    platform::Menu* heartRateOptionsMenu() const { return m_heartRateOptionsMenu.get(); }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void loadRangesView(platform::View& root, double width, double top);
    void addObserversForValueRange(QZValueRange& range);
    void removeObserversForValueRange(QZValueRange& range);
    void addZonesObserver();
    void removeZonesObserver();
    void updateHeartRateSettings();
    static TarvikDocumentZone::Ref zoneOfRange(const QZValueRange& range);

    QString m_nibName;
    const TarvikAthlete* m_athlete;
    TarvikDocumentZones::Ref m_zones;
    TarvikDocumentVariableConfiguration::Ref m_variableConfiguration;
    bool m_useNauticalUnits = false;
    std::vector<QZValueRangeRef> m_valueRanges;
    TarvikDocumentZone::Ref m_nameEditingZone;
    bool m_settingUpNameField = false;
    std::shared_ptr<platform::Menu> m_heartRateOptionsMenu;

    QPointer<QZValueRangesView> m_valueRangesView;
    QPointer<platform::SegmentedControl> m_optionMatrix;
    QPointer<platform::View> m_heartRateSettingsView;
    QPointer<platform::View> m_zoneNameEditorContainer;
    QPointer<platform::TextField> m_zoneNameField;
    QPointer<platform::Button> m_zoneNameSaveButton;
    QPointer<platform::TextField> m_headingField;
};

// The chart's zones popover for a zone set, as the chart manager asks for it.
std::unique_ptr<QZShapeWindowViewController> makeZonesPopover(
    const QString& nibName, const TarvikAthlete* athlete, std::shared_ptr<TarvikDocumentZones> zones,
    std::shared_ptr<TarvikDocumentVariableConfiguration> variableConfiguration, bool useNauticalUnits);
