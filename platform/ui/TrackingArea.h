#pragma once

#include "platform/ui/Weak.h"

#include <QRectF>
#include <QVariantMap>
#include <memory>

namespace platform {

class Responder;

// Options of a tracking area, with the platform's values. One of the "active" options says
// when it reports at all.
enum TrackingAreaOption : unsigned {
    TrackingMouseEnteredAndExited = 0x01,
    TrackingMouseMoved = 0x02,
    TrackingCursorUpdate = 0x04,
    TrackingActiveWhenFirstResponder = 0x10,
    TrackingActiveInKeyWindow = 0x20,
    TrackingActiveInActiveApp = 0x40,
    TrackingActiveAlways = 0x80,
    TrackingAssumeInside = 0x100,
    TrackingInVisibleRect = 0x200,
    TrackingEnabledDuringMouseDrag = 0x400,
};
using TrackingAreaOptions = unsigned;

// A rectangle of a view (in the view's coordinates) that reports the mouse entering,
// moving inside and leaving it to its owner (mouseEntered, mouseMoved, mouseExited,
// cursorUpdate), with its user info on the events. The owner is not owned: an owner that
// went away gets nothing. Views keep their areas; updateTrackingAreas rebuilds them.
class TrackingArea {
public:
    TrackingArea(const QRectF& rect, TrackingAreaOptions options, Responder* owner, QVariantMap userInfo = {});
    static std::shared_ptr<TrackingArea> make(const QRectF& rect, TrackingAreaOptions options, Responder* owner,
                                              QVariantMap userInfo = {})
    {
        return std::make_shared<TrackingArea>(rect, options, owner, std::move(userInfo));
    }

    QRectF rect() const { return m_rect; }
    TrackingAreaOptions options() const { return m_options; }
    Responder* owner() const;
    const QVariantMap& userInfo() const { return m_userInfo; }

    // Whether the mouse was inside at the last event the window tracked.
    bool isMouseInside() const { return m_inside; }
    void setMouseInside(bool inside) { m_inside = inside; }

private:
    QRectF m_rect;
    TrackingAreaOptions m_options;
    WeakPtr<Weakable> m_owner;
    QVariantMap m_userInfo;
    bool m_inside;
};

} // namespace platform
