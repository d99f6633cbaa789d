/*
 * Lets the user edit an athlete's size, current weight, heart rates, VO2max and picture, and shows
 * a weight history chart. The key table exposes these values under string keys, and the fields are
 * bound to those keys; reads and writes go to the athlete, and empty values stand in when there is
 * no athlete. The constructor starts observing the unit preferences and sets up the chart
 * management controller. viewDidLoad configures the image view and chart, binds the fields and
 * calls prepareEditing, which starts observing the athlete. Athlete and preference notifications
 * call back into updateInterface, updateAthleteImage or updateHeadingLabel. disconnectObject
 * commits pending edits and cancelEdits discards them; both then drop the athlete, and tearDown
 * releases the rest.
 */
#include "src/windows/AthleteDetailsViewController.h"

#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Beep.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "src/charts/ChartViewManagementController.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/windows/AthleteDetailsViewControllerPreferences.h"
#include "src/windows/UserAccountPicture.h"

#include <cmath>

using namespace platform;

namespace {

// Keys of the athlete that addAthleteObservers watches; each key is paired with its own context
// pointer, which observeValueForKeyPath compares against.
const QString kCurrentHistoryItemKey = QStringLiteral("currentHistoryItem");
const QString kAthleteSizeKey = QStringLiteral("size");
const QString kAthletePictureKey = QStringLiteral("picture");
const QString kAthleteNameKey = QStringLiteral("name");
// Preference key observed from the constructor until tearDown; a change refreshes the values and
// the weight column title.
const QString kUnitOptionsKey = QStringLiteral("unitOptions");

// Heart rates and VO2max are whole numbers wherever they are kept.
AthleteLogNumber wholeAthleteNumber(const QVariant& value)
{
    // Whole numbers and non-finite values pass through unchanged. A finite floating value is
    // rounded half away from zero by llround, so 61.5 becomes 62 and 59.4 becomes 59.
    const AthleteLogNumber number = AthleteLogNumber::fromVariant(value);
    if (!number.isFloating() || !std::isfinite(number.toDouble()))
        return number;
    return AthleteLogNumber(qint64(std::llround(number.toDouble())));
}

} // namespace

const KeyTable& AthleteDetailsViewController::staticKeyTable()
{
    // The table is built once, inside a function-local static, and it extends the base Object
    // table; only the keys added here map to this controller.
    static const KeyTable table = [] {
        using Self = AthleteDetailsViewController;
        KeyTableBuilder<Self> builder(&Object::staticKeyTable());
        builder
            .computed(
                QStringLiteral("size"),
                [](const Self& self) {
                    const std::optional<double> size = self.size();
                    return size ? QVariant(*size) : QVariant();
                },
                [](Self& self, const QVariant& value) {
                    // Any value whose number converts to false clears the size to nullopt, and an
                    // empty getter result comes back as an invalid QVariant.
                    const AthleteLogNumber size = AthleteLogNumber::fromVariant(value);
                    self.setSize(size ? std::optional<double>(size.toDouble()) : std::nullopt);
                })
            .computed(
                QStringLiteral("currentWeight"), [](const Self& self) { return self.currentWeight().toVariant(); },
                [](Self& self, const QVariant& value) { self.setCurrentWeight(AthleteLogNumber::fromVariant(value)); })
            .computed(
                QStringLiteral("currentRestingHeartrate"), [](const Self& self) { return self.currentRestingHeartrate().toVariant(); },
                [](Self& self, const QVariant& value) { self.setCurrentRestingHeartrate(wholeAthleteNumber(value)); })
            .computed(
                QStringLiteral("currentMaximumHeartrate"), [](const Self& self) { return self.currentMaximumHeartrate().toVariant(); },
                [](Self& self, const QVariant& value) { self.setCurrentMaximumHeartrate(wholeAthleteNumber(value)); })
            .computed(
                QStringLiteral("currentVO2max"), [](const Self& self) { return self.currentVO2max().toVariant(); },
                [](Self& self, const QVariant& value) { self.setCurrentVO2max(wholeAthleteNumber(value)); })
            .computed(QStringLiteral("weightColumnTitle"), [](const Self& self) { return QVariant(self.weightColumnTitle()); });
        return builder.build();
    }();
    return table;
}

