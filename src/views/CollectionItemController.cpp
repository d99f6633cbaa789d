/*
 * Base controller for a collection tile: geometry, hit testing, mouse handling, text attributes
 * and colours, with subclasses supplying the content. The state of each item (button rects, the
 * pressed and highlit buttons, the rating drag) lives in a per-item store in
 * m_stateStorageContainer. The caller activates the store of one item before drawing or handling
 * events for it and deactivates it afterwards; while none is active, getters return empty values
 * and setters do nothing. Mouse events change that state, ask the layer to redraw only the
 * affected rects, and report a finished button press to the delegate.
 */
#include "src/views/CollectionItemController.h"

#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <cmath>

using platform::Color;
using platform::TextAttributes;

namespace {

// These keys name the entries of each item's state store; every key is shared by all tiles.
const QString kItemBoundsKey = QStringLiteral("itemBounds");
const QString kRatingsRectKey = QStringLiteral("ratingsRect");
const QString kTagsRectKey = QStringLiteral("tagsRect");
const QString kDraggingRatingsKey = QStringLiteral("draggingRatings");
const QString kHighlightingRatingsKey = QStringLiteral("highlightingRatings");
const QString kButtonPressedKey = QStringLiteral("button_pressed");
const QString kHighlitButtonKey = QStringLiteral("highlit_button");

QString buttonKey(int button)
{
    // Every tile draw resets the four rectangles: the keys are made once.
    static const QString keys[] = {QStringLiteral("button_0"), QStringLiteral("button_1"), QStringLiteral("button_2"),
                                   QStringLiteral("button_3"), QStringLiteral("button_4")};
    // Keys 0 to 4 are built once; any other number is formatted on each call.
    return button >= 0 && button <= 4 ? keys[button] : QStringLiteral("button_%1").arg(button);
}

} // namespace

CollectionItemController::CollectionItemController(platform::View* host, bool condensedMode, int textSize)
    : m_host(host)
    , m_condensedMode(condensedMode)
    , m_textSize(textSize)
{
}

CollectionItemController::~CollectionItemController() = default;

void CollectionItemController::setDisplayMode(int mode)
{
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    // Only mode 0 turns on header, graphs and ratings; any other mode turns off all three.
    // Repeating the current mode changes nothing.
    m_supportsHeader = m_supportsGraphs = m_supportsRatings = mode == 0;
}

// State ------------------------------------------------------------------------------

CollectionItemStateStore::State CollectionItemController::prepareStateStorageForObject(
    const platform::ObjectRef& item, CollectionItemStateStore::State state)
{
    // Returns the store kept for the item, set up from the given state.
    return m_stateStorageContainer.prepare(item, std::move(state));
}

void CollectionItemController::activateStateStorageForObject(const platform::ObjectRef& item)
{
    // Activates the store for later calls; it is null when the item has no prepared store.
    m_stateStorage = m_stateStorageContainer.stateOf(item);
}

void CollectionItemController::deactivateStateStorage()
{
    // After this every getter returns its empty value and every setter is ignored until the next
    // activation.
    m_stateStorage.reset();
}

CollectionItemStateStore::State CollectionItemController::removeStateStorageForObject(const platform::ObjectRef& item)
{
    return m_stateStorageContainer.remove(item);
}

void CollectionItemController::removeStateStorageWithProperty(const QString& key, const platform::ObjectRef& item)
{
    // Removes just one key from the item's store, whether or not that store is active; an item
    // without a store is skipped.
    if (const auto state = m_stateStorageContainer.stateOf(item))
        state->remove(key);
}

bool CollectionItemController::isObjectSetForKey(const QString& key, const CollectionItemStateStore::State& state)
{
    // A null state, a missing key or a non-boolean value all count as not set.
    return state && state->value(key).toBool();
}

bool CollectionItemController::isObjectStateSetForAnyItemWithKey(const QString& key) const
{
    // Checks every item's store, not only the active one, so a rating drag or a press on another
    // tile is still seen.
    return m_stateStorageContainer.isSetForAnyItem(key);
}

