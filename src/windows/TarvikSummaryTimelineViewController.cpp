/*
 * Drives the date strip of the training summary. Two sorted array controllers, one bound to the
 * document's activities and one to the athlete's weight history, supply dated objects. Whenever
 * either arranged list changes, updateContent sets the timeline's range and re-applies the
 * selection stored in the summary preferences. The range covers the days of both lists. User
 * selection changes come back through the timeline delegate and are republished as observable
 * keys, start before end. Background drawing asks a QZTimelineObjectsBackgroundDrawer to paint
 * both lists, colouring activities by their activity type.
 */
#include "src/windows/TarvikSummaryTimelineViewController.h"

#include "framework/common/DateAdditions.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/controls/QZValueRangesViewPreferences.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Calendar.h"
#include "platform/core/Clock.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/library/TarvikDocumentSummaryPreferences.h"
#include "src/core/model/Activity.h"

using namespace platform;

namespace {

// Key paths shared by addObserver/removeObserver and by the key table, so registration and removal
// name the same keys.
const QString kTimelineArrangedObjects = QStringLiteral("arrangedObjects");
const QString kTimelineSelectionStart = QStringLiteral("selectionStartDate");
const QString kTimelineSelectionEnd = QStringLiteral("selectionEndDate");

QVariant optionalDateVariant(const std::optional<Date>& date)
{
    return date ? QVariant::fromValue(*date) : QVariant();
}

// The dates of the arranged objects, which are sorted by date: the first and the last.
std::optional<std::pair<Date, Date>> dateSpanOf(const ArrayController& controller)
{
    std::optional<Date> first;
    std::optional<Date> last;
    for (const ObjectRef& object : controller.arrangedObjects()) {
        const QVariant value = object->valueForKey(QStringLiteral("date"));
        if (value.userType() != qMetaTypeId<Date>())
            continue;
        const Date date = value.value<Date>();
        if (!first)
            first = date;
        last = date;
    }
    if (!first)
        return std::nullopt;
    return std::pair(*first, *last);
}

} // namespace

// Publishes the three selection getters as computed keys so observers and valueForKey can read
// them. An empty optional becomes an invalid QVariant. The table is built once, on first use, on
// top of Object's table.
const KeyTable& TarvikSummaryTimelineViewController::staticKeyTable()
{
    static const KeyTable table = [] {
        using Self = TarvikSummaryTimelineViewController;
        KeyTableBuilder<Self> builder(&Object::staticKeyTable());
        builder.computed(kTimelineSelectionStart, [](const Self& self) { return optionalDateVariant(self.selectionStartDate()); })
            .computed(kTimelineSelectionEnd, [](const Self& self) { return optionalDateVariant(self.selectionEndDate()); })
            .computed(QStringLiteral("effectiveSelectionEndDate"),
                      [](const Self& self) { return optionalDateVariant(self.effectiveSelectionEndDate()); });
        return builder.build();
    }();
    return table;
}

// The summary preferences pointer is borrowed from the document preferences and stays null when
// none are given; every preference read below checks for that. The filter dates are computed once
// here, so later index lookups use the day the controller was made.
TarvikSummaryTimelineViewController::TarvikSummaryTimelineViewController(std::shared_ptr<TarvikData> data,
                                                                         TarvikDocumentPreferences* preferences)
    : m_data(std::move(data)),
      m_preferences(preferences ? preferences->summaryPreferences().get() : nullptr),
      m_filterDates(filterDatesFromToday())
{
    const QList<SortDescriptorRef> byDate = {std::make_shared<SortDescriptor>(QStringLiteral("date"), true)};
    m_activityContentController = std::make_shared<ArrayController>();
    m_athleteContentController = std::make_shared<ArrayController>();
    // Empty selection is allowed and both lists sort ascending by date, which dateSpanOf depends
    // on.
    for (const auto& controller : {m_activityContentController, m_athleteContentController}) {
        controller->setAvoidsEmptySelection(false);
        controller->setSortDescriptors(byDate);
    }
}

// The delegate is cleared first so the view cannot call back into a controller being destroyed.
// Observers are removed only if viewDidLoad registered them, which m_observing records.
TarvikSummaryTimelineViewController::~TarvikSummaryTimelineViewController()
{
    if (m_timelineView)
        m_timelineView->setTimelineDelegate(nullptr);
    if (m_observing) {
        m_activityContentController->removeObserver(this, kTimelineArrangedObjects,
                                                    kTarvikSummaryTimelineViewControllerActivityContentChangeContext);
        m_athleteContentController->removeObserver(this, kTimelineArrangedObjects,
                                                   kTarvikSummaryTimelineViewControllerAthleteContentChangeContext);
    }
    m_activityContentController->unbind(BindingName::ContentArray);
    m_athleteContentController->unbind(BindingName::ContentArray);
}

