/*
 * Builds a view tree on QWidget in which each View keeps its own frame, bounds origin and flip
 * flag, with y growing upward unless isFlipped. syncGeometry and qtRect mirror that state into Qt
 * widget geometry. m_subviews holds subviews back to front; they are reparented as Qt children and
 * restacked to match. Moving between windows walks the subtree with will and did hooks. drawRect
 * is called from paintEvent, or through a backing layer shown by a LayerHostWidget. Input goes to
 * the window first.
 */
#include "platform/ui/View.h"

#include "platform/graphics/LayerHostWidget.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TrackingArea.h"
#include "platform/ui/Window.h"

#include <QChildEvent>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Far more than any real loop: a key-view loop without a valid view ends here.
constexpr int kLongestKeyViewLoop = 100000;

// Rounds each edge separately and takes the size from the rounded edges, so adjoining rects stay
// adjoining: x 0.4 to 10.6 gives left 0, width 11.
QRect roundedRect(const QRectF& rect)
{
    const int left = static_cast<int>(std::lround(rect.left())), top = static_cast<int>(std::lround(rect.top()));
    const int right = static_cast<int>(std::lround(rect.right())), bottom = static_cast<int>(std::lround(rect.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

// Event types the window gets the first chance to handle in event(); all others go straight to
// QWidget.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

// Draws a layer-backed view's drawRect into its backing layer, in the view's coordinates.
class View::BackingLayerDelegate : public LayerDelegate {
public:
    explicit BackingLayerDelegate(View& view) : m_view(view) {}
    // For a flipped view the layer content is mirrored about the layer height; then the bounds
    // origin is subtracted so drawRect draws in bounds coordinates.
    void drawLayer(Layer& layer, QPainter& context) override
    {
        const QRectF bounds = m_view.bounds();
        if (m_view.isFlipped()) {
            context.translate(0.0, layer.bounds().height());
            context.scale(1.0, -1.0);
        }
        context.translate(-bounds.x(), -bounds.y());
        m_view.drawRect(context, bounds);
        // Drawing into the layer counts as display and clears the flag that displayIfNeeded
        // checks.
        m_view.m_needsDisplay = false;
    }

private:
    View& m_view;
};

View::View(const QRectF& frame) : m_frame(frame.normalized())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus); // the window moves the focus, not Qt
    setAttribute(Qt::WA_NoSystemBackground);
    // Only the size is set here; the position comes once the view is placed, through syncGeometry.
    resize(roundedRect(QRectF(QPointF(0, 0), m_frame.size())).size());
}

View::~View()
{
    // Subviews are deleted by QWidget's destructor after this one; they must not reach back.
    for (View* subview : m_subviews)
        subview->m_superview = nullptr;
    m_subviews.clear();
    // Leaves its superview's list so that view never holds a pointer to this deleted one.
    if (m_superview)
        std::erase(m_superview->m_subviews, this);
    // A backing layer's delegate refers to this view, so it is detached in case the layer stays
    // alive.
    if (m_layer && m_ownsBackingLayer)
        m_layer->setDelegate(nullptr);
}

// Geometry -----------------------------------------------------------------------------

void View::setFrame(const QRectF& frame)
{
    // Origin and size are applied one after the other, so one frame change can run geometryChanged
    // twice.
    const QRectF normalized = frame.normalized();
    setFrameOrigin(normalized.topLeft());
    setFrameSize(normalized.size());
}

void View::setFrameOrigin(QPointF origin)
{
    if (origin == m_frame.topLeft())
        return;
    m_frame.moveTo(origin);
    syncGeometry();
    geometryChanged();
}

void View::setFrameSize(QSizeF size)
{
    // Negative widths and heights clamp to zero.
    size = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
    if (size == m_frame.size())
        return;
    const QSizeF old = m_frame.size();
    m_frame.setSize(size);
    syncGeometry();
    // Subviews autoresize from the old size while m_frame already holds the new one.
    resizeSubviewsWithOldSize(old);
    if (m_layerHost)
        m_layerHost->setGeometry(0, 0, width(), height());
    if (m_layer && m_ownsBackingLayer)
        m_layer->setNeedsDisplay();
    geometryChanged();
}

void View::setBoundsOrigin(QPointF origin)
{
    if (origin == m_boundsOrigin)
        return;
    m_boundsOrigin = origin;
    // A new bounds origin moves every subview in Qt terms, while this view's own widget geometry
    // stays the same.
    for (View* subview : m_subviews)
        subview->syncGeometry();
    setNeedsDisplay();
    geometryChanged();
}

void View::resizeSubviewsWithOldSize(QSizeF oldSize)
{
    // Iterates a copy so the loop is not disturbed if m_subviews changes during autoresizing.
    for (View* subview : std::vector<View*>(m_subviews)) {
        if (m_autoresizesSubviews)
            subview->resizeWithOldSuperviewSize(oldSize);
        subview->syncGeometry(); // a superview that is not flipped moves its subviews in Qt's terms
    }
}

void View::resizeWithOldSuperviewSize(QSizeF oldSize)
{
    if (!m_superview || m_autoresizingMask == ViewNotSizable)
        return;
    // The new frame is worked out from the mask and from the superview's old and current sizes.
    setFrame(autoresizedFrame(m_frame, m_autoresizingMask, oldSize, m_superview->m_frame.size()));
}

// Maps bounds coordinates to the superview's. When both views have the same flip it is a
// translation by frame origin minus bounds origin. Otherwise y is mirrored: frame y 10, height 20
// and bounds origin 0 send y 0 to 30 and y 20 to 10.
QTransform View::toSuperview() const
{
    const bool superFlipped = m_superview && m_superview->isFlipped();
    const double dx = m_frame.x() - m_boundsOrigin.x();
    if (isFlipped() == superFlipped)
        return QTransform::fromTranslate(dx, m_frame.y() - m_boundsOrigin.y());
    return QTransform(1, 0, 0, -1, dx, m_frame.y() + m_frame.height() + m_boundsOrigin.y());
}

QTransform View::toWindow() const
{
    // Composed from this view upward; with QTransform's row-vector order a point goes through this
    // view's map first, then through each ancestor's.
    QTransform transform;
    for (const View* view = this; view; view = view->m_superview)
        transform *= view->toSuperview();
    return transform;
}

// Bounds coordinates to Qt widget coordinates (y down). Flipped views only subtract the bounds
// origin; others mirror y, e.g. bounds 0,0,100,50 and rect y 10, height 5 give Qt y 35.
QRectF View::qtRect(const QRectF& rect) const
{
    const QRectF b = bounds();
    if (isFlipped())
        return rect.translated(-b.x(), -b.y());
    return QRectF(rect.x() - b.x(), b.y() + b.height() - rect.y() - rect.height(), rect.width(), rect.height());
}

void View::syncGeometry()
{
    // The frame lands in one of four places: inside a superview through that view's qtRect, as a
    // content view at the window's content origin, at zero with no parent widget, or in a foreign
    // parent widget with y counted from its bottom.
    QRectF inParent;
    if (m_superview) {
        inParent = m_superview->qtRect(m_frame);
    } else if (m_isContentView) {
        inParent = QRectF(m_window ? m_window->contentViewOrigin() : QPointF(0, 0), m_frame.size());
    } else if (!parentWidget()) {
        inParent = QRectF(QPointF(0, 0), m_frame.size());
    } else {
        // Inside a plain Qt widget: its space counts as y-up from its bottom edge.
        inParent = QRectF(m_frame.x(), parentWidget()->height() - m_frame.y() - m_frame.height(), m_frame.width(), m_frame.height());
    }
    const QRect target = roundedRect(inParent);
    // Makes the resize and move events raised by setGeometry skip adoptQtGeometry, so rounded
    // widget geometry is not fed back into m_frame.
    m_settingGeometry = true;
    // Without a parent widget only the size is set, and the position is left untouched.
    if (parentWidget())
        setGeometry(target);
    else
        resize(target.size());
    m_settingGeometry = false;
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the layer host covering the widget when Qt resizes it directly.
    if (m_layerHost)
        m_layerHost->setGeometry(0, 0, width(), height());
    adoptQtGeometry();
}

void View::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    adoptQtGeometry();
}