bool CollectionItemController::isDraggingAnyItem() const
{
    return isObjectStateSetForAnyItemWithKey(kDraggingRatingsKey);
}

bool CollectionItemController::isButtonPressedOnAnyItem() const
{
    return isObjectStateSetForAnyItemWithKey(kButtonPressedKey);
}

bool CollectionItemController::isButtonPressedOnItem(const platform::ObjectRef& item) const
{
    // Reads the item's own store directly, so this works without activating it first.
    return isObjectSetForKey(kButtonPressedKey, m_stateStorageContainer.stateOf(item));
}

QRectF CollectionItemController::rectForKey(const QString& key) const
{
    return m_stateStorage ? m_stateStorage->value(key).toRectF() : QRectF();
}

void CollectionItemController::setRectForKey(const QRectF& rect, const QString& key)
{
    if (!m_stateStorage)
        return;
    // Every draw sets the same rectangles again: an unchanged one is left as it is.
    const auto stored = m_stateStorage->find(key);
    // A value of another type under the same key is always replaced.
    if (stored != m_stateStorage->end() && stored->typeId() == QMetaType::QRectF && stored->toRectF() == rect)
        return;
    m_stateStorage->insert(key, rect);
}

bool CollectionItemController::boolPropertyForKey(const QString& key) const
{
    return m_stateStorage && m_stateStorage->value(key).toBool();
}

void CollectionItemController::setBoolPropertyForKey(bool value, const QString& key)
{
    if (m_stateStorage)
        m_stateStorage->insert(key, value);
}

qint64 CollectionItemController::integerPropertyForKey(const QString& key) const
{
    // Without an active store, or with a missing key, the value is 0.
    return m_stateStorage ? m_stateStorage->value(key).toLongLong() : 0;
}

void CollectionItemController::setIntegerPropertyForKey(qint64 value, const QString& key)
{
    if (m_stateStorage)
        m_stateStorage->insert(key, value);
}

QRectF CollectionItemController::rectOfButton(int button) const { return rectForKey(buttonKey(button)); }
void CollectionItemController::setRectOfButton(const QRectF& rect, int button) { setRectForKey(rect, buttonKey(button)); }
void CollectionItemController::resetButtonRects()
{
    // Button 0 is not reset here; only buttons 1 to 4 are cleared before they are laid out again.
    for (int button = 1; button <= 4; ++button)
        setRectOfButton(QRectF(), button);
}
QRectF CollectionItemController::ratingsRect() const { return rectForKey(kRatingsRectKey); }
void CollectionItemController::setRatingsRect(const QRectF& rect) { setRectForKey(rect, kRatingsRectKey); }
QRectF CollectionItemController::tagsRect() const { return rectForKey(kTagsRectKey); }
void CollectionItemController::setTagsRect(const QRectF& rect) { setRectForKey(rect, kTagsRectKey); }
bool CollectionItemController::draggingRatings() const { return boolPropertyForKey(kDraggingRatingsKey); }
void CollectionItemController::setDraggingRatings(bool on) { setBoolPropertyForKey(on, kDraggingRatingsKey); }
bool CollectionItemController::highlightingRatings() const { return boolPropertyForKey(kHighlightingRatingsKey); }
void CollectionItemController::setHighlightingRatings(bool on) { setBoolPropertyForKey(on, kHighlightingRatingsKey); }
QRectF CollectionItemController::itemBounds() const { return rectForKey(kItemBoundsKey); }
bool CollectionItemController::isButtonPressed(int button) const { return pressedButton() == button; }
void CollectionItemController::setStateOfButton(int button, bool pressed)
{
    // A release stores 0 whichever button is named, so releasing any button clears the pressed
    // state.
    setIntegerPropertyForKey(pressed ? button : 0, kButtonPressedKey);
}
int CollectionItemController::pressedButton() const { return int(integerPropertyForKey(kButtonPressedKey)); }
bool CollectionItemController::isButtonHighlit(int button) const { return highlitButton() == button; }
void CollectionItemController::setHighlitButton(int button) { setIntegerPropertyForKey(button, kHighlitButtonKey); }
int CollectionItemController::highlitButton() const { return int(integerPropertyForKey(kHighlitButtonKey)); }

