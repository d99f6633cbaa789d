/*
 * Runs the achievement overlay. The constructor builds a root layer holding a heading, a sub-text
 * and a bordered close button, and startFireworks creates the controller and queues the first
 * carousel step. Each step fades the texts out, swaps in the next entry's strings in the
 * completion block, lays them out and fades them in. The fade-in completion starts the rockets at
 * the first achievement and queues the next step after the entry's pause. Every queued block holds
 * only a weak pointer and rechecks m_fireworksStopped, so stopFireworks or destruction ends the
 * chain, while mouse, cursor and Escape handling make the button a click target that asks the
 * delegate to close.
 */
#include "framework/controls/QZFireworksView.h"

#include "framework/drawing/LayerAdditions.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/TrackingArea.h"

#include <cmath>
#include <limits>

using namespace platform;

// Public so callers can build displayInfo entries: an entry with the intro key is shown centred
// with no heading, and any other entry is shown as a heading plus an optional sub-text.
const QString kQZFireworksTextIntroKey = QStringLiteral("kQZFireworksTextIntroKey");
const QString kQZFireworksTextHeadingKey = QStringLiteral("kQZFireworksTextHeadingKey");
const QString kQZFireworksTextSubTextKey = QStringLiteral("kQZFireworksTextSubTextKey");

namespace {

// The heading size also sets the side margins: placeLayerInBounds measures text at the width less
// twice this size and indents list items by it.
constexpr double kHeadingFontSize = 100.0;
constexpr double kListTextFontSize = 25.0;
constexpr double kCentredTextFontSize = 30.0;

// Gives the size of the text in the bold system font, wrapped at width. The floor of 1 keeps a
// negative limit from reaching the layout call, and the huge height leaves the height unbounded.
// Empty text measures 0 by 0 without any layout.
QSizeF measure(const QString& text, double fontSize, double width)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    TextAttributes attributes;
    attributes.font = Font::boldSystemFont(fontSize);
    return textBoundingRect(text, QSizeF(std::max(1.0, width), std::numeric_limits<double>::max() / 4),
                            UsesLineFragmentOrigin, attributes)
        .size();
}

// With the anchor point at (0,0), as set in the constructor, position is the layer's origin. Sizes
// are rounded up so the bounds never fall short of the measured text.
void placeText(TextLayer& layer, QPointF position, QSizeF size)
{
    layer.setPosition(position);
    layer.setBounds(QRectF(0, 0, std::ceil(size.width()), std::ceil(size.height())));
}

// Keeps a count between 1 and the number of rocket colours QZColors knows. For example, 0 becomes
// 1, and a count above that number becomes that number.
long long clampedCount(long long count)
{
    return std::min<long long>(std::max<long long>(count, 1), QZColors::numberOfFireworkRocketColors());
}

} // namespace

// Chains onto View's table so other actions still resolve; keyDown's interpretKeyEvents reaches
// cancelOperation through the cancelOperation: entry.
const ActionTable& QZFireworksView::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<QZFireworksView>(&View::staticActionTable())
                                         .action(QStringLiteral("cancelOperation:"), &QZFireworksView::cancelOperation)
                                         .build();
    return table;
}

