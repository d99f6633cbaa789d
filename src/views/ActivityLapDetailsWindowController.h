/*
 * Declares the controller that shows one lap of an activity at a time, and the popover window
 * controller that hosts it. The view controller keeps the document preferences, the data, the
 * activity and the lap currently shown, together with an array controller. It lays out a scope bar
 * with previous, current and next lap buttons and a laps menu. Scope bar callbacks arrive through
 * QZScopeBarDelegate and key-value changes through observeValueForKeyPath. The outlet getters hand
 * the built controls to the window and to tests. The window controller takes the same three model
 * references, plus an optional parent window and anchor frame for placing the popover.
 */
#pragma once

#include "framework/controls/QZScopeBar.h"
#include "src/core/data/TarvikData.h"
#include "src/views/ActivityLapDetailsBaseWindowController.h"

#include "platform/core/Object.h"

#include <array>
#include <memory>
#include <vector>

class Activity;
class AppPreferences;
class LapMetrics;
class QZScopeBarView;
class TarvikActivityType;
class TarvikDocumentPreferences;

namespace platform {
class ArrayController;
class Button;
class ComboBox;
class Menu;
class MenuItem;
class SegmentedControl;
class Stepper;
class TabView;
class TextField;
class View;
} // namespace platform

// One lap of an activity at a time ("ActivityLapDetailsView"): distance, speed or pace in the
// units of the activity's type, the exercise details of types that have them and the lock,
// with a scope bar that steps through the laps.
class ActivityLapDetailsViewController : public QZShapeWindowViewController,
                                        public QZScopeBarDelegate,
                                        public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // The part-details rows, top to bottom, in the order they are laid out.
    enum ExerciseRow { ExerciseNameRow, ExerciseCountedUnitsRow, ExerciseGroupRow, ExerciseIsActiveRow, kExerciseRowCount };

    // Takes the document preferences, the data and the activity whose laps are shown; the lap
    // itself is chosen later through setLap or the lap-selection methods.
    ActivityLapDetailsViewController(platform::Ref<TarvikDocumentPreferences> documentPreferences, TarvikData::Ref tarvikData,
                                     platform::Ref<Activity> activity);
    ~ActivityLapDetailsViewController() override;

    // Dereferences m_preferences, so it may only be called while that pointer is set.
    AppPreferences& preferences() const { return *m_preferences; }
    const platform::Ref<Activity>& activity() const { return m_activity; }
    const platform::Ref<LapMetrics>& lap() const { return m_lap; }
    // Replaces the lap whose figures the fields show.
    void setLap(platform::Ref<LapMetrics> lap);

    // Always returns false, so the lock button is never hidden.
    bool lockButtonHidden() const { return false; }
    platform::Image lockImage() const;
    bool lockIsOpen() const;
    bool showsVelocityAsPace() const;
    QString velocityDisplayButtonTitle() const;

    // The shown lap's position among the activity's laps; none once it is no longer there.
    std::optional<qsizetype> indexOfLap() const;
    // Selects a lap by its position in laps(), the same numbering that indexOfLap reports.
    void selectLapAtIndex(qsizetype index);
    // Action for the items of the laps menu; the sender identifies the chosen item.
    void selectLapMenuItem(const platform::ActionArgument& sender);

    // Overrides of the base controller's hooks for dropping the model and abandoning pending
    // edits.
    void disconnectObject() override;
    void cancelEdits() override;
    // The sender defaults to null, so these actions can also be called directly from code, not
    // only from a control.
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void switchDislayMode(const platform::ActionArgument& sender = nullptr);
    void toggleLock(const platform::ActionArgument& sender = nullptr);
    void toggleVelocityDisplay(const platform::ActionArgument& sender = nullptr);
    void selectGroup(const platform::ActionArgument& sender = nullptr);

    // QZScopeBarDelegate
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    void QZScopeBarDidSelectPopupForButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    // Drag start is accepted from the delegate interface but does nothing.
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}

    // The context pointer identifies which registration a change belongs to.
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Outlets, for the window and for tests.
    const std::shared_ptr<platform::ArrayController>& arrayController() const { return m_arrayController; }
    QZScopeBarView* scopeBarView() const { return m_scopeBarView; }
    QZScopeBarButton* previousLapButton() const { return m_previousLapButton; }
    QZScopeBarButton* currentLapButton() const { return m_currentLapButton; }
    QZScopeBarButton* nextLapButton() const { return m_nextLapButton; }
    const std::shared_ptr<platform::Menu>& lapsMenu() const { return m_lapsMenu; }
    platform::TabView* tabView() const { return m_tabView; }
    platform::SegmentedControl* groupSegments() const { return m_groupSegments; }
    platform::TextField* distanceField() const { return m_distanceField; }
    platform::TextField* distanceUnitLabel() const { return m_distanceUnitLabel; }
    platform::TextField* avgSpeedField() const { return m_avgSpeedField; }
    platform::TextField* speedUnitLabel() const { return m_speedUnitLabel; }
    platform::TextField* avgPaceField() const { return m_avgPaceField; }
    platform::TextField* paceUnitLabel() const { return m_paceUnitLabel; }
    platform::Button* toggleSpeedPaceButton() const { return m_toggleSpeedPaceButton; }
    platform::Button* lockButton() const { return m_lockButton; }
    platform::Button* switchButton() const { return m_switchButton; }
    platform::Button* doneButton() const { return m_doneButton; }
    // Indexes m_exerciseRows directly, with no bounds check, so row must be below
    // kExerciseRowCount.
    const std::vector<platform::View*>& exerciseRow(ExerciseRow row) const { return m_exerciseRows[row]; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void buildInterface(platform::View& root);
    void buildPartDetailsPage(platform::View& page);
    void establishDynamicBindings();
    void bindExerciseFields();
    // Applies one visible flag and one offset to every view of a row's list.
    void makeExerciseUIComponents(const std::vector<platform::View*>& components, bool visible, double offset);
    void setupPartDetailsTab();
    void forgetPartDetailsControls();
    void setupScopeBarMenu();
    void setupScopeBar();
    QString titleForLapAtIndex(qsizetype index) const;
    void updateLapButtons();
    void updateLockButton();
    void updateVelocityRows();
    void tearDown();
    // The laps as generic object references, the form an array controller works with.
    QList<platform::ObjectRef> laps() const;

    // Plain pointer that the object does not own.
    AppPreferences* m_preferences;
    platform::Ref<TarvikDocumentPreferences> m_documentPreferences;
    TarvikData::Ref m_tarvikData;
    platform::Ref<Activity> m_activity;
    // The activity's type, which decides the units shown and whether the exercise details apply.
    std::shared_ptr<TarvikActivityType> m_activityType;
    platform::Ref<LapMetrics> m_lap;
    std::shared_ptr<platform::ArrayController> m_arrayController;
    // Whether the controller is currently registered as an observer.
    bool m_observing = false;

    QZScopeBarView* m_scopeBarView = nullptr;
    QZScopeBarButton* m_previousLapButton = nullptr;
    QZScopeBarButton* m_currentLapButton = nullptr;
    QZScopeBarButton* m_nextLapButton = nullptr;
    std::shared_ptr<platform::Menu> m_lapsMenu;

    platform::TextField* m_distanceField = nullptr;
    platform::TextField* m_totalDistanceField = nullptr;
    platform::TextField* m_distanceUnitLabel = nullptr;
    platform::TextField* m_totalDistanceUnitLabel = nullptr;
    platform::TextField* m_avgSpeedField = nullptr;
    platform::TextField* m_minSpeedField = nullptr;
    platform::TextField* m_maxSpeedField = nullptr;
    platform::TextField* m_speedUnitLabel = nullptr;
    platform::TextField* m_avgPaceField = nullptr;
    platform::TextField* m_minPaceField = nullptr;
    platform::TextField* m_maxPaceField = nullptr;
    platform::TextField* m_paceUnitLabel = nullptr;
    platform::Button* m_toggleSpeedPaceButton = nullptr;
    // All views of the speed row and of the pace row, kept as lists so each row can be handled as
    // one.
    std::vector<platform::View*> m_speedRow;
    std::vector<platform::View*> m_paceRow;
    platform::SegmentedControl* m_groupSegments = nullptr;
    platform::TabView* m_tabView = nullptr;
    platform::TextField* m_exerciseLabel = nullptr;
    platform::TextField* m_exerciseGroupLabel = nullptr;
    platform::TextField* m_exerciseCountedUnitsLabel = nullptr;
    platform::TextField* m_exerciseIsActiveFlagLabel = nullptr;
    platform::ComboBox* m_exerciseCombobox = nullptr;
    platform::TextField* m_exerciseGroupField = nullptr;
    platform::Stepper* m_exerciseGroupStepper = nullptr;
    platform::TextField* m_exerciseCountedUnitsField = nullptr;
    platform::Stepper* m_exerciseCountedUnitsStepper = nullptr;
    platform::Button* m_exerciseIsActiveFlagCheckbox = nullptr;
    // One list of views per ExerciseRow value, in the order of that enum.
    std::array<std::vector<platform::View*>, kExerciseRowCount> m_exerciseRows;
    platform::Button* m_lockButton = nullptr;
    platform::Button* m_switchButton = nullptr;
    platform::Button* m_doneButton = nullptr;
};

// The lap details popover.
class ActivityLapDetailsWindowController : public ActivityLapDetailsBaseWindowController {
public:
    // The parent window and the anchor frame are optional; by default there is no parent and the
    // frame is empty.
    ActivityLapDetailsWindowController(platform::Ref<TarvikDocumentPreferences> documentPreferences, TarvikData::Ref tarvikData,
                                       platform::Ref<Activity> activity, platform::Window* parentWindow = nullptr,
                                       const QRectF& anchorFrame = QRectF());
    // The view controller that this window controller hosts.
    ActivityLapDetailsViewController* detailsController() const;
};
