#pragma once

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"
#include "src/windows/base/BaseSheetController.h"

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <QPointer>
#include <memory>

class Activity;
class TarvikDocumentVariableConfiguration;
class ZonesViewController;
namespace platform {
class ArrayController;
} // namespace platform

inline const char* const kZonesEditorWindowControllerUnitOptionsChangeContext =
    "kZonesEditorWindowControllerUnitOptionsChangeContext";
inline const char* const kZonesEditorWindowControllerZonesSelectionChangeContext =
    "kZonesEditorWindowControllerZonesSelectionChangeContext";

class ZonesEditorWindowController;

// The opener of the sheet (the main window): lets go of it once it closed.
class ZonesEditorWindowControllerDelegate {
public:
    virtual ~ZonesEditorWindowControllerDelegate() = default;
    virtual void zonesEditorWindowControllerDidClose(ZonesEditorWindowController& controller) = 0;
};

// The zones sheet ("ZonesEditor"): the zone sets of the configuration that applies to an
// activity, the set chosen in the list edited by an embedded zones editor, and a slider for
// its number of zones. Edits act on the sets at once, so Done only closes.
class ZonesEditorWindowController : public BaseSheetController, public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // The activity may be null: then the document's default configuration applies.
    ZonesEditorWindowController(TarvikData::Ref data, platform::Ref<Activity> activity,
                                platform::Document* document = nullptr);
    ~ZonesEditorWindowController() override;

    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    const platform::Ref<Activity>& activity() const { return m_activity; }
    ZonesViewController* zonesViewController() const { return m_zonesViewController.get(); }
    // The zones of the configuration item that applies to the activity; null without one.
    TarvikDocumentZonesPreferences::Ref zonesPreferences() const;
    // Which configuration is edited: all activities, a category's or a type's; null for an
    // unknown kind.
    QString heading() const;
    void setEditorDelegate(ZonesEditorWindowControllerDelegate* delegate) { m_editorDelegate = delegate; }

    // Shows the set selected in the list (its argument is not used).
    void updateZones(bool animated = false);

    void done(const platform::ActionArgument& sender = nullptr);
    void numberOfZonesChanged(const platform::ActionArgument& sender = nullptr);
    void didEndSheetWithReturnCode(long returnCode) override;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Outlets.
    platform::ArrayController* zonesController() const { return m_zonesController.get(); }
    platform::TableView* zonesTable() const { return m_zonesTable.data(); }
    platform::View* zonesViewContainer() const { return m_zonesViewContainer.data(); }
    platform::Slider* numberOfZonesSlider() const { return m_numberOfZonesSlider.data(); }
    platform::TextField* numberOfZonesLabel() const { return m_numberOfZonesLabel.data(); }
    platform::TextField* headingField() const { return m_headingField.data(); }

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    TarvikDocumentVariableConfiguration* variableConfiguration() const;
    TarvikDocumentZones::Ref selectedZones() const;

    TarvikData::Ref m_tarvikData;
    platform::Ref<Activity> m_activity;
    std::shared_ptr<platform::ArrayController> m_zonesController;
    std::unique_ptr<ZonesViewController> m_zonesViewController;
    ZonesEditorWindowControllerDelegate* m_editorDelegate = nullptr;
    bool m_observingSelection = false;

    QPointer<platform::TableView> m_zonesTable;
    QPointer<platform::View> m_zonesViewContainer;
    QPointer<platform::Slider> m_numberOfZonesSlider;
    QPointer<platform::TextField> m_numberOfZonesLabel;
    QPointer<platform::TextField> m_headingField;
};
