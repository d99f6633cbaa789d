#pragma once

#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/Date.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/View.h"

#include <memory>

class QZMapButtonDelegate;
class QZMapController;
class QZMapPreferences;
namespace platform {
class TrackingArea;
}

// The view that a window shows a map in. It makes its own preferences and map controller, hosts
// the controller's root layer, keeps the map's content layout rect clear of a title bar that
// covers the view, tracks the mouse over that rect, turns a still press of 1.5 s into a long
// press and hands every mouse, scroll, pinch and key event to the controller. Points outside the
// content layout rect are not hit, so clicks there reach the panels behind the map.
//
// The controller is not started here: the owner calls its startup, or the map loads its first
// tiles at its first change of bounds.
class QZMapView : public platform::View, public QZSplitAreaAppearing {
public:
    explicit QZMapView(const QRectF& frame = QRectF());
    ~QZMapView() override;
    QZMapView(const QZMapView&) = delete;
    QZMapView& operator=(const QZMapView&) = delete;

    QZMapController* controller() const { return m_controller.get(); }
    const std::shared_ptr<QZMapPreferences>& preferences() const { return m_preferences; }

    bool editing() const;
    void setEditing(bool editing);
    QZMapButtonDelegate* buttonDelegate() const;
    void setButtonDelegate(QZMapButtonDelegate* delegate);

    // The part of the view the map lays its content out in, as the application asks for it
    // when its panels change; the covered top of the view is taken off before the map gets it.
    void setContentLayoutRect(const QRectF& rect) { setContentLayoutRect(rect, true); }
    void setContentLayoutRect(const QRectF& rect, bool forceUpdate);
    QRectF originalContentLayoutRect() const { return m_originalContentLayoutRect; }

    void awakeFromNib() override;
    void setFrameOrigin(QPointF origin) override;
    void setFrameSize(QSizeF size) override;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area = nullptr) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;
    void updateTrackingAreas() override;

    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isOpaque() const override { return true; }
    platform::View* hitTest(QPointF point) override;

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void scrollWheel(const platform::Event& event) override;
    // Pinches arrive as one magnify event per phase: began, changed, ended.
    void magnify(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    void flagsChanged(const platform::Event& event) override;

    // A long press is pending (the mouse went down and has stayed still since).
    bool isLongPressPending() const { return m_longPressCall.isPending(); }

private:
    void delayedUpdateTrackingAreas(quint64 generation);
    void startLongPressTimer();
    void cancelLongPressTimer();
    void longPressTimerExpired();
    void stopObservingWindow();

    std::shared_ptr<QZMapPreferences> m_preferences;
    std::shared_ptr<QZMapController> m_controller;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    QRectF m_originalContentLayoutRect;
    quint64 m_delayedUpdateTrackingAreasCounter = 0;
    platform::Window* m_observedLayoutWindow = nullptr;
    platform::DelayedCall m_longPressCall;
    // When the pending long press began, for its log line.
    platform::Date m_longPressStart;
};
