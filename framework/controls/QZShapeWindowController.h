#pragma once

#include "framework/controls/QZShapeWindow.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WindowController.h"

#include <memory>

class QZShapeWindowController;

namespace platform {
class TextField;
}

class QZShapeWindowControllerDelegate {
public:
    virtual ~QZShapeWindowControllerDelegate() = default;
    virtual void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller) = 0;
    virtual void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) = 0;
};

// The content of a popover: its view, a margin of its own (a value from 0 up wins over the
// window controller's) and the hooks of its editors.
class QZShapeWindowViewController : public platform::ViewController {
public:
    QZShapeWindowViewController() = default;

    QZShapeWindowController* windowController() const;
    void setWindowController(QZShapeWindowController* controller);
    double windowViewBorder() const { return m_windowViewBorder; }
    void setWindowViewBorder(double border) { m_windowViewBorder = border; }

    // Hooks: stop observing the model, discard edits.
    virtual void disconnectObject() {}
    virtual void cancelEdits() {}
    void disconnectAndClose();
    // Ends field editing (committing it), then closes.
    void finishEditing();
    void cancelEditing();

private:
    platform::WeakPtr<platform::Weakable> m_windowController;
    QZShapeWindowController* m_windowControllerPointer = nullptr;
    double m_windowViewBorder = -1.0;
};

// A popover view controller that sizes its heading field to the heading's text.
class TarvikAutoHeightAdjustingShapeWindowViewController : public QZShapeWindowViewController {
public:
    void setupHeadingField(platform::TextField& field, const QString& heading, platform::View& contentContainerView);
};

// Shows a view controller's view in an anchored popover: a shape window attached to a parent
// window, placed on the side of the anchor that fits on the screen, opened with a zoom and
// closed with a fade. Frames are in the y-up screen coordinates of the platform's windows,
// anchors in the parent window's coordinates.
//
// A controller that autoreleases when closed owns itself: its opener makes it with `new`,
// keeps at most a WeakPtr, and the controller deletes itself on the turn after its close
// animation ended.
class QZShapeWindowController : public platform::WindowController,
                                public platform::WindowDelegate,
                                public QZShapeWindowDelegate {
    PLATFORM_ACTION_TABLE
public:
    QZShapeWindowController();
    QZShapeWindowController(platform::Window* parentWindow, const QRectF& anchorFrame);
    ~QZShapeWindowController() override;

    QZShapeWindowViewController* viewController() const { return m_viewController.get(); }
    // Takes the view controller (a previous one is unlinked and released).
    void setViewController(std::unique_ptr<QZShapeWindowViewController> viewController);

    platform::Window* parentWindow() const { return static_cast<platform::Window*>(m_parentWindow.get()); }
    void setParentWindow(platform::Window* window) { m_parentWindow = window; }
    QRectF anchorFrame() const { return m_anchorFrame; }
    void setAnchorFrame(const QRectF& frame) { m_anchorFrame = frame; }
    const platform::Image& anchorImage() const { return m_anchorImage; }
    void setAnchorImage(const platform::Image& image) { m_anchorImage = image; }
    QSizeF anchorImageOffset() const { return m_anchorImageOffset; }
    void setAnchorImageOffset(QSizeF offset) { m_anchorImageOffset = offset; }
    unsigned anchorEdge() const { return m_anchorEdge; }
    unsigned preferredAnchorEdge() const { return m_preferredAnchorEdge; }
    void setPreferredAnchorEdge(unsigned edge) { m_preferredAnchorEdge = edge; }
    QZShapeWindowControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZShapeWindowControllerDelegate* delegate) { m_delegate = delegate; }
    bool closesWhenLoosingKey() const { return m_closesWhenLoosingKey; }
    void setClosesWhenLoosingKey(bool on) { m_closesWhenLoosingKey = on; }
    bool autoreleasesWhenClosed() const { return m_autoreleasesWhenClosed; }
    void setAutoreleasesWhenClosed(bool on) { m_autoreleasesWhenClosed = on; }
    bool drawsRoundAnchorBorder() const { return m_drawsRoundAnchorBorder; }
    void setDrawsRoundAnchorBorder(bool on) { m_drawsRoundAnchorBorder = on; }
    double roundAnchorRadius() const { return m_roundAnchorRadius; }
    void setRoundAnchorRadius(double radius) { m_roundAnchorRadius = radius; }
    bool makeParentKeyWhenClosed() const { return m_makeParentKeyWhenClosed; }
    int anchorMode() const { return m_anchorMode; }
    void setAnchorMode(int mode) { m_anchorMode = mode; }
    bool controllerIsClosing() const { return m_controllerIsClosing; }
    bool shouldCloseWithCancelOperation() const { return m_shouldCloseWithCancelOperation; }
    void setShouldCloseWithCancelOperation(bool on) { m_shouldCloseWithCancelOperation = on; }
    bool centerTip() const { return m_centerTip; }
    void setCenterTip(bool on) { m_centerTip = on; }
    // The margin around the view: the view controller's when set, else this one's, else 10.
    double windowViewBorder() const;
    void setWindowViewBorder(double border) { m_windowViewBorder = border; }

    // Geometry.
    QSizeF contentViewSize() const;
    QSizeF windowAnchorSize() const;
    QRectF anchorFrameOnEdge(unsigned edge) const;
    QRectF anchorScreenFrameOnEdge(unsigned edge) const;
    QRectF anchorScreenFrame() const { return anchorScreenFrameOnEdge(m_anchorEdge); }
    QSizeF windowContentSizeForEdge(unsigned edge) const;
    QRectF fitWindowFrameWithAnchorEdge(unsigned edge, const QRectF& boundary, bool canSwitchEdge, bool forceEdge);
    QPointF anchorBorderOffsetForWindowFrame(const QRectF& frame) const;
    QRectF applyFrameShiftForWindowFrame(const QRectF& frame, QPointF anchorBorderOffset) const;
    QRectF setupWindowTargetFrameAndEdge();

    QZShapeWindow* shapeWindow() const;
    void setupWindowWithClientView(platform::View* clientView);
    void orderFrontWindowUsingAnimation(bool animated);
    void orderFrontWindow() { orderFrontWindowUsingAnimation(true); }
    // Re-places the popover at a new anchor at once; the view inside does not move.
    void updateAnchorFrame(const QRectF& frame);

    // Closing.
    void closeWindowAndMakeParentKey(bool makeParentKey);
    void closeImmediatelyAndDoNotNotify();
    void willCloseAndRemoveDelegate();
    void shapeWindowDidFinishCloseAnimation(QZShapeWindow& window) override;
    void windowDidResignKey();
    void cancelOperation();

    // Hooks of the content view's drawing (painter y-up in the content view).
    virtual bool wantsBackgroundViewColorizationWithTopView(platform::View*& topView, platform::Color& color);
    virtual void drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF& rect, const platform::BezierPath& shapePath);

