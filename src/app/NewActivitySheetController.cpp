/*
 * Builds and ends the sheet that adds one track-less activity. The constructor makes a fresh
 * editable activity bound to the document's data, gives it the type for new objects and the
 * remembered texts, and hands it to an activity inspector. loadWindow puts a gradient behind the
 * form and awakeFromNib puts the inspector into the details container. When the sheet ends with
 * Done, type and texts are stored for next time, start and end are set from the activity's
 * country, division and city, and the activity is added as one undo step before the delegate is
 * told.
 */
#include "src/app/NewActivitySheetController.h"

#include "src/app/TarvikDocument.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"
#include "src/core/model/GeoCoordinateMapConversion.h"
#include "src/views/ActivityDetailsViewController.h"
#include "src/windows/NewEquipmentActivityType.h"

#include "framework/drawing/QZColors.h"
#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Localization.h"
#include "platform/core/UndoManager.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

using TextGetter = const std::optional<QString>& (Activity::*)() const;
using TextSetter = void (Activity::*)(std::optional<QString>);

// The remembered values besides the type, with the activity texts they come from.
struct RememberedText {
    // Each reference binds to one of the global preference key constants named in the table.
    const QString& key;
    TextGetter get;
    TextSetter set;
};

// One table serves both directions: applyLastObjectInfo writes each remembered key into the
// activity through set, and storeLastObjectInfo reads each text back through get. A row added here
// is loaded and saved alike.
const RememberedText kRememberedTexts[] = {
    {kTarvikDocumentPreferencesLastNewRegionCountryCodeKey, &Activity::regionInfoCountryCode,
     &Activity::setRegionInfoCountryCode},
    {kTarvikDocumentPreferencesLastNewRegionDivisionKey, &Activity::regionInfoDivision, &Activity::setRegionInfoDivision},
    {kTarvikDocumentPreferencesLastNewRegionCityKey, &Activity::regionInfoCity, &Activity::setRegionInfoCity},
    {kTarvikDocumentPreferencesLastNewLocationKey, &Activity::location, &Activity::setLocation},
    {kTarvikDocumentPreferencesLastNewRouteKey, &Activity::route, &Activity::setRoute},
};

// A remembered text; anything else under the key (a damaged preferences file) counts as none.
std::optional<QString> rememberedText(const CodedDictionary& info, const QString& key)
{
    const auto found = info.find(key);
    if (found == info.cend() || found->kind() != CodedValue::Kind::String)
        return std::nullopt;
    return found->toString();
}

} // namespace

void NewActivityWindowBackgroundView::drawRect(QPainter& painter, const QRectF&)
{
    if (!m_backgroundFill)
        m_backgroundFill = std::make_unique<Gradient>(QZColors::backgroundGradientStartColor(),
                                                      QZColors::backgroundGradientEndColor());
    m_backgroundFill->drawInRect(painter, bounds(), 270.0);
}

NewActivitySheetController::NewActivitySheetController(TarvikDocument* document)
    : NewObjectSheetController(document),
      m_tarvikData(document ? document->tarvikData() : nullptr),
      m_activity(std::make_shared<Activity>())
{
    m_detailsController = std::make_shared<ActivityDetailsViewController>(m_tarvikData);
    m_activity->setTarvikData(m_tarvikData.get());
    m_activity->setEditable(true);
    // Without a document the activity stays untyped and gets no remembered texts, though the
    // inspector still edits it.
    if (m_tarvikData) {
        // The type is set only when one is found for new objects.
        if (const TarvikActivityType::Ref type = TarvikActivityTypeForNewObject(*m_tarvikData))
            m_activity->setActivityTypeId(type->uniqueId());
        applyLastObjectInfo();
    }
    m_detailsController->setActivities({m_activity});
}

NewActivitySheetController::~NewActivitySheetController()
{
    // This also runs when didEndSheetWithReturnCode has already torn the inspector down.
    m_detailsController->tearDown();
}

void NewActivitySheetController::applyLastObjectInfo()
{
    const TarvikDocumentPreferences* preferences = m_tarvikData->preferences();
    // Without preferences or saved info the activity stays as constructed; a key that is absent or
    // not a string leaves that text unset.
    if (!preferences || !preferences->lastNewObjectInfo())
        return;
    for (const RememberedText& text : kRememberedTexts)
        if (std::optional<QString> value = rememberedText(*preferences->lastNewObjectInfo(), text.key))
            (m_activity.get()->*text.set)(std::move(value));
}

QString NewActivitySheetController::headingText() const
{
    return localized(QStringLiteral("IOS:Activity:Action:Create"));
}

