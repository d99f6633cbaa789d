/*
 * Declares the controller that runs a value-range bar. The view forwards its events to it, and it
 * does the rest: builds the layers, lays dividers and value markers out along the scale, paints as
 * the delegate of its layers, and turns mouse, keyboard and colour-panel input into divider moves.
 * Ranges, dividers and value markers are held by shared pointer in vectors. The hovered, keyboard,
 * highlighted and colour-panel items are plain pointers to those objects. Construction must be
 * followed by one call to initialize(), and the optional delegate is held through a weak pointer.
 */
#pragma once

#include "framework/common/GeometryFunctions.h"
#include "framework/controls/QZValueRange.h"
#include "framework/controls/QZValueRangeDivider.h"
#include "framework/controls/QZValueRangeValueMarker.h"
#include "framework/controls/QZValueRangesViewDelegate.h"
#include "framework/controls/QZValueRangesViewPreferences.h"
#include "platform/core/Timer.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/Action.h"

#include <QPointF>
#include <QRectF>
#include <map>
#include <memory>
#include <vector>

namespace platform {
// Events and tracking areas appear here only by reference or shared pointer, so forward
// declarations are enough.
class Event;
class TrackingArea;
} // namespace platform

// Only a pointer to the view is stored, so its full type is not needed in this header.
class QZValueRangesView;