// A Qt layout or the window resized this widget: the frame follows.
void View::adoptQtGeometry()
{
    // Content views are sized by their window, and geometry set by syncGeometry is already in
    // m_frame.
    if (m_settingGeometry || m_isContentView)
        return;
    if (!m_superview) {
        // A form sized the view before it was placed anywhere.
        if (!parentWidget() && QSizeF(size()) != m_frame.size())
            setFrameSize(QSizeF(size()));
        return;
    }
    // Returns early when Qt's geometry equals what m_frame already rounds to, so rounding alone
    // never rewrites the frame.
    const QRect current = roundedRect(m_superview ? m_superview->qtRect(m_frame) : QRectF());
    if (current == geometry())
        return;
    const QRectF b = m_superview->bounds();
    const QRectF qt(geometry());
    // Turns Qt's y back into superview coordinates, the inverse of qtRect.
    const double y = m_superview->isFlipped() ? qt.y() + b.y() : b.y() + b.height() - qt.y() - qt.height();
    setFrame(QRectF(qt.x() + b.x(), y, qt.width(), qt.height()));
}

void View::geometryChanged()
{
    // Marks tracking areas of the whole subtree and this view's cursor rects as stale.
    setTrackingAreasNeedUpdate();
    m_cursorRectsValid = false;
}

