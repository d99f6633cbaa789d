#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/ui/View.h"
#include "platform/ui/Weak.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <functional>
#include <optional>

class QZShapeWindow;
class QZShapeWindowController;

// Edges of an anchor at which a popover sits, numbered as the platform numbers them.
enum QZRectEdge : unsigned { QZMinXEdge = 0, QZMinYEdge = 1, QZMaxXEdge = 2, QZMaxYEdge = 3 };

// Told by a shape window when a hide animation ended; a window delegate that derives from it
// receives it, others do not.
class QZShapeWindowDelegate {
public:
    virtual ~QZShapeWindowDelegate() = default;
    virtual void shapeWindowDidFinishCloseAnimation(QZShapeWindow& window) = 0;
};

// What decides a popover's outline besides its bounds: the anchor rectangle in the outline's
// coordinates, the edge at which the popover sits and the anchor mode (0 a tab around the
// anchor, 1 an arrow pointing at it).
struct QZShapeOutline {
    QRectF anchor;
    unsigned edge = QZMinYEdge;
    int mode = 0;
    double roundAnchorRadius = 0.0;
    bool drawsRoundAnchorBorder = false;

    // The closed outline of a body and its tab or arrow; none for empty bounds.
    std::optional<platform::BezierPath> pathWithBounds(const QRectF& bounds) const;
};

// The borderless, clear, shadowed child window that carries an anchored popover. It zooms
// open from its anchor and fades out; Escape goes to its delegate as "cancelOperation:".
// The shadow is the window's own margin outside its frame, following the outline of its
// content view.
class QZShapeWindow : public platform::Window {
public:
    explicit QZShapeWindow(const QRectF& contentRect = QRectF());

    unsigned anchorEdge() const { return m_anchorEdge; }
    void setAnchorEdge(unsigned edge) { m_anchorEdge = edge; }
    platform::View* clientView() const { return m_clientView.data(); }
    void setClientView(platform::View* view) { m_clientView = view; }
    QZShapeWindowController* controller() const;
    void setController(QZShapeWindowController* controller);
    bool orderFrontAnimationComplete() const { return m_orderFrontAnimationComplete; }
    void setOrderFrontAnimationComplete(bool complete) { m_orderFrontAnimationComplete = complete; }
    // Stored only: the controller's closesWhenLoosingKey decides.
    bool closeWhenResigningKey() const { return m_closeWhenResigningKey; }
    void setCloseWhenResigningKey(bool close) { m_closeWhenResigningKey = close; }
    bool windowHasBeenHidden() const { return m_windowHasBeenHidden; }

    bool canBecomeKeyWindow() const override { return true; }
    // Borderless: the document window stays main while its popover is key.
    bool canBecomeMainWindow() const override { return false; }
    platform::View* backgroundView() const { return contentView(); }

    // One animation group: the window to `target` at full alpha, the clip view to its end frame.
    void animateWindowToTargetFrame(const QRectF& target, double duration, const platform::TimingFunction& timing,
                                    platform::View* clipView, const QRectF& clipEndFrame, std::function<void()> completion);
    // Opens from `from` (the anchor's screen frame) to `target`, both screen rectangles.
    void showWindowUsingZoominFromFrame(const QRectF& from, const QRectF& target);
    void showWindowUsingFadeInWithTargetFrame(const QRectF& target);
    void hideWindowUsingZoomoutToFrame(const QRectF& frame);
    void hideWindowUsingFadeOut();
    void finalizeWindowRevealAnimation();

    // The duration of the opening zoom to a frame: its diagonal / 4500 seconds.
    static double zoomDuration(const QRectF& target);

private:
    void hide(double duration, const std::optional<QRectF>& frame);
    void didFinishHiding();
    unsigned m_anchorEdge = QZMinYEdge;
    QPointer<platform::View> m_clientView;
    platform::WeakPtr<platform::Weakable> m_controller;
    QZShapeWindowController* m_controllerPointer = nullptr;
    bool m_orderFrontAnimationComplete = false;
    bool m_closeWhenResigningKey = false;
    bool m_windowHasBeenHidden = false;
};

// The content view of a shape window: fills the outline of the popover, tints its top when the
// controller asks, and lets the controller draw over the background.
class QZShapeWindowContentView : public platform::View {
public:
    explicit QZShapeWindowContentView(const QRectF& frame = QRectF()) : View(frame) {}

    QZShapeWindowController* controller() const;
    void setController(QZShapeWindowController* controller);

    // The controller's anchor in this view's coordinates; zero without a controller.
    QRectF anchorFrame() const;
    // The outline for a bounds rectangle; none without a controller or for empty bounds.
    std::optional<platform::BezierPath> shapePathWithBounds(const QRectF& bounds) const;
    std::optional<platform::BezierPath> shapePath() const { return shapePathWithBounds(bounds()); }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void drawBackgroundColorizationWithTopView(QPainter& painter, platform::View& topView, const platform::Color& color,
                                               const platform::BezierPath& shapePath);
    // A white mask of the outline at a size.
    platform::Image shapeMaskImageWithSize(QSizeF size) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateWindowShadow();
    platform::WeakPtr<platform::Weakable> m_controller;
    QZShapeWindowController* m_controllerPointer = nullptr;
};