// Geometry ---------------------------------------------------------------------------

QRectF CollectionItemController::makeVisibleItemBoundsFromRect(const QRectF& rect) const
{
    // A non-zero inset overrides every mode rule below; the y origin moves by the bottom inset.
    if (!m_visibleItemInset.isZero()) {
        const CollectionItemInsets& i = m_visibleItemInset;
        return QRectF(rect.x() + i.left, rect.y() + i.bottom, rect.width() - i.left - i.right,
                      rect.height() - i.top - i.bottom);
    }
    if (m_condensedMode)
        return rect.adjusted(3, 3, -3, -3);
    if (m_smallBorder)
        return rect.adjusted(4, 4, -4, -4);
    // For example, a 226×170 rect with a label tab becomes (3, 10, 220, 150) and then, after the
    // shift, (3, 3, 220, 150).
    if (supportsExtendedFeatures()) {
        QRectF visible = rect.adjusted(3, 10, -3, -10);
        if (supportsTopItemLabelText())
            visible.translate(0, -7); // room for the label tab above the tile
        return visible;
    }
    return rect.adjusted(4, 4, -4, -4);
}

QRectF CollectionItemController::visibleItemBoundsFromBoundsRect() const
{
    return makeVisibleItemBoundsFromRect(itemBounds());
}

QRectF CollectionItemController::contentRectFromVisibleViewRect(const QRectF& rect) const
{
    // Condensed tiles and tiles with small borders get their content flush with the visible rect;
    // the others are inset by one point on each side.
    const double inset = m_condensedMode || m_smallBorder ? 0.0 : 1.0;
    return rect.adjusted(inset, inset, -inset, -inset);
}

double CollectionItemController::effectiveContentSpacing() const
{
    return m_condensedMode ? 5.0 : m_smallBorder ? 3.0 : 6.0;
}

double CollectionItemController::tileBorderRadius() const
{
    // Display mode 2 and condensed mode use the smaller radius of 2 points.
    return m_displayMode == 2 || m_condensedMode ? 2.0 : 5.0;
}

double CollectionItemController::tileSelectionRadius() const
{
    return m_displayMode == 2 ? 2.0 : m_condensedMode ? 3.0 : 5.0;
}

double CollectionItemController::additionalHeaderMetricsSpacingWithHeaderHeight(double) const
{
    if (m_condensedMode)
        return 0.0;
    return m_displayMode == 1 ? 24.0 : m_displayMode == 2 ? 22.0 : 5.0;
}

QSizeF CollectionItemController::primaryIconSizeWithFlapColor(const Color& flapColor) const
{
    // Without a flap colour the icon is 16×16 in every mode.
    if (!flapColor)
        return {16, 16};
    if (m_condensedMode)
        return {18, 18};
    // Mode 1 gives an 18-point icon, mode 2 a 16-point one, and the other modes a 22-point one.
    const double side = m_displayMode == 1 ? 18.0 : m_displayMode == 2 ? 16.0 : 22.0;
    return {side, side};
}

QSizeF CollectionItemController::smallIconsAreaSize(QSizeF* smallest) const
{
    const QSizeF minimum(36, 16);
    // The caller can get the minimum size even when there is text and the returned size is wider.
    if (smallest)
        *smallest = minimum;
    const QString text = secondaryIconText();
    if (text.isEmpty())
        return minimum;
    // The text width is rounded up and 2 points of padding are added. For example, a width of 20.3
    // gives 36 + 21 + 2 = 59 by 16.
    const double textWidth = std::ceil(
        platform::textSize(text, textAttributes(kCollectionItemTextAttributeWeatherNormal)).width());
    return {minimum.width() + textWidth + 2, minimum.height()};
}