const ActionTable& AthleteDetailsViewController::staticActionTable()
{
    using Self = AthleteDetailsViewController;
    // Maps action names to methods on top of the base controller's actions; the same names are
    // used by the Done button, menu items and validateMenuItem.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("setAthletePictureToUserPicture:"), &Self::setAthletePictureToUserPicture)
                                         .action(QStringLiteral("clearPicture:"), &Self::clearPicture)
                                         .build();
    return table;
}

AthleteDetailsViewController::AthleteDetailsViewController(const QString& formName, TarvikData::Ref tarvikData)
    : m_formName(formName),
      m_tarvikData(std::move(tarvikData)),
      m_athlete(m_tarvikData ? m_tarvikData->athleteRef() : nullptr),
      m_preferences(&AppPreferences::sharedPreferences()),
      m_chartPreferences(AthleteDetailsViewControllerPreferences::make()),
      m_athleteController(std::make_shared<ObjectController>())
{
    // The flag lets tearDown remove this observer exactly once.
    m_preferences->addObserver(this, kUnitOptionsKey, ObservingOptionNew, kAthleteDetailsViewControllerPreferencesUnitOptions);
    m_observingPreferences = true;
    // History mode with no other sources; the series are fixed and cannot zoom, and the empty
    // weight series is still drawn.
    m_chartManagementController = std::make_shared<ChartViewManagementController>(
        m_chartPreferences, m_chartPreferences->variableConfiguration(), nullptr, nullptr, nullptr,
        ChartViewManagementController::ModeHistory);
    m_chartManagementController->setAthlete(m_athlete);
    m_chartManagementController->setShowAxisUnitLabels(true);
    m_chartManagementController->setDisplayEmptyWeightSeries(true);
    m_chartManagementController->setSeriesConfigurable(false);
    m_chartManagementController->setSeriesSupportZoom(false);
    // Field edits pass through this object controller, so commitEditing and discardEditing in
    // disconnectObject and cancelEdits act on them.
    m_athleteController->setContentObject(m_athlete);
}

AthleteDetailsViewController::~AthleteDetailsViewController()
{
    tearDown();
}

void AthleteDetailsViewController::tearDown()
{
    // cleanupAthlete removes the athlete observers before resetting m_athlete;
    // removeAthleteObservers dereferences m_athlete, so this order is required.
    cleanupAthlete();
    unbindFields();
    if (m_topViewContainer)
        m_topViewContainer->setColorDelegate(nullptr);
    if (m_athleteImageView)
        m_athleteImageView->setTarget(nullptr);
    if (m_observingPreferences) {
        m_preferences->removeObserver(this, kUnitOptionsKey, kAthleteDetailsViewControllerPreferencesUnitOptions);
        m_observingPreferences = false;
    }
    // Clearing the content last detaches the object controller from the athlete after the bindings
    // are gone.
    m_athleteController->setContentObject(nullptr);
}

// ---- values -----------------------------------------------------------------------------------

std::optional<double> AthleteDetailsViewController::size() const
{
    return m_athlete ? m_athlete->size() : std::nullopt;
}

void AthleteDetailsViewController::setSize(std::optional<double> metres)
{
    if (m_athlete)
        m_athlete->setSize(metres);
}

AthleteLogNumber AthleteDetailsViewController::currentWeight() const
{
    return m_athlete ? m_athlete->currentWeight() : AthleteLogNumber();
}

AthleteLogNumber AthleteDetailsViewController::currentRestingHeartrate() const
{
    return m_athlete ? m_athlete->currentRestingHeartrate() : AthleteLogNumber();
}

AthleteLogNumber AthleteDetailsViewController::currentMaximumHeartrate() const
{
    return m_athlete ? m_athlete->currentMaximumHeartrate() : AthleteLogNumber();
}

AthleteLogNumber AthleteDetailsViewController::currentVO2max() const
{
    return m_athlete ? m_athlete->currentVO2max() : AthleteLogNumber();
}

// Each change of a current value updates the interface once, after the athlete is done.
void AthleteDetailsViewController::setCurrentWeight(AthleteLogNumber value)
{
    // enableUpdating(true) clears m_updateDisabled and then calls updateInterface, so the chart
    // and the five keys refresh once after the write.
    disableUpdating();
    if (m_athlete)
        m_athlete->setCurrentWeight(value);
    enableUpdating(true);
}

void AthleteDetailsViewController::setCurrentRestingHeartrate(AthleteLogNumber value)
{
    disableUpdating();
    if (m_athlete)
        m_athlete->setCurrentRestingHeartrate(value);
    enableUpdating(true);
}

