/*
 * Declares the controller behind the athlete profile editor, along with the context keys that its
 * observers pass around. bindFields binds the value fields to this object's own keys, such as size
 * and currentWeight, whose accessors stand between the fields and the athlete. The name field goes
 * through the selection of athleteController instead. buildInterface fills the outlet pointers and
 * leaves the chart, its labels and the Done button null in the mini form. unbindFields removes the
 * bindings again.
 */
#pragma once

#include "framework/controls/QZBorderedImageView.h"
#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/Object.h"
#include "platform/ui/Validation.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/AthleteLogNumber.h"

#include <memory>

class AppPreferences;
class AthleteDetailsViewControllerPreferences;
class ChartViewManagementController;
class QZChartView;
class TarvikAthlete;
namespace platform {
class Button;
class ObjectController;
class TextField;
} // namespace platform

// Observation contexts are told apart by address. The inline keyword gives each of these const
// arrays external linkage, so it has a single address across every translation unit that includes
// this header.
inline const char kAthleteDetailsViewControllerPreferencesUnitOptions[] = "kAthleteDetailsViewControllerPreferencesUnitOptions";
inline const char kAthleteDetailsViewControllerCurrentHistoryItemChangeContext[] =
    "kAthleteDetailsViewControllerCurrentHistoryItemChangeContext";
inline const char kAthleteDetailsViewControllerSizeChangeContext[] = "kAthleteDetailsViewControllerSizeChangeContext";
inline const char kAthleteDetailsViewControllerPictureChangeContext[] = "kAthleteDetailsViewControllerPictureChangeContext";
inline const char kAthleteDetailsViewControllerNameChangeContext[] = "kAthleteDetailsViewControllerNameChangeContext";

