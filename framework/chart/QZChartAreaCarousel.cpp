/*
 * Carousel rotation, the bounce, scope-bar callbacks, accessory popovers and full-view handling
 * for QZChartArea. A rotation inserts the incoming area beside the outgoing one in m_areas, then
 * runs three chained transactions: an empty one, a placement without animation, then an animated
 * slide. The slide's completion removes the outgoing area and tells the main area the rotation has
 * ended. The bounce chains its steps through transaction completion blocks in the same way.
 * Scope-bar callbacks pick a series, toggle full view, open a menu, or get a view controller from
 * the main area's button delegate; displayScopeBarAccessoryView wraps that controller in a popover
 * that releases itself, tracked in m_currentAccessoryWindowController until the close callbacks
 * clear it and perhaps reopen a stored alternate.
 */
#include "framework/chart/QZChartArea.h"

#include "framework/chart/QZChartMainArea.h"
#include "framework/chart/QZChartPreferences.h"
#include "framework/chart/QZChartSeries.h"
#include "framework/chart/QZChartSeriesDisplayController.h"
#include "framework/common/NumberFunctions.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Date.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <array>

using platform::Transaction;

namespace {
// Image names looked up in QZImageCache for the full-view toggle: the minimize image while the
// area is in full view, the maximize image otherwise.
const QString kMinimizeImageName = QStringLiteral("QZMinimizeImage");
const QString kFullviewMaximizeImageName = QStringLiteral("QZMaximizeImage");
// Caps the width the bounce is based on, so a 500-point-wide area uses min(500, 320) / 2 = 160 as
// its half width, the same as any wider one.
constexpr double kBounceHalfWidthLimit = 320.0;

// One leg of the bounce: a horizontal translation, its animation duration, and whether it eases in
// instead of using ease-in-ease-out.
struct BounceStep {
    double factor; // of the half width, times the direction; the last step is the identity
    double duration;
    bool easeIn;
};
// Translations alternate in sign and shrink, so the layer swings past and back before settling;
// with half width 160 and direction 1 the offsets are 32, -22.4, 14.4, -8, 4.8, -1.6 and finally
// 0.
constexpr std::array<BounceStep, 7> kBounceSteps = {{{0.2, 0.35, true},
                                                     {-0.14, 0.15, false},
                                                     {0.09, 0.15, false},
                                                     {-0.05, 0.15, false},
                                                     {0.03, 0.15, false},
                                                     {-0.01, 0.15, false},
                                                     {0.0, 0.15, false}}};

// Runs `changes` in a transaction whose completion runs `then`.
void inTransaction(bool disableActions, double duration, const std::function<void()>& changes,
                   std::function<void()> then)
{
    // A duration of 0 or less leaves the duration unset, so callers passing 0 get the
    // transaction's default; `then` is the completion of the changes committed here.
    Transaction::begin();
    Transaction::setDisableActions(disableActions);
    if (duration > 0)
        Transaction::setAnimationDuration(duration);
    Transaction::setCompletionBlock(std::move(then));
    changes();
    Transaction::commit();
}
} // namespace

// Carousel

void QZChartArea::indicateCarouselRotationForArea(QZChartArea* area, double position)
{
    // Only x moves; y is kept, and the scoped transaction ends when this function returns.
    platform::ScopedTransaction transaction(true);
    area->layer()->setPosition(QPointF(position, area->layer()->position().y()));
}

// Puts the area back at x = 0 after indicateCarouselRotationForArea moved it, again keeping y.
void QZChartArea::resetCarouselRotationForArea(QZChartArea* area)
{
    area->layer()->setPosition(QPointF(0, area->layer()->position().y()));
}

// The area is displaced by QZRubberBandOffset's result for delta, maxOffset and threshold, not by
// delta itself.
void QZChartArea::prepareCarouselForArea(QZChartArea* area, double delta, double maxOffset, double threshold)
{
    indicateCarouselRotationForArea(area, QZRubberBandOffset(delta, maxOffset, threshold));
}