QRectF View::visibleRect() const
{
    // Intersects this view's bounds, in window coordinates, with each ancestor's bounds, then maps
    // the result back; an empty result becomes a null rect.
    QRectF visible = toWindow().mapRect(bounds());
    for (const View* view = m_superview; view; view = view->m_superview)
        visible = visible.intersected(view->toWindow().mapRect(view->bounds()));
    if (visible.isEmpty())
        return {};
    return toWindow().inverted().mapRect(visible);
}

// Tree -------------------------------------------------------------------------------

void View::addSubview(View* view)
{
    insertSubview(view, m_subviews.end());
}

void View::addSubviewAbove(View* view, View* relativeTo)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
    // An unknown relativeTo puts the view on top.
    insertSubview(view, it == m_subviews.end() ? m_subviews.end() : it + 1);
}

void View::addSubviewBelow(View* view, View* relativeTo)
{
    auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
    // An unknown relativeTo puts the view at the bottom.
    insertSubview(view, it == m_subviews.end() ? m_subviews.begin() : it);
}

void View::insertSubview(View* view, std::vector<View*>::iterator where)
{
    if (!view || view == this || isDescendantOf(view))
        return; // a view cannot contain itself
    // The index is taken before any erase, since erasing can invalidate where.
    const auto index = where - m_subviews.begin();
    // Already a subview, so it is only reordered. Erasing shifts later slots down, hence index−1
    // when the old slot lies before the target: moving A of [A,B,C] to index 3 leaves [B,C] and
    // inserts at 2.
    if (view->m_superview == this) {
        const auto current = std::find(m_subviews.begin(), m_subviews.end(), view) - m_subviews.begin();
        m_subviews.erase(m_subviews.begin() + current);
        m_subviews.insert(m_subviews.begin() + std::min<std::ptrdiff_t>(current < index ? index - 1 : index,
                                                                        static_cast<std::ptrdiff_t>(m_subviews.size())),
                          view);
        restack();
        return;
    }
    // The hook runs before anything changes, so it still sees the old superview.
    view->viewWillMoveToSuperview(this);
    if (view->m_superview)
        std::erase(view->m_superview->m_subviews, view);
    view->m_superview = this;
    // A former content view loses that role, so syncGeometry and nextResponder treat it as an
    // ordinary subview.
    view->m_isContentView = false;
    // The view is already erased from the old list above, so the old parent's ChildRemoved
    // handling finds nothing to erase.
    view->setParent(this);
    m_subviews.insert(m_subviews.begin() + std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(m_subviews.size())), view);
    restack();
    view->syncGeometry();
    // setParent hides a widget, so visibility is restored from m_hidden after geometry is synced.
    view->QWidget::setVisible(!view->m_hidden);
    // The window changes only after placement, so window hooks see the new superview.
    view->moveToWindow(m_window);
    view->geometryChanged();
    view->viewDidMoveToSuperview();
}

