/*
 * Places the colour band along the top edge of its superview, with y growing upwards. Under a
 * window whose title bar covers part of the parent, the band grows by that overlap, and the client
 * view is cut to end where the band begins. The band's own height is read from its frame once, the
 * first time it joins a window or is laid out. Layout runs when the split area appears and
 * whenever the window's content layout rectangle changes. The observer is added in
 * viewWillMoveToWindow and removed on the next move and in the destructor, before the view it
 * captures goes.
 */
#include "src/views/TrackEditorActivityColorBackgroundView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <algorithm>

TrackEditorActivityColorBackgroundView::TrackEditorActivityColorBackgroundView(const QRectF& frame) : View(frame) {}

TrackEditorActivityColorBackgroundView::~TrackEditorActivityColorBackgroundView()
{
    // The observer's callback captures this, so it must be removed before the view is destroyed.
    if (m_observedLayoutWindow)
        platform::NotificationCenter::defaultCenter().removeObserver(
            this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
}

void TrackEditorActivityColorBackgroundView::setBandColor(const std::optional<platform::Color>& color)
{
    m_bandColor = color;
    setNeedsDisplay();
}

void TrackEditorActivityColorBackgroundView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    if (m_bandColor)
        painter.fillRect(dirtyRect, m_bandColor->toQColor());
}

void TrackEditorActivityColorBackgroundView::viewWillMoveToWindow(platform::Window* newWindow)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // The old window's observer is dropped first, so moving between windows leaves one
    // registration at most.
    if (m_observedLayoutWindow)
        center.removeObserver(this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
    m_observedLayoutWindow = nullptr;
    View::viewWillMoveToWindow(newWindow);
    if (!newWindow)
        return;
    // The height is read once, before any growth, so later layouts add the overlap to the original
    // height rather than to a grown one.
    if (!m_heightRemembered) {
        m_height = frame().height();
        m_heightRemembered = true;
    }
    m_observedLayoutWindow = newWindow;
    center.addObserver(this, platform::WindowContentLayoutRectDidChangeNotification, newWindow,
                       [this](const platform::Notification&) { layOutBelowTitleBar(); });
}

void TrackEditorActivityColorBackgroundView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea*) { layOutBelowTitleBar(); }

void TrackEditorActivityColorBackgroundView::layOutBelowTitleBar()
{
    platform::View* parent = superview();
    platform::Window* w = window();
    if (!parent || !w)
        return;
    if (!m_heightRemembered) {
        m_height = frame().height();
        m_heightRemembered = true;
    }
    double extra = 0.0;
    platform::View* content = w->contentView();
    const QRectF parentRect = parent->convertRectToView(parent->bounds(), nullptr);
    // When the parent covers the same window rectangle as the content view, no overlap is added.
    if (content && content->convertRectToView(content->bounds(), nullptr) != parentRect) {
        // Window coordinates grow upwards: the part of the parent above the layout rectangle
        // lies under the title bar.
        const QRectF layout = w->contentLayoutRect();
        // With the parent's top at 600 and the layout rectangle's top at 572, extra is 28, and a
        // 30-high band becomes 58.
        extra = std::max(0.0, parentRect.bottom() - layout.bottom());
    }
    m_extraHeight = extra;
    const double height = m_height + extra;
    const QRectF parentBounds = parent->bounds();
    // Keeps x and width and puts the band against the parent's top edge.
    setFrame(QRectF(frame().x(), parentBounds.height() - height, frame().width(), height));
    if (m_clientView) {
        const QRectF client = m_clientView->frame();
        // The client's height is clamped at zero when the band starts below the client's origin.
        m_clientView->setFrame(QRectF(client.x(), client.y(), client.width(), std::max(0.0, frame().y() - client.y())));
    }
}

void TrackEditorRootView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area)
{
    const std::vector<platform::View*> views = subviews(); // a view told may change the tree
    // Only direct subviews that implement QZSplitAreaAppearing are told.
    for (platform::View* view : views)
        if (auto* appearing = dynamic_cast<QZSplitAreaAppearing*>(view))
            appearing->viewWillAppearInSplitArea(area);
}