// The logic of a value-range bar: its layers (a container with the ranges painted on an overlay),
// the dividers and value bubbles, the layout of the scale from the first to the second-to-last
// range, the drawing, and the mouse, keyboard and colour-panel interaction
// (QZValueRangesViewInteraction.cpp). The view forwards its events here. Main thread only.
class QZValueRangesViewController : public platform::LayerDelegate,
                                    public platform::KeyValueObserver,
                                    public platform::ActionTarget {
    PLATFORM_ACTION_TABLE
public:
    using DividerRef = std::shared_ptr<QZValueRangeDivider>;
    using MarkerRef = std::shared_ptr<QZValueRangeValueMarker>;
    using Dividers = std::vector<DividerRef>;
    using Markers = std::vector<MarkerRef>;

    static constexpr double kAutoAdjustmentFirstDelay = 0.4;
    static constexpr double kAutoAdjustmentInterval = 0.1;
    static constexpr double kNudgeDuration = 0.1;

    // The container is the given layer or a new one; call initialize() once before use, so that
    // the hooks of a subclass take part in building the layers.
    QZValueRangesViewController(QZValueRangesView* view, platform::LayerRef containerLayer);
    ~QZValueRangesViewController() override;
    // Copying is deleted because the controller is the delegate of its layers and keeps plain
    // pointers to its own dividers and ranges, which a copy would share without owning.
    QZValueRangesViewController(const QZValueRangesViewController&) = delete;
    QZValueRangesViewController& operator=(const QZValueRangesViewController&) = delete;
    virtual void initialize();

    QZValueRangesView* view() const { return m_view; }
    const platform::LayerRef& containerLayer() const { return m_containerLayer; }
    const platform::LayerRef& rangesLayerOverlay() const { return m_rangesLayerOverlay; }
    const platform::LayerRef& rangesBackgroundLayer() const { return m_rangesBackgroundLayer; }
    const std::shared_ptr<QZValueRangesViewPreferences>& preferences() const { return m_preferences; }
    QZValueRangesViewDelegate* delegate() const { return m_delegate.get(); }
    // The pointer is stored in a weak reference, so the controller does not keep the delegate
    // alive. delegate() answers whatever that weak pointer yields at the time of the call.
    void setDelegate(QZValueRangesViewDelegate* delegate) { m_delegate = delegate; }
    const std::vector<QZValueRangeRef>& ranges() const { return m_ranges; }
    const Dividers& dividers() const { return m_dividers; }
    const Markers& valueMarkers() const { return m_valueMarkers; }
    bool integerValues() const { return m_integerValues; }
    double minimumDifference() const { return m_minimumDifference; }
    // Unset (negative) means the value step.
    double minimumDifferenceBetweenValues() const { return m_minimumDifferenceBetweenValues; }
    // The setter stores the gap as given, without checks or relayout; a negative value marks it as
    // unset again.
    void setMinimumDifferenceBetweenValues(double gap) { m_minimumDifferenceBetweenValues = gap; }
    bool positiveValues() const { return m_positiveValues; }
    // Only left and right take part in the layout.
    const QZEdgeInsets& borders() const { return m_borders; }
    // The defaults, from m_borders, are 10 on the left and right and 45 at the top and bottom.
    void setBorders(const QZEdgeInsets& borders);
    const std::vector<double>& auxiliaryMarkerValues() const { return m_auxiliaryMarkerValues; }
    // The vector is taken by value and moved in, so a caller can pass a temporary without a copy.
    void setAuxiliaryMarkerValues(std::vector<double> values) { m_auxiliaryMarkerValues = std::move(values); }
    // A std::map keyed by value holds at most one marker per distinct double, and keys compare
    // exactly. For example, 0.1 + 0.2 and 0.3 would be two different keys.
    const std::map<double, MarkerRef>& auxiliaryMarkers() const { return m_auxiliaryMarkers; }

    // Content.
    void setRanges(std::vector<QZValueRangeRef> ranges, bool integerValues, double minimumDifference,
                   bool positiveValues, bool animated);
    void clear();
    void setFrame(const QRectF& frame);
    void fullUpdate();
    // Repositions everything and repaints the bar (owners call it after recolouring a range).
    void updateAll();
    void updateAuxiliaryMarkers(bool reposition);
    // Both lookups answer plain, non-owning pointers. Shared ownership of these objects stays in
    // dividers() and valueMarkers(), so a pointer is only meaningful while its vector still holds
    // the object.
    QZValueRangeDivider* dividerForRange(const QZValueRange* range) const;
    QZValueRangeValueMarker* markerForRange(const QZValueRange* range) const;

    // Geometry. The scale runs from the first range's value to the second-to-last range's; a bar
    // with fewer than two ranges, an empty scale or no usable width places nothing on it.
    double minimumValue() const;
    double maximumValue() const;
    bool hasScale() const;
    QRectF contentRect() const { return m_currentContentRect; }
    double contentOverhang() const;
    // Virtual so that a subclass can supply other bar heights.
    virtual double contentBarHeight() const;
    virtual double contentBackgroundBarHeight() const;
    // The width between the overhangs.
    double usableWidth() const;
    double xOffsetForValue(double value, const QRectF& rect) const;
    double offsetForRangeValue(double value) const;
    double offsetForRange(const QZValueRange* range) const;
    QRectF dividerFrameForRangeValue(double value, const QRectF& containerRect) const;
    double effectiveMinimumDifferenceBetweenValues() const;

    // Hooks for subclasses.
    virtual bool wantsRangesBackgroundLayer() const { return false; }
    // The base answers the proposed width unchanged, so a proposed 320 stays 320 unless a subclass
    // overrides this.
    virtual double optimalWidthWithProposedWidth(double width) const { return width; }
    virtual void drawRangesBackgroundInRect(QPainter& painter, const QRectF& rect);
    // The base allows every direction and ignores its argument; a subclass refuses a direction by
    // answering false.
    virtual bool canAdjustWithDirection(int /*direction*/) const { return true; }
    virtual bool isOpaque() const;

    // Layout steps.
    void setupLayers();
    void setContentRect();
    void setupRangeLayerFrames();
    void updateDividerPositions(bool boundaryChange);
    void updateValuePositions();
    void updateAuxiliaryValuePositions();
    void updateMarkerPositionsByAvoidingOverlapsWithVisibleMarkers(const Markers& markers);
    Markers markersWithDividerHidden(bool hidden) const;
    void showDividers(bool show);
    void setTintForRange(const QZValueRange& range, QZValueRangeValueMarker& marker) const;

    // Drawing (the controller is the delegate of its layers).
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    // Always true, whatever scale is passed, so every layer that asks this controller inherits the
    // contents scale.
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }
    void drawContainerBackgroundInRect(QPainter& painter, const QRectF& rect);
    platform::BezierPath rangesBackgroundPathWithRect(const QRectF& rect) const;
    void drawRangesInRect(QPainter& painter, const QRectF& rect, bool highlight);
    void drawRange(QPainter& painter, const QZValueRange& range, const QRectF& rect);
    void drawAutoAdjustIndicatorsInRect(QPainter& painter, const QRectF& rect, const QRectF& contentRect);

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    // Interaction ---------------------------------------------------------------------------
    QZValueRangeDivider* dividerForPoint(QPointF point) const;
    QZValueRange* rangeForPoint(QPointF point) const;
    bool isDividerMovable(const QZValueRangeDivider& divider) const;
    QPointF pointOfEventLocation(const platform::Event& event) const;

    void mouseMovedOverDivider(QZValueRangeDivider* divider);
    void mouseMovedOverRange(QZValueRange* range);
    void mouseMovedAway();
    void dividerDraggingBeganOnDivider(QZValueRangeDivider* divider);
    void dividerDraggingEndedOnDivider(QZValueRangeDivider* divider);
    void setKeyboardDivider(QZValueRangeDivider* divider);

    double adjustRangeMaxValue(double value, const QZValueRangeDivider& divider, int* requiredAdjustmentDirection) const;
    double movePositionOfDivider(QZValueRangeDivider& divider, double delta, bool adjustDelta, bool recursive,
                                 bool precisionMovement, int* requiredAdjustmentDirection, bool isKeyboardMovement);
    // The same with a delta in pixels; answers the pixels moved.
    double movePositionOfDividerByDeltaX(QZValueRangeDivider& divider, double deltaX, bool adjustDelta, bool recursive,
                                         bool precisionMovement, int* requiredAdjustmentDirection,
                                         bool isKeyboardMovement);

    bool acceptsFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();
    void keyDown(const platform::Event& event);
    void insertTab();
    void insertBacktab();
    // Typed text is accepted and ignored, so character input does nothing to the bar.
    void insertText(const QString&) {}
    bool moveToNextKeyboardDividerWithDirection(int direction);
    bool moveKeyboardDeviderWithDirection(int direction, const platform::Event& event);
    void windowDidBecomeKey(bool key);

    void mouseDown(const platform::Event& event);
    void mouseDragged(const platform::Event& event);
    void mouseUp(const platform::Event& event);
    void mouseMoved(const platform::Event& event);
    // Entering the bar is ignored here.
    void mouseEntered(const platform::Event&) {}
    void mouseExited(const platform::Event& event);
    void updateTrackingAreas();
    void removeTrackingAreas();

    void startAutoAdjustingDivider(QZValueRangeDivider* divider, int direction);
    void autoMinMaxAdjustmentTimerExpired(platform::Timer& timer);
    double autoAdjustmentWithAcceleration(double factor) const;
    void stopAutoAdjustingMinMax();
    // Auto-adjusting means exactly that the timer object exists. Stopping must therefore reset
    // m_autoMinMaxAdjustmentTimer to null, or this keeps answering true.
    bool isAutoAdjusting() const { return m_autoMinMaxAdjustmentTimer != nullptr; }

    void colorPanelUpdatedColor(const platform::ActionArgument& sender);

    // State read by owners and tests.
    QZValueRangeDivider* mouseDivider() const { return m_mouseDivider; }
    QZValueRangeDivider* keyboardDivider() const { return m_keyboardDivider; }
    QZValueRange* highlitRange() const { return m_highlitRange; }
    QZValueRange* colorPanelRange() const { return m_colorPanelRange; }
    bool focused() const { return m_focused; }