void View::restack()
{
    // Raising in list order leaves the last subview on top, matching back-to-front order; the
    // layer host then goes below all of them.
    for (View* subview : m_subviews)
        subview->raise();
    if (m_layerHost)
        m_layerHost->lower();
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    viewWillMoveToSuperview(nullptr);
    // Gives up first responder if this view or a descendant holds it, before the view leaves its
    // window.
    if (m_window)
        if (auto* focused = dynamic_cast<View*>(m_window->firstResponder()); focused && (focused == this || focused->isDescendantOf(this)))
            m_window->makeFirstResponder(nullptr);
    std::erase(m_superview->m_subviews, this);
    m_superview = nullptr;
    setParent(nullptr);
    moveToWindow(nullptr);
    viewDidMoveToSuperview();
}

bool View::isDescendantOf(const View* view) const
{
    // Strict: a view is not its own descendant.
    for (const View* ancestor = m_superview; ancestor; ancestor = ancestor->m_superview)
        if (ancestor == view)
            return true;
    return false;
}

void View::setContentViewWindow(Window* window)
{
    // A non-null window marks this as a content view; null clears that role.
    m_isContentView = window != nullptr;
    moveToWindow(window);
    syncGeometry();
}

void View::moveToWindow(Window* window)
{
    if (m_window == window)
        return;
    // Two passes over the subtree: every will hook runs before any m_window changes, then each
    // view takes the window and runs did, parents before children.
    const std::function<void(View&)> will = [&](View& view) {
        view.viewWillMoveToWindow(window);
        for (View* subview : view.m_subviews)
            will(*subview);
    };
    const std::function<void(View&)> did = [&](View& view) {
        view.m_window = window;
        // A new window invalidates tracking areas and cursor rects.
        view.m_trackingAreasNeedUpdate = true;
        view.m_cursorRectsValid = false;
        view.viewDidMoveToWindow();
        for (View* subview : view.m_subviews)
            did(*subview);
    };
    will(*this);
    did(*this);
}

void View::childEvent(QChildEvent* event)
{
    // A subview that Qt itself moved elsewhere leaves the list (deleted ones left already).
    if (event->type() == QEvent::ChildRemoved)
        std::erase_if(m_subviews, [&](View* subview) { return static_cast<QObject*>(subview) == event->child(); });
    QWidget::childEvent(event);
}

// Empty hooks for subclasses.
void View::viewWillMoveToWindow(Window*) {}
void View::viewDidMoveToWindow() {}
void View::viewWillMoveToSuperview(View*) {}
void View::viewDidMoveToSuperview() {}

// Conversions ----------------------------------------------------------------------------

QPointF View::convertPointToView(QPointF point, const View* view) const
{
    // Both directions pass through window coordinates; a null view stands for the window itself.
    const QPointF inWindow = toWindow().map(point);
    return view ? view->toWindow().inverted().map(inWindow) : inWindow;
}

QPointF View::convertPointFromView(QPointF point, const View* view) const
{
    const QPointF inWindow = view ? view->toWindow().map(point) : point;
    return toWindow().inverted().map(inWindow);
}

QRectF View::convertRectToView(const QRectF& rect, const View* view) const
{
    const QRectF inWindow = toWindow().mapRect(rect);
    return view ? view->toWindow().inverted().mapRect(inWindow) : inWindow;
}

QRectF View::convertRectFromView(const QRectF& rect, const View* view) const
{
    const QRectF inWindow = view ? view->toWindow().mapRect(rect) : rect;
    return toWindow().inverted().mapRect(inWindow);
}

QPointF View::convertPointToScreen(QPointF point) const
{
    // Without a window, window coordinates come back unchanged as screen coordinates.
    const QPointF inWindow = convertPointToView(point, nullptr);
    return m_window ? m_window->convertPointToScreen(inWindow) : inWindow;
}

QPointF View::convertPointFromScreen(QPointF point) const
{
    return convertPointFromView(m_window ? m_window->convertPointFromScreen(point) : point, nullptr);
}

QRectF View::convertRectToScreen(const QRectF& rect) const
{
    const QRectF inWindow = convertRectToView(rect, nullptr);
    return m_window ? m_window->convertRectToScreen(inWindow) : inWindow;
}

QRectF View::convertRectFromScreen(const QRectF& rect) const
{
    return convertRectFromView(m_window ? m_window->convertRectFromScreen(rect) : rect, nullptr);
}