bool CollectionItemController::useSmallText() const
{
    // Condensed tiles use small text unless the text size is 2; other tiles use it only at text
    // size 1.
    return m_condensedMode ? m_textSize != 2 : m_textSize == 1;
}

// Hit testing and the mouse -----------------------------------------------------------

int CollectionItemController::buttonForPoint(QPointF point) const
{
    // Button 2 is tested first, so it wins where its rect overlaps another. Button 0 is never hit.
    for (int button : {2, 1, 3, 4}) {
        const QRectF rect = rectOfButton(button);
        if (!rect.isEmpty() && rect.contains(point))
            return button;
    }
    return NoButton;
}

int CollectionItemController::pressedButtonForPoint(QPointF point) const
{
    const int button = buttonForPoint(point);
    // A point counts only if it is over the button that is currently pressed.
    return button != NoButton && isButtonPressed(button) ? button : NoButton;
}

void CollectionItemController::setNeedsDisplayInRect(const QRectF& rect)
{
    // Nothing is redrawn without a layer or for an empty rect.
    if (m_layer && !rect.isEmpty())
        m_layer->setNeedsDisplayInRect(rect);
}

void CollectionItemController::setNeedsDisplayInButtonRect(int button)
{
    // The rect grows by 2 points on each side to cover the button's edge.
    setNeedsDisplayInRect(rectOfButton(button).adjusted(-2, -2, 2, 2));
}

void CollectionItemController::mouseDown(const platform::Event& event, QPointF location)
{
    // Clicks outside the visible tile, for example in the border or the label inset, are ignored.
    if (!m_stateStorage || !visibleItemBoundsFromBoundsRect().contains(location))
        return;
    const int button = buttonForPoint(location);
    // A press needs a button under the mouse: off every button nothing is pressed.
    if (supportsExtendedFeatures() && event.clickCount() == 1 && button != NoButton && !isButtonPressed(button)) {
        setStateOfButton(button, true);
        setNeedsDisplayInButtonRect(button);
    }
    if (!supportsExtendedFeatures())
        return;
    // A double-click on a selected tile goes on only when it is off every button; either way it
    // stops here.
    if (event.clickCount() == 2) {
        if (button == NoButton && m_selected)
            routeDoubleClickEvent(event);
        return;
    }
    if (event.clickCount() == 1 && m_selected) {
        const QRectF stars = ratingsRect();
        // A single click on the stars of a selected tile sets the rating at once and starts a
        // drag, so mouseDragged keeps updating it.
        if (!stars.isEmpty() && stars.contains(location)) {
            if (ratingsClickedAtPoint(location))
                setNeedsDisplayInRect(stars);
            setDraggingRatings(true);
        }
    }
}

void CollectionItemController::mouseUp(const platform::Event& event, QPointF location)
{
    if (!m_stateStorage)
        return;
    // The rating drag ends on every release, including multi-clicks.
    setDraggingRatings(false);
    if (event.clickCount() > 1)
        return;
    // The press fires only if the mouse is released over the same button that was pressed;
    // elsewhere the pressed state stays as it is.
    const int button = pressedButtonForPoint(location);
    if (button == NoButton)
        return;
    setStateOfButton(button, false);
    setNeedsDisplayInButtonRect(button);
    // The state is cleared and the redraw requested before the delegate is told, so the delegate
    // sees the button already released.
    sendButtonPress(button);
}

void CollectionItemController::sendButtonPress(int button)
{
    if (m_delegate)
        m_delegate->collectionItemControllerDidPressButton(this, button);
}

