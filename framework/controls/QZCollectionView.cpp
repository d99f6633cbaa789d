/*
 * Hands the tile grid's settings, bindings, events and first-responder calls to a controller made
 * in the constructor; the controller's container layer becomes the view's layer. Frame changes,
 * split-area appearance and window layout notices each recompute the content spacing from the
 * client's stored value, so the title-bar overlap is added only once. On moving to a window, the
 * view observes that window's layout changes and the main state of the window or its parent. The
 * destructor removes both observers and detaches the controller before releasing it.
 */
#include "framework/controls/QZCollectionView.h"

#include "framework/controls/QZCollectionViewController.h"
#include "framework/controls/QZTitlebarCover.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

// The controller gets a null container layer, so it creates, clips and draws its own, sized to the
// frame from the origin.
QZCollectionView::QZCollectionView(const QRectF& frame)
    : platform::View(frame),
      m_controller(std::make_shared<QZCollectionViewController>(this, nullptr, QRectF(QPointF(), frame.size())))
{
    {
        // Anchor point and frame are set together in one scoped transaction, before the layer
        // becomes the view's.
        platform::ScopedTransaction noActions(true);
        const platform::LayerRef& container = m_controller->containerLayer();
        // An anchor of 0,0 makes the frame's origin the layer's position.
        container->setAnchorPoint(QPointF(0.0, 0.0));
        container->setFrame(QRectF(QPointF(), frame.size()));
    }
    setLayer(m_controller->containerLayer());
    setWantsLayer(true);
}