// Builds the 20-entry table that the stored filter index selects from. Index 0 is nullopt, meaning
// no start. Indices 1 to 9 use year units counting 10 down to 2. Index 10 uses 18 months and index
// 11 one year. Indices 12 to 16 use months 9, 6, 3, 2 and 1, and indices 17 to 19 use weeks 3, 2
// and 1. Each entry is taken relative to the start of today.
std::vector<TarvikSummaryTimelineViewController::OptionalDate> TarvikSummaryTimelineViewController::filterDatesFromToday()
{
    const unsigned years = DateUnitStartOfToday | DateUnitYears;
    const unsigned months = DateUnitStartOfToday | DateUnitMonths;
    const unsigned weeks = DateUnitStartOfToday | DateUnitWeeks;
    std::vector<OptionalDate> dates{std::nullopt};
    for (int back = 10; back >= 2; --back)
        dates.push_back(dateBySubtractingUnitsFromToday(years, -back));
    dates.push_back(dateBySubtractingUnitsFromToday(months, -18));
    dates.push_back(dateBySubtractingUnitsFromToday(years, -1));
    for (int back : {9, 6, 3, 2, 1})
        dates.push_back(dateBySubtractingUnitsFromToday(months, -back));
    for (int back : {3, 2, 1})
        dates.push_back(dateBySubtractingUnitsFromToday(weeks, -back));
    return dates;
}

// ---- set-up ------------------------------------------------------------------------------

void TarvikSummaryTimelineViewController::loadView()
{
    // The interface "TimelineView": the strip filling the controller's view.
    auto* root = new View(QRectF(0, 0, 900, 64));
    root->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    auto* timeline = new QZTimelineView(root->bounds());
    timeline->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root->addSubview(timeline);
    // Stored before viewDidLoad runs, because viewDidLoad dereferences m_timelineView without
    // checking it.
    m_timelineView = timeline;
    setView(root);
    // The base class is loaded only after setView, and viewDidLoad is called by hand at the end,
    // so the view hierarchy is complete before bindings and observers are set up.
    QZVisualEffectViewController::loadView();
    viewDidLoad();
}

void TarvikSummaryTimelineViewController::viewDidLoad()
{
    QZTimelineView& timeline = *m_timelineView;
    timeline.preferences().setTransparentBackground(true);
    timeline.preferences().setDrawBorderedRanges(false);
    timeline.setTimelineDelegate(this);
    // Without document data both controllers stay unbound and empty. The athlete's list is bound
    // only when an athlete exists.
    if (m_data) {
        m_activityContentController->bind(BindingName::ContentArray, m_data, QStringLiteral("activities"));
        if (TarvikAthlete* athlete = m_data->athlete())
            m_athleteContentController->bind(BindingName::ContentArray, athlete->shared_from_this(),
                                             QStringLiteral("weightHistory"));
    }
    // Registered after binding, so binding the initial content does not trigger an animated
    // update. The first layout is the unanimated updateContent(false) at the end.
    m_activityContentController->addObserver(this, kTimelineArrangedObjects, ObservingOptionNew,
                                             kTarvikSummaryTimelineViewControllerActivityContentChangeContext);
    m_athleteContentController->addObserver(this, kTimelineArrangedObjects, ObservingOptionNew,
                                            kTarvikSummaryTimelineViewControllerAthleteContentChangeContext);
    m_observing = true;
    // The drawer works on the timeline's own controller, so it has to be made after the view
    // exists.
    m_backgroundDrawer = std::make_unique<QZTimelineObjectsBackgroundDrawer>(timeline.timelineController());
    m_backgroundDrawer->setDelegate(this);
    updateContent(false);
}

// ---- dates -------------------------------------------------------------------------------

const Calendar& TarvikSummaryTimelineViewController::calendar() const
{
    return m_timelineView->calendar();
}

TarvikSummaryTimelineViewController::OptionalDate TarvikSummaryTimelineViewController::selectionStartDate() const
{
    return m_timelineView ? m_timelineView->selectionStartDate() : std::nullopt;
}

TarvikSummaryTimelineViewController::OptionalDate TarvikSummaryTimelineViewController::selectionEndDate() const
{
    return m_timelineView ? m_timelineView->selectionEndDate() : std::nullopt;
}

TarvikSummaryTimelineViewController::OptionalDate TarvikSummaryTimelineViewController::effectiveSelectionEndDate() const
{
    return m_timelineView ? m_timelineView->effectiveSelectionEndDate() : std::nullopt;
}

// A stored start date wins. Otherwise the legacy filter index is looked up: index 0, out-of-range
// indices and empty entries give nullopt. A valid index is snapped to the first day of its month.
// For example, index 11 (one year) becomes the 1st of that month. The calendar falls back to the
// current calendar with a custom first weekday when the view is not loaded.
TarvikSummaryTimelineViewController::OptionalDate TarvikSummaryTimelineViewController::preferredSelectionStartDate() const
{
    if (!m_preferences)
        return std::nullopt;
    if (const OptionalDate stored = m_preferences->activeConfigurationTimelineSelectionStartDate())
        return stored;
    const qint64 index = m_preferences->activeConfigurationFilterSelectionIndex();
    if (index < 1 || index >= qint64(m_filterDates.size()) || !m_filterDates[size_t(index)])
        return std::nullopt;
    const Calendar& calendar = m_timelineView ? m_timelineView->calendar() : currentCalendarWithCustomFirstWeekDay();
    return firstDayOfMonth(*m_filterDates[size_t(index)], calendar);
}