void CollectionItemController::mouseDragged(const platform::Event&, QPointF location)
{
    if (!m_stateStorage)
        return;
    // While a drag is on, only the rating follows the mouse, and buttons are left alone.
    if (draggingRatings()) {
        if (ratingsClickedAtPoint(location))
            setNeedsDisplayInRect(ratingsRect());
        return;
    }
    const int pressed = pressedButton();
    // Leaving the pressed button cancels the press; coming back over it does not restore it, so a
    // later release fires nothing.
    if (pressed != NoButton && !rectOfButton(pressed).contains(location)) {
        setStateOfButton(pressed, false);
        setNeedsDisplayInButtonRect(pressed);
    }
}

void CollectionItemController::mouseMoved(const platform::Event&, QPointF location)
{
    if (!m_stateStorage)
        return;
    const int button = buttonForPoint(location);
    const int old = highlitButton();
    if (button == old)
        return;
    setHighlitButton(button);
    // Both the newly highlit button and the previous one are redrawn, but only those with a mouse
    // highlight behaviour.
    if (buttonHasMouseHighlightBehaviour(button))
        setNeedsDisplayInButtonRect(button);
    if (buttonHasMouseHighlightBehaviour(old))
        setNeedsDisplayInButtonRect(old);
}

void CollectionItemController::mouseExited(const platform::Event*)
{
    if (!m_stateStorage)
        return;
    setDraggingRatings(false);
    // With no highlit button the rest is skipped.
    const int highlit = highlitButton();
    if (highlit == NoButton)
        return;
    setHighlitButton(NoButton);
    // A press is cancelled only when the pressed button is the one that was highlit.
    if (isButtonPressed(highlit))
        setStateOfButton(highlit, false);
    setNeedsDisplayInButtonRect(highlit);
}

bool CollectionItemController::ratingsClickedAtPoint(QPointF point)
{
    const double w = ratingStarSize().width();
    const double d = point.x() - ratingsRect().x() - 2.0;
    // Each star takes its width plus 1 point, after a 2-point lead. For example, 10-point stars
    // and a click 27 points into the rect give d = 25, trunc(25 / 11) + 1 = 3 stars. Left of the
    // lead gives 0, and the result never goes above 5.
    const int newRating = d < 0 ? 0 : std::clamp(int(std::trunc(d / (w + 1.0))) + 1, 1, 5);
    // The stored rating is truncated before comparing, so 3.5 counts as 3. An unchanged rating
    // returns false and needs no redraw.
    if (newRating == int(rating().value_or(0.0)))
        return false;
    setRating(newRating);
    return true;
}

CollectionItemButtonAnchor CollectionItemController::rectForButton(int button)
{
    CollectionItemButtonAnchor anchor;
    const QRectF rect = button == NoButton ? QRectF() : rectOfButton(button);
    // With no rect for the button, the anchor falls back to the tile's content rect and is marked
    // as not available.
    if (rect.isEmpty()) {
        anchor.buttonNotAvailable = true;
        anchor.rect = contentRectFromVisibleViewRect(visibleItemBoundsFromBoundsRect());
        return anchor;
    }
    // A primary icon on a flap outside condensed mode grows by 3×2 points, any other button by
    // 2×1. The image offset is the same amount, so the image stays where the button was drawn.
    const bool onFlap = button == PrimaryIconButton && !m_condensedMode && primaryIconFlapColor();
    const QSizeF grow = onFlap ? QSizeF(3, 2) : QSizeF(2, 1);
    anchor.image = imageOfButton(button);
    anchor.rect = rect.adjusted(-grow.width(), -grow.height(), grow.width(), grow.height());
    anchor.imageOffset = grow;
    return anchor;
}

void CollectionItemController::addMetric(const QString& key, const std::optional<QString>& value)
{
    // A nullopt value adds no row.
    if (!value)
        return;
    // A key without a symbol gets "?" as its symbol.
    const QString symbol = TarvikResources::sharedResources().metricSymbols().value(key, QStringLiteral("?"));
    m_metrics.append(QZMarkerMetric{{kQZMarkerMetricSymbolInfoKey, symbol}, {QZMarkerMetricTextInfoKey, *value}});
}

// Text attributes and colours ---------------------------------------------------------