View* NewActivitySheetController::detailsTopContainerView() const
{
    return m_detailsController->topContainerView();
}

ObjectController* NewActivitySheetController::objectController() const
{
    return m_detailsController->activitiesController().get();
}

// The base form over the gradient backdrop.
void NewActivitySheetController::loadWindow()
{
    NewObjectSheetController::loadWindow();
    View* content = window()->contentView();
    auto* backdrop = new NewActivityWindowBackgroundView(content->bounds());
    backdrop->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // The backdrop spans the content view and follows its size. It goes below the first subview so
    // the form stays on top of it.
    const std::vector<View*>& subviews = content->subviews();
    if (subviews.empty())
        content->addSubview(backdrop);
    else
        content->addSubviewBelow(backdrop, subviews.front());
}

void NewActivitySheetController::awakeFromNib()
{
    NewObjectSheetController::awakeFromNib();
    // Placed at its own height: the sheet grows the container to fit it when the window loads.
    View* details = m_detailsController->view();
    View* container = detailsContainer();
    details->setFrame(QRectF(0, 0, container->frame().width(), details->frame().height()));
    details->setAutoresizingMask(ViewWidthSizable);
    details->setHidden(false);
    container->addSubview(details);
    // Selection choices need the data, so without it the inspector has none.
    if (m_tarvikData)
        m_detailsController->setSelectionChoices(std::make_shared<TarvikSelectionChoices>(m_tarvikData.get()));
    m_detailsController->updateDisplay();
    m_detailsController->setLockButtonHidden(true);
}

void NewActivitySheetController::didEndSheetWithReturnCode(long returnCode)
{
    // Done or Cancel, the activity is unbound from the data before the inspector lets go of it.
    m_activity->setTarvikData(nullptr);
    // The inspector lets go of the activity before it joins the document.
    m_detailsController->tearDown();
    // Only Done with data adds, in this order: remember the values as edited, set start and end
    // from them, then add. The activity therefore joins the document with its locations already
    // set.
    if (returnCode == kReturnCodeDone && m_tarvikData) {
        storeLastObjectInfo();
        placeAtRememberedCity();
        addActivityAsOneUndoStep();
        m_didAddActivity = true;
    }
    // The delegate hears of every close; didAddActivity tells it whether anything was added.
    if (auto* receiver = dynamic_cast<NewActivitySheetDelegate*>(delegate()))
        receiver->newActivitySheetDidClose(*this);
}

// Its own group, so that adding is one step under its name, in the user's language, whether or
// not an event group is open.
void NewActivitySheetController::addActivityAsOneUndoStep()
{
    // Without an undo manager the activity is still added, just without a group or an action name.
    UndoManager* undo = m_tarvikData->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    m_tarvikData->addManualActivity(m_activity);
    if (undo) {
        undo->setActionName(localized(QStringLiteral("UNDO:New Activity")));
        undo->endUndoGrouping();
    }
}

void NewActivitySheetController::placeAtRememberedCity()
{
    // If there is no shared index or no coordinate for the place, start and end stay untouched.
    // Missing parts are looked up as empty strings.
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    if (!index)
        return;
    const Activity& activity = *m_activity;
    const std::shared_ptr<QZMapCoordinate> city =
        index->coordinateForCountryCode(activity.regionInfoCountryCode().value_or(QString()),
                                        activity.regionInfoDivision().value_or(QString()),
                                        activity.regionInfoCity().value_or(QString()));
    if (city)
        m_activity->updateStartEndLocationForTrackLessActivity(geoCoordinate(*city));
}

void NewActivitySheetController::storeLastObjectInfo()
{
    // This method is public, so it checks for data again itself.
    TarvikDocumentPreferences* preferences = m_tarvikData ? m_tarvikData->preferences() : nullptr;
    if (!preferences)
        return;
    // Starting from the saved info keeps keys outside the table. Each remembered key is then set
    // or removed; e.g. an activity without a route drops the saved route.
    CodedDictionary info = preferences->lastNewObjectInfo().value_or(CodedDictionary());
    storeLastObjectInfo(m_activity->activityTypeId(), kTarvikDocumentPreferencesLastNewActivityTypeIdKey, info);
    for (const RememberedText& text : kRememberedTexts)
        storeLastObjectInfo((m_activity.get()->*text.get)(), text.key, info);
    preferences->setLastNewObjectInfo(info);
}

void NewActivitySheetController::storeLastObjectInfo(const std::optional<QString>& value, const QString& key,
                                                     CodedDictionary& info)
{
    if (value)
        info.insert(key, CodedValue(*value));
    else
        info.remove(key);
}
