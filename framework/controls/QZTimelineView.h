/*
 * Presents a value-range view as a date timeline by passing every timeline operation straight to
 * the view's controller. The view keeps no state of its own. The ranges, calendar, delegate,
 * snapping and background invalidation all live in the controller reached through
 * timelineController(), so each setter and reader here behaves exactly as the controller's method
 * of the same name.
 */
#pragma once

#include "framework/controls/QZTimelineViewController.h"
#include "framework/controls/QZValueRangesView.h"

// The view of a date timeline: a value-range view whose controller is a timeline, with the
// timeline's operations forwarded.
class QZTimelineView : public QZValueRangesView {
public:
    using OptionalDate = QZTimelineViewController::OptionalDate;

    explicit QZTimelineView(const QRectF& frame = QRectF());

    QZTimelineViewController& timelineController() const
    {
        // The cast holds because the constructor's factory builds a QZTimelineViewController for
        // this view.
        return static_cast<QZTimelineViewController&>(controller());
    }
    const platform::Calendar& calendar() const { return timelineController().calendar(); }
    QZTimelineViewControllerDelegate* timelineDelegate() const { return timelineController().timelineDelegate(); }
    void setTimelineDelegate(QZTimelineViewControllerDelegate* delegate)
    {
        timelineController().setTimelineDelegate(delegate);
    }

    void setRangeBegin(OptionalDate begin, OptionalDate end, bool animated)
    {
        timelineController().setRangeBegin(begin, end, animated);
    }
    void setSelectionBegin(OptionalDate begin, OptionalDate end, bool animated)
    {
        timelineController().setSelectionBegin(begin, end, animated);
    }
    // Sets the scale and selection A in one call; on the first call the controller builds the
    // ranges in single-selection mode.
    void setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate selectionBegin, OptionalDate selectionEnd,
                       bool animated)
    {
        timelineController().setRangeBegin(begin, end, selectionBegin, selectionEnd, animated);
    }
    void setSelectionABegin(OptionalDate aBegin, OptionalDate aEnd, OptionalDate bBegin, OptionalDate bEnd,
                            bool animated)
    {
        timelineController().setSelectionABegin(aBegin, aEnd, bBegin, bEnd, animated);
    }
    // Sets the scale, selection A and selection B in one call; on the first call the controller
    // builds the ranges in comparison mode.
    void setRangeBegin(OptionalDate begin, OptionalDate end, OptionalDate aBegin, OptionalDate aEnd,
                       OptionalDate bBegin, OptionalDate bEnd, bool animated)
    {
        timelineController().setRangeBegin(begin, end, aBegin, aEnd, bBegin, bEnd, animated);
    }
    void setBackgroundNeedsUpdate() { timelineController().setBackgroundNeedsUpdate(); }
    OptionalDate selectionStartDate() const { return timelineController().selectionStartDate(); }
    OptionalDate selectionEndDate() const { return timelineController().selectionEndDate(); }
    // Null when selection A reaches the scale's end, and also before the ranges exist.
    OptionalDate effectiveSelectionEndDate() const { return timelineController().effectiveSelectionEndDate(); }
    OptionalDate selectionBStartDate() const { return timelineController().selectionBStartDate(); }
    OptionalDate selectionBEndDate() const { return timelineController().selectionBEndDate(); }
};