// Slides the incoming area in beside the outgoing one and the outgoing one out; the incoming
// area is fitted at its final size first so that nothing is laid out while it moves.
void QZChartArea::rotateCarouselFromArea(const AreaRef& fromArea, const AreaRef& toArea, int direction,
                                         std::function<void(bool)> completion)
{
    // The incoming area goes in at the outgoing area's index, just before it, so it takes that
    // place once finish erases the outgoing one; with no outgoing area, or one not found here, it
    // is appended.
    if (toArea) {
        toArea->setSuperArea(this);
        const qint64 index = fromArea ? indexOfArea(fromArea.get()) : -1;
        m_areas.insert(index >= 0 ? m_areas.begin() + index : m_areas.end(), toArea);
    }
    // With no outgoing area the rect is empty and both targets collapse to the origin. With a
    // frame at x 0 and width 400, direction 1 starts the incoming area at x 400 and sends the
    // outgoing one to x -400; direction -1 mirrors this.
    const QRectF from = fromArea ? fromArea->frame() : QRectF();
    const QRectF incoming = from.translated(direction * from.width(), 0);
    const QRectF outgoing = from.translated(-direction * from.width(), 0);
    // The incoming area's selected controller becomes visible before the slide starts.
    if (toArea)
        if (QZChartSeriesDisplayController* controller = toArea->selectedDislayController())
            controller->setIsVisible(true);

    // Each stage holds this area only weakly, so destroying it stops the chain; the lambdas keep
    // fromArea and toArea alive until the chain ends.
    const std::weak_ptr<QZChartArea> weakSelf = weakArea();
    // Runs after the slide. It detaches the outgoing area from the tree and its layer, hides its
    // controller and clears its pressed scope button, then ends the rotation on the main area and
    // stamps the time. completion only receives true, and is not called at all if this area was
    // destroyed first.
    auto finish = [weakSelf, fromArea, completion] {
        const AreaRef self = weakSelf.lock();
        if (!self)
            return;
        if (fromArea) {
            const qint64 index = self->indexOfArea(fromArea.get());
            if (index >= 0)
                self->m_areas.erase(self->m_areas.begin() + index);
            fromArea->setSuperArea(nullptr);
            fromArea->removeLayer();
            if (QZChartSeriesDisplayController* controller = fromArea->selectedDislayController())
                controller->setIsVisible(false);
            if (fromArea->scopeBar())
                fromArea->scopeBar()->clearPressed();
        }
        if (QZChartMainArea* main = self->mainArea()) {
            main->setCarouselRotating(false);
            main->setLastCarouselRotationTimestamp(platform::Date::now().timeIntervalSinceReferenceDate());
        }
        if (completion)
            completion(true);
    };
    // Animates both layers over kRotationDuration with actions enabled: the incoming one to the
    // old frame's origin, the outgoing one a full width away.
    auto slide = [weakSelf, fromArea, toArea, from, outgoing, finish] {
        if (weakSelf.expired())
            return;
        inTransaction(false, kRotationDuration, [&] {
            if (toArea)
                toArea->layer()->setPosition(from.topLeft());
            if (fromArea)
                fromArea->layer()->setPosition(outgoing.topLeft());
        }, finish);
    };
    // Without animation, attaches the incoming layer if it has no superlayer, sets the incoming
    // frame, positions its layers, then sets the final frame; slide then animates the layer
    // position.
    auto place = [weakSelf, toArea, from, incoming, slide] {
        const AreaRef self = weakSelf.lock();
        if (!self)
            return;
        inTransaction(true, 0, [&] {
            if (!toArea)
                return;
            if (!toArea->layer()->superlayer())
                self->layer()->addSublayer(toArea->layer());
            toArea->setFrame(incoming);
            toArea->positionLayers(true, true);
            toArea->setFrame(from);
        }, slide);
    };
    // An empty transaction without animation starts the chain, so place runs only from its
    // completion.
    inTransaction(true, 0, [] {}, place);
}