void AthleteDetailsViewController::setCurrentMaximumHeartrate(AthleteLogNumber value)
{
    disableUpdating();
    if (m_athlete)
        m_athlete->setCurrentMaximumHeartrate(value);
    enableUpdating(true);
}

void AthleteDetailsViewController::setCurrentVO2max(AthleteLogNumber value)
{
    disableUpdating();
    if (m_athlete)
        m_athlete->setCurrentVO2max(value);
    enableUpdating(true);
}

QString AthleteDetailsViewController::weightColumnTitle() const
{
    // The unit name fills the placeholder; with a unit name of "kg" the title reads "Weight (kg)"
    // if the localized text keeps that form.
    return localized(QStringLiteral("Weight (%@)")).replace(QStringLiteral("%@"), m_preferences->weightUnitName());
}

// ---- updates ----------------------------------------------------------------------------------

void AthleteDetailsViewController::enableUpdating(bool updateNow)
{
    m_updateDisabled = false;
    if (updateNow)
        updateInterface();
}

void AthleteDetailsViewController::notifyCurrentValuesChanged()
{
    // A will/did pair with nothing changed in between makes observers and bound fields re-read all
    // five keys.
    for (const char* key : {"currentWeight", "currentRestingHeartrate", "currentMaximumHeartrate", "currentVO2max", "size"}) {
        willChangeValueForKey(QString::fromLatin1(key));
        didChangeValueForKey(QString::fromLatin1(key));
    }
}

void AthleteDetailsViewController::updateInterface()
{
    // Skipped while m_updateDisabled is set; enableUpdating(true) makes up for any skipped update.
    if (m_updateDisabled)
        return;
    updateWeightHistoryGraph();
    notifyCurrentValuesChanged();
}

void AthleteDetailsViewController::updateWeightHistoryGraph()
{
    if (!m_athlete)
        return;
    // An empty history clears both the chart's data and the chart itself, and hides the limit
    // note.
    if (m_athlete->countOfWeightHistory() == 0) {
        m_chartManagementController->setAthleteHistory({});
        if (m_chart)
            m_chart->clear();
        if (m_chartLimitLabel)
            m_chartLimitLabel->setHidden(true);
        return;
    }
    const auto& sorted = m_athlete->sortedWeightHistory();
    // The window ends at the date of the last sorted entry, or at now if that entry has no date.
    // Entries without a date, or dated before the window start, are left out of the chart.
    const std::optional<Date> latest = sorted.last()->date();
    const Date reference = latest ? *latest : Date::now();
    const Date start = reference.addingTimeInterval(-kChartedHistoryInterval);
    TarvikAthlete::ItemList charted;
    for (const auto& item : sorted)
        if (item->date() && *item->date() >= start)
            charted.append(item);
    // For example, 10 entries with 3 older than the window chart 7 entries, and the limit label is
    // shown.
    const bool limited = charted.size() < sorted.size();
    m_chartManagementController->setAthleteHistory(charted);
    m_chartManagementController->setupChartForActivities({}, std::nullopt);
    if (m_chartLimitLabel)
        m_chartLimitLabel->setHidden(!limited);
}

void AthleteDetailsViewController::updateTopContainerViewColor()
{
    const Image image = m_athlete ? m_athlete->pictureOrPlaceHolder() : Image();
    const Color average = image.isNull() ? Color() : averageColor(image);
    // The average colour of the picture or its placeholder is made opaque. If the image is null or
    // the average is empty, the colour falls back to green.
    m_topContainerViewColor = average ? average.withAlpha(1.0) : QZColors::greenColor();
}

void AthleteDetailsViewController::updateAthleteImage()
{
    if (!m_athlete)
        return;
    if (m_athleteImageView) {
        // The drag hint appears only when there is no real picture and the placeholder is shown.
        m_athleteImageView->setImageHint(m_athlete->picture().isNull() ? localized(QStringLiteral("OSX:UI:DRAG:IMAGE:HERE:HINT"))
                                                                        : QString());
        m_athleteImageView->setImage(m_athlete->pictureOrPlaceHolder());
    }
    // The colour is recomputed before the container redraws and before the border takes its
    // inverted colour, so both use the new value.
    updateTopContainerViewColor();
    if (m_topViewContainer)
        m_topViewContainer->viewDidUpdateBackgroundColor();
    if (m_athleteImageView)
        m_athleteImageView->setBorderColor(invertedColor(m_topContainerViewColor));
}

