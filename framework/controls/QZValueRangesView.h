/*
 * Declares the bar's view, a thin host whose accessors, keyboard, first-responder and text input
 * go straight to its controller. The controller is made in the constructor and lives until the
 * destructor, so controller() and every forwarding call may rely on it in between. Only mouse
 * events can be diverted, by ignoreMouseEvents. Tab and backtab arrive through the action table
 * rather than as overrides.
 */
#pragma once

#include "framework/controls/QZValueRangesViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

// The view of a value-range bar: it hosts its controller's layers and hands it size changes,
// key-window changes, the keyboard and the mouse. With ignoreMouseEvents set the mouse goes on
// to the platform's default handling instead.
class QZValueRangesView : public platform::View {
    // Pairs with staticActionTable, which adds insertTab: and insertBacktab:.
    PLATFORM_ACTION_TABLE
public:
    // Subclasses pass the factory of their own controller.
    using ControllerFactory = std::function<std::unique_ptr<QZValueRangesViewController>(QZValueRangesView*)>;

    // The frame reaches the controller both in initialize and again right after layer backing is
    // turned on.
    explicit QZValueRangesView(const QRectF& frame = QRectF(), const ControllerFactory& controllerFactory = {});
    ~QZValueRangesView() override;

    QZValueRangesViewController& controller() const { return *m_controller; }
    QZValueRangesViewDelegate* delegate() const { return m_controller->delegate(); }
    void setDelegate(QZValueRangesViewDelegate* delegate) { m_controller->setDelegate(delegate); }
    // The preferences are created in the controller's initialize, which the constructor runs.
    QZValueRangesViewPreferences& preferences() const { return *m_controller->preferences(); }
    const std::vector<QZValueRangeRef>& ranges() const { return m_controller->ranges(); }
    bool integerValues() const { return m_controller->integerValues(); }
    double minimumDifference() const { return m_controller->minimumDifference(); }
    void clear() { m_controller->clear(); }
    // Replaces all ranges: the controller drops null entries and relinks the rest in the given
    // order.
    void setRanges(std::vector<QZValueRangeRef> ranges, bool integerValues, double minimumDifference,
                   bool positiveValues, bool animated)
    {
        m_controller->setRanges(std::move(ranges), integerValues, minimumDifference, positiveValues, animated);
    }
    void updateAll() { m_controller->updateAll(); }
    QRectF contentRect() const { return m_controller->contentRect(); }
    double offsetForRange(const QZValueRange* range) const { return m_controller->offsetForRange(range); }
    bool ignoreMouseEvents() const { return m_ignoreMouseEvents; }
    // Takes effect on the next mouse event; the keyboard still goes to the controller.
    void setIgnoreMouseEvents(bool ignore) { m_ignoreMouseEvents = ignore; }

    void setFrameSize(QSizeF size) override;
    bool isOpaque() const override { return m_controller->isOpaque(); }
    void updateTrackingAreas() override;
    void viewDidMoveToWindow() override;

    bool acceptsFirstResponder() const override { return m_controller->acceptsFirstResponder(); }
    bool becomeFirstResponder() override { return m_controller->becomeFirstResponder(); }
    bool resignFirstResponder() override { return m_controller->resignFirstResponder(); }
    void keyDown(const platform::Event& event) override { m_controller->keyDown(event); }
    void insertTab(const platform::ActionArgument&) { m_controller->insertTab(); }
    void insertBacktab(const platform::ActionArgument&) { m_controller->insertBacktab(); }
    void insertText(const QString& text) override { m_controller->insertText(text); }

    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    // Entered events are swallowed whatever ignoreMouseEvents says.
    void mouseEntered(const platform::Event&) override {}

private:
    std::unique_ptr<QZValueRangesViewController> m_controller;
    // Both observations are bound to the current window and reset whenever the window changes.
    platform::NotificationObservation m_becomeKeyObservation;
    platform::NotificationObservation m_resignKeyObservation;
    bool m_ignoreMouseEvents = false;
};