// The athlete profile editor: picture, name, a heading, body size and the current weight,
// heart rates and VO2max (the latest log entry's), with a small chart of the last year of
// weight, BMI and heart rate. Two forms: "AthleteDetails" (chart and Done button, in the
// main window's popover) and the smaller "AthleteMiniDetails" (neither, in the welcome
// panel). Made with std::make_shared (its fields bind to its own keys); its owner calls
// tearDown before letting go.
class AthleteDetailsViewController : public QZShapeWindowViewController,
                                     public platform::Object,
                                     public platform::KeyValueObserver,
                                     public QZLabelTextFieldBackgroundViewDelegate,
                                     public QZBorderedImageViewDelegate,
                                     public platform::MenuItemValidation {
    PLATFORM_KEY_TABLE
    PLATFORM_ACTION_TABLE
public:
    // isFullForm compares against kFullFormName alone, so any other name builds the mini form, not
    // just kMiniFormName.
    static inline const QString kFullFormName = QStringLiteral("AthleteDetails");
    static inline const QString kMiniFormName = QStringLiteral("AthleteMiniDetails");
    // Log entries older than this before the latest one stay out of the chart.
    static constexpr double kChartedHistoryInterval = 31'536'000.0;

    // formName decides, through isFullForm, which layout buildInterface makes.
    AthleteDetailsViewController(const QString& formName, TarvikData::Ref tarvikData);
    ~AthleteDetailsViewController() override;
    // AthleteDetailsViewHostController's destructor clears the window controller first and only
    // then calls this.
    void tearDown();

    const QString& formName() const { return m_formName; }
    bool isFullForm() const { return m_formName == kFullFormName; }
    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    TarvikAthlete* athlete() const { return m_athlete.get(); }
    // Not owned. buildInterface reads the body-size unit name from it, so it must be set before
    // the view is built.
    AppPreferences* preferences() const { return m_preferences; }
    ChartViewManagementController* chartManagementController() const { return m_chartManagementController.get(); }
    const std::shared_ptr<AthleteDetailsViewControllerPreferences>& chartPreferences() const { return m_chartPreferences; }
    const platform::Color& topContainerViewColor() const { return m_topContainerViewColor; }
    bool isObservingAthlete() const { return m_isObservingAthlete; }

    // ---- the values the fields edit, forwarded to the athlete ----
    std::optional<double> size() const;
    // The size field reaches this setter through a BodySizeValueTransformer, while the size label
    // shows the preferred body-size unit name.
    void setSize(std::optional<double> metres);
    AthleteLogNumber currentWeight() const;
    // The weight field goes through a WeightValueTransformer. The heart-rate and VO2max fields
    // below have no transformer and are shaped only by the one-fraction-digit formatter.
    void setCurrentWeight(AthleteLogNumber value);
    AthleteLogNumber currentRestingHeartrate() const;
    void setCurrentRestingHeartrate(AthleteLogNumber value);
    AthleteLogNumber currentMaximumHeartrate() const;
    void setCurrentMaximumHeartrate(AthleteLogNumber value);
    AthleteLogNumber currentVO2max() const;
    void setCurrentVO2max(AthleteLogNumber value);
    // Used twice: as the weight label's text when the label is built, and as that label's bound
    // value afterwards.
    QString weightColumnTitle() const;

    // ---- updates ----
    void updateInterface();
    virtual void updateWeightHistoryGraph();
    void updateAthleteImage();
    void updateHeadingLabel();
    void updateTopContainerViewColor();
    void disableUpdating() { m_updateDisabled = true; }
    void enableUpdating(bool updateNow);
    void addAthleteObservers();
    void removeAthleteObservers();
    void cleanupAthlete();

    // ---- popover hooks ----
    void prepareEditing();
    void disconnectObject() override;
    void cancelEdits() override;
    // The Done button reaches this by the action name "doneEdit:" and also answers to the Return
    // key.
    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void makeFirstResponder();
    void relinquishFirstResponder();
    // AthleteDetailsWindowController pairs this view with topContainerViewColor to colour the
    // popover behind the header.
    platform::View* topContainerView() const;

    // ---- picture ----
    void setAthletePictureOrBeep(const platform::Image& image);
    void setAthletePictureToUserPicture(const platform::ActionArgument& sender = nullptr);
    void clearPicture(const platform::ActionArgument& sender = nullptr);
    void enablePictureEditing(bool enabled);
    bool validateMenuItem(platform::MenuItem& item) override;
    // buildInterface registers the image view for drops, so dropped images arrive here.
    void QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView& view, const platform::Image& image) override;
    void QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView& view) override;
    // The coloured top container asks this. The heading and name labels on it are
    // QZLabelTextField, which suits that background.
    platform::Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view) override;

    // ---- outlets (those of the full form are null in the mini form) ----
    const std::shared_ptr<platform::ObjectController>& athleteController() const { return m_athleteController; }
    QZChartView* chart() const { return m_chart; }
    platform::Button* doneButton() const { return m_doneButton; }
    QZBorderedImageView* athleteImageView() const { return m_athleteImageView; }
    QZLabelTextFieldBackgroundView* topViewContainer() const { return m_topViewContainer; }
    platform::TextField* headingLabel() const { return m_headingLabel; }
    platform::TextField* chartDescriptionLabel() const { return m_chartDescriptionLabel; }
    platform::TextField* athleteNameField() const { return m_athleteNameField; }
    platform::TextField* chartLimitLabel() const { return m_chartLimitLabel; }
    platform::TextField* weightTitleLabel() const { return m_weightTitleLabel; }
    platform::TextField* sizeField() const { return m_sizeField; }
    platform::TextField* weightField() const { return m_weightField; }

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Builds into root and sets the outlet pointers below. In the mini form it returns before
    // making the chart, its labels and the Done button.
    void buildInterface(platform::View& root);
    // Needs this object to be owned by a shared pointer; otherwise only the name field gets bound.
    void bindFields();
    void unbindFields();
    void setupChart();
    void notifyCurrentValuesChanged();

    QString m_formName;
    TarvikData::Ref m_tarvikData;
    platform::Ref<TarvikAthlete> m_athlete;
    AppPreferences* m_preferences = nullptr;
    std::shared_ptr<AthleteDetailsViewControllerPreferences> m_chartPreferences;
    std::shared_ptr<ChartViewManagementController> m_chartManagementController;
    std::shared_ptr<platform::ObjectController> m_athleteController;
    platform::Color m_topContainerViewColor;
    bool m_updateDisabled = false;
    bool m_isObservingAthlete = false;
    bool m_observingPreferences = false;

    // The outlets are made with new and handed to addSubview. The full-form ones stay null in the
    // mini form. The three fields without accessors (the two heart rates and VO2max) are reachable
    // only inside this class.
    QZChartView* m_chart = nullptr;
    platform::Button* m_doneButton = nullptr;
    QZBorderedImageView* m_athleteImageView = nullptr;
    QZLabelTextFieldBackgroundView* m_topViewContainer = nullptr;
    platform::TextField* m_headingLabel = nullptr;
    platform::TextField* m_chartDescriptionLabel = nullptr;
    platform::TextField* m_athleteNameField = nullptr;
    platform::TextField* m_chartLimitLabel = nullptr;
    platform::TextField* m_weightTitleLabel = nullptr;
    platform::TextField* m_sizeField = nullptr;
    platform::TextField* m_weightField = nullptr;
    platform::TextField* m_restingHeartrateField = nullptr;
    platform::TextField* m_maximumHeartrateField = nullptr;
    platform::TextField* m_VO2maxField = nullptr;
};