QZCollectionView::~QZCollectionView()
{
    // Removed first, so no main-state notice reaches a controller that is being torn down.
    stopObservingMainNotifications();
    if (m_observedLayoutWindow)
        platform::NotificationCenter::defaultCenter().removeObserver(
            this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
    // cleanupView removes the tracking area, stops scrolling and paging, and clears the
    // controller's view pointer before the reference is dropped.
    m_controller->cleanupView();
    m_controller.reset();
}

// Pass-through -------------------------------------------------------------------------------

QZCollectionViewDelegate* QZCollectionView::delegate() const { return m_controller->delegate(); }
void QZCollectionView::setDelegate(QZCollectionViewDelegate* delegate) { m_controller->setDelegate(delegate); }
bool QZCollectionView::drawsBackground() const { return m_controller->drawsBackground(); }
void QZCollectionView::setDrawsBackground(bool draws) { m_controller->setDrawsBackground(draws); }
bool QZCollectionView::requiresSelection() const { return m_controller->requiresSelection(); }
void QZCollectionView::setRequiresSelection(bool required) { m_controller->setRequiresSelection(required); }
bool QZCollectionView::supportsMultiSelection() const { return m_controller->supportsMultiSelection(); }
void QZCollectionView::setSupportsMultiSelection(bool supports) { m_controller->setSupportsMultiSelection(supports); }
bool QZCollectionView::selectionToggleMode() const { return m_controller->selectionToggleMode(); }
void QZCollectionView::setSelectionToggleMode(bool toggles) { m_controller->setSelectionToggleMode(toggles); }
QSizeF QZCollectionView::itemSize() const { return m_controller->itemSize(); }
void QZCollectionView::setItemSize(QSizeF size) { m_controller->setItemSize(size); }
QSizeF QZCollectionView::itemSpacing() const { return m_controller->itemSpacing(); }
void QZCollectionView::setItemSpacing(QSizeF spacing, bool updateImmediately)
{
    m_controller->setItemSpacing(spacing, updateImmediately);
}
QZEdgeInsets QZCollectionView::contentSpacing() const
{
    // After the destructor's reset there is no controller; zero insets are returned then.
    return m_controller ? m_controller->contentSpacing() : QZEdgeInsets{};
}
bool QZCollectionView::showsFadeLayers() const { return m_controller->showsFadeLayers(); }
void QZCollectionView::setShowsFadeLayers(bool shows) { m_controller->setShowsFadeLayers(shows); }
bool QZCollectionView::fadesScrollBar() const { return m_controller->fadesScrollBar(); }
void QZCollectionView::setFadesScrollBar(bool fades) { m_controller->setFadesScrollBar(fades); }
bool QZCollectionView::supportsSections() const { return m_controller->supportsSections(); }
void QZCollectionView::setSupportsSections(bool supports) { m_controller->setSupportsSections(supports); }
bool QZCollectionView::pinSectionsToTop() const { return m_controller->pinSectionsToTop(); }
void QZCollectionView::setPinSectionsToTop(bool pin) { m_controller->setPinSectionsToTop(pin); }
double QZCollectionView::sectionTopSpacing() const { return m_controller->sectionTopSpacing(); }
void QZCollectionView::setSectionTopSpacing(double spacing) { m_controller->setSectionTopSpacing(spacing); }
double QZCollectionView::sectionBottomSpacing() const { return m_controller->sectionBottomSpacing(); }
void QZCollectionView::setSectionBottomSpacing(double spacing) { m_controller->setSectionBottomSpacing(spacing); }
double QZCollectionView::scrollBarWidth() const { return m_controller->scrollBarWidth(); }

QList<platform::ObjectRef> QZCollectionView::arrangedObjects() const { return m_controller->arrangedObjects(); }
std::optional<platform::IndexSet> QZCollectionView::selectionIndexes() const { return m_controller->selectionIndexes(); }
void QZCollectionView::bind(const QString& binding, const platform::ObjectRef& object, const QString& keyPath,
                            const QVariantMap& options)
{
    m_controller->bind(binding, object, keyPath, options);
}
void QZCollectionView::unbind(const QString& binding) { m_controller->unbind(binding); }
void QZCollectionView::beginChangingContent() { m_controller->beginChangingContent(); }
void QZCollectionView::finishedChangingContent() { m_controller->finishedChangingContent(); }
QZCollectionItemLayer* QZCollectionView::layerRepresentingItem(const platform::Object* item) const
{
    return m_controller->layerRepresentingItem(item);
}
void QZCollectionView::setBadge(const QString& badge, const platform::Object* item) { m_controller->setBadge(badge, item); }
void QZCollectionView::oneTimeShowLayerAnimation(bool show) { m_controller->oneTimeShowLayerAnimation(show); }
void QZCollectionView::oneTimeNeedsEnsureSelectionVisibility(bool ensure)
{
    m_controller->oneTimeNeedsEnsureSelectionVisibility(ensure);
}
void QZCollectionView::setNeedsDisplayItemLayers() { m_controller->setNeedsDisplayItemLayers(); }
void QZCollectionView::setNeedsDisplayItemLayer(const platform::Object* item) { m_controller->setNeedsDisplayItemLayer(item); }
void QZCollectionView::setNeedsDisplaySectionLayers() { m_controller->setNeedsDisplaySectionLayers(); }

// Content spacing under an overlapping title bar -----------------------------------------------

void QZCollectionView::setContentSpacing(const QZEdgeInsets& spacing)
{
    // The client's value is kept so that each later recompute starts from it and never adds the
    // overlap twice.
    m_originalContentSpacing = spacing;
    QZEdgeInsets adjusted = spacing;
    QZEdgeInsets scroller{};
    if (!m_ignoreWindowContentLayoutRect) {
        // Example: client top 10 and a 28-point overlap give content top 38 and scroller top 28;
        // no overlap leaves the scroller spacing at zero.
        const double overlap = coveredTitlebarHeight(*this);
        if (overlap > 0.0) {
            adjusted.top += overlap;
            scroller.top = overlap;
        }
    }
    m_controller->setScrollerSpacing(scroller);
    m_controller->setContentSpacing(adjusted);
}

// Events ----------------------------------------------------------------------------------------

void QZCollectionView::mouseDown(const platform::Event& event) { m_controller->mouseDown(event); }
void QZCollectionView::mouseUp(const platform::Event& event) { m_controller->mouseUp(event); }
void QZCollectionView::mouseDragged(const platform::Event& event) { m_controller->mouseDragged(event); }
void QZCollectionView::mouseEntered(const platform::Event& event) { m_controller->mouseEntered(event); }
void QZCollectionView::mouseExited(const platform::Event& event) { m_controller->mouseExited(event); }
void QZCollectionView::mouseMoved(const platform::Event& event) { m_controller->mouseMoved(event); }
void QZCollectionView::scrollWheel(const platform::Event& event) { m_controller->scrollWheel(event); }

void QZCollectionView::keyDown(const platform::Event& event)
{
    // The controller takes the key first; only an unhandled key goes on.
    if (m_controller->keyDown(event))
        return;
    switch (event.tabDirection()) {
    case platform::Event::TabDirection::Forward: insertTab(); break;
    case platform::Event::TabDirection::Backward: insertBacktab(); break;
    case platform::Event::TabDirection::None: platform::View::keyDown(event); break;
    }
}

void QZCollectionView::insertTab(const QString&)
{
    // Focus moves only while this view is first responder.
    if (window() && window()->firstResponder() == this)
        window()->selectNextKeyView();
}

void QZCollectionView::insertBacktab(const QString&)
{
    if (window() && window()->firstResponder() == this)
        window()->selectPreviousKeyView();
}

bool QZCollectionView::becomeFirstResponder() { return m_controller->becomeFirstResponder(); }
bool QZCollectionView::resignFirstResponder() { return m_controller->resignFirstResponder(); }
bool QZCollectionView::isOpaque() const { return m_controller->isOpaque(); }
void QZCollectionView::updateTrackingAreas() { m_controller->updateTrackingAreas(); }

// Geometry and the window -------------------------------------------------------------------------

void QZCollectionView::setFrameSize(QSizeF size)
{
    // Same-size calls skip the animation stop and the relayout.
    const bool changed = size != frame().size();
    if (changed)
        m_controller->stopScrollAnimation(false);
    platform::View::setFrameSize(size);
    if (!changed)
        return;
    {
        platform::ScopedTransaction noActions(true);
        // The container is resized first. The spacing is then recomputed, since the title-bar
        // overlap depends on the frame, and the controller lays out last.
        m_controller->containerLayer()->setFrame(QRectF(QPointF(), size));
    }
    setContentSpacing(m_originalContentSpacing);
    m_controller->setFrameSize(size);
}

void QZCollectionView::setFrameOrigin(QPointF origin)
{
    const bool changed = origin != frame().topLeft();
    platform::View::setFrameOrigin(origin);
    // Moving the view can change how much of it the title bar covers.
    if (changed)
        setContentSpacing(m_originalContentSpacing);
}

void QZCollectionView::viewWillAppearInSplitArea(QZMultiSplitLayoutArea*)
{
    // Entering a split area can change the overlap.
    setContentSpacing(m_originalContentSpacing);
}

void QZCollectionView::viewWillMoveToWindow(platform::Window* newWindow)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Any earlier window's observer goes before a new one is added, so the view watches one window
    // at a time.
    if (m_observedLayoutWindow)
        center.removeObserver(this, platform::WindowContentLayoutRectDidChangeNotification, m_observedLayoutWindow);
    m_observedLayoutWindow = nullptr;
    platform::View::viewWillMoveToWindow(newWindow);
    if (newWindow) {
        m_observedLayoutWindow = newWindow;
        // The handler captures this; it is removed on the next move and in the destructor.
        center.addObserver(this, platform::WindowContentLayoutRectDidChangeNotification, newWindow,
                           [this](const platform::Notification&) { setContentSpacing(m_originalContentSpacing); });
    }
}

