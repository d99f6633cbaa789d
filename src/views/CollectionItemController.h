/*
 * Declares a tile renderer for a grid drawn into layers, the delegate that hears its button
 * presses, the string keys of its text attribute sets and two small geometry structs. The host
 * points the controller at one item at a time through a layer, a selected flag and an active
 * per-item state, and then calls drawing or mouse methods. Per-item values such as button rects,
 * pressed and highlighted buttons, and the ratings and tags areas are read and written through
 * that active state. Content comes from virtual hooks with empty defaults, so a subclass overrides
 * only what its items show. Text attributes and rating star sizes are kept in mutable caches
 * filled from const methods.
 */
#pragma once

#include "framework/controls/QZKeptImages.h"
#include "framework/controls/QZMarkerMetricsDrawer.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/calc/TarvikDataStatus.h"
#include "src/views/CollectionItemStateStore.h"

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Forward declarations are enough here because the header only uses these types through pointers
// and references.
class QPainter;
class CollectionItemController;
namespace platform {
class Event;
class Layer;
class View;
} // namespace platform

// Receives the presses of a tile's buttons (1 secondary icon, 2 primary icon, 3 and 4 the
// text buttons of the bottom line).
class CollectionItemControllerDelegate {
public:
    // The virtual destructor lets a delegate be destroyed through a base pointer.
    virtual ~CollectionItemControllerDelegate() = default;
    // The int passed is one of the controller's Button ids, never NoButton for a real press.
    virtual void collectionItemControllerDidPressButton(CollectionItemController* controller, int button) = 0;
};

// Keys of the text attribute sets; each spells its own name.
#define TARVIK_TILE_ATTRIBUTE_KEY(name) inline const QString name = QStringLiteral(#name);
// Each key is a C++17 inline variable, so every translation unit that includes the header shares
// one definition; the attribute hash is looked up by these strings.
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeHeadingNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeHeadingSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeHeadingReliefNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeHeadingReliefSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeMetricsNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeMetricsSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeMetricsReliefNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeMetricsReliefSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherReliefNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherReliefSelected)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherAnchorButton)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeWeatherAnchorButtonRelief)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeLaps)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeTag)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeSymbolNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeSymbolReliefNormal)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeSymbolCondensed)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeSymbolReliefCondensed)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeBadge)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeCondensedBadge)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeBadgeDark)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeCondensedBadgeDark)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeTopLabel)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionSectionLabelAttribute)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionSectionStatusAttribute)
TARVIK_TILE_ATTRIBUTE_KEY(kCollectionItemTextAttributeMetricsScratch)
#undef TARVIK_TILE_ATTRIBUTE_KEY

// Four doubles: left, right, top, bottom.
struct CollectionItemInsets {
    // All edges default to zero, so a default-built inset leaves a rect unchanged.
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    // Exact comparison with 0.0, so any tiny non-zero edge counts as an inset.
    bool isZero() const { return left == 0.0 && right == 0.0 && top == 0.0 && bottom == 0.0; }
};

// Where a popover opened by a tile button is anchored.
struct CollectionItemButtonAnchor {
    QRectF rect;
    // Starts false, so a default-built anchor reports an available button with an empty rect.
    bool buttonNotAvailable = false;
    platform::Image image;
    QSizeF imageOffset;
};

// The renderer of every tile of a layer-drawn grid. One renderer serves a whole list: the host
// points it at one item at a time (layer, item, selected flag, activated state), lets it draw
// (y-up painter) or handle a mouse event, and resets it. Subclasses supply the content through
// the hooks. What a tile remembers between visits lives in a state store keyed by item identity.
class CollectionItemController {
public:
    // Button ids; 0 is no button.
    enum Button { NoButton = 0, SecondaryIconButton = 1, PrimaryIconButton = 2, FirstTextButton = 3, SecondTextButton = 4 };

    // Takes the host view, the starting condensed mode and a text size; condensed mode can be
    // changed later through its setter.
    CollectionItemController(platform::View* host, bool condensedMode, int textSize);
    virtual ~CollectionItemController();
    // Copy construction and assignment are deleted, so a controller is handed around by pointer or
    // reference.
    CollectionItemController(const CollectionItemController&) = delete;
    CollectionItemController& operator=(const CollectionItemController&) = delete;

    // The base answers an empty size; a subclass that lays out tiles supplies the real one.
    virtual QSizeF itemSize() const { return {}; }
    // A fixed 50-unit section height, the same in condensed and normal mode.
    double sectionHeight() const { return 50.0; }