const QHash<QString, TextAttributes>& CollectionItemController::attributeSets() const
{
    // The sets are built once, on first use, and every later lookup reuses them.
    if (!m_textAttributes) {
        QHash<QString, TextAttributes> sets;
        setupTextAttributes(sets);
        m_textAttributes = std::move(sets);
    }
    return *m_textAttributes;
}

const TextAttributes& CollectionItemController::textAttributes(const QString& key) const
{
    // An unknown key returns one shared default set rather than adding an entry.
    static const TextAttributes none;
    const auto& sets = attributeSets();
    const auto it = sets.constFind(key);
    return it != sets.cend() ? *it : none;
}

void CollectionItemController::setupTextAttributes(QHash<QString, TextAttributes>& sets) const
{
    using M = QZTextAttributesManager;
    using platform::LineBreakMode;
    using platform::TextAlignment;
    const auto tail = LineBreakMode::TruncateTail;
    const bool bold = headerFontBold();
    // The scratch size below is derived from this value: trunc(1.2 × 8) = 9 for small text, and 12
    // otherwise.
    const double m = useSmallText() ? 8.0 : 10.0;
    const std::pair<QString, bool> states[] = {{QStringLiteral("Normal"), false}, {QStringLiteral("Selected"), true}};
    // Each of the three base keys gets a Normal and a Selected variant, with colours taken from
    // foregroundColor and foregroundReliefColor for that state.
    for (const auto& [suffix, selected] : states) {
        const Color fg = foregroundColor(selected);
        const Color relief = foregroundReliefColor(selected);
        sets.insert(QStringLiteral("kCollectionItemTextAttributeHeading") + suffix, M::attributesWithFontSize(12, bold, fg, tail));
        sets.insert(QStringLiteral("kCollectionItemTextAttributeHeadingRelief") + suffix,
                    M::attributesWithFontSize(12, bold, relief, tail));
        sets.insert(QStringLiteral("kCollectionItemTextAttributeMetrics") + suffix, M::attributesWithFontSize(m, true, fg, tail));
        sets.insert(QStringLiteral("kCollectionItemTextAttributeMetricsRelief") + suffix,
                    M::attributesWithFontSize(m, true, relief, tail));
        sets.insert(QStringLiteral("kCollectionItemTextAttributeWeather") + suffix, M::attributesWithFontSize(9, true, fg, tail));
        sets.insert(QStringLiteral("kCollectionItemTextAttributeWeatherRelief") + suffix,
                    M::attributesWithFontSize(9, true, relief, tail));
    }
    sets.insert(kCollectionItemTextAttributeWeatherAnchorButton,
                M::attributesWithFontSize(9, true, Color::calibratedWhite(0, 1), tail));
    sets.insert(kCollectionItemTextAttributeWeatherAnchorButtonRelief,
                M::attributesWithFontSize(9, true, Color::calibratedWhite(1, 1), tail));
    sets.insert(kCollectionItemTextAttributeLaps,
                M::attributesWithFontSize(9, true, QZColors::activityCollectionItemButtonText(), TextAlignment::Left, tail,
                                          Color::calibratedWhite(1, 0.8)));
    sets.insert(kCollectionItemTextAttributeTag, M::attributesWithFontSize(9, false, QZColors::collectionItemTagText(), tail));
    // Symbol sets use only the unselected colours.
    sets.insert(kCollectionItemTextAttributeSymbolNormal, M::symbolAttributesWithFontSize(11, foregroundColor(false)));
    sets.insert(kCollectionItemTextAttributeSymbolReliefNormal,
                M::symbolAttributesWithFontSize(11, foregroundReliefColor(false)));
    sets.insert(kCollectionItemTextAttributeSymbolCondensed, M::symbolAttributesWithFontSize(9, foregroundColor(false)));
    sets.insert(kCollectionItemTextAttributeSymbolReliefCondensed,
                M::symbolAttributesWithFontSize(9, foregroundReliefColor(false)));
    sets.insert(kCollectionItemTextAttributeBadge, M::attributesWithFontSize(12, true, Color::white(), tail));
    sets.insert(kCollectionItemTextAttributeCondensedBadge, M::attributesWithFontSize(9, true, Color::white(), tail));
    sets.insert(kCollectionItemTextAttributeBadgeDark, M::attributesWithFontSize(12, true, Color::black(), tail));
    sets.insert(kCollectionItemTextAttributeCondensedBadgeDark, M::attributesWithFontSize(9, true, Color::black(), tail));
    sets.insert(kCollectionItemTextAttributeTopLabel,
                M::attributesWithFontSize(8.5, false, QZColors::activityCollectionItemButtonText(),
                                          LineBreakMode::TruncateMiddle));
    sets.insert(kCollectionSectionLabelAttribute,
                M::attributesWithFontSize(13, false, QZColors::activityCollectionSectionLabelText(), TextAlignment::Left,
                                          LineBreakMode::WordWrap, QZColors::activityCollectionSectionLabelTextShadow(),
                                          1.3));
    sets.insert(kCollectionSectionStatusAttribute,
                M::attributesWithFontSize(10, false, QZColors::activityCollectionSectionStatusText(), TextAlignment::Right,
                                          LineBreakMode::WordWrap, QZColors::activityCollectionSectionStatusTextShadow()));
    sets.insert(kCollectionItemTextAttributeMetricsScratch,
                M::attributesWithFontSize(std::trunc(1.2 * m), false, QZColors::activityCollectionScratchAreaText(), tail));
}

