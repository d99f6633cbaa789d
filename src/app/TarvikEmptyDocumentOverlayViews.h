#pragma once

#include "platform/ui/View.h"

class TarvikEmptyDocumentOverlayController;

// The welcome panel's root view: every change of its frame moves the blurred backdrop with it.
class TarvikEmptyDocumentOverlayHostView : public platform::View {
public:
    using View::View;
    TarvikEmptyDocumentOverlayController* owner() const { return m_owner; }
    void setOwner(TarvikEmptyDocumentOverlayController* owner) { m_owner = owner; }
    void setFrame(const QRectF& frame) override;
    void setFrameOrigin(QPointF origin) override;

private:
    TarvikEmptyDocumentOverlayController* m_owner = nullptr;
};

// The panel's background: it takes every mouse event that reaches it, so that clicks on the
// panel never arrive at the map below.
class TarvikEmptyDocumentOverlayContainerView : public platform::View {
public:
    explicit TarvikEmptyDocumentOverlayContainerView(const QRectF& frame = QRectF());
    void mouseDown(const platform::Event&) override {}
    void mouseUp(const platform::Event&) override {}
    void mouseMoved(const platform::Event&) override {}
    void mouseDragged(const platform::Event&) override {}
    void mouseEntered(const platform::Event&) override {}
    void mouseExited(const platform::Event&) override {}
    void rightMouseDown(const platform::Event&) override {}
};

// The backdrop behind the panel: white at 0.4 over a blur of what lies beneath, rounded.
class TarvikEmptyDocumentOverlayBackgroundBlurView : public platform::View {
public:
    static constexpr double kBlurRadius = 15.0;
    static constexpr double kCornerRadius = 10.0;
    explicit TarvikEmptyDocumentOverlayBackgroundBlurView(const QRectF& frame = QRectF());
};
