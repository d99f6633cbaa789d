/*
 * Builds and drives the weather popover's content. loadView lays out a root view sized from the
 * record view, and viewDidLoad sets titles, the link field and the heading, embeds the record view
 * and may start a lookup. gatherWeatherInformation raises m_fetchingData and passes two callbacks
 * that hold only a weak reference; both end in lookupEnded, which clears the flag, records success
 * and calls updateUserInterface. updateUserInterface derives the visibility of the manual,
 * progress and refetch controls from those flags. disconnectObject sets m_disconnected so later
 * answers leave the controls untouched, commits the field being edited and detaches the record
 * view.
 */
#include "src/views/WeatherDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZLinkOpener.h"
#include "framework/controls/QZUIProgressView.h"
#include "framework/map/QZMapCoordinate.h"
#include "framework/services/QZWeatherForecastManager.h"
#include "platform/core/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"
#include "src/core/data/ActivityWeatherLookup.h"
#include "src/views/WeatherDataViewController.h"

#include <QUrl>

using namespace platform;

namespace {

// Layout sizes used by loadView; the button row height plus the record view's height gives the
// heading's baseline position.
constexpr double kDetailsMargin = 10.0;
constexpr double kDetailsButtonRowHeight = 44.0;
constexpr double kDetailsHeadingHeight = 20.0;
constexpr double kDetailsButtonWidth = 76.0;

// Creates a push button that sends the named action to the target; ViewMaxYMargin lets the top
// margin stretch, so in the y-up layout the button stays pinned to the bottom edge.
Button* detailsButton(const QString& title, const QRectF& frame, ActionTarget* target, const QString& action)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(action);
    button->setAutoresizingMask(ViewMaxYMargin);
    return button;
}

} // namespace

const ActionTable& WeatherDetailsViewController::staticActionTable()
{
    using Self = WeatherDetailsViewController;
    // Chains to the base table so its actions stay reachable; each selector string must match the
    // one given to setAction in loadView and setupLinkField.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("enterDataManually:"), &Self::enterDataManually)
                                         .action(QStringLiteral("refetchWeatherData:"), &Self::refetchWeatherData)
                                         .action(QStringLiteral("providerLinkClicked:"), &Self::providerLinkClicked)
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .build();
    return table;
}

WeatherDetailsViewController::WeatherDetailsViewController(AppPreferences& preferences, const Ref<TarvikWeatherData>& weatherData,
                                                           std::shared_ptr<QZMapCoordinate> coordinate,
                                                           std::optional<Date> timestamp, const QString& heading,
                                                           bool readonly, bool usesNauticalUnits)
    : m_preferences(&preferences),
      m_weatherData(weatherData),
      m_coordinate(std::move(coordinate)),
      m_timestamp(timestamp),
      m_heading(heading),
      m_recordedWeatherController(std::make_unique<WeatherDataViewController>(
          preferences, !readonly, localized(QStringLiteral("No weather data recorded.")), usesNauticalUnits))
{
    // The record is handed over before any view exists, so the inner controller has it when its
    // view loads.
    m_recordedWeatherController->setWeatherData(weatherData);
}

WeatherDetailsViewController::~WeatherDetailsViewController() = default;

QString WeatherDetailsViewController::providerLinkAddress()
{
    const QUrl endpoint = QZWeatherForecastManager::baseURL();
    if (endpoint.host().isEmpty())
        return QString();
    QUrl page;
    page.setScheme(endpoint.scheme().isEmpty() ? QStringLiteral("https") : endpoint.scheme());
    page.setHost(endpoint.host());
    page.setPort(endpoint.port());
    page.setPath(QStringLiteral("/poweredby/"));
    return page.toString();
}