TarvikSummaryTimelineViewController::OptionalDate TarvikSummaryTimelineViewController::preferredSelectionEndDate() const
{
    return m_preferences ? m_preferences->activeConfigurationTimelineSelectionEndDate() : std::nullopt;
}

// Before the view loads, the date is returned unchanged. After that, it is clamped by the timeline
// controller in seconds since the reference date.
Date TarvikSummaryTimelineViewController::constrainedDate(Date date) const
{
    if (!m_timelineView)
        return date;
    return Date(m_timelineView->timelineController().constrainedTimeInterval(date.timeIntervalSinceReferenceDate()));
}

void TarvikSummaryTimelineViewController::updateContent(bool animated)
{
    if (!m_timelineView)
        return;
    const auto activities = dateSpanOf(*m_activityContentController);
    const auto entries = dateSpanOf(*m_athleteContentController);
    OptionalDate begin;
    OptionalDate end;
    // Merges the two spans by taking the smaller start and the larger end; a missing span is
    // ignored. For example, activities on Mar 3–Mar 20 and log entries on Feb 28–Mar 10 give Feb
    // 28 to Mar 20. This is widened below to Feb 28 00:00 through Mar 21 00:00, so the last day is
    // fully inside the range.
    for (const auto& span : {activities, entries}) {
        if (!span)
            continue;
        begin = begin ? std::min(*begin, span->first) : span->first;
        end = end ? std::max(*end, span->second) : span->second;
    }
    const Calendar& calendar = m_timelineView->calendar();
    if (begin)
        begin = startOfDay(*begin, calendar);
    if (end)
        end = startOfNextDay(*end, calendar);
    const OptionalDate preferredStart = preferredSelectionStartDate();
    const OptionalDate preferredEnd = preferredSelectionEndDate();
    // When no selection is stored, the selection falls back to the whole range. With no dated
    // objects at all, every value passed is nullopt.
    m_timelineView->setRangeBegin(begin, end, preferredStart ? preferredStart : begin, preferredEnd ? preferredEnd : end,
                                  animated);
}

// ---- delegates ---------------------------------------------------------------------------

void TarvikSummaryTimelineViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                                 const void* context)
{
    // Ignores notifications registered by other code under other contexts.
    if (context != kTarvikSummaryTimelineViewControllerActivityContentChangeContext &&
        context != kTarvikSummaryTimelineViewControllerAthleteContentChangeContext)
        return;
    // The background is marked stale before the range update, so the marks are repainted for the
    // new content.
    if (m_timelineView)
        m_timelineView->setBackgroundNeedsUpdate();
    updateContent(true);
}

void TarvikSummaryTimelineViewController::timelineViewControllerSelectionDidChange(QZTimelineViewController&, Date, Date)
{
    // The summary window refilters once it has both: the start always comes first.
    willChangeValueForKey(kTimelineSelectionStart);
    didChangeValueForKey(kTimelineSelectionStart);
    willChangeValueForKey(kTimelineSelectionEnd);
    didChangeValueForKey(kTimelineSelectionEnd);
}

// Without a drawer (before viewDidLoad) nothing is painted. Activities are drawn first and log
// entries second, both within a single prepare/finalize pass.
void TarvikSummaryTimelineViewController::timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController&,
                                                                                          QPainter& painter,
                                                                                          const QRectF& rect)
{
    if (!m_backgroundDrawer)
        return;
    const auto objectsOf = [](const ArrayController& controller) {
        QZTimelineObjectsBackgroundDrawer::Objects objects;
        objects.reserve(size_t(controller.arrangedObjects().size()));
        for (const ObjectRef& object : controller.arrangedObjects())
            objects.push_back(object.get());
        return objects;
    };
    m_backgroundDrawer->prepareDrawingInRect(rect);
    m_backgroundDrawer->drawObjects(painter, objectsOf(*m_activityContentController), rect, QZColors::greenColor());
    m_backgroundDrawer->drawObjects(painter, objectsOf(*m_athleteContentController), rect, QZColors::lightRedColor());
    m_backgroundDrawer->finalizeDrawing();
}

Color TarvikSummaryTimelineViewController::QZTimelineObjectsBackgroundDrawerNeedsColorForObject(
    QZTimelineObjectsBackgroundDrawer&, const Object& object)
{
    // Only activities get their type's colour, and only when data and a type store exist.
    // Everything else, including log entries, is light red.
    const auto* activity = dynamic_cast<const Activity*>(&object);
    if (activity && m_data && m_data->activityTypeStore())
        return m_data->activityTypeStore()->colorForId(activity->activityTypeId().value_or(QString()));
    return QZColors::lightRedColor();
}