void QZChartArea::visualizeCarouselWithDirection(int direction)
{
    // A 200-point-wide area gives 100; anything 320 or wider gives 160.
    const double halfWidth = std::min(m_frame.width(), kBounceHalfWidthLimit) / 2.0;
    runBounceStep(0, halfWidth, direction);
}

// Each step animates m_layer's transform to its translation and on completion starts the next;
// after the last step, whose translation is 0, the recursion stops. It also stops if the area has
// been destroyed.
void QZChartArea::runBounceStep(int step, double halfWidth, int direction)
{
    if (step >= int(kBounceSteps.size()))
        return;
    const BounceStep& bounce = kBounceSteps[size_t(step)];
    const std::weak_ptr<QZChartArea> weakSelf = weakArea();
    Transaction::begin();
    Transaction::setAnimationDuration(bounce.duration);
    Transaction::setAnimationTimingFunction(bounce.easeIn ? platform::TimingFunction::easeIn()
                                                          : platform::TimingFunction::easeInEaseOut());
    Transaction::setCompletionBlock([weakSelf, step, halfWidth, direction] {
        if (const AreaRef self = weakSelf.lock())
            self->runBounceStep(step + 1, halfWidth, direction);
    });
    m_layer->setTransform(QTransform::fromTranslate(bounce.factor * halfWidth * direction, 0));
    Transaction::commit();
}

// Scope bar delegate

void QZChartArea::QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton& button)
{
    // Series buttons carry their series as the represented object and are checked first; the cast
    // relies on that object being a QZChartSeries. The fullview and tool buttons are matched by
    // identity; any other button does nothing.
    if (button.representedObject()) {
        selectSeries(static_cast<const QZChartSeries*>(button.representedObject().get()));
    } else if (&button == toggleFullviewButton()) {
        if (m_mainArea)
            m_mainArea->toggleFullviewForArea(this);
    } else if (&button == toolButton()) {
        displayScopeBarAccessoryForButton(&button, QRectF(), nullptr);
    }
}

namespace {
// Maps a button back to the shared series by comparing raw pointers with each display controller's
// series; null when no controller shows it.
QZChartArea::SeriesRef seriesOfButton(const QZChartArea& area, const QZScopeBarButton& button)
{
    for (const auto& controller : area.displayControllers())
        if (controller->series().get() == button.representedObject().get())
            return controller->series();
    return nullptr;
}
} // namespace

void QZChartArea::QZScopeBarDidSelectPopupForButton(QZScopeBar& bar, QZScopeBarButton& button)
{
    // A button without a menu opens the series accessory if its series belongs to one of this
    // area's controllers. A menu button pops up its menu anchored at the button's bounds,
    // converted into the main area's layer coordinates.
    if (!button.menu()) {
        if (const SeriesRef series = seriesOfButton(*this, button))
            displayScopeBarAccessoryForSeries(series, &button);
        return;
    }
    if (!m_mainArea)
        return;
    platform::View* view = ownerView();
    const platform::Layer& mainLayer = *m_mainArea->layer();
    const QRectF context = button.layer()->convertRectTo(button.layer()->bounds(), &mainLayer);
    // The main area names this area as the menu's area only while popupMenuForButton runs; it is
    // reset to null after the call returns.
    m_mainArea->setMenuArea(sharedArea());
    bar.popupMenuForButton(button, nullptr, view, mainLayer, context);
    m_mainArea->setMenuArea(nullptr);
}

void QZChartArea::QZScopeBarRequestsDragStartForButton(QZScopeBar& bar, QZScopeBarButton& button, QPointF location,
                                                       const platform::Image& dragImage)
{
    // Drag handling belongs to the main area; this area adds its own scope frame.
    if (m_mainArea)
        m_mainArea->QZScopeBarScopeFrameRequestsDragStartForButton(bar, m_scopeFrame, button, location, dragImage);
}

// Accessory popovers

platform::View* QZChartArea::ownerView() const
{
    // Without a main area there is no view, so displayScopeBarAccessoryView returns early.
    return m_mainArea ? m_mainArea->ownerView() : nullptr;
}