QZFireworksView::QZFireworksView(const QRectF& frame, QList<QVariantMap> displayInfo, const QString& closeButtonText,
                                 long long numLaunchers, long long numColors)
    : View(frame), m_displayInfo(std::move(displayInfo)), m_numberOfLaunchers(clampedCount(numLaunchers)),
      m_numberOfColors(clampedCount(numColors))
{
    // All construction happens inside one transaction that disables implicit animations, so the
    // layers appear in place without sliding in.
    ScopedTransaction noAnimation(true);
    m_rootLayer = Layer::make();
    m_rootLayer->setAnchorPoint(QPointF(0, 0));
    m_rootLayer->setBounds(QRectF(QPointF(0, 0), frame.size()));
    m_headingLayer = TextLayer::make();
    // Z positions order the layers: the heading at 11 sits above the sub-text at 10, and the
    // button text is at 15. startFireworks passes 20 as the controller's zPosition, putting the
    // fireworks in front of all of them.
    m_headingLayer->setZPosition(11);
    m_textLayer = TextLayer::make();
    m_textLayer->setZPosition(10);
    for (const auto& layer : {m_headingLayer, m_textLayer}) {
        layer->setAnchorPoint(QPointF(0, 0));
        layer->setWrapped(true);
        addSublayerAndUpdateContentsScale(*m_rootLayer, layer);
    }
    m_closeButtonBackgroundLayer = Layer::make();
    m_closeButtonBackgroundLayer->setAnchorPoint(QPointF(0, 0));
    m_closeButtonBackgroundLayer->setBorderWidth(1.0);
    m_closeButtonBackgroundLayer->setBorderColor(QZColors::fireworksButtonColor());
    m_closeButtonBackgroundLayer->setCornerRadius(4.0);
    // The button stays invisible until showButton fades it in. Its label is a sublayer of this
    // background, so placeButtonInBounds positions the label relative to it.
    m_closeButtonBackgroundLayer->setOpacity(0.0);
    addSublayerAndUpdateContentsScale(*m_rootLayer, m_closeButtonBackgroundLayer);
    m_closeButtonTextLayer = TextLayer::make();
    m_closeButtonTextLayer->setAnchorPoint(QPointF(0, 0));
    m_closeButtonTextLayer->setZPosition(15);
    m_closeButtonTextLayer->setWrapped(false);
    m_closeButtonTextLayer->setTruncationMode(TextLayer::Truncation::End);
    m_closeButtonTextLayer->setAlignmentMode(TextAlignment::Center);
    m_closeButtonTextLayer->setFont(Font::boldSystemFont(kButtonFontSize));
    m_closeButtonTextLayer->setForegroundColor(QZColors::fireworksButtonColor());
    m_closeButtonTextLayer->setString(closeButtonText);
    addSublayerAndUpdateContentsScale(*m_closeButtonBackgroundLayer, m_closeButtonTextLayer);
    setLayer(m_rootLayer);
    setWantsLayer(true);
    // Initial layout without animation; the heading and text are still empty, so only the button
    // gets a real size.
    placeLayersAnimated(false);
}

QZFireworksView::~QZFireworksView()
{
    // Drops carousel steps queued with this view as owner, so none fires after destruction; the
    // weak pointers in the blocks cover transaction completions.
    MainQueue::cancelAll(this);
    if (m_buttonTrackingArea)
        removeTrackingArea(m_buttonTrackingArea.get());
    // m_rootLayer is declared after m_fireworks, so it would otherwise be released first while the
    // controller still stores a raw pointer to the root layer. This reset destroys the controller
    // while the root layer is still held.
    m_fireworks.reset();
}

// Fireworks and carousel -----------------------------------------------------------------------

void QZFireworksView::startFireworks()
{
    // The controller is created only once, so a second call restarts the carousel from entry 0
    // with the same controller. Once stopFireworks has run, delayedExecuteNextCarouselStep refuses
    // to queue anything.
    if (!m_fireworks)
        m_fireworks = std::make_unique<QZFireworksController>(m_rootLayer.get(), 1.0, m_numberOfLaunchers,
                                                              m_numberOfColors, 20);
    m_nextEntry = 0;
    delayedExecuteNextCarouselStep(kFirstStepDelay);
}

void QZFireworksView::stopFireworks()
{
    // Nothing clears this flag, so a stop is final for this view; every pending step and fade
    // completion checks it and ends the chain.
    m_fireworksStopped = true;
    if (m_fireworks)
        m_fireworks->stop();
}

void QZFireworksView::delayedExecuteNextCarouselStep(double seconds)
{
    if (m_fireworksStopped)
        return;
    // The block captures a weak pointer rather than this. It checks the flag again when it fires,
    // because stopFireworks may run during the delay.
    const WeakPtr<QZFireworksView> weak(this);
    MainQueue::after(
        seconds,
        [weak] {
            if (QZFireworksView* view = weak.get(); view && !view->m_fireworksStopped)
                view->executeNextCarouselStep();
        },
        this);
}