void WeatherDetailsViewController::loadView()
{
    // y grows upwards: the buttons at the bottom, the record's view above them, the heading on
    // top. The heading grows downwards with its text; the rest keeps to the bottom.
    View* weatherView = m_recordedWeatherController->view();
    // Example: a 300×200 record view gives width 320, containerTop 244 and height 282, which
    // places the heading at y 252.
    const QSizeF weatherSize = weatherView->frame().size();
    const double width = weatherSize.width() + 2 * kDetailsMargin;
    const double containerTop = kDetailsButtonRowHeight + weatherSize.height();
    const double height = containerTop + 8 + kDetailsHeadingHeight + kDetailsMargin;
    auto* root = new View(QRectF(0, 0, width, height));

    m_headingField = TextField::labelWithString(QString());
    m_headingField->setFrame(QRectF(kDetailsMargin, containerTop + 8, weatherSize.width(), kDetailsHeadingHeight));
    m_headingField->setFont(Font::boldSystemFont());
    m_headingField->setAutoresizingMask(ViewMinYMargin);
    root->addSubview(m_headingField);
    m_recordedWeatherContainer = new View(QRectF(kDetailsMargin, kDetailsButtonRowHeight, weatherSize.width(), weatherSize.height()));
    m_recordedWeatherContainer->setAutoresizingMask(ViewMaxYMargin);
    root->addSubview(m_recordedWeatherContainer);

    // The buttons align to the right edge. With width 320, Done starts at x 234, manual entry at
    // 154, and the spinner at 132.
    const double doneX = width - kDetailsMargin - kDetailsButtonWidth;
    m_doneButton = detailsButton(QString(), QRectF(doneX, 10, kDetailsButtonWidth, 28), this, QStringLiteral("doneEdit:"));
    // The Return key triggers Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    const double manualX = doneX - 4 - kDetailsButtonWidth;
    m_manualButton = detailsButton(QString(), QRectF(manualX, 10, kDetailsButtonWidth, 28), this, QStringLiteral("enterDataManually:"));
    root->addSubview(m_manualButton);
    m_progressIndicator = new QZUIProgressView(QRectF(manualX - 22, 16, 16, 16));
    m_progressIndicator->setAutoresizingMask(ViewMaxYMargin);
    root->addSubview(m_progressIndicator);
    m_linkTextField = new QZHyperLinkTextField(QRectF(kDetailsMargin, 17, 120, 14));
    m_linkTextField->setAutoresizingMask(ViewMaxYMargin);
    root->addSubview(m_linkTextField);
    // Starts just right of the 120-wide link; setupLinkField moves it once the link has been
    // measured.
    m_refetchButton = detailsButton(localized(QStringLiteral("UI:Button:Refetch")), QRectF(kDetailsMargin + 120, 12, 64, 24), this,
                                    QStringLiteral("refetchWeatherData:"));
    m_refetchButton->setControlSize(ControlSize::Small);
    root->addSubview(m_refetchButton);
    setView(root);
}

void WeatherDetailsViewController::viewDidLoad()
{
    // The base setup runs first. The record view then takes the container's bounds before being
    // added, so it fills the slot laid out in loadView.
    TarvikAutoHeightAdjustingShapeWindowViewController::viewDidLoad();
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_manualButton->setTitle(localized(QStringLiteral("UI:Button:Enter")));
    setupLinkField();
    setupHeadingField(*m_headingField, m_heading, *m_recordedWeatherContainer);
    View* weatherView = m_recordedWeatherController->view();
    weatherView->setFrame(m_recordedWeatherContainer->bounds());
    m_recordedWeatherContainer->addSubview(weatherView);
    // A lookup starts only for an existing empty record with a known place;
    // gatherWeatherInformation checks the remaining conditions.
    if (m_weatherData && !m_weatherData->hasAnyWeatherInformation() && m_coordinate)
        gatherWeatherInformation();
    // Runs last so the controls reflect any fetch just started.
    updateUserInterface();
}

void WeatherDetailsViewController::setupLinkField()
{
    m_linkTextField->awakeFromNib();
    m_linkTextField->setLinkFont(Font::systemFont(Font::miniSystemFontSize()));
    m_linkTextField->setStringValue(localized(QStringLiteral("UI:Weather:Label:Powered by Dark Sky")));
    // The field narrows to the measured text, which its drawing may wrap by a fraction of a point.
    m_linkTextField->setFrameSize(m_linkTextField->frame().size() + QSizeF(2, 0));
    m_linkTextField->setTarget(this);
    m_linkTextField->setAction(QStringLiteral("providerLinkClicked:"));
    // Without a configured service there is no page to point at.
    m_linkTextField->setHidden(providerLinkAddress().isEmpty());
    const QRectF link = m_linkTextField->frame();
    const QRectF refetch = m_refetchButton->frame();
    // A hidden link gives up its place, so refetch moves to the link's x. Otherwise refetch sits 4
    // points past the link's right end.
    const double refetchX = m_linkTextField->isHidden() ? link.x() : link.x() + link.width() + 4;
    m_refetchButton->setFrameOrigin(QPointF(refetchX, refetch.y()));
}