bool CollectionItemController::isInMainWindow() const
{
    // A tile without a host view or a window never counts as being in the main window.
    const platform::Window* window = m_host ? m_host->window() : nullptr;
    if (!window)
        return false;
    if (window->isMainWindow())
        return true;
    const platform::Window* parent = window->parentWindow();
    // A window whose parent is the main window also counts, so its tiles get the main-window
    // selection colours.
    return parent && parent->isMainWindow();
}

Color CollectionItemController::foregroundColor(bool) const { return QZColors::collectionItemContentText(); }
Color CollectionItemController::foregroundReliefColor(bool) const { return QZColors::collectionItemContentTextRelief(); }
Color CollectionItemController::selectionGradientStartColor() const
{
    return isInMainWindow() ? QZColors::collectionSelectionGradientStartMain()
                            : QZColors::collectionSelectionGradientStartNonMain();
}
Color CollectionItemController::selectionGradientEndColor() const
{
    return isInMainWindow() ? QZColors::collectionSelectionGradientEndMain()
                            : QZColors::collectionSelectionGradientEndNonMain();
}
Color CollectionItemController::selectionBorderColor() const
{
    return isInMainWindow() ? QZColors::collectionSelectionBorderMain() : QZColors::collectionSelectionBorderNonMain();
}
Color CollectionItemController::backgroundColor() const { return QZColors::collectionItemBackgroundMain(m_selected); }
Color CollectionItemController::backgroundColorNormalNonMain() const
{
    return QZColors::collectionItemBackgroundNonMain(m_selected);
}
Color CollectionItemController::effectiveBackgroundColor() const
{
    const Color flap = primaryIconFlapColor();
    // A subclass's flap colour becomes the background only when the subclass opts in and the
    // colour is not null; otherwise the normal background is used.
    return usesIconFlapColorAsBackground() && flap ? flap : backgroundColor();
}
Color CollectionItemController::outerBorderColor() const { return QZColors::collectionItemOuterBorderColor(); }
Color CollectionItemController::tagBackgroundColor() const { return QZColors::collectionItemTagBackground(); }
Color CollectionItemController::tagBorderColor() const { return QZColors::collectionItemTagBorder(); }
Color CollectionItemController::plasticColorStart() const { return QZColors::collectionItemPlasticGradientStart(); }
Color CollectionItemController::plasticColorEnd() const { return QZColors::collectionItemPlasticGradientEnd(); }