void AthleteDetailsViewController::updateHeadingLabel()
{
    if (!m_headingLabel || !m_athlete)
        return;
    const QString& name = m_athlete->name();
    m_headingLabel->setStringValue(name.isEmpty() ? localized(QStringLiteral("UI:OSX:Empty:Athlete:About Me"))
                                                  : localized(QStringLiteral("UI:OSX:Empty:Athlete:About %@"))
                                                        .replace(QStringLiteral("%@"), name));
}

void AthleteDetailsViewController::addAthleteObservers()
{
    // The flag prevents double registration; a missing athlete registers nothing.
    if (m_isObservingAthlete || !m_athlete)
        return;
    m_athlete->addObserver(this, kCurrentHistoryItemKey, ObservingOptionNew, kAthleteDetailsViewControllerCurrentHistoryItemChangeContext);
    m_athlete->addObserver(this, kAthleteSizeKey, ObservingOptionNew, kAthleteDetailsViewControllerSizeChangeContext);
    m_athlete->addObserver(this, kAthletePictureKey, ObservingOptionNew, kAthleteDetailsViewControllerPictureChangeContext);
    m_athlete->addObserver(this, kAthleteNameKey, ObservingOptionNew, kAthleteDetailsViewControllerNameChangeContext);
    m_isObservingAthlete = true;
}

void AthleteDetailsViewController::removeAthleteObservers()
{
    // Returns without touching m_athlete when nothing was registered, which covers a controller
    // that never had an athlete.
    if (!m_isObservingAthlete)
        return;
    m_athlete->removeObserver(this, kCurrentHistoryItemKey, kAthleteDetailsViewControllerCurrentHistoryItemChangeContext);
    m_athlete->removeObserver(this, kAthleteSizeKey, kAthleteDetailsViewControllerSizeChangeContext);
    m_athlete->removeObserver(this, kAthletePictureKey, kAthleteDetailsViewControllerPictureChangeContext);
    m_athlete->removeObserver(this, kAthleteNameKey, kAthleteDetailsViewControllerNameChangeContext);
    m_isObservingAthlete = false;
}

void AthleteDetailsViewController::cleanupAthlete()
{
    removeAthleteObservers();
    m_athlete.reset();
    m_chartManagementController->setAthlete(nullptr);
}

void AthleteDetailsViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    // The context pointer chooses the refresh: a history or size change refreshes the chart and
    // values, a picture change the image, and a name change the heading.
    if (context == kAthleteDetailsViewControllerCurrentHistoryItemChangeContext
        || context == kAthleteDetailsViewControllerSizeChangeContext) {
        updateInterface();
    } else if (context == kAthleteDetailsViewControllerPictureChangeContext) {
        updateAthleteImage();
    } else if (context == kAthleteDetailsViewControllerNameChangeContext) {
        updateHeadingLabel();
    } else if (context == kAthleteDetailsViewControllerPreferencesUnitOptions) {
        // Values and the chart refresh only with an athlete, but the column title is announced in
        // every case, since the unit name changes it.
        if (m_athlete)
            updateInterface();
        willChangeValueForKey(QStringLiteral("weightColumnTitle"));
        didChangeValueForKey(QStringLiteral("weightColumnTitle"));
    }
}

// ---- popover hooks ----------------------------------------------------------------------------

void AthleteDetailsViewController::prepareEditing()
{
    // Starts observing first, so changes made after this point refresh the interface.
    addAthleteObservers();
    updateAthleteImage();
    updateInterface();
}

void AthleteDetailsViewController::disconnectObject()
{
    // Pending field edits are committed into the athlete before it is dropped; cancelEdits instead
    // discards them.
    if (m_athlete)
        m_athleteController->commitEditing();
    cleanupAthlete();
}

void AthleteDetailsViewController::cancelEdits()
{
    m_athleteController->discardEditing();
    cleanupAthlete();
}

void AthleteDetailsViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void AthleteDetailsViewController::makeFirstResponder()
{
    // Does nothing until the view is loaded and in a window.
    if (Window* window = isViewLoaded() ? view()->window() : nullptr)
        window->makeFirstResponder(m_athleteNameField);
}

