#pragma once

#include "framework/calendar/QZCalendarController.h"
#include "framework/calendar/QZCalendarPreferences.h"
#include "framework/controls/QZMultiSplitView.h"
#include "platform/ui/View.h"

#include <memory>

namespace platform { class TrackingArea; }

// The view that windows place to show a calendar: it owns the preferences and the controller,
// hosts the controller's root layer and hands it bindings, delegate, reference date, scroll
// requests and events. The part of the view under an overlapping title bar or toolbar goes to
// the controller as its top border.
class QZCalendarView : public platform::View, public QZSplitAreaAppearing {
public:
    explicit QZCalendarView(const QRectF& frame = QRectF());
    ~QZCalendarView() override;

    QZCalendarController& controller() const { return *m_controller; }
    const QZCalendarPreferencesRef& preferences() const { return m_preferences; }
    QZCalendarDayDelegate* delegate() const { return m_controller->delegate(); }
    void setDelegate(QZCalendarDayDelegate* delegate) { m_controller->setDelegate(delegate); }
    std::optional<platform::Date> referenceDate() const { return m_controller->referenceDate(); }
    void setReferenceDate(platform::Date date) { m_controller->setReferenceDate(date); }
    void bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
              const QVariantMap& options = {});
    void unbind(const QString& binding) { m_controller->unbind(binding); }
    void scrollUp() { m_controller->scrollUp(); }
    void scrollDown() { m_controller->scrollDown(); }
    void scrollToDate(platform::Date date) { m_controller->scrollToUnitContainingDate(date); }
    void setNeedsDisplayItem(const QZCalendarItem& item) { m_controller->setNeedsDisplayItem(item); }
    QZCalendarDayLayer* layerRepresentingItem(const QZCalendarItem& item) const
    {
        return m_controller->layerRepresentingItem(item);
    }

    // The top border from the window's content layout rectangle; a layout follows anyway when told.
    void makeContentLayoutRectAdjustments(bool layoutFollows);

    // Events and the responder.
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void scrollWheel(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    void insertTab();
    void insertBacktab();
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isOpaque() const override;
    void updateTrackingAreas() override;

    // Geometry and the window.
    void setFrameSize(QSizeF size) override;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area = nullptr) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;

private:
    QZCalendarPreferencesRef m_preferences;
    std::unique_ptr<QZCalendarController> m_controller;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    platform::Window* m_observedLayoutWindow = nullptr;
};
