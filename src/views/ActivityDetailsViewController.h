/*
 * Declares the inspector controller together with three observation context strings and the helper
 * types it only names ahead. Its state splits into the edited data (the tarvik data, the activity
 * list, the selection choices), lazily filled description caches, the equipment menu and the
 * added-item timer, and the outlets of the form. The editing helpers read the first activity for
 * units, region completions and the type of new equipment, while menu validation and equipment
 * assignment look at the whole activity list. Every outlet pointer starts as null, and the helpers
 * that dereference combo boxes need them set first.
 */
#pragma once

#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TokenField.h"
#include "platform/ui/Validation.h"
#include "src/core/data/TarvikData.h"

#include <QTimeZone>

#include <memory>
#include <optional>

class AppPreferences;
class QZFixedBindingComboBox;
class QZSimpleImageView;
class TarvikActivityType;
class TarvikSelectionChoices;
class ActivityDetailsViewControllerTimeZone;
class ActivityDetailsViewKeyFilter;

namespace platform {
class ArrayController;
class Button;
class DatePicker;
class PopUpButton;
class TabView;
class TextField;
class Timer;
} // namespace platform

// As const void* contexts, what tells these apart is each array's address, not its text; being
// inline keeps that address the same in every translation unit that includes the header.
inline const char kActivityDetailsViewControllerArrangedObjectsContext[] = "kActivityDetailsViewControllerArrangedObjectsContext";
inline const char kActivityDetailsViewControllerTimeZoneContext[] = "kActivityDetailsViewControllerTimeZoneContext";
inline const char kActivityDetailsViewControllerActivityTypeIdContext[] = "kActivityDetailsViewControllerActivityTypeIdContext";

