/*
 * Gives each timeline view a timeline controller, built through the base view's controller
 * factory.
 */
#include "framework/controls/QZTimelineView.h"

QZTimelineView::QZTimelineView(const QRectF& frame)
    : QZValueRangesView(frame, [](QZValueRangesView* view) {
          return std::make_unique<QZTimelineViewController>(view, nullptr);
      })
{
}