void QZCollectionView::viewDidMoveToWindow()
{
    platform::View::viewDidMoveToWindow();
    // Called first, so moving between windows never registers the observers twice.
    stopObservingMainNotifications();
    platform::Window* w = window();
    if (!w)
        return;
    // Sheets and child windows follow their parent's main state; the parent is looked up when
    // a notice arrives, since a sheet gets it only once it is shown.
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto fromWatchedWindow = [this](const platform::Notification& notification) {
        platform::Window* w = window();
        return w && notification.object == (w->parentWindow() ? w->parentWindow() : w);
    };
    // Observing every sender lets a sheet's parent be matched at the time of the notice.
    center.addObserver(this, platform::WindowDidBecomeMainNotification, nullptr,
                       [this, fromWatchedWindow](const platform::Notification& notification) {
                           if (fromWatchedWindow(notification))
                               windowDidBecomeMainNotification();
                       });
    center.addObserver(this, platform::WindowDidResignMainNotification, nullptr,
                       [this, fromWatchedWindow](const platform::Notification& notification) {
                           if (fromWatchedWindow(notification))
                               windowDidResignMainNotification();
                       });
    // The flag covers the main-state observers, which stopObservingMainNotifications removes.
    m_observingKeyNotification = true;
    if (!m_ignoreWindowContentLayoutRect)
        setContentSpacing(m_originalContentSpacing);
}

void QZCollectionView::stopObservingMainNotifications()
{
    // Repeated calls do nothing once the observers are gone.
    if (!m_observingKeyNotification)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserver(this, platform::WindowDidBecomeMainNotification, nullptr);
    center.removeObserver(this, platform::WindowDidResignMainNotification, nullptr);
    m_observingKeyNotification = false;
}

// Called only for notices that passed the window filter.
void QZCollectionView::windowDidBecomeMainNotification() { m_controller->didBecomeMainNotification(); }
void QZCollectionView::windowDidResignMainNotification() { m_controller->didResignMainNotification(); }