protected:
    // The content view to install.
    virtual QZShapeWindowContentView* makeContentView() const;
    QZShapeWindowContentView* shapeContentView() const;

private:
    std::unique_ptr<QZShapeWindowViewController> m_viewController;
    platform::WeakPtr<platform::Responder> m_parentWindow;
    QRectF m_anchorFrame;
    platform::Image m_anchorImage;
    QSizeF m_anchorImageOffset;
    unsigned m_anchorEdge = QZMinYEdge;
    unsigned m_preferredAnchorEdge = QZMinYEdge;
    QZShapeWindowControllerDelegate* m_delegate = nullptr;
    bool m_closesWhenLoosingKey = false;
    bool m_autoreleasesWhenClosed = false;
    bool m_drawsRoundAnchorBorder = false;
    double m_roundAnchorRadius = 0.0;
    bool m_makeParentKeyWhenClosed = false;
    int m_anchorMode = 0;
    bool m_controllerIsClosing = false;
    bool m_shouldCloseWithCancelOperation = true;
    bool m_centerTip = false;
    double m_windowViewBorder = -1.0;
    bool m_releaseScheduled = false;
    platform::NotificationObservation m_resignKeyObservation;
};

class QZScopeBarButton;
class QZScopeBarAccessoryWindowController;

class QZScopeBarAccessoryWindowControllerDrawDelegate {
public:
    virtual ~QZScopeBarAccessoryWindowControllerDrawDelegate() = default;
    virtual void scopeBarAccessoryWindowControllerRequestsDrawingOfExtraContentInRect(
        QZScopeBarAccessoryWindowController& controller, QPainter& painter, const QRectF& rect) = 0;
};

// The popover of a scope-bar item: opens above the item and draws the item's text on its tab.
class QZScopeBarAccessoryWindowController : public QZShapeWindowController {
public:
    QZScopeBarAccessoryWindowController(std::shared_ptr<QZScopeBarButton> button,
                                        std::unique_ptr<QZShapeWindowViewController> viewController,
                                        platform::Window* parentWindow, const QRectF& anchorFrame,
                                        QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate);
    ~QZScopeBarAccessoryWindowController() override;

    QZScopeBarButton* button() const { return m_button.get(); }
    void drawExtraContentViewBackgroundAtRect(QPainter& painter, const QRectF& rect, const platform::BezierPath& shapePath) override;

private:
    std::shared_ptr<QZScopeBarButton> m_button;
    QZScopeBarAccessoryWindowControllerDrawDelegate* m_drawDelegate;
};