// The inspector of one or several activities: edits go to the activities at once through the
// selection of its activities controller (the document records them for undo); closing
// commits the field being edited, cancelling discards it. Units follow the first activity's
// type. Made with std::make_shared (its labels bind to its own keys); its owner calls
// tearDown before letting go.
class ActivityDetailsViewController : public QZViewController,
                                      public platform::Object,
                                      public platform::KeyValueObserver,
                                      public QZLabelTextFieldBackgroundViewDelegate,
                                      public platform::TokenFieldDelegate,
                                      public platform::MenuDelegate,
                                      public platform::MenuItemValidation {
    PLATFORM_KEY_TABLE
    PLATFORM_ACTION_TABLE
public:
    using ActivityList = TarvikData::ActivityList;
    using TimeZoneRef = std::shared_ptr<ActivityDetailsViewControllerTimeZone>;
    // How long the note about a newly added equipment item shows, and its fades.
    static constexpr double kEquipmentMessageDuration = 5.0;
    // The same value is the length of each alpha fade. The hide timer starts when the fade-in
    // starts, so the note is fully visible for kEquipmentMessageDuration minus one fade, then
    // takes kEquipmentMessageFade more to vanish.
    static constexpr double kEquipmentMessageFade = 0.5;

    explicit ActivityDetailsViewController(TarvikData::Ref tarvikData);
    ~ActivityDetailsViewController() override;
    // Ends the observations and the bindings that refer back to this controller.
    void tearDown();

    // ---- state ----
    const std::shared_ptr<platform::ArrayController>& activitiesController() const { return m_activitiesController; }
    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    AppPreferences& preferences() const { return *m_preferences; }
    const ActivityList& activities() const { return m_activities; }
    void setActivities(const ActivityList& activities);
    const std::vector<TimeZoneRef>& timeZones() const { return m_timeZones; }
    const QStringList& countryCodes() const { return m_countryCodes; }
    const std::shared_ptr<TarvikSelectionChoices>& selectionChoices() const { return m_selectionChoices; }
    void setSelectionChoices(std::shared_ptr<TarvikSelectionChoices> choices);
    bool lockButtonHidden() const { return m_lockButtonHidden; }
    void setLockButtonHidden(bool hidden);

    // ---- derived values ----
    platform::View* topContainerView() const;
    platform::Color topContainerViewColor() const;
    platform::Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view) override;
    std::optional<QTimeZone> firstValidTimeZone() const;
    std::optional<platform::Date> firstValidDate() const;
    // Null on an empty activity list. The region completions and the creation of a new equipment
    // item check for this before reading the activity.
    Activity* firstActivity() const { return m_activities.isEmpty() ? nullptr : m_activities.first().get(); }
    platform::Image lockImage() const;
    bool showsVelocityAsPace() const;
    QString velocityDisplayButtonTitle() const;
    bool regionResetControlsHidden() const;
    // The unit names the labels show, by the first activity's type.
    QString distanceUnitName() const;
    QString speedUnitName() const;
    QString paceUnitName() const;
    // These lists feed the mood, constitution and intensity combo boxes' completers in
    // updateCompleters. An empty optional removes the completer rather than offering an empty
    // list.
    std::optional<QStringList> moodDescriptions();
    std::optional<QStringList> constitutionDescriptions();
    std::optional<QStringList> intensityDescriptions();
    std::optional<QStringList> equipmentDescriptions();

    // ---- updates ----
    void updateDatePicker();
    void establishDynamicBindings();
    void resetDynamicBindings();
    void updateDatePickerBindingForMultiSelection();
    void triggerChangeForKey(const QString& key);
    void releaseCaches();
    void disconnectObject();
    void cancelEdits();
    void updateDisplay();
    void updateActivityTypeIcon();

    // ---- actions ----
    void toggleLock(const platform::ActionArgument& sender = nullptr);
    void toggleVelocityDisplay(const platform::ActionArgument& sender = nullptr);
    void resetRegionInfo(const platform::ActionArgument& sender = nullptr);
    // Needs a menu item sender that carries an equipment id. Any other sender, or an empty id,
    // does nothing.
    void assignEquipment(const platform::ActionArgument& sender);
    void chooseTimeZone(const platform::ActionArgument& sender = nullptr);
    void chooseCountry(const platform::ActionArgument& sender = nullptr);

    // ---- equipment ----
    void showEquipmentAddedMessageField(const QString& itemName);
    void hideEquipmentAddedMessageField();
    // Case-insensitive prefix matches, sorted by localized comparison. Returns std::nullopt for an
    // empty substring or when nothing matches, never an empty list.
    std::optional<QStringList> tagCompletionsForSubstring(const QString& substring, const QStringList& possibleChoices) const;
    // Tag candidates come from the cached selection-choice tags, equipment candidates from the
    // used equipment names. The token index is ignored.
    QStringList completionsForSubstring(platform::TokenField& field, const QString& substring, int tokenIndex) override;
    // For the equipment field, a token's value is an equipment id, shown as the item's name when
    // one is found. Other fields show the value's text.
    QString displayStringForRepresentedObject(platform::TokenField& field, const QVariant& object) override;
    // Typing an unknown equipment name creates the item, so leaving a token can add equipment to
    // the store.
    QVariant representedObjectForEditingString(platform::TokenField& field, const QString& text) override;
    // Keeps the menu's first item and rebuilds everything after it from the equipment store.
    void menuNeedsUpdate(platform::Menu& menu) override;
    // Sets each equipment item's check state from its use across all edited activities, not just
    // the first.
    bool validateMenuItem(platform::MenuItem& item) override;
    const std::shared_ptr<platform::Menu>& equipmentMenu() const { return m_equipmentMenu; }

    // ---- editing ----
    bool tabViewShouldSelectTabViewItem(platform::TabView& tabView, int index) const;
    // A command of a combo box's or region field's editor ("deleteBackward:", "deleteForward:");
    // never consumes it.
    bool doCommandBySelector(platform::TextField& control, const QString& selector);
    // Index of the first choice that starts with `substring`, ignoring case, or -1 if none does.
    // For example, "ma" in ["Berlin", "Madrid", "Malta"] gives 1. An empty substring matches index
    // 0 of any non-empty list.
    static int firstCompletionIndexForSubstring(const QString& substring, const QStringList& possibleChoices);
    // The completions of the division and city fields; `selectedIndex` gets the preselected one.
    std::optional<QStringList> completionsForPartialWord(platform::TextField& control, const QString& text, int* selectedIndex);

    // ---- outlets ----
    QZLabelTextFieldBackgroundView* basicContainer() const { return m_basicContainer; }
    platform::TabView* tabView() const { return m_tabView; }
    platform::DatePicker* datePicker() const { return m_datePicker; }
    platform::PopUpButton* timeZonePopUp() const { return m_timeZonePopUp; }
    platform::Button* lockButton() const { return m_lockButton; }
    QZSimpleImageView* activityImageView() const { return m_activityImageView; }
    platform::TextField* distanceField() const { return m_distanceField; }
    platform::TextField* totalDistanceField() const { return m_totalDistanceField; }
    platform::TextField* avgSpeedField() const { return m_avgSpeedField; }
    platform::TextField* avgPaceField() const { return m_avgPaceField; }
    platform::TextField* distanceUnitLabel() const { return m_distanceUnitLabel; }
    platform::TextField* speedUnitLabel() const { return m_speedUnitLabel; }
    platform::TextField* paceUnitLabel() const { return m_paceUnitLabel; }
    platform::Button* toggleSpeedPaceButton() const { return m_toggleSpeedPaceButton; }
    QZFixedBindingComboBox* locationCombo() const { return m_locationCombo; }
    QZFixedBindingComboBox* routeCombo() const { return m_routeCombo; }
    QZFixedBindingComboBox* moodCombo() const { return m_moodCombo; }
    QZFixedBindingComboBox* constitutionCombo() const { return m_constitutionCombo; }
    QZFixedBindingComboBox* intensityCombo() const { return m_intensityCombo; }
    platform::TokenField* tagsField() const { return m_tagsField; }
    platform::TokenField* equipmentIdsField() const { return m_equipmentIdsField; }
    platform::PopUpButton* equipmentMenuButton() const { return m_equipmentMenuButton; }
    platform::TextField* equipmentAddedMessageField() const { return m_equipmentAddedMessageField; }
    platform::PopUpButton* regionInfoCountryCode() const { return m_regionInfoCountryCode; }
    platform::TextField* regionInfoDivision() const { return m_regionInfoDivision; }
    platform::TextField* regionInfoCity() const { return m_regionInfoCity; }
    platform::Button* regionResetButton() const { return m_regionResetButton; }
    platform::TextField* notesField() const { return m_notesField; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    friend class ActivityDetailsViewKeyFilter;
    // The layout of the form (ActivityDetailsViewInterface.cpp).
    void buildInterface(platform::View& root);
    void awakeFromNib();
    // Dereferences all five combo boxes, so they must exist before this runs.
    void prepareCombosForMultipleActivities();
    void bindStaticFields();
    void selectAllActivities();
    TarvikActivityType* firstActivityType() const;
    std::optional<QStringList> appendUniqueDescriptionsToOriginal(const std::optional<QStringList>& original,
                                                                  const QStringList& append) const;
    std::optional<QStringList> appendUniqueDescriptionsToOriginal(const std::optional<QStringList>& original,
                                                                  const QStringList& append,
                                                                  std::optional<QStringList>& cache) const;
    void updateLockButton();
    void updateVelocityRows();
    void updateTimeZonePopUp();
    void updateCountryPopUp();
    void updateCompleters();
    // Fades the added-item note from 0 to 1 when `in` is true, else from 1 to 0.
    void fadeEquipmentMessage(bool in);
    void unbindDynamicFields();
    QList<platform::ObjectRef> activityObjects() const;

    TarvikData::Ref m_tarvikData;
    AppPreferences* m_preferences;
    std::shared_ptr<platform::ArrayController> m_activitiesController;
    ActivityList m_activities;
    std::vector<TimeZoneRef> m_timeZones;
    QStringList m_countryCodes;
    std::shared_ptr<TarvikSelectionChoices> m_selectionChoices;
    bool m_lockButtonHidden = false;
    bool m_observing = false;
    bool m_awake = false;
    // The optional caches use std::nullopt for "not computed yet". m_tagsCache is filled on the
    // first tag completion, and only when selection choices are set.
    std::optional<QStringList> m_moodCache;
    std::optional<QStringList> m_constitutionCache;
    std::optional<QStringList> m_intensityCache;
    std::optional<QStringList> m_equipmentCache;
    std::optional<QStringList> m_tagsCache;
    // The equipment menu keeps its first item. The items after it are regenerated each time the
    // menu is about to show.
    std::shared_ptr<platform::Menu> m_equipmentMenu;
    // Holds the hide timer of the latest added-item note. Showing a new note assigns a new timer
    // here.
    std::unique_ptr<platform::Timer> m_equipmentMessageTimer;
    // Created on the first updateCompleters call and parented to the view, so Qt deletes it with
    // that view.
    ActivityDetailsViewKeyFilter* m_keyFilter = nullptr;

    // Outlets of the form. Each starts as null.
    QZLabelTextFieldBackgroundView* m_basicContainer = nullptr;
    platform::TabView* m_tabView = nullptr;
    platform::DatePicker* m_datePicker = nullptr;
    platform::PopUpButton* m_timeZonePopUp = nullptr;
    platform::Button* m_lockButton = nullptr;
    QZSimpleImageView* m_activityImageView = nullptr;
    platform::TextField* m_distanceField = nullptr;
    platform::TextField* m_totalDistanceField = nullptr;
    platform::TextField* m_avgSpeedField = nullptr;
    platform::TextField* m_minSpeedField = nullptr;
    platform::TextField* m_maxSpeedField = nullptr;
    platform::TextField* m_avgPaceField = nullptr;
    platform::TextField* m_minPaceField = nullptr;
    platform::TextField* m_maxPaceField = nullptr;
    platform::TextField* m_distanceUnitLabel = nullptr;
    platform::TextField* m_totalDistanceUnitLabel = nullptr;
    platform::TextField* m_speedUnitLabel = nullptr;
    platform::TextField* m_paceUnitLabel = nullptr;
    std::vector<platform::View*> m_speedRow;
    std::vector<platform::View*> m_paceRow;
    platform::Button* m_toggleSpeedPaceButton = nullptr;
    QZFixedBindingComboBox* m_locationCombo = nullptr;
    QZFixedBindingComboBox* m_routeCombo = nullptr;
    QZFixedBindingComboBox* m_moodCombo = nullptr;
    QZFixedBindingComboBox* m_constitutionCombo = nullptr;
    QZFixedBindingComboBox* m_intensityCombo = nullptr;
    platform::TokenField* m_tagsField = nullptr;
    platform::TokenField* m_equipmentIdsField = nullptr;
    platform::PopUpButton* m_equipmentMenuButton = nullptr;
    platform::TextField* m_equipmentAddedMessageField = nullptr;
    platform::PopUpButton* m_regionInfoCountryCode = nullptr;
    platform::TextField* m_regionInfoDivision = nullptr;
    platform::TextField* m_regionInfoCity = nullptr;
    platform::Button* m_regionResetButton = nullptr;
    platform::TextField* m_notesField = nullptr;
    std::vector<platform::TextField*> m_editableFields;
};
