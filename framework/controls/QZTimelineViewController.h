#pragma once

#include "framework/controls/QZValueRangesViewController.h"
#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/Weak.h"

#include <optional>
#include <vector>

class QPainter;
class QZTimelineViewController;

// Told of changes of the timeline's selections (0.1 s after the last one) and asked to
// paint the background band.
class QZTimelineViewControllerDelegate : public virtual platform::Weakable {
public:
    virtual ~QZTimelineViewControllerDelegate() = default;
    virtual void timelineViewControllerSelectionDidChange(QZTimelineViewController& controller, platform::Date start,
                                                          platform::Date end) = 0;
    virtual void timelineViewControllerSelectionBDidChange(QZTimelineViewController& controller,
                                                           platform::Date start, platform::Date end) = 0;
    // The painter is y-up; the rectangle leaves out the bar's overhang at both ends.
    virtual void timelineViewControllerWantsBackgroundDrawnInRect(QZTimelineViewController& controller,
                                                                  QPainter& painter, const QRectF& rect) = 0;
};

// A value-range bar whose values are dates (seconds since the reference date): the scale
// from a start to an end date, selection A and, in the comparison mode, a selection B before
// it. Boundaries snap to month starts, to week starts in the last four weeks, and to the
// dates whole years before the end; the first day of each year inside the scale gets a year
// bubble. A null date handed in counts as the reference date.
class QZTimelineViewController : public QZValueRangesViewController,
                                 public QZValueRangesViewDelegate,
                                 public QZValueRangesViewFixedValueTexts,
                                 public QZValueRangesViewValueCorrection,
                                 public QZValueRangesViewKeyboardMovementCorrection {
public:
    using OptionalDate = std::optional<platform::Date>;
    static constexpr double kDelegateDelay = 0.1;
    static constexpr double kPointsPerWeek = 10.0;

    QZTimelineViewController(QZValueRangesView* view, platform::LayerRef containerLayer);
    ~QZTimelineViewController() override;
    void initialize() override;

    const platform::Calendar& calendar() const { return m_calendar; }
    QZTimelineViewControllerDelegate* timelineDelegate() const { return m_timelineDelegate.get(); }
    void setTimelineDelegate(QZTimelineViewControllerDelegate* delegate) { m_timelineDelegate = delegate; }

    // Setting dates.
    void setRangeBegin(OptionalDate begin, OptionalDate end, bool animated);
    void setSelectionBegin(OptionalDate begin, OptionalDate end, bool animated);
    void setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate selectionBegin, OptionalDate selectionEnd,
                       bool animated);
    void setSelectionABegin(OptionalDate aBegin, OptionalDate aEnd, OptionalDate bBegin, OptionalDate bEnd,
                            bool animated);
    void setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate aBegin, OptionalDate aEnd,
                       OptionalDate bBegin, OptionalDate bEnd, bool animated);

    // Reading; null before the ranges exist (and for B in the single-selection mode).
    OptionalDate rangeStartDate() const { return dateOfRange(m_startDateRange); }
    OptionalDate rangeEndDate() const { return dateOfRange(m_endDateRange); }
    OptionalDate selectionStartDate() const { return dateOfRange(m_selectionStartRange); }
    OptionalDate selectionEndDate() const { return dateOfRange(m_selectionEndRange); }
    OptionalDate selectionBStartDate() const { return dateOfRange(m_selectionBStartRange); }
    OptionalDate selectionBEndDate() const { return dateOfRange(m_selectionBEndRange); }
    // The selection end when it lies before the scale end; null for a selection open to the end.
    OptionalDate effectiveSelectionEndDate() const;
    bool isComparisonMode() const { return m_selectionBStartRange != nullptr; }

    void setBackgroundNeedsUpdate();
    double constrainedTimeInterval(double t) const;
    std::vector<QZValueRangeRef> dateRangesWithStartDate(double start, double end, double aStart, double aEnd,
                                                         double bStart, double bEnd, bool makeSelectionB);
    void updateRangeMarkerDatesWithStart(double start, double end, bool commit);
    void updateConstrainedDateThresholdWithRangeStart(double start, double end);
    // Both answer whether the selection (A, or A or B) changed.
    static bool sanitizeIntervals(double& start, double& end, double& selectionStart, double& selectionEnd);
    static bool sanitizeIntervals(double& start, double& end, double& aStart, double& aEnd, double& bStart,
                                  double& bEnd);
    void cleanupRanges();

    double constrainedDateThreshold() const { return m_constrainedDateThreshold; }
    const std::optional<std::vector<double>>& constrainedYearMarkers() const { return m_constrainedYearMarkers; }
    double currentOptimalWidthWithProposedWidth(double width) const;

    // Overrides of the editor.
    bool wantsRangesBackgroundLayer() const override { return true; }
    double contentBarHeight() const override;
    double contentBackgroundBarHeight() const override;
    double optimalWidthWithProposedWidth(double width) const override;
    void drawRangesBackgroundInRect(QPainter& painter, const QRectF& rect) override;
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object,
                                const platform::KeyValueChange& change, const void* context) override;

    // As the bar's own delegate.
    QString QZValueRangesViewNeedsTextForRange(QZValueRangesView& view, QZValueRange& range) override;
    void QZValueRangesViewDidClickRange(QZValueRangesView&, QZValueRange*) override {}
    void QZValueRangesViewDidCompleteDragOfRange(QZValueRangesView&, QZValueRange&) override {}
    QString QZValueRangesViewNeedsTextForFixedValue(QZValueRangesView& view, double value) override;
    double QZValueRangesViewValueForSuggestedValue(QZValueRangesView& view, double value, QZValueRange& range) override;
    double QZValueRangesViewValueForSuggestedKeyboardMovementValue(QZValueRangesView& view, double value,
                                                                  QZValueRange& range) override;
    // The same step without a view: the month step from the date of `value`.
    double keyboardStepFromValue(double rangeValue, double suggestedDelta) const;

private:
    static OptionalDate dateOfRange(const QZValueRangeRef& range);
    void buildRanges(double start, double end, double aStart, double aEnd, double bStart, double bEnd, bool makeB);
    void setValue(const QZValueRangeRef& range, double value, bool animated);
    void schedule(long long& counter, void (QZTimelineViewController::*reaction)());
    void notifyDelegateOfSelectionChange();
    void notifyDelegateOfSelectionBChange();
    void updateAfterRangeChange();

    platform::Calendar m_calendar;
    platform::DateFormatter m_dateFormatter;
    platform::DateFormatter m_yearFormatter;
    QZValueRangeRef m_startDateRange;
    QZValueRangeRef m_selectionStartRange, m_selectionEndRange;
    QZValueRangeRef m_selectionBStartRange, m_selectionBEndRange;
    QZValueRangeRef m_endDateRange;
    QZValueRangeRef m_futureDateRange;
    platform::WeakPtr<QZTimelineViewControllerDelegate> m_timelineDelegate;
    long long m_notifyDelegateOfSelectionChangeCounter = 0;
    long long m_notifyDelegateOfSelectionBChangeCounter = 0;
    long long m_updateAfterRangeChangeCounter = 0;
    mutable double m_lastProposedWidth = 0.0;
    mutable double m_lastOptimalWidth = 0.0;
    double m_constrainedDateThreshold = 0.0;
    std::optional<std::vector<double>> m_constrainedYearMarkers;
};