private:
    // The layer member is passed by reference so that the new sublayer can be assigned into it.
    // zPosition sets its stacking order among the container's sublayers.
    void createSublayer(platform::LayerRef& layer, double zPosition);
    void repositionAfterBoundaryChange(QZValueRange& range);
    void startNudge(QZValueRangeDivider& divider, int direction);
    void releaseColorPanel();

    // A plain pointer to the view; this header neither owns nor releases it.
    QZValueRangesView* m_view;
    platform::LayerRef m_containerLayer;
    bool m_ownsContainer = false;
    platform::LayerRef m_rangesBackgroundLayer;
    platform::LayerRef m_rangesLayerOverlay;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    // contentRect() answers this by value, so a caller holds a snapshot that later layout passes
    // do not update.
    QRectF m_currentContentRect;
    std::shared_ptr<QZValueRangesViewPreferences> m_preferences;
    // Weak, so the delegate's lifetime stays with whoever owns it.
    platform::WeakPtr<QZValueRangesViewDelegate> m_delegate;
    std::vector<QZValueRangeRef> m_ranges;
    Dividers m_dividers;
    Markers m_valueMarkers;
    bool m_integerValues = false;
    double m_minimumDifference = 0.0;
    double m_minimumDifferenceBetweenValues;
    bool m_positiveValues = false;
    QPointF m_mousePoint;
    QPointF m_mouseMovementPoint;
    // The hovered divider, keyboard divider, colour-panel range and highlighted range are plain
    // pointers, all null by default, and carry no ownership.
    QZValueRangeDivider* m_mouseDivider = nullptr;
    QZValueRangeDivider* m_keyboardDivider = nullptr;
    QZValueRange* m_colorPanelRange = nullptr;
    bool m_focused = false;
    QZValueRange* m_highlitRange = nullptr;
    bool m_usedColorPanel = false;
    // Auto-adjustment state: the divider and direction being adjusted, plus two counters that
    // start at zero. The timer below is what marks whether adjusting is on.
    QZValueRangeDivider* m_autoAdjustmentDivider = nullptr;
    int m_autoMinMaxAdjustmentDirection = 0;
    long long m_autoMinMaxAdjustmentAccelerationIndex = 0;
    long long m_autoMinMaxAdjustmentAccelerationIndexIncreaseCounter = 0;
    // Owned exclusively, so destroying the controller also destroys any timer it still holds.
    std::unique_ptr<platform::Timer> m_autoMinMaxAdjustmentTimer;
    bool m_autoMinMaxAdjustmentRepeating = false;
    // Designated initializers need C++20 and must follow the order in which QZEdgeInsets declares
    // its fields.
    QZEdgeInsets m_borders{.left = 10, .right = 10, .top = 45, .bottom = 45};
    std::map<double, MarkerRef> m_auxiliaryMarkers;
    std::vector<double> m_auxiliaryMarkerValues;
    bool m_interactiveObserved = false;
};