void QZFireworksView::executeNextCarouselStep()
{
    if (m_fireworksStopped || m_nextEntry < 0 || m_nextEntry >= m_displayInfo.size())
        return; // an empty list shows nothing
    const QVariantMap& entry = m_displayInfo[m_nextEntry];
    QString heading, text;
    double pause = kAchievementPause;
    bool hasText = false;
    // An intro entry sets m_firstItemIndex to 1, so looping and the rocket start skip it. With no
    // heading it is laid out centred, and it uses the shorter 2.5 s pause.
    if (entry.contains(kQZFireworksTextIntroKey)) {
        m_firstItemIndex = 1;
        text = entry.value(kQZFireworksTextIntroKey).toString();
        hasText = true;
        pause = kIntroPause;
    } else {
        heading = entry.value(kQZFireworksTextHeadingKey).toString();
        // hasText is false when the sub-text key is absent. The text then becomes empty and counts
        // as changed, so the old sub-text fades out and is cleared.
        hasText = entry.contains(kQZFireworksTextSubTextKey);
        text = entry.value(kQZFireworksTextSubTextKey).toString();
    }
    // Example: two achievements with the same sub-text keep it on screen. Only the heading fades,
    // and fadeOutCompleted's animated layout moves the kept text into place.
    const bool textChanges = !(hasText && text == m_textLayer->string());
    const WeakPtr<QZFireworksView> weak(this);
    // The new strings are applied only after the fade-out finishes, through the completion block,
    // so visible text is never swapped mid-fade. The lambda captures the strings by value.
    Transaction::begin();
    Transaction::setAnimationDuration(kFadeOutDuration);
    Transaction::setCompletionBlock([weak, heading, text, textChanges, pause] {
        if (QZFireworksView* view = weak.get())
            view->fadeOutCompleted(heading, text, textChanges, pause);
    });
    m_headingLayer->setOpacity(0.0);
    if (textChanges)
        m_textLayer->setOpacity(0.0);
    Transaction::commit();
}

void QZFireworksView::fadeOutCompleted(const QString& heading, const QString& text, bool textChanges, double pause)
{
    if (m_fireworksStopped)
        return;
    {
        // Strings, fonts and frames change with animations disabled while the layers are
        // transparent, so nothing visibly jumps.
        ScopedTransaction noAnimation(true);
        m_headingLayer->setString(heading);
        if (textChanges) {
            m_textLayer->setString(text);
            // With a non-empty heading, the entry is laid out as a list item; an intro with no
            // heading is centred instead.
            setupFonts(m_headingLayer.get(), m_textLayer.get(), true);
            placeLayerInBounds(bounds(), m_headingLayer.get(), m_textLayer.get(), nullptr, true);
        } else {
            setupFonts(m_headingLayer.get(), nullptr, true);
            placeLayerInBounds(bounds(), m_headingLayer.get(), nullptr, nullptr, true);
        }
    }
    const WeakPtr<QZFireworksView> weak(this);
    Transaction::begin();
    Transaction::setAnimationDuration(kFadeInDuration);
    Transaction::setCompletionBlock([weak, pause] {
        if (QZFireworksView* view = weak.get())
            view->fadeInCompleted(pause);
    });
    m_headingLayer->setOpacity(1.0);
    if (textChanges)
        m_textLayer->setOpacity(1.0);
    else
        placeLayersAnimated(true); // the kept text moves under the new heading
    Transaction::commit();
}

void QZFireworksView::fadeInCompleted(double pause)
{
    if (m_fireworksStopped)
        return;
    // Rockets start on the fade-in of the first achievement: entry 1 after an intro, otherwise
    // entry 0. When the carousel comes back to that entry, the rocketLauncherActive check skips
    // the start while the launcher runs. updateEmitters first fits the emitter to the current
    // size.
    if (m_nextEntry == m_firstItemIndex && m_fireworks && !m_fireworks->rocketLauncherActive()) {
        m_fireworks->updateEmitters();
        m_fireworks->startRockets();
    }
    ++m_nextEntry;
    // Wrap-around trace: with [intro, A, B], m_firstItemIndex is 1. After B, m_nextEntry reaches 3
    // and 3 − 1 = 2 entries remain to cycle, so the carousel returns to A. With [intro, A], only 1
    // remains and the chain ends with A showing.
    if (m_nextEntry >= m_displayInfo.size()) {
        if (m_displayInfo.size() - m_firstItemIndex < 2)
            return; // one achievement stays on screen
        m_nextEntry = m_firstItemIndex;
    }
    delayedExecuteNextCarouselStep(pause);
}

// Layout ---------------------------------------------------------------------------------------

void QZFireworksView::setupFonts(TextLayer* headingLayer, TextLayer* textLayer, bool placeAsListItem)
{
    // List layout needs both the flag and a non-empty heading. Otherwise both texts are centred,
    // and the sub-text uses the larger 30-point size.
    const bool list = placeAsListItem && headingLayer && !headingLayer->string().isEmpty();
    const TextAlignment alignment = list ? TextAlignment::Left : TextAlignment::Center;
    if (headingLayer) {
        headingLayer->setTruncationMode(TextLayer::Truncation::End);
        headingLayer->setFont(Font::boldSystemFont(kHeadingFontSize));
        headingLayer->setForegroundColor(QZColors::fireworksHeadingColor());
        headingLayer->setAlignmentMode(alignment);
    }
    if (textLayer) {
        textLayer->setTruncationMode(TextLayer::Truncation::End);
        textLayer->setFont(Font::boldSystemFont(list ? kListTextFontSize : kCentredTextFontSize));
        textLayer->setForegroundColor(QZColors::fireworksSubtextColor());
        textLayer->setAlignmentMode(alignment);
    }
}