QPointF View::convertPointFromLayer(QPointF point, const Layer* layer) const
{
    // For a flipped view y is mirrored about the bounds height; otherwise only the bounds origin
    // is added. With bounds 0,0,100,50 flipped, layer y 10 gives 40.
    if (layer)
        point = layer->convertPointTo(point, nullptr);
    const QRectF b = bounds();
    return isFlipped() ? QPointF(point.x() + b.x(), b.height() - point.y() + b.y()) : point + b.topLeft();
}

QRectF View::convertRectFromLayer(const QRectF& rect, const Layer* layer) const
{
    const QRectF inRoot = layer ? layer->convertRectTo(rect, nullptr) : rect;
    // Maps two corners and normalizes, since mirroring y swaps top and bottom.
    return QRectF(convertPointFromLayer(inRoot.topLeft()), convertPointFromLayer(inRoot.bottomRight())).normalized();
}

QPointF View::viewPointFromQt(QPointF point) const
{
    // Qt's y-down point into bounds coordinates, mirrored for views that are not flipped.
    const QRectF b = bounds();
    return isFlipped() ? point + b.topLeft() : QPointF(point.x() + b.x(), b.y() + b.height() - point.y());
}

QPoint View::qtGlobalPoint(QPointF point) const
{
    // A zero-size rect lets the point reuse qtRect.
    const QRectF inQt = qtRect(QRectF(point, QSizeF(0, 0)));
    return mapToGlobal(inQt.topLeft()).toPoint();
}

// Drawing ----------------------------------------------------------------------------

void View::drawRect(QPainter&, const QRectF&) {}

void View::setNeedsDisplay(bool needs)
{
    // Clearing only resets the flag; an update already scheduled is not withdrawn.
    m_needsDisplay = needs;
    if (!needs)
        return;
    // An owned backing layer redraws through its delegate; otherwise Qt schedules a paint.
    if (m_layer && m_ownsBackingLayer)
        m_layer->setNeedsDisplay();
    else
        update();
}

void View::setNeedsDisplayInRect(const QRectF& rect)
{
    m_needsDisplay = true;
    // Any rect dirties the whole owned backing layer. Without one, only that rect is updated,
    // converted to Qt coordinates and widened to whole pixels.
    if (m_layer && m_ownsBackingLayer)
        m_layer->setNeedsDisplay();
    else
        update(qtRect(rect).toAlignedRect());
}

void View::displayIfNeeded()
{
    // repaint paints at once rather than scheduling a paint.
    if (m_needsDisplay)
        repaint();
}

void View::paintEvent(QPaintEvent* event)
{
    if (m_layerHost)
        return; // the hosted or backing layer shows this view
    QPainter painter(this);
    const QRectF b = bounds();
    // Sets the painter so drawRect works in bounds coordinates; for views that are not flipped y
    // is mirrored about the bounds height.
    if (isFlipped())
        painter.translate(-b.x(), -b.y());
    else
        painter.setTransform(QTransform(1, 0, 0, -1, -b.x(), b.y() + b.height()));
    // Qt's dirty rect mapped back into bounds coordinates.
    const QRectF dirty = painter.transform().inverted().mapRect(QRectF(event->rect()));
    drawRect(painter, dirty);
    m_needsDisplay = false;
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // Hiding drops first responder if it lies in this subtree.
    if (hidden && m_window)
        if (auto* focused = dynamic_cast<View*>(m_window->firstResponder()); focused && (focused == this || focused->isDescendantOf(this)))
            m_window->makeFirstResponder(nullptr);
    m_hidden = hidden;
    // Without a parent widget only the flag changes; insertSubview applies it on placement.
    if (parentWidget())
        QWidget::setVisible(!hidden);
    // geometryChanged runs for the whole subtree, invalidating its tracking areas and cursor
    // rects.
    const std::function<void(View&)> invalidate = [&](View& view) {
        view.geometryChanged();
        for (View* subview : view.m_subviews)
            invalidate(*subview);
    };
    invalidate(*this);
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* view = this; view; view = view->m_superview)
        if (view->m_hidden)
            return true;
    return false;
}