    // Properties.
    CollectionItemControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(CollectionItemControllerDelegate* delegate) { m_delegate = delegate; }
    platform::Layer* layer() const { return m_layer; }
    void setLayer(platform::Layer* layer) { m_layer = layer; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // Answers a mutable reference, so callers change the metrics in place rather than through a
    // setter.
    TarvikDataMetrics& properties() { return m_properties; }
    bool suppressLapsButton() const { return m_suppressLapsButton; }
    void setSuppressLapsButton(bool on) { m_suppressLapsButton = on; }
    bool condensedMode() const { return m_condensedMode; }
    void setCondensedMode(bool on) { m_condensedMode = on; }
    bool smallBorder() const { return m_smallBorder; }
    void setSmallBorder(bool on) { m_smallBorder = on; }
    CollectionItemInsets visibleItemInset() const { return m_visibleItemInset; }
    void setVisibleItemInset(CollectionItemInsets inset) { m_visibleItemInset = inset; }
    CollectionItemInsets visibleSelectionInset() const { return m_visibleSelectionInset; }
    void setVisibleSelectionInset(CollectionItemInsets inset) { m_visibleSelectionInset = inset; }
    bool skipDrawingBadges() const { return m_skipDrawingBadges; }
    void setSkipDrawingBadges(bool on) { m_skipDrawingBadges = on; }
    bool usePrimaryIconFlapInCondensedMode() const { return m_usePrimaryIconFlapInCondensedMode; }
    void setUsePrimaryIconFlapInCondensedMode(bool on) { m_usePrimaryIconFlapInCondensedMode = on; }
    bool drawMetrics() const { return m_drawMetrics; }
    void setDrawMetrics(bool on) { m_drawMetrics = on; }
    bool performanceDrawingSkipGraph() const { return m_skipGraph; }
    void setPerformanceDrawingSkipGraph(bool on) { m_skipGraph = on; }
    bool performanceDrawingSkipMetrics() const { return m_skipMetrics; }
    void setPerformanceDrawingSkipMetrics(bool on) { m_skipMetrics = on; }
    bool performanceDrawingSkipIcons() const { return m_skipIcons; }
    void setPerformanceDrawingSkipIcons(bool on) { m_skipIcons = on; }
    int displayMode() const { return m_displayMode; }
    // Unlike the other setters this one is defined out of line.
    void setDisplayMode(int mode);
    bool supportsHeader() const { return m_supportsHeader; }
    void setSupportsHeader(bool on) { m_supportsHeader = on; }
    bool supportsGraphs() const { return m_supportsGraphs; }
    void setSupportsGraphs(bool on) { m_supportsGraphs = on; }
    bool supportsRatings() const { return m_supportsRatings; }
    void setSupportsRatings(bool on) { m_supportsRatings = on; }
    // There is no matching getter; the flag is only read inside the controller.
    void setDrawsAdditionalContentBackground(bool on) { m_drawsAdditionalContentBackground = on; }

    // The host's calling order: prepare, activate, draw or mouse, deactivate, remove.
    CollectionItemStateStore::State prepareStateStorageForObject(const platform::ObjectRef& item,
                                                                 CollectionItemStateStore::State state = nullptr);
    // Prepare takes an optional existing state, null by default, and answers a State; remove
    // answers one of the same type.
    void activateStateStorageForObject(const platform::ObjectRef& item);
    void deactivateStateStorage();
    CollectionItemStateStore::State removeStateStorageForObject(const platform::ObjectRef& item);
    void removeStateStorageWithProperty(const QString& key, const platform::ObjectRef& item);
    // Static and given the state explicitly, so it works on any item's state without activating
    // it.
    static bool isObjectSetForKey(const QString& key, const CollectionItemStateStore::State& state);
    // These queries range over every stored item rather than the active one.
    bool isObjectStateSetForAnyItemWithKey(const QString& key) const;
    bool isDraggingAnyItem() const;
    bool isButtonPressedOnAnyItem() const;
    bool isButtonPressedOnItem(const platform::ObjectRef& item) const;

    // Typed access to the active state; without one reads are empty and writes are lost.
    QRectF rectForKey(const QString& key) const;
    void setRectForKey(const QRectF& rect, const QString& key);
    bool boolPropertyForKey(const QString& key) const;
    void setBoolPropertyForKey(bool value, const QString& key);
    qint64 integerPropertyForKey(const QString& key) const;
    void setIntegerPropertyForKey(qint64 value, const QString& key);
    // Indexed by the Button ids; drawButton stores each text button's drawn rect here, an empty
    // rect when the button did not fit.
    QRectF rectOfButton(int button) const;
    void setRectOfButton(const QRectF& rect, int button);
    void resetButtonRects();
    QRectF ratingsRect() const;
    // drawRatings stores the star area here, or an empty rect when no stars were drawn.
    void setRatingsRect(const QRectF& rect);
    QRectF tagsRect() const;
    // drawTags stores the span taken by the drawn tags, or an empty rect when none fit.
    void setTagsRect(const QRectF& rect);
    bool draggingRatings() const;
    void setDraggingRatings(bool on);
    bool highlightingRatings() const;
    void setHighlightingRatings(bool on);
    QRectF itemBounds() const;
    bool isButtonPressed(int button) const;
    void setStateOfButton(int button, bool pressed);
    int pressedButton() const;
    bool isButtonHighlit(int button) const;
    void setHighlitButton(int button);
    int highlitButton() const;

    // Geometry.
    QRectF makeVisibleItemBoundsFromRect(const QRectF& rect) const;
    QRectF visibleItemBoundsFromBoundsRect() const;
    QRectF contentRectFromVisibleViewRect(const QRectF& rect) const;
    double effectiveContentSpacing() const;
    double tileBorderRadius() const;
    double tileSelectionRadius() const;
    virtual double additionalHeaderMetricsSpacingWithHeaderHeight(double headerHeight) const;
    QSizeF primaryIconSizeWithFlapColor(const platform::Color& flapColor) const;
    // Condensed tiles' icon area; `smallest` receives the smallest acceptable one.
    QSizeF smallIconsAreaSize(QSizeF* smallest) const;

    // Hit testing and mouse handling (locations in the item layer's coordinates).
    int buttonForPoint(QPointF point) const;
    // Only the two icon buttons, ids 1 and 2, answer true; the text buttons 3 and 4 and NoButton
    // answer false.
    static bool buttonHasMouseHighlightBehaviour(int button) { return button == 1 || button == 2; }
    int pressedButtonForPoint(QPointF point) const;
    void setNeedsDisplayInButtonRect(int button);
    virtual void mouseDown(const platform::Event& event, QPointF location);
    virtual void mouseUp(const platform::Event& event, QPointF location);
    virtual void mouseMoved(const platform::Event& event, QPointF location);
    virtual void mouseDragged(const platform::Event& event, QPointF location);
    virtual void mouseExited(const platform::Event* event);
    // Entering needs no work by default; the event may be null, as for mouseExited.
    virtual void mouseEntered(const platform::Event*) {}
    bool ratingsClickedAtPoint(QPointF point);
    CollectionItemButtonAnchor rectForButton(int button);
    platform::Image imageOfButton(int button);

    // Hooks: subclasses answer for their items.
    virtual std::optional<double> rating() const { return std::nullopt; }
    // The default ignores the new rating.
    virtual void setRating(double) {}
    virtual QStringList tags() const { return {}; }
    virtual platform::Image primaryIconWithColor(const platform::Color&, QSizeF) const { return {}; }
    virtual QString primaryIconText() const { return {}; }
    virtual platform::Image secondaryIconWithColor(const platform::Color&, QSizeF) const { return {}; }
    virtual QString secondaryIconText() const { return {}; }
    // An empty text makes drawButton leave the line unchanged and skip the button, so its stored
    // rect is not updated.
    virtual QString textForButton(int) const { return {}; }
    // drawBadge tests isNull, not isEmpty: the default null string draws no badge, while an empty
    // but non-null string still draws one.
    virtual QString badgeText() const { return {}; }
    // The default invalid colour makes drawBadge fall back to a dark red to red gradient.
    virtual platform::Color badgeColor() const { return {}; }
    // When false, drawBottomFeatureLine skips both text buttons and goes straight to the tags.
    virtual bool displaysButtons() const { return true; }
    virtual bool hasContent() const { return false; }
    virtual QString headerText() const { return {}; }
    virtual bool headerFontBold() const { return true; }
    virtual bool supportsTopItemLabelText() const { return false; }
    virtual QString topItemLabelText() const { return {}; }
    virtual bool useSmallText() const;
    virtual bool supportsExtendedFeatures() const { return true; }
    virtual bool supportsIcons() const { return true; }
    virtual bool tryFitMetricSymbols() const { return true; }
    // drawRatings tests this colour with isDarkBackground to decide whether text and relief
    // attributes swap places.
    virtual platform::Color primaryIconFlapColor() const { return {}; }
    // Follows condensed mode by default, so condensed tiles treat the flap colour as their
    // background.
    virtual bool usesIconFlapColorAsBackground() const { return m_condensedMode; }
    virtual void setupMetrics() {}
    virtual void drawGraphs(QPainter&, const QRectF&) {}
    virtual void drawAdditionalContentBackground(QPainter&, const QRectF& /*content*/, const QRectF& /*outer*/,
                                                 const platform::BezierPath& /*clip*/, const QRectF& /*item*/)
    {
    }
    virtual platform::BezierPath collectionItemPathWithRect(const QRectF& rect, double radius) const;
    virtual platform::BezierPath selectionIndicatorPathWithRect(const QRectF& rect, double radius) const;
    // Defaults to 30 by 15.
    virtual QSizeF minimumContentSize() const { return {30.0, 15.0}; }
    virtual bool clipsToContentClipPath() const { return false; }
    virtual void routeDoubleClickEvent(const platform::Event&) {}

    // A metric row; nothing without a text, "?" for a key without a symbol.
    void addMetric(const QString& key, const std::optional<QString>& value);
    const QZMarkerMetrics& metrics() const { return m_metrics; }

    // Text attributes (built on first use, so that subclasses' answers count) and colours.
    const platform::TextAttributes& textAttributes(const QString& key) const;
    bool isInMainWindow() const;
    virtual platform::Color foregroundColor(bool selected) const;
    virtual platform::Color foregroundReliefColor(bool selected) const;
    virtual platform::Color selectionGradientStartColor() const;
    virtual platform::Color selectionGradientEndColor() const;
    virtual platform::Color selectionBorderColor() const;
    virtual platform::Color backgroundColor() const;
    virtual platform::Color backgroundColorNormalNonMain() const;
    platform::Color effectiveBackgroundColor() const;
    virtual platform::Color outerBorderColor() const;
    virtual platform::Color highlightFrameColor() const { return platform::Color::white(); }
    virtual platform::Color tagBackgroundColor() const;
    virtual platform::Color tagBorderColor() const;
    virtual platform::Color plasticColorStart() const;
    virtual platform::Color plasticColorEnd() const;

    // Drawing (y-up painter): the whole tile, then the elements that subclasses may replace.
    virtual void drawRect(QPainter& painter, const QRectF& itemRect);
    virtual platform::BezierPath drawBackground(QPainter& painter, const QRectF& itemRect, const QRectF& visibleRect,
                                                bool fitsContent);
    virtual platform::BezierPath doDrawBackground(QPainter& painter, const QRectF& visibleRect, bool fitsContent,
                                                  bool drawTopItemLabel);
    virtual void drawTopItemLabelTextInRect(QPainter& painter, const QRectF& visibleRect, const QRectF& contentRect);
    virtual void drawSelectionIndicator(QPainter& painter, const QRectF& itemRect);
    virtual void drawContentInRect(QPainter& painter, const QRectF& contentRect, const QRectF& outerBounds,
                                   const platform::BezierPath& clipPath);
    virtual QRectF drawTextAndMetrics(QPainter& painter, QRectF contentRect, double graphWidth);
    virtual void drawMetricsInRect(QPainter& painter, const QRectF& rect);
    void drawMetricsInRect(QPainter& painter, const QRectF& rect, const platform::TextAttributes& text,
                           const std::optional<platform::TextAttributes>& relief, bool multiColumn);
    virtual void drawIcons(QPainter& painter, const QRectF& contentRect, const QRectF& tileRect, bool noText);
    QRectF drawPrimaryIconFlap(QPainter& painter, const QRectF& contentRect, double offset, const platform::Color& color,
                               bool gradient, bool shadow, double width, double height, bool topRightCorner,
                               bool straightEnd, bool pressed);
    void doDrawIcon(QPainter& painter, const platform::Image& icon, const platform::Image& reliefIcon,
                    const QRectF& rect);
    void drawIconHighlight(QPainter& painter, const QRectF& rect, const platform::Color& color);
    virtual void drawFocusRingWithPath(QPainter& painter, const platform::BezierPath& path);

    // Bottom line, badge, sections and the summary box.
    virtual void drawBottomFeatureLine(QPainter& painter, QRectF line, const QRectF& tileRect);
    // Cached per mode, so the glyphs are measured at most once for normal and once for condensed
    // tiles.
    QSizeF ratingStarSize() const;
    // Five star widths plus 4, one unit for each gap between stars; a 12 by 14 star gives 64 by
    // 14.
    QSizeF sizeForRatings() const;
    virtual QRectF drawRatings(QPainter& painter, const QRectF& rect);
    // Answers the space left right of the button.
    virtual QRectF drawButton(QPainter& painter, int button, const QRectF& rect, const QRectF& tileRect);
    QRectF drawButtonWithText(QPainter& painter, const QString& text, const platform::TextAttributes& attributes,
                              const QRectF& rect, bool drawAsTag, bool drawAsButton, bool buttonPressed);
    void drawButtonBackground(QPainter& painter, const QRectF& rect, bool pressed);
    // Answers the space left right of the tags.
    virtual QRectF drawTags(QPainter& painter, const QRectF& rect);
    // The one-argument form fills flat with tagBackgroundColor and strokes with tagBorderColor;
    // the full form draws a gradient only when fillEnd is valid.
    void drawTagBackground(QPainter& painter, const QRectF& rect);
    void drawTagBackground(QPainter& painter, const QRectF& rect, const platform::Color& fillStart,
                           const platform::Color& fillEnd, const platform::Color& stroke);
    virtual QRectF drawBadge(QPainter& painter, const QRectF& itemRect, const QRectF& visibleBounds);
    void drawSection(QPainter& painter, const QString& title, const QString& statusText,
                     const std::vector<std::pair<platform::Color, double>>& pieColorInfo, double colorInfoSum,
                     const QRectF& rect, bool isFirstResponder);
    void drawSectionBackgroundInRect(QPainter& painter, const QRectF& rect);
    // Answers whether the pie was drawn.
    bool drawSectionColorInfoPie(QPainter& painter, const std::vector<std::pair<platform::Color, double>>& info,
                                 double sum, const QRectF& rect, bool drawFocusRing);
    void drawSectionText(QPainter& painter, const QString& title, const QString& statusText, const QRectF& rect,
                         bool drawFocusRing);
    void drawSummaryProperties(QPainter& painter, const StatusProperties& status, const QRectF& rect);
    QZMarkerMetrics setupSummaryMetrics(const StatusProperties& status) const;
    void drawSelectionInRect(QPainter& painter, const QRectF& rect);

protected:
    // Appends rows to the current metrics without clearing them.
    void addMetrics(const QZMarkerMetrics& rows) { m_metrics.append(rows); }
    // Fills the hash that attributeSets caches; being virtual, a subclass can add or replace sets.
    virtual void setupTextAttributes(QHash<QString, platform::TextAttributes>& sets) const;
    bool isDarkBackground(const platform::Color& color) const;
    // The primary flap's colour as drawn (none on condensed tiles unless asked for).
    platform::Color effectivePrimaryFlapColor() const;

private:
    void sendButtonPress(int button);
    void setNeedsDisplayInRect(const QRectF& rect);
    const QHash<QString, platform::TextAttributes>& attributeSets() const;

    platform::View* m_host = nullptr;
    CollectionItemControllerDelegate* m_delegate = nullptr;
    platform::Layer* m_layer = nullptr;
    bool m_selected = false;
    CollectionItemStateStore m_stateStorageContainer;
    // The state of the item currently activated; m_stateStorageContainer holds the states of all
    // prepared items.
    CollectionItemStateStore::State m_stateStorage;
    TarvikDataMetrics m_properties;
    QZMarkerMetricsDrawer m_metricsDrawer;
    QZMarkerMetrics m_metrics;
    QZKeptImages m_fillImages;
    bool m_suppressLapsButton = false;
    bool m_condensedMode = false;
    int m_textSize = 0;
    bool m_smallBorder = false;
    CollectionItemInsets m_visibleItemInset;
    CollectionItemInsets m_visibleSelectionInset;
    bool m_skipDrawingBadges = false;
    bool m_usePrimaryIconFlapInCondensedMode = false;
    // Empty until the first textAttributes call; mutable so const methods can build it.
    mutable std::optional<QHash<QString, platform::TextAttributes>> m_textAttributes;
    // ratingStarSize picks index 1 when m_condensedMode is set, so switching modes never reuses
    // the other mode's size.
    mutable std::optional<QSizeF> m_starSize[2]; // normal, condensed: the attributes never change
    bool m_drawsAdditionalContentBackground = false;
    // Metrics are drawn unless the host turns this off.
    bool m_drawMetrics = true;
    bool m_skipGraph = false;
    bool m_skipMetrics = false;
    bool m_skipIcons = false;
    int m_displayMode = 0;
    bool m_supportsHeader = true;
    bool m_supportsGraphs = true;
    bool m_supportsRatings = true;
};
