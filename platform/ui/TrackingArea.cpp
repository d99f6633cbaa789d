/*
 * Stores a tracking area's rectangle, options and user info, holding its owner only weakly through
 * a WeakPtr.
 */
#include "platform/ui/TrackingArea.h"

#include "platform/ui/Responder.h"

namespace platform {

TrackingArea::TrackingArea(const QRectF& rect, TrackingAreaOptions options, Responder* owner, QVariantMap userInfo)
    : m_rect(rect), m_options(options), m_owner(owner), m_userInfo(std::move(userInfo)),
      m_inside(options & TrackingAssumeInside)
{
}

Responder* TrackingArea::owner() const
{
    return dynamic_cast<Responder*>(m_owner.get());
}

} // namespace platform
