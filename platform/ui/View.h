#pragma once

#include "platform/ui/Autoresizing.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Responder.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace platform {

class Layer;
using LayerRef = std::shared_ptr<Layer>;
class LayerHostWidget;
class Menu;
class TrackingArea;
class View;
class Window;

// The owner of tooltip rectangles: asked for the text when the tooltip is about to show.
class ToolTipOwner : public virtual Weakable {
public:
    virtual QString stringForToolTip(View& view, int tag, QPointF point, const QVariant& userData) = 0;
};

// A rectangle of a window that draws and takes events: the base of every control, chart,
// map and calendar view. It is a QWidget, placed by Qt, but speaks the platform's geometry:
// its frame is in its superview's coordinates with y up (unless the superview is flipped),
// its bounds are its own coordinate system, and it draws in drawRect with a painter set up
// for that system. Input does not reach it the way Qt delivers it to widgets: its window
// hit-tests views (hitTest), keeps the view that took a press for the drags and the release,
// and sends keys to its first responder (see Window).
//
// A view owns its subviews (Qt parent and child). A view removed from its superview belongs
// to the caller, who adds it elsewhere or deletes it.
class View : public QWidget, public Responder {
public:
    explicit View(const QRectF& frame = QRectF());
    ~View() override;

    // Geometry. Setting the frame's size resizes the subviews by their autoresizing masks.
    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF& frame);
    virtual void setFrameOrigin(QPointF origin);
    virtual void setFrameSize(QSizeF size);
    QRectF bounds() const { return QRectF(m_boundsOrigin, m_frame.size()); }
    void setBoundsOrigin(QPointF origin);
    // True: y grows downwards in this view (and its subviews' frames are placed that way).
    virtual bool isFlipped() const { return false; }
    AutoresizingMask autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(AutoresizingMask mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    virtual void resizeSubviewsWithOldSize(QSizeF oldSize);
    virtual void resizeWithOldSuperviewSize(QSizeF oldSize);
    // The part of the bounds not hidden by the superviews' edges.
    QRectF visibleRect() const;

    // The view tree, back to front.
    View* superview() const { return m_superview; }
    const std::vector<View*>& subviews() const { return m_subviews; }
    void addSubview(View* view);
    // `relativeTo` null: above or below all others.
    void addSubviewAbove(View* view, View* relativeTo);
    void addSubviewBelow(View* view, View* relativeTo);
    void removeFromSuperview();
    bool isDescendantOf(const View* view) const;
    Window* window() const { return m_window; }

    // Told around moves; the defaults do nothing.
    // Printing: a view that lays out its own pages answers its first and last page number
    // (from 1) and the rectangle of each; others are cut into pages by the print operation.
    virtual bool knowsPageRange(int& /*first*/, int& /*last*/) { return false; }
    virtual QRectF rectForPage(int /*page*/) { return {}; }
    // Types of drops this view takes (when it is a DraggingDestination).
    void registerForDraggedTypes(const QStringList& types) { m_draggedTypes = types; }
    void unregisterDraggedTypes() { m_draggedTypes.clear(); }
    const QStringList& registeredDraggedTypes() const { return m_draggedTypes; }
    // Told once the window or view controller form that made it set every outlet.
    virtual void awakeFromNib() {}
    virtual void viewWillMoveToWindow(Window* window);
    virtual void viewDidMoveToWindow();
    virtual void viewWillMoveToSuperview(View* superview);
    virtual void viewDidMoveToSuperview();

    // Conversions between this view and another of the same window, or the window itself
    // (null), and the screen (y up from the bottom of the primary screen).
    QPointF convertPointToView(QPointF point, const View* view) const;
    QPointF convertPointFromView(QPointF point, const View* view) const;
    QRectF convertRectToView(const QRectF& rect, const View* view) const;
    QRectF convertRectFromView(const QRectF& rect, const View* view) const;
    QPointF convertPointToScreen(QPointF point) const;
    QPointF convertPointFromScreen(QPointF point) const;
    QRectF convertRectToScreen(const QRectF& rect) const;
    QRectF convertRectFromScreen(const QRectF& rect) const;
    // From the hosted layer (its root's superlayer space, y up from the view's bottom-left
    // corner) or from any layer of the hosted tree.
    QPointF convertPointFromLayer(QPointF point, const Layer* layer = nullptr) const;
    QRectF convertRectFromLayer(const QRectF& rect, const Layer* layer = nullptr) const;
    // Qt's global position of a point of this view, for pop-ups.
    QPoint qtGlobalPoint(QPointF point) const;
    // Qt's widget coordinates of a rectangle of this view, and back for a point.
    QRectF qtRect(const QRectF& rect) const;
    QPointF viewPointFromQt(QPointF point) const;

    // Drawing. drawRect draws `dirtyRect` (view coordinates) with a painter already in the
    // view's coordinates: y up unless flipped.
    virtual void drawRect(QPainter& painter, const QRectF& dirtyRect);
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsDisplay(bool needs = true);
    void setNeedsDisplayInRect(const QRectF& rect);
    void displayIfNeeded();
    // A hint that drawRect covers the whole bounds with opaque colour.
    virtual bool isOpaque() const { return false; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);

    // Layers. A layer set before wantsLayer is hosted: the view shows that layer tree (at the
    // screen's contents scale) and draws nothing itself. Wanting a layer without setting one
    // makes a backing layer that shows drawRect's drawing under the subviews.
    bool wantsLayer() const { return m_wantsLayer; }
    void setWantsLayer(bool wants);
    const LayerRef& layer() const { return m_layer; }
    void setLayer(const LayerRef& layer);
    LayerHostWidget* layerHost() const { return m_layerHost; }

    // Events. hitTest takes a point in the superview's coordinates and answers the deepest
    // view under it (this one or a subview), or null to let the click through to what lies
    // beneath. A view may answer itself to take its subviews' clicks.
    virtual View* hitTest(QPointF point);
    bool isMousePointInRect(QPointF point, const QRectF& rect) const { return rect.contains(point); }
    // The next responder is the superview (the window for the content view) unless one was
    // set: a view controller patched in between stays until the next responder is reset.
    Responder* nextResponder() const override;
    void setNextResponder(Responder* responder) override;
    // Tried on every view of the window, deepest first, before the key goes to the first
    // responder.
    bool performKeyEquivalent(const Event& event) override;
    // A right press (or a left press with Control) opens this menu when it is not null.
    virtual Menu* menuForEvent(const Event& event);
    Menu* menu() const { return m_menu.get(); }
    void setMenu(std::shared_ptr<Menu> menu) { m_menu = std::move(menu); }
    // Opens the context menu on a right press; without one the press travels on.
    void rightMouseDown(const Event& event) override;

    // The key-view loop that Tab walks.
    View* nextKeyView() const { return m_nextKeyView.get(); }
    void setNextKeyView(View* view);
    View* previousKeyView() const { return m_previousKeyView.get(); }
    // Accepts the focus (asked while the Tab key is the current event) and is shown.
    virtual bool canBecomeKeyView() const;
    View* nextValidKeyView() const;
    View* previousValidKeyView() const;

    // Tracking areas: rebuilt in updateTrackingAreas, which the window calls after the view's
    // geometry or visibility changed.
    void addTrackingArea(const std::shared_ptr<TrackingArea>& area);
    void removeTrackingArea(const TrackingArea* area);
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return m_trackingAreas; }
    virtual void updateTrackingAreas();
    void setTrackingAreasNeedUpdate();
    // For the window: updateTrackingAreas once after a change.
    void updateTrackingAreasIfNeeded();

    // Cursor rectangles: set in resetCursorRects, which the window calls when they are invalid.
    void addCursorRect(const QRectF& rect, const Cursor& cursor);
    void discardCursorRects();
    virtual void resetCursorRects();
    struct CursorRect {
        QRectF rect;
        Cursor cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return m_cursorRects; }

    // Tooltips: one for the whole view, or per rectangle with an owner asked for the text.
    void setToolTip(const QString& toolTip) { m_toolTip = toolTip; }
    const QString& toolTip() const { return m_toolTip; }
    int addToolTipRect(const QRectF& rect, ToolTipOwner* owner, const QVariant& userData = {});
    void removeToolTip(int tag);
    void removeAllToolTips();
    // The tooltip shown at a point of the view; empty for none.
    QString toolTipAtPoint(QPointF point);

    // Numeric properties that animations may drive by name (a split view's split factor).
    void registerAnimatableProperty(const QString& name, std::function<double()> get, std::function<void(double)> set);
    bool hasAnimatableProperty(const QString& name) const;
    double animatableProperty(const QString& name) const;
    void setAnimatableProperty(const QString& name, double value);

    // For the window: after it adopted this view as its content view.
    void setContentViewWindow(Window* window);
    bool needsCursorRectsReset() const { return !m_cursorRectsValid; }
    void cursorRectsWereReset() { m_cursorRectsValid = true; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    class BackingLayerDelegate;
    void insertSubview(View* view, std::vector<View*>::iterator where);
    void restack();
    void moveToWindow(Window* window);
    void syncGeometry();
    void geometryChanged();
    void applyHostedLayer();
    QTransform toSuperview() const;
    QTransform toWindow() const;
    void adoptQtGeometry();

    QRectF m_frame;
    QPointF m_boundsOrigin{0, 0};
    AutoresizingMask m_autoresizingMask = ViewNotSizable;
    bool m_autoresizesSubviews = true;
    View* m_superview = nullptr;
    std::vector<View*> m_subviews;
    Window* m_window = nullptr;
    bool m_isContentView = false;
    bool m_hidden = false;
    double m_alpha = 1.0;
    QStringList m_draggedTypes;
    bool m_needsDisplay = true;
    bool m_settingGeometry = false;
    bool m_wantsLayer = false;
    LayerRef m_layer;
    bool m_ownsBackingLayer = false;
    std::unique_ptr<BackingLayerDelegate> m_backingDelegate;
    LayerHostWidget* m_layerHost = nullptr;
    std::shared_ptr<Menu> m_menu;
    WeakPtr<Responder> m_explicitNextResponder;
    bool m_hasExplicitNextResponder = false;
    WeakPtr<View> m_nextKeyView;
    WeakPtr<View> m_previousKeyView;
    std::vector<std::shared_ptr<TrackingArea>> m_trackingAreas;
    bool m_trackingAreasNeedUpdate = true;
    std::vector<CursorRect> m_cursorRects;
    bool m_cursorRectsValid = false;
    struct ToolTipRect {
        int tag;
        QRectF rect;
        WeakPtr<ToolTipOwner> owner;
        QVariant userData;
    };
    std::vector<ToolTipRect> m_toolTipRects;
    int m_nextToolTipTag = 1;
    QString m_toolTip;
    struct AnimatableProperty {
        std::function<double()> get;
        std::function<void(double)> set;
    };
    QHash<QString, AnimatableProperty> m_animatableProperties;
};

} // namespace platform