void QZChartArea::displayScopeBarAccessoryForSeries(const SeriesRef& series, QZScopeBarButton* button)
{
    // Holding Option while the series accessory opens asks for the alternate controller.
    const bool alternate = platform::Event::currentModifierFlags() & platform::OptionKeyMask;
    displayScopeBarAccessoryForSeries(series, button, alternate);
}

void QZChartArea::displayScopeBarAccessoryForSeries(const SeriesRef& series, QZScopeBarButton* button, bool alternate)
{
    // Nothing opens without the main area's button delegate, a series, and a controller returned
    // by that delegate.
    QZChartAreaButtonDelegate* delegate = m_mainArea ? m_mainArea->seriesButtonDelegate() : nullptr;
    if (!delegate || !series)
        return;
    std::unique_ptr<QZShapeWindowViewController> controller =
        delegate->chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(*m_mainArea, series, alternate);
    if (!controller)
        return;
    // Only a primary controller gets this area as its alternate target, so it can call
    // requestAlternateViewControllerForSeries; an alternate controller gets no target.
    if (!alternate)
        if (auto* requesting = dynamic_cast<QZChartAreaAlternateRequesting*>(controller.get()))
            requesting->setRequestAlternateViewControllerTarget(this);
    displayScopeBarAccessoryView(std::move(controller), button, QRectF(), nullptr);
}

void QZChartArea::displayScopeBarAccessoryForButton(QZScopeBarButton* button, const QRectF& anchorFrame,
                                                    QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate)
{
    QZChartAreaButtonDelegate* delegate = m_mainArea ? m_mainArea->seriesButtonDelegate() : nullptr;
    if (!delegate)
        return;
    // The tool button's controller is built from this area rather than from a series; anchorFrame
    // and drawDelegate pass through unchanged.
    std::unique_ptr<QZShapeWindowViewController> controller =
        delegate->chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(*m_mainArea, *this);
    if (controller)
        displayScopeBarAccessoryView(std::move(controller), button, anchorFrame, drawDelegate);
}

void QZChartArea::displayScopeBarAccessoryView(std::unique_ptr<QZShapeWindowViewController> viewController,
                                               QZScopeBarButton* button, const QRectF& anchorFrame,
                                               QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate)
{
    platform::View* view = ownerView();
    if (!view || !viewController)
        return;
    // With a button, the anchor is its layer bounds converted into the view and then through
    // convertRectToView with a null target, and the shared pointer to the button is looked up
    // among the scope bar's items, staying null if absent; without a button, anchorFrame goes
    // through that last conversion.
    QRectF anchor;
    std::shared_ptr<QZScopeBarButton> sharedButton;
    if (button) {
        anchor = view->convertRectToView(view->convertRectFromLayer(button->layer()->bounds(), button->layer().get()),
                                         nullptr);
        if (m_scopeBar)
            for (const auto& item : m_scopeBar->items())
                if (item.get() == button)
                    sharedButton = item;
    } else {
        anchor = view->convertRectToView(anchorFrame, nullptr);
    }
    // A popover that another replaces stays open but no longer reports to this area, which
    // may be gone before it closes.
    if (m_currentAccessoryWindowController)
        m_currentAccessoryWindowController->setDelegate(nullptr);
    // The popover deletes itself once closed; the area only refers to it until then.
    auto* popover = new QZScopeBarAccessoryWindowController(sharedButton, std::move(viewController), view->window(),
                                                            anchor, drawDelegate);
    m_currentAccessoryWindowController = popover;
    popover->setDelegate(this);
    popover->setAutoreleasesWhenClosed(true);
    popover->setClosesWhenLoosingKey(true);
    popover->setDrawsRoundAnchorBorder(false);
    popover->setRoundAnchorRadius(kAccessoryAnchorRadius);
    popover->orderFrontWindow();
    // The button's highlighted and pressed states, popup ones included, are cleared once the
    // popover is ordered front.
    if (button) {
        button->setHighlighted(false);
        button->setPopupHighlighted(false);
        button->setPressed(false);
        button->setPopupPressed(false);
    }
}