void WeatherDetailsViewController::gatherWeatherInformation()
{
    // An activity without a date has no time to ask about; the current weather would be wrong.
    if (!m_weatherData || !m_coordinate || !m_timestamp || !weatherAPIKeyIsConfigured())
        return;
    // The flag is set before the request, so a callback that runs at once still clears it
    // afterwards.
    m_fetchingData = true;
    // Weak capture: an answer arriving after this controller is destroyed is dropped instead of
    // reaching freed memory.
    const WeakPtr<WeatherDetailsViewController> weakSelf(this);
    gatherWeatherInformationForLocation(
        *m_weatherData, *m_coordinate, *m_timestamp, TarvikWeatherUpdateMode::Replace,
        [weakSelf](const QJsonValue&) {
            if (WeatherDetailsViewController* self = weakSelf.get())
                self->lookupEnded(true);
        },
        [weakSelf](const Error&, const URLResponse&) {
            if (WeatherDetailsViewController* self = weakSelf.get())
                self->lookupEnded(false);
        });
}

void WeatherDetailsViewController::lookupEnded(bool succeeded)
{
    // A closed popover keeps its controls as they were.
    if (m_disconnected)
        return;
    // A failure leaves m_didGatherWeatherData false, so refetch reappears; after one success it
    // stays hidden.
    m_fetchingData = false;
    if (succeeded)
        m_didGatherWeatherData = true;
    updateUserInterface();
}

void WeatherDetailsViewController::updateUserInterface()
{
    // Called before loadView the controls are still null, so nothing is done.
    if (!isViewLoaded())
        return;
    const bool empty = !m_weatherData || !m_weatherData->hasAnyWeatherInformation();
    // Manual entry is offered only for an editable, empty record when no fetch is running.
    m_manualButton->setHidden(m_fetchingData || !empty || !m_recordedWeatherController->editable());
    if (m_fetchingData) {
        m_progressIndicator->setHidden(false);
        m_progressIndicator->setIndeterminate(true, false);
        m_progressIndicator->startAnimation();
    } else {
        m_progressIndicator->stopAnimation();
        m_progressIndicator->setHidden(true);
    }
    // Refetch needs a place and a time, is hidden while fetching, and is hidden after a successful
    // lookup.
    m_refetchButton->setHidden(!m_coordinate || !m_timestamp || m_fetchingData || m_didGatherWeatherData);
}

void WeatherDetailsViewController::enterDataManually(const ActionArgument&)
{
    if (!m_weatherData)
        return;
    // Fills only unset fields, so existing values are kept; the inner view edits the record
    // directly, so the defaults show at once.
    if (!m_weatherData->hasCondition())
        m_weatherData->setCondition(QStringLiteral("clear"));
    if (!m_weatherData->hasWindDirection())
        m_weatherData->setWindDirection(QStringLiteral("NONE"));
    m_manualButton->setHidden(true);
}

void WeatherDetailsViewController::refetchWeatherData(const ActionArgument&)
{
    // If the guards stop the fetch, the flags are unchanged and the refresh leaves the controls as
    // they were.
    gatherWeatherInformation();
    updateUserInterface();
}

void WeatherDetailsViewController::providerLinkClicked(const ActionArgument&)
{
    const QString address = providerLinkAddress();
    // Re-derives the address at click time; with no configured host the click does nothing.
    if (!address.isEmpty())
        QZLinkOpener::openLink(address);
}

void WeatherDetailsViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void WeatherDetailsViewController::cancelEdits()
{
    m_recordedWeatherController->dataController().discardEditing();
}

void WeatherDetailsViewController::disconnectObject()
{
    // Set first, so a lookup finishing during or after teardown skips the controls.
    m_disconnected = true;
    // A field still being edited keeps its value: closing commits it.
    m_recordedWeatherController->dataController().commitEditing();
    m_recordedWeatherController->setWeatherData(nullptr);
}