void QZFireworksView::placeLayerInBounds(const QRectF& bounds, TextLayer* headingLayer, TextLayer* textLayer,
                                         Layer*, bool placeAsListItem)
{
    // Font sizes are read from the layers so placement matches what setupFonts chose. A missing
    // heading falls back to 100, and a missing text layer falls back to the view's own sub-text
    // layer.
    const double hs = headingLayer ? headingLayer->fontSize() : kHeadingFontSize;
    const double ts = textLayer ? textLayer->fontSize() : m_textLayer->fontSize();
    const double x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
    // Both texts wrap at the width less one heading font size on each side; for example, 800 wide
    // with a 100-point heading gives 600.
    const double limit = w - 2.0 * hs;
    const QString headingText = headingLayer ? headingLayer->string() : QString();
    const QSizeF headingSize = measure(headingText, hs, limit);
    const QSizeF textSize = textLayer ? measure(textLayer->string(), ts, limit) : QSizeF();
    QPointF headingAt, textAt;
    if (placeAsListItem && !headingText.isEmpty()) {
        // For a list item, the heading is indented by hs, and its far edge sits hs/2 short of y +
        // h. The text shares its x at a y 2·ts lower. Example: with 800×600 bounds, hs 100, ts 25
        // and a heading 120 high, the heading goes to (100, 430) and the text to (100, 380).
        headingAt = QPointF(x + std::trunc(hs), y + h - headingSize.height() - std::trunc(hs / 2.0));
        textAt = QPointF(headingAt.x(), headingAt.y() - std::trunc(2.0 * ts));
    } else {
        // In the centred case, the heading's y is 0.4h plus half the room the heading leaves in
        // the remaining 0.6h, pulled back if it would pass y + h. The text is centred horizontally
        // 1.5 text heights lower. Example: for h 600 and a heading 120 high, (360 − 120)/2 + 240 =
        // 360.
        double hy = y + std::trunc((0.6 * h - headingSize.height()) / 2.0 + 0.4 * h);
        if (hy + headingSize.height() > y + h)
            hy = std::trunc(y + h - headingSize.height());
        headingAt = QPointF(x + std::trunc((w - headingSize.width()) / 2.0), hy);
        textAt = QPointF(x + std::trunc((w - textSize.width()) / 2.0), hy - std::trunc(1.5 * textSize.height()));
    }
    if (headingLayer)
        placeText(*headingLayer, headingAt, headingSize);
    if (textLayer)
        placeText(*textLayer, textAt, textSize);
}

void QZFireworksView::placeButtonInBounds(const QRectF& bounds)
{
    const double fs = kButtonFontSize;
    // Button geometry derives from the label: m is a third of the label's height, giving 2m
    // padding at the sides and m above and below. Example: a 60×18 label gives m = 6, an 84×30
    // background at (15, 15), and the label at (12, 6) inside it.
    const QSizeF label = measure(m_closeButtonTextLayer->string(), fs, bounds.width() - 2.0 * fs);
    const double m = std::trunc(label.height() / 3.0);
    m_closeButtonBackgroundLayer->setPosition(QPointF(fs, fs));
    m_closeButtonBackgroundLayer->setBounds(
        QRectF(0, 0, std::ceil(label.width()) + 4.0 * m, std::ceil(label.height()) + 2.0 * m));
    placeText(*m_closeButtonTextLayer, QPointF(2.0 * m, m), label);
    // The tracking area is rebuilt on every layout because the button's rect depends on the label
    // and the bounds. The old one is removed first so areas do not pile up.
    if (m_buttonTrackingArea)
        removeTrackingArea(m_buttonTrackingArea.get());
    m_buttonTrackingArea = TrackingArea::make(
        buttonRect(), TrackingMouseEnteredAndExited | TrackingMouseMoved | TrackingCursorUpdate | TrackingActiveAlways,
        this);
    addTrackingArea(m_buttonTrackingArea);
}

QRectF QZFireworksView::buttonRect() const
{
    // With the anchor point at (0,0), position plus bounds size gives the button's frame in the
    // view's coordinates.
    return QRectF(m_closeButtonBackgroundLayer->position(), m_closeButtonBackgroundLayer->bounds().size());
}

