#pragma once

#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"
#include "framework/controls/QZTimelineView.h"
#include "framework/controls/QZTimelineViewController.h"
#include "framework/controls/QZViewController.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class QZTimelineView;
class TarvikData;
class TarvikDocumentPreferences;
class TarvikDocumentSummaryPreferences;

namespace platform {
class ArrayController;
class Calendar;
} // namespace platform

inline const char kTarvikSummaryTimelineViewControllerActivityContentChangeContext[] =
    "kTarvikSummaryTimelineViewControllerActivityContentChangeContext";
inline const char kTarvikSummaryTimelineViewControllerAthleteContentChangeContext[] =
    "kTarvikSummaryTimelineViewControllerAthleteContentChangeContext";

// The timeline strip of the training summary: it spans the days of every activity and log
// entry, marks them per week (activities green, log entries light red) and lets the user pick
// the date range that filters the window. "selectionStartDate" and "selectionEndDate" are
// observable; a moved range reports its start before its end. Made with std::make_shared.
class TarvikSummaryTimelineViewController : public QZVisualEffectViewController,
                                            public platform::Object,
                                            public QZTimelineViewControllerDelegate,
                                            public QZTimelineObjectsBackgroundDrawerDelegate,
                                            private platform::KeyValueObserver {
    PLATFORM_KEY_TABLE
public:
    using OptionalDate = std::optional<platform::Date>;

    TarvikSummaryTimelineViewController(std::shared_ptr<TarvikData> data, TarvikDocumentPreferences* preferences);
    ~TarvikSummaryTimelineViewController() override;

    const std::shared_ptr<TarvikData>& data() const { return m_data; }
    TarvikDocumentSummaryPreferences* preferences() const { return m_preferences; }
    QZTimelineView* timelineView() const { return m_timelineView; }
    const platform::Calendar& calendar() const;

    OptionalDate selectionStartDate() const;
    OptionalDate selectionEndDate() const;
    OptionalDate effectiveSelectionEndDate() const;
    OptionalDate preferredSelectionStartDate() const;
    OptionalDate preferredSelectionEndDate() const;

    // The start dates of the filter index older documents stored, from index 0 (none) to 19;
    // fixed when the controller is made.
    const std::vector<OptionalDate>& backwardCompatibilityFilterDates() const { return m_filterDates; }
    static std::vector<OptionalDate> filterDatesFromToday();

    // The range from the first to the day after the last dated object, and the preferred selection.
    void updateContent(bool animated);
    platform::Date constrainedDate(platform::Date date) const;

    // ---- timeline ----
    void timelineViewControllerSelectionDidChange(QZTimelineViewController& controller, platform::Date start,
                                                  platform::Date end) override;
    void timelineViewControllerSelectionBDidChange(QZTimelineViewController&, platform::Date, platform::Date) override {}
    void timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController& controller, QPainter& painter,
                                                          const QRectF& rect) override;
    platform::Color QZTimelineObjectsBackgroundDrawerNeedsColorForObject(QZTimelineObjectsBackgroundDrawer& drawer,
                                                                        const platform::Object& object) override;

protected:
    void loadView() override;

private:
    void viewDidLoad();
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    std::shared_ptr<TarvikData> m_data;
    TarvikDocumentSummaryPreferences* m_preferences = nullptr;
    std::shared_ptr<platform::ArrayController> m_activityContentController;
    std::shared_ptr<platform::ArrayController> m_athleteContentController;
    std::unique_ptr<QZTimelineObjectsBackgroundDrawer> m_backgroundDrawer;
    std::vector<OptionalDate> m_filterDates;
    QPointer<QZTimelineView> m_timelineView;
    bool m_observing = false;
};