void View::setAlphaValue(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    // At full opacity the effect is removed rather than kept at 1.
    if (alpha >= 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    // An existing opacity effect is reused; any other effect is replaced.
    auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

// Layers -------------------------------------------------------------------------------

void View::setWantsLayer(bool wants)
{
    if (wants == m_wantsLayer)
        return;
    m_wantsLayer = wants;
    // Turning on makes an owned backing layer only if no layer is set; a layer given by setLayer
    // is hosted instead.
    if (wants && !m_layer) {
        m_backingDelegate = std::make_unique<BackingLayerDelegate>(*this);
        m_layer = Layer::make();
        m_layer->setDelegate(m_backingDelegate.get());
        m_layer->setNeedsDisplayOnBoundsChange(true);
        m_layer->setNeedsDisplay();
        m_ownsBackingLayer = true;
    } else if (!wants && m_ownsBackingLayer) {
        m_layer->setDelegate(nullptr);
        m_layer.reset();
        m_ownsBackingLayer = false;
    }
    applyHostedLayer();
}

void View::setLayer(const LayerRef& layer)
{
    // An owned backing layer's delegate is detached. The new layer is never owned, so
    // setNeedsDisplay goes to Qt's update.
    if (m_layer && m_ownsBackingLayer)
        m_layer->setDelegate(nullptr);
    m_layer = layer;
    m_ownsBackingLayer = false;
    applyHostedLayer();
}

void View::applyHostedLayer()
{
    // The host widget exists only while the view wants a layer and has one.
    if (m_wantsLayer && m_layer) {
        if (!m_layerHost) {
            m_layerHost = new LayerHostWidget(this);
            m_layerHost->setAttribute(Qt::WA_TransparentForMouseEvents); // events belong to the view
            m_layerHost->setGeometry(0, 0, width(), height());
            // Lowered beneath subviews, and transparent to the mouse so events stay with the view.
            m_layerHost->lower();
            m_layerHost->show();
        }
        m_layerHost->setRootLayer(m_layer);
    } else if (m_layerHost) {
        delete m_layerHost;
        m_layerHost = nullptr;
        // Asks for a repaint, because paintEvent skipped drawing while the host existed.
        update();
    }
}

// Events -------------------------------------------------------------------------------

View* View::hitTest(QPointF point)
{
    // Hidden views and everything under them are never hit.
    if (m_hidden)
        return nullptr;
    // The point arrives in superview coordinates and is mapped into this view's bounds.
    const QPointF local = toSuperview().inverted().map(point);
    if (!bounds().contains(local))
        return nullptr;
    // Front-most subview first, the reverse of m_subviews order.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (View* hit = (*it)->hitTest(local))
            return hit;
    return this;
}

Responder* View::nextResponder() const
{
    // An explicit responder is used only while get() still yields one. Otherwise the chain goes to
    // the superview, and a content view's chain ends at its window.
    if (m_hasExplicitNextResponder)
        if (Responder* responder = m_explicitNextResponder.get())
            return responder;
    if (m_superview)
        return m_superview;
    return m_isContentView ? m_window : nullptr;
}

void View::setNextResponder(Responder* responder)
{
    m_explicitNextResponder = responder;
    m_hasExplicitNextResponder = responder != nullptr;
}

bool View::performKeyEquivalent(const Event& event)
{
    // Visible subviews are asked back to front, stopping at the first that handles the event; a
    // copy is iterated so a handler may change the tree.
    for (View* subview : std::vector<View*>(m_subviews))
        if (!subview->m_hidden && subview->performKeyEquivalent(event))
            return true;
    return false;
}

Menu* View::menuForEvent(const Event&)
{
    return m_menu.get();
}

void View::rightMouseDown(const Event& event)
{
    if (Menu* contextMenu = menuForEvent(event))
        Menu::popUpContextMenu(*contextMenu, event, this);
    else
        Responder::rightMouseDown(event);
}

bool View::event(QEvent* event)
{
    // Input goes to the window first; only events it does not take reach QWidget.
    if (isInputEvent(event->type()) && m_window && m_window->handleQtEvent(this, event))
        return true;
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Text is looked up in view coordinates. Returning true even with no text keeps QWidget
        // from showing its own tooltip.
        const QString text = toolTipAtPoint(viewPointFromQt(QPointF(help->pos())));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// Key-view loop ------------------------------------------------------------------------

void View::setNextKeyView(View* view)
{
    // Clears the old next view's back link only if it points here.
    if (View* old = m_nextKeyView.get(); old && old->m_previousKeyView.get() == this)
        old->m_previousKeyView = nullptr;
    m_nextKeyView = view;
    if (view)
        view->m_previousKeyView = this;
}

bool View::canBecomeKeyView() const
{
    return m_window && !isHiddenOrHasHiddenAncestor() && acceptsFirstResponder();
}

View* View::nextValidKeyView() const
{
    int steps = 0;
    // Walks the loop until a view can become key. It stops on returning to this view, on a null
    // link, or after kLongestKeyViewLoop steps.
    for (View* view = nextKeyView(); view && view != this && steps < kLongestKeyViewLoop; view = view->nextKeyView(), ++steps)
        if (view->canBecomeKeyView())
            return view;
    return nullptr;
}

View* View::previousValidKeyView() const
{
    int steps = 0;
    for (View* view = previousKeyView(); view && view != this && steps < kLongestKeyViewLoop; view = view->previousKeyView(), ++steps)
        if (view->canBecomeKeyView())
            return view;
    return nullptr;
}

// Tracking, cursors, tooltips ------------------------------------------------------------

void View::addTrackingArea(const std::shared_ptr<TrackingArea>& area)
{
    // Null and duplicate areas are ignored.
    if (area && std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area) == m_trackingAreas.end())
        m_trackingAreas.push_back(area);
}

void View::removeTrackingArea(const TrackingArea* area)
{
    std::erase_if(m_trackingAreas, [&](const std::shared_ptr<TrackingArea>& a) { return a.get() == area; });
}

void View::updateTrackingAreas() {}

void View::updateTrackingAreasIfNeeded()
{
    if (!m_trackingAreasNeedUpdate)
        return;
    m_trackingAreasNeedUpdate = false;
    updateTrackingAreas();
}

void View::setTrackingAreasNeedUpdate()
{
    m_trackingAreasNeedUpdate = true;
    // Marks the whole subtree.
    for (View* subview : m_subviews)
        subview->setTrackingAreasNeedUpdate();
}

void View::addCursorRect(const QRectF& rect, const Cursor& cursor)
{
    m_cursorRects.push_back({rect, cursor});
}

void View::discardCursorRects()
{
    m_cursorRects.clear();
}

void View::resetCursorRects() {}

int View::addToolTipRect(const QRectF& rect, ToolTipOwner* owner, const QVariant& userData)
{
    // Tags count up per view and are not reused after removal.
    const int tag = m_nextToolTipTag++;
    m_toolTipRects.push_back({tag, rect, owner, userData});
    return tag;
}

void View::removeToolTip(int tag)
{
    std::erase_if(m_toolTipRects, [tag](const ToolTipRect& r) { return r.tag == tag; });
}

void View::removeAllToolTips()
{
    m_toolTipRects.clear();
}

QString View::toolTipAtPoint(QPointF point)
{
    // The latest added rect wins where rects overlap. A matching rect without an owner gives no
    // text and does not fall back to m_toolTip.
    for (auto it = m_toolTipRects.rbegin(); it != m_toolTipRects.rend(); ++it) {
        if (!it->rect.contains(point))
            continue;
        ToolTipOwner* owner = it->owner.get();
        return owner ? owner->stringForToolTip(*this, it->tag, point, it->userData) : QString();
    }
    return bounds().contains(point) ? m_toolTip : QString();
}

// Animatable properties ---------------------------------------------------------------------

void View::registerAnimatableProperty(const QString& name, std::function<double()> get, std::function<void(double)> set)
{
    // insert replaces any accessor pair already registered under the same name.
    m_animatableProperties.insert(name, {std::move(get), std::move(set)});
}

bool View::hasAnimatableProperty(const QString& name) const
{
    return m_animatableProperties.contains(name);
}

double View::animatableProperty(const QString& name) const
{
    auto found = m_animatableProperties.constFind(name);
    // Unknown names or a missing getter read as 0.
    return found != m_animatableProperties.constEnd() && found->get ? found->get() : 0.0;
}

void View::setAnimatableProperty(const QString& name, double value)
{
    auto found = m_animatableProperties.constFind(name);
    // Unknown names or a missing setter are ignored.
    if (found != m_animatableProperties.constEnd() && found->set)
        found->set(value);
}

} // namespace platform