void QZFireworksView::placeLayersAnimated(bool animated)
{
    // Animated calls let the layer changes take the surrounding transaction's animation, such as
    // the fade-in in fadeOutCompleted.
    ScopedTransaction transaction;
    if (!animated)
        Transaction::setDisableActions(true);
    placeLayerInBounds(bounds(), m_headingLayer.get(), m_textLayer.get(), nullptr, true);
    placeButtonInBounds(bounds());
}

void QZFireworksView::setFrameSize(QSizeF size)
{
    View::setFrameSize(size);
    {
        ScopedTransaction noAnimation(true);
        m_rootLayer->setBounds(QRectF(QPointF(0, 0), size));
    }
    // Emitters are refitted on resize because launch and burst speeds depend on the layer's
    // height.
    if (m_fireworks)
        m_fireworks->updateEmitters();
    placeLayersAnimated(false);
}

void QZFireworksView::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    if (!m_fireworks)
        return;
    // Leaving the superview stops the launch timer so no rockets are added while the view is
    // detached; returning refits the emitter.
    if (superview())
        m_fireworks->updateEmitters();
    else
        m_fireworks->invalidateRocketTimer();
}

// Button ---------------------------------------------------------------------------------------

void QZFireworksView::showButton()
{
    ScopedTransaction transaction;
    Transaction::setAnimationDuration(kShowButtonDuration);
    m_closeButtonBackgroundLayer->setOpacity(1.0);
}

void QZFireworksView::hideButton()
{
    m_closeButtonBackgroundLayer->setOpacity(0.0);
}

void QZFireworksView::setButtonColor(bool highlighted)
{
    // The border and the label share one colour, switched between normal and highlighted by
    // hovering, Escape and the delegate request.
    const Color color = highlighted ? QZColors::fireworksButtonHighlightColor() : QZColors::fireworksButtonColor();
    ScopedTransaction transaction;
    m_closeButtonBackgroundLayer->setBorderColor(color);
    m_closeButtonTextLayer->setForegroundColor(color);
}

bool QZFireworksView::isEventInButton(const Event& event) const
{
    // The window location is converted into view coordinates before it is tested against the
    // button frame.
    return buttonRect().contains(convertPointFromView(event.locationInWindow(), nullptr));
}

void QZFireworksView::setupFilter(Layer& layer, double from, double to, double duration)
{
    // The animation's key path names the filter by the name given here, so the two strings must
    // match.
    layer.setFilters({LayerFilter::motionBlur(from, QStringLiteral("blurFilter"))});
    auto pulse = BasicAnimation::make(QStringLiteral("filters.blurFilter.inputRadius"));
    pulse->setFromValue(from);
    pulse->setToValue(to);
    pulse->setDuration(duration);
    // Infinite repeats with autoreverse swing the radius from → to → from until the animation is
    // removed.
    pulse->setRepeatCount(std::numeric_limits<double>::infinity());
    pulse->setAutoreverses(true);
    pulse->setTimingFunction(TimingFunction::easeInEaseOut());
    layer.addAnimation(pulse, QStringLiteral("pulseAnimation"));
}

// Events ---------------------------------------------------------------------------------------

void QZFireworksView::keyDown(const Event& event)
{
    interpretKeyEvents({event});
}

void QZFireworksView::cancelOperation(const ActionArgument&)
{
    // The button is highlighted as feedback before the delegate is asked; the delegate decides
    // whether to close.
    setButtonColor(true);
    if (QZFireworksViewDelegate* delegate = m_delegate.get())
        delegate->QZFireworksViewRequestsClosing(*this);
}

void QZFireworksView::mouseDown(const Event& event)
{
    // Remembers whether the press began on the button; presses elsewhere go to View's handling.
    m_buttonClickedDown = isEventInButton(event);
    if (!m_buttonClickedDown)
        View::mouseDown(event);
}

void QZFireworksView::mouseUp(const Event& event)
{
    // A press outside the button followed by a release inside it is no click.
    const bool click = m_buttonClickedDown && isEventInButton(event);
    m_buttonClickedDown = false;
    if (!click) {
        View::mouseUp(event);
        return;
    }
    if (QZFireworksViewDelegate* delegate = m_delegate.get())
        delegate->QZFireworksViewRequestsClosing(*this);
}

void QZFireworksView::mouseEntered(const Event&)
{
    setButtonColor(true);
}

void QZFireworksView::mouseExited(const Event&)
{
    setButtonColor(false);
}

// Runs for the button's tracking area, which also asks for cursor updates; the hand shows only
// over the button itself.
void QZFireworksView::cursorUpdate(const Event& event)
{
    (isEventInButton(event) ? Cursor::pointingHand() : Cursor::arrow()).set();
}