void AthleteDetailsViewController::relinquishFirstResponder()
{
    // Making the window itself first responder takes focus away from any field.
    if (Window* window = isViewLoaded() ? view()->window() : nullptr)
        window->makeFirstResponder(window);
}

View* AthleteDetailsViewController::topContainerView() const
{
    return m_topViewContainer;
}

Color AthleteDetailsViewController::labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView&)
{
    // The background views behind the labels match the top container's colour, which
    // updateTopContainerViewColor computes.
    return m_topContainerViewColor;
}

// ---- picture ----------------------------------------------------------------------------------

void AthleteDetailsViewController::setAthletePictureOrBeep(const Image& image)
{
    // A null image, such as a failed drop or a missing account picture, beeps and leaves the
    // current picture unchanged.
    if (image.isNull()) {
        beep();
        return;
    }
    if (m_athlete)
        m_athlete->setPicture(image);
}

void AthleteDetailsViewController::setAthletePictureToUserPicture(const ActionArgument&)
{
    setAthletePictureOrBeep(userAccountPicture());
}

void AthleteDetailsViewController::clearPicture(const ActionArgument&)
{
    if (m_athlete)
        m_athlete->setPicture(Image());
}

void AthleteDetailsViewController::enablePictureEditing(bool enabled)
{
    if (m_athleteImageView)
        m_athleteImageView->setForwardClicks(enabled);
}

bool AthleteDetailsViewController::validateMenuItem(MenuItem& item)
{
    // Clear is enabled only when there is a real picture; every other item stays enabled.
    if (item.action() == u"clearPicture:")
        return m_athlete && !m_athlete->picture().isNull();
    return true;
}

void AthleteDetailsViewController::QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView&, const Image& image)
{
    setAthletePictureOrBeep(image);
}

void AthleteDetailsViewController::QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView&)
{
    // The document chooses the file.
    Application::shared().sendAction(QStringLiteral("selectAthletePictureFile:"), nullptr, ActionArgument());
}

// ---- set-up -----------------------------------------------------------------------------------

void AthleteDetailsViewController::loadView()
{
    // Empty frame; buildInterface lays out the subviews and gives the view its size.
    auto* root = new View(QRectF());
    buildInterface(*root);
    setView(root);
}

void AthleteDetailsViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    m_topViewContainer->setColorDelegate(this);
    setupChart();
    m_athleteImageView->setSmallSize(true);
    m_athleteImageView->setTarget(this);
    m_athleteImageView->setBorderWidth(6);
    m_athleteImageView->setRoundBorder(true);
    updateAthleteImage();
    updateHeadingLabel();
    // Example: with the chart's top edge at 300 and Done's top edge at 60, shrink is 240. A label
    // starting at 320 moves to 80 and the view loses 240 points of height. The 0.5 tolerance keeps
    // views that start exactly at the chart's top edge, despite rounding.
    if (m_chart && m_athlete && m_athlete->countOfWeightHistory() == 0) {
        // Without a log there is nothing to chart: the view ends at the Done button.
        // Top edges in the view's y-up coordinates; what lies above the chart moves down.
        const double chartTop = m_chart->frame().bottom();
        const double shrink = chartTop - m_doneButton->frame().bottom();
        for (View* subview : view()->subviews())
            if (subview->frame().y() >= chartTop - 0.5)
                subview->setFrameOrigin(QPointF(subview->frame().x(), subview->frame().y() - shrink));
        QRectF frame = view()->frame();
        frame.setHeight(frame.height() - shrink);
        view()->setFrame(frame);
        m_chart->setHidden(true);
        if (m_chartDescriptionLabel)
            m_chartDescriptionLabel->setHidden(true);
    }
    // Fields are bound before prepareEditing, so its first updateInterface notifications reach
    // them.
    bindFields();
    prepareEditing();
}

void AthleteDetailsViewController::setupChart()
{
    // Without a chart view, the management controller gets no main area.
    if (!m_chart)
        return;
    QZChartPreferences& preferences = *m_chart->preferences();
    // A fixed, transparent chart: its layout cannot change, no areas are created per series, and
    // nothing can be selected.
    preferences.setAllowsLayoutChanges(false);
    preferences.setAutoLayoutCreatesAreasForSeries(false);
    preferences.setTransparentBackground(true);
    preferences.setGlassScopebar(false);
    preferences.setAllowsSelection(false);
    m_chartManagementController->setChartMainArea(m_chart->mainArea());
}