void QZChartArea::requestAlternateViewControllerForSeries(const SeriesRef& series)
{
    // The series is stored before closing so that shapeWindowControllerWindowDidClose can reopen
    // it as the alternate; with no popover open it waits for the next close.
    m_seriesForReopeningAlternateAccessoryWindow = series;
    if (m_currentAccessoryWindowController)
        m_currentAccessoryWindowController->closeWindowAndMakeParentKey(false);
}

void QZChartArea::shapeWindowControllerWindowDidClose(QZShapeWindowController& controller)
{
    // Only the tracked popover clears the pointer.
    if (&controller == m_currentAccessoryWindowController)
        m_currentAccessoryWindowController = nullptr;
    // The stored series is taken and cleared so the alternate opens once. If the scope bar returns
    // no button for it, the popover is anchored with an empty anchorFrame.
    const SeriesRef series = m_seriesForReopeningAlternateAccessoryWindow.lock();
    m_seriesForReopeningAlternateAccessoryWindow.reset();
    if (series && m_scopeBar)
        displayScopeBarAccessoryForSeries(series, m_scopeBar->buttonRepresentingObject(series.get()), true);
}

void QZChartArea::shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller)
{
    // Unlike a normal close, this only drops the pointer and never reopens an alternate.
    if (&controller == m_currentAccessoryWindowController)
        m_currentAccessoryWindowController = nullptr;
}

// Placeholders and full view

void QZChartArea::showPlaceHolderButtonForSeries(const SeriesRef& series)
{
    // The placeholder uses the series title, colour and menu with an empty image.
    if (m_scopeBar && series)
        m_scopeBar->showPlaceHolderButton(series->title(), series->chartColor(), platform::Image(), series->menu(),
                                          true);
}

void QZChartArea::hidePlaceHolderButtonExceptInArea(const QZChartArea* area)
{
    // Walks the whole subtree; the given area and areas whose scope frame is null keep their
    // placeholder.
    if (area != this && m_scopeBar && !m_scopeFrame.isNull())
        m_scopeBar->hidePlaceHolderButton();
    for (const AreaRef& subarea : m_areas)
        subarea->hidePlaceHolderButtonExceptInArea(area);
}

bool QZChartArea::isFullviewArea() const
{
    return m_mainArea && m_mainArea->isFullviewArea(this);
}

void QZChartArea::setIsFullviewArea(bool fullview)
{
    // The toggle's highlighted and pressed states are cleared along with the image swap; in
    // carousel mode the tool button is hidden while the area is in full view.
    if (QZScopeBarButton* button = toggleFullviewButton()) {
        button->setImage(QZImageCache::imageNamed(fullview ? kMinimizeImageName : kFullviewMaximizeImageName));
        button->setHighlighted(false);
        button->setPressed(false);
    }
    if (preferences()->usesCarouselMode())
        if (QZScopeBarButton* button = toolButton())
            button->setHidden(fullview);
}

void QZChartArea::showLayersForFullviewMode(bool fullviewMode)
{
    // The main area stays opaque. In full view mode every other area becomes transparent except
    // the full-view one; leaving full view makes them all opaque again.
    if (static_cast<const QZChartArea*>(m_mainArea) != this)
        m_layer->setOpacity(fullviewMode && !isFullviewArea() ? 0.0 : 1.0);
    for (const AreaRef& area : m_areas)
        area->showLayersForFullviewMode(fullviewMode);
}

void QZChartArea::updateScopeBars()
{
    // Recursion stops at the first area on each branch that owns a scope bar; only areas without
    // one pass the request to their subareas.
    if (m_scopeBar) {
        m_scopeBar->setNeedsDisplayButtons(true);
        return;
    }
    for (const AreaRef& area : m_areas)
        area->updateScopeBars();
}
