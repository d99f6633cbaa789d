/*
 * Declares QZChartArea, a node of the chart's split layout that is also a scope bar, popover
 * window, layer and animation delegate. Alongside it are the width pair its layout pass returns
 * and the keys of a stored layout dictionary. Sub-areas are owned by shared pointer in the
 * parent's list, while parent and main area are raw back pointers. Layout methods return
 * QZChartAreaAxisWidths, and the finalize methods take such widths back in. Restoring a stored
 * layout threads a set of series through the calls, and only restoreLayout may change that set.
 */
#pragma once

#include "framework/chart/QZChartObject.h"
#include "framework/controls/QZScopeBar.h"
#include "framework/controls/QZShapeWindowController.h"
#include "framework/controls/QZValueAnimation.h"
#include "platform/archive/CodedValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"
#include "platform/ui/Cursor.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QZChartMainArea;
class QZChartSeries;
class QZChartSeriesDisplayController;

namespace platform {
class Event;
}

// The widths a leaf's layout pass answers: the widest vertical axis of its non-pie series
// and of its pie series.
struct QZChartAreaAxisWidths {
    double width = 0.0;
    double pieWidth = 0.0;
};

// Keys of the stored chart layout (a dictionary of plain archive values).
inline const QString kQZChartLayoutSeriesIDKey = QStringLiteral("QZChartLayoutSeriesIDKey");
inline const QString kQZChartLayoutSelectedSeriesIDKey = QStringLiteral("QZChartLayoutSelectedSeriesIDKey");
inline const QString kQZChartLayoutSubAreasKey = QStringLiteral("QZChartLayoutSubAreasKey");
inline const QString kQZChartLayoutAreaSplitKey = QStringLiteral("QZChartLayoutAreaSplitKey");
inline const QString kQZChartLayoutAreaSpaceKey = QStringLiteral("QZChartLayoutAreaSpaceKey");
inline const QString kQZChartLayoutAllSeriesIdsKey = QStringLiteral("QZChartLayoutAllSeriesIdsKey");
inline const QString kQZChartLayoutTimestampKey = QStringLiteral("QZChartLayoutTimestampKey");

// One node of a chart's split layout. A node with sub-areas divides its frame among them
// along one axis; a node without is a leaf that shows series through one display controller
// each (the selected one in front) under a scope bar with one button per series.
// Frames are in the super-area's layer coordinates (y up); shares of siblings are relative
// to their sum. Made with std::make_shared; the super-area owns its sub-areas.
class QZChartArea : public QZChartObject,
                    public QZScopeBarDelegate,
                    public QZShapeWindowControllerDelegate,
                    public platform::LayerDelegate,
                    public platform::AnimationDelegate {
    // The key table defined for this class adds horizontalZoomAnimationSafe to Object's keys.
    PLATFORM_KEY_TABLE
public:
    using AreaRef = std::shared_ptr<QZChartArea>;
    using SeriesRef = std::shared_ptr<QZChartSeries>;
    using ControllerRef = std::shared_ptr<QZChartSeriesDisplayController>;

    // The scope layer (2100) sits above the top fade layer (400); both are sublayers of the area
    // layer, which gets 20 when the area owns it.
    static constexpr double kAreaZPosition = 20.0;
    static constexpr double kTopFadeZPosition = 400.0;
    static constexpr double kScopeZPosition = 2100.0;
    static constexpr double kTopFadeHeight = 6.0;
    static constexpr double kMinimumSplitHeight = 95.0;
    static constexpr double kMinimumSplitWidth = 120.0;
    static constexpr double kDividerDragSize = 4.0;
    static constexpr double kDividerDropSize = 20.0;
    static constexpr double kZoomAnimationDuration = 0.25;
    static constexpr double kRotationDuration = 0.25;
    static constexpr double kAccessoryAnchorRadius = 5.0;
    static constexpr int kPieDisplayType = 3;
    // Stored layouts nested deeper than this are refused as a whole.
    static constexpr int kMaximumLayoutDepth = 16;

    // A null containerLayer makes the area create and own its layer. A given one is used unchanged
    // and is not removed on destruction.
    QZChartArea(std::shared_ptr<QZChartPreferences> preferences, QZChartMainArea* mainArea,
                platform::LayerRef containerLayer);
    ~QZChartArea() override;

    // Tree
    QZChartMainArea* mainArea() const { return m_mainArea; }
    // Non-owning; the super-area owns this node through its m_areas, and every removal path and
    // the super-area's destructor null it.
    QZChartArea* superArea() const { return m_superArea; }
    void setSuperArea(QZChartArea* area) { m_superArea = area; }
    const std::vector<AreaRef>& areas() const { return m_areas; }
    const std::vector<ControllerRef>& displayControllers() const { return m_displayControllers; }
    bool splitSubareasVertically() const { return m_splitSubareasVertically; }
    void setSplitSubareasVertically(bool vertical) { m_splitSubareasVertically = vertical; }
    // A share relative to the siblings' sum. The arrange methods give n siblings 1/n each, and the
    // redistribute methods keep the sum when a sibling comes or goes.
    double space() const { return m_space; }
    void setSpace(double space) { m_space = space; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    const platform::LayerRef& layer() const { return m_layer; }
    bool ownsLayer() const { return m_ownsLayer; }
    const platform::LayerRef& scopeLayer() const { return m_scopeLayer; }
    QZScopeBar* scopeBar() const { return m_scopeBar.get(); }
    // Weak references to scope bar items, so these return null once the bar has dropped the
    // button.
    QZScopeBarButton* toggleFullviewButton() const { return m_toggleFullviewButton.lock().get(); }
    QZScopeBarButton* toolButton() const { return m_toolButton.lock().get(); }
    const platform::LayerRef& topFadeLayer() const { return m_topFadeLayer; }
    // These three frames are reset to empty by clear.
    QRectF scopeFrame() const { return m_scopeFrame; }
    QRectF seriesDisplayFrame() const { return m_seriesDisplayFrame; }
    QRectF topFadeFrame() const { return m_topFadeFrame; }
    bool scheduleScopeBarFadeOut() const { return m_scheduleScopeBarFadeOut; }
    const platform::Image& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const platform::Image& image) { m_backgroundImage = image; }
    bool offsetLayerFromMain() const { return m_offsetLayerFromMain; }
    void setOffsetLayerFromMain(bool offset) { m_offsetLayerFromMain = offset; }

    // Without recursive only this node's controllers go. With it, every descendant's controllers
    // go too, but all nodes are kept.
    void clear(bool recursive);
    void removeLayer();
    // True for a node with neither display controllers nor sub-areas.
    bool isEmpty() const { return m_displayControllers.empty() && m_areas.empty(); }

    // Sub-areas
    AreaRef addAreaAtIndex(qint64 index);
    // Grows by appending and shrinks from the end through removeLastArea; a negative count acts as
    // zero.
    void setNumberOfSubareas(qint64 count);
    void removeAreas();
    void removeAreaAtIndex(qint64 index);
    void removeLastArea();
    // Gives the area's space to its siblings and tells the main area before detaching it; an area
    // that is not a direct child is ignored.
    void removeAreaDecoupled(QZChartArea* area);
    // Removes this area from its parent, or removes the parent from the grandparent when this is
    // the parent's only child.
    void removeFromDisplay();
    void redistributeSpaceOfArea(const QZChartArea* area);
    void redistributeSpaceToNewArea(const QZChartArea* area);
    // Indexes from this area up to the root, with the root last as 0.
    std::vector<qint64> areaIndexPath() const;
    // -1 when area is not a direct child.
    qint64 indexOfArea(const QZChartArea* area) const;

    // Arranging series
    void arrangePointsEvenly(const std::vector<SeriesRef>& series, bool verticalLayout);
    // verticalLayout sets this node's split direction; the groups below split along the other
    // axis.
    void arrangeAreasWithData(const std::vector<std::vector<SeriesRef>>& data, bool verticalLayout, bool recursive);
    void arrangeSeriesInFlatArea(const std::vector<SeriesRef>& series, bool verticalLayout);

    // Series and display controllers
    ControllerRef addControllerForSeries(const SeriesRef& series, bool makeSelected);
    // Selects the new series only when the area had no controllers; the two-argument form sets the
    // flag without deselecting others.
    ControllerRef addControllerForSeries(const SeriesRef& series);
    void addAndSelectSeries(const SeriesRef& series);
    void addDisplayController(const ControllerRef& controller, const SeriesRef& series);
    QZScopeBarButton* addScopeButtonForSeries(const SeriesRef& series);
    void removeSeries(const SeriesRef& series);
    // layout lays out the source's parent when it differs from the target's; layoutTarget lays out
    // the target's parent.
    void moveSeries(const SeriesRef& series, QZChartArea* toArea, bool layout, bool layoutTarget);
    void selectSeries(const QZChartSeries* series);
    void selectSeriesAndButton(const QZChartSeries* series);
    // The first controller whose series is flagged selected, or null.
    QZChartSeriesDisplayController* selectedDislayController() const;
    QZChartSeriesDisplayController* displayControllerForSelectedSeries() const { return selectedDislayController(); }
    SeriesRef selectedSeries() const;
    QZChartSeriesDisplayController* firstDisplayController() const;
    QZChartSeriesDisplayController* displayControllerForSeries(const QZChartSeries* series) const;
    bool containsDisplayControllerForSeries(const QZChartSeries* series) const;
    // Searches sub-areas depth-first and never this area's own controllers.
    QZChartArea* areaForSeries(const QZChartSeries* series) const;
    // Includes this area itself before its sub-areas.
    QZChartArea* areaContainingSeries(const QZChartSeries* series);
    // Writes indexes into the display controller list and returns whether either side was written.
    bool neighborSeriesIndexesForSeries(const QZChartSeries* series, qint64* left, qint64* right) const;
    bool neighborSeriesForSeries(const QZChartSeries* series, SeriesRef* left, SeriesRef* right) const;
    // The leaf with controllers whose share times its parent's share is largest, the earlier leaf
    // on ties; null when no leaf has controllers.
    QZChartArea* largestAreaContainingDisplayController();
    QZChartArea* areaContainingDisplayControllersLargerThanArea(QZChartArea* best, double* bestSpace,
                                                               double superAreaSpace);
    void updateZonesForSeries(const QZChartSeries* series);
    void updateLayoutForSeries(const SeriesRef& series, QZChartArea* relativeToArea);
    void orderOutAllMarkers();
    // Creates the scope layer, scope bar and top fade layer once each; scope buttons can only be
    // added after this.
    void createAccessoires();

    // Layout
    virtual void layout(bool immediately);
    void positionLayers(bool immediately, bool finalizeIfNecessary);
    QZChartAreaAxisWidths layoutSubareasOrComponents(bool* isLeaf);
    void layoutSubareas();
    QZChartAreaAxisWidths layoutComponents();
    void layoutAreaComponents();
    QZChartAreaAxisWidths layoutSeriesControllerComponents();
    void finalizeLayoutComponentsUsingVerticalAxisWidth(QZChartAreaAxisWidths widths);
    void layoutSeriesControllerComponentsUsingVerticalAxisWidth(QZChartAreaAxisWidths widths);
    bool seriesControllerCanShareHorizontalAxis(const QZChartSeriesDisplayController& controller) const;
    ControllerRef effectiveHorizontalAxisProviderForSeries(const QZChartSeries& series) const;
    void normalizeVerticalAxisZeroOffsets();
    static bool vaxisValueCanBeExpressedOnAxisUsingCurrentMax(double value, double currentMax);
    double dividerWidth() const;
    void applyLayout(bool immediately);
    void applySubareaOrComponentLayout();
    void applySeriesControllerComponentsFrames();
    void applyLayoutAnimations();
    void applyComponentAnimations();
    void setBoundsOfLayerToFrame(const platform::LayerRef& layer, const QRectF& frame);
    void orderOutScopeBar();

    // Drawing
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    bool displayLayer(platform::Layer& layer) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    // Always true, so the area's layers take the contents scale they are offered.
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }
    void drawBackgroundGradientInRect(QPainter& context, const QRectF& rect) const;
    void fillLayer(platform::Layer& layer, QPainter& context, const platform::Color& color, double alpha) const;
    void drawDividersInRect(QPainter& context, const QRectF& rect) const;
    platform::Image imageRepresentation(double scale = 1.0) const;
    void applyDraggingIndicator(const QZChartArea* area);
    void removeDraggingIndicator();

    // Stored layout
    platform::CodedValue saveLayout() const;
    platform::CodedValue saveLayout(QStringList& writtenIdentifiers) const;
    // depth starts at 0 for the layout passed in.
    bool layoutContainsAvailableSeries(const platform::CodedValue& layout, const QSet<const QZChartSeries*>& used,
                                       int depth = 0) const;
    qint64 numberOfLayoutsContainingAvailableSeries(const QList<platform::CodedValue>& layouts,
                                                    const QSet<const QZChartSeries*>& used) const;
    // used is taken by non-const reference, so this call can add to the set.
    bool restoreLayout(const platform::CodedValue& layout, QSet<const QZChartSeries*>& used);
    // Static, so a stored layout can be checked against kMaximumLayoutDepth without an area.
    static bool isLayoutWithinDepth(const platform::CodedValue& layout, int depth = 0);

    // Routing (points in the receiver's layer coordinates)
    QZChartArea* areaForPoint(QPointF point, QPointF* convertedPoint);
    QPointF convertPointToArea(QPointF point, const QZChartArea* area) const;
    platform::Layer* layerForPoint(QPointF point, QPointF* convertedPoint) const;
    QZChartSeriesDisplayController* displayControllerForEventAtPoint(QPointF point, const platform::Event* event) const;
    bool isPointInsideScopeButtonForSelectedSeries(QPointF point, const platform::Event* event) const;
    void respondToClickOrTapAtPoint(QPointF point, const platform::Event* event);
    void respondToClickOrTapEndAtPoint(QPointF point, double timestamp);
    void respondToMoveAtPoint(QPointF point);
    void respondToMouseDragToPoint(QPointF point, double distance, double timestamp, const platform::Event* event);
    void respondToMouseExit();
    void clearNonPermanentHighlightsRecursivelyExceptInArea(const QZChartArea* area);
    platform::Layer* dragLayer() const { return m_dragLayer; }

    // Gestures, zoom and scroll
    void respondToScrollWheelWithEvent(const platform::Event& event, QPointF point);
    void respondToMagnifyWithEvent(const platform::Event& event, double scale);
    void respondToPanWithValue(double delta);
    void panEnded();
    double limitZoomFactor(double zoom) const;
    void setHorizontalZoomAnimationSafe(double zoom);
    double horizontalZoomAnimationSafe() const;
    void setHorizontalZoomAbsolute(double zoom);
    void setHorizontalZoomWithDelta(double delta);
    void autoZoomWithStartValue(double startValue, double endValue);
    void autoZoomWithDirection(double direction);
    void animationDidEnd(platform::TimedAnimation& animation) override;
    void scrollSeries(double delta, bool animated);
    // The destructor detaches itself as this animation's delegate and stops it.
    const std::shared_ptr<QZValueAnimation>& valueAnimation() const { return m_valueAnimation; }

    // Dividers and drop gaps (a split area, its own layer's coordinates)
    QZChartArea* areaForSplitDivisionNearPoint(QPointF point, qint64* index, QPointF* pointOffset, double divisionSize);
    QZChartArea* areaForSubareaInsertDivisionNearPoint(QPointF point, qint64* index);
    std::vector<QPointF> splittingDividerPointsForAreasExcept(const QZChartArea* area) const;
    void splittingDividerPointsForAreasExcept(const QZChartArea* area, std::vector<QPointF>& points) const;
    QPointF resizeAreasAtIndex(qint64 index, QPointF fromPoint, QPointF toPoint);
    std::optional<platform::Cursor> splitResizeCursorAtIndex(qint64 index) const;
    void makeRoomForDragAreaAtIndex(qint64 index);
    void resetPosition();
    void resetAreaPositionsExceptInSuperArea(const QZChartArea* area);
    void resetAreaPositions() { resetAreaPositionsExceptInSuperArea(nullptr); }

    // Carousel
    void indicateCarouselRotationForArea(QZChartArea* area, double position);
    void resetCarouselRotationForArea(QZChartArea* area);
    void prepareCarouselForArea(QZChartArea* area, double delta, double maxOffset, double threshold);
    void rotateCarouselFromArea(const AreaRef& fromArea, const AreaRef& toArea, int direction,
                                std::function<void(bool)> completion);
    void visualizeCarouselWithDirection(int direction);

    // Scope bar delegate
    void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    void QZScopeBarDidSelectPopupForButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    void QZScopeBarRequestsDragStartForButton(QZScopeBar& bar, QZScopeBarButton& button, QPointF location,
                                              const platform::Image& dragImage) override;

    // Accessory popovers
    void displayScopeBarAccessoryForSeries(const SeriesRef& series, QZScopeBarButton* button);
    void displayScopeBarAccessoryForSeries(const SeriesRef& series, QZScopeBarButton* button, bool alternate);
    void displayScopeBarAccessoryForButton(QZScopeBarButton* button, const QRectF& anchorFrame,
                                           QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate);
    void displayScopeBarAccessoryView(std::unique_ptr<QZShapeWindowViewController> viewController,
                                      QZScopeBarButton* button, const QRectF& anchorFrame,
                                      QZScopeBarAccessoryWindowControllerDrawDelegate* drawDelegate);
    void requestAlternateViewControllerForSeries(const SeriesRef& series);
    void shapeWindowControllerWindowDidClose(QZShapeWindowController& controller) override;
    void shapeWindowControllerWindowWillCloseOutOfOrder(QZShapeWindowController& controller) override;
    // Non-owning; the destructor closes a popover that is still open after detaching itself as its
    // delegate.
    QZShapeWindowController* currentAccessoryWindowController() const { return m_currentAccessoryWindowController; }

    // Placeholders and full view
    void showPlaceHolderButtonForSeries(const SeriesRef& series);
    void hidePlaceHolderButtonExceptInArea(const QZChartArea* area);
    bool isFullviewArea() const;
    void setIsFullviewArea(bool fullview);
    void showLayersForFullviewMode(bool fullviewMode);
    void updateScopeBars();

protected:
    // The main area is its own main area; it sets it once constructed.
    void setMainArea(QZChartMainArea* mainArea) { m_mainArea = mainArea; }
    // Valid only while the area is held by a shared_ptr, as creation with make_shared gives. The
    // cast is needed because shared_from_this yields the base type.
    AreaRef sharedArea() { return std::static_pointer_cast<QZChartArea>(shared_from_this()); }
    // A weak reference, for callbacks that must not keep the area alive.
    std::weak_ptr<QZChartArea> weakArea() { return sharedArea(); }

    // While on (a divider drag), layers whose frame stays as it was keep their drawing.
    void setKeepsUnchangedDrawings(bool keeps);

private:
    void moveLayerTo(QZChartArea& area, QPointF position, bool animated);
    QZChartAreaAxisWidths widthsOf(const QZChartSeriesDisplayController& controller) const;
    bool restoreLayoutNode(const platform::CodedValue& layout, QSet<const QZChartSeries*>& used);
    bool restoreSeriesList(const QList<platform::CodedValue>& identifiers, const QString& selectedIdentifier,
                           QSet<const QZChartSeries*>& used);
    bool restoreSubAreas(const QList<platform::CodedValue>& layouts, QSet<const QZChartSeries*>& used);
    SeriesRef availableSeries(const platform::CodedValue& identifier, const QSet<const QZChartSeries*>& used) const;
    void runBounceStep(int step, double halfWidth, int direction);
    platform::View* ownerView() const;

    // Not owned.
    QZChartMainArea* m_mainArea = nullptr;
    QZChartArea* m_superArea = nullptr;
    // Owning, in display order; this order is what indexOfArea and areaIndexPath report.
    std::vector<AreaRef> m_areas;
    // One controller per series in this leaf. The order gives the neighbour indexes and the
    // fallback selection in moveSeries.
    std::vector<ControllerRef> m_displayControllers;
    // The direction in which this node divides its frame among its sub-areas.
    bool m_splitSubareasVertically = false;
    // Zero until a parent's arrange or redistribute call sets it.
    double m_space = 0.0;
    QRectF m_frame;
    // Always set after construction: either the given container or a layer made here.
    platform::LayerRef m_layer;
    // True only when the constructor made m_layer; it decides whether the destructor detaches that
    // layer.
    bool m_ownsLayer = false;
    platform::LayerRef m_scopeLayer;
    // Owned. It is hosted by m_scopeLayer with this area as delegate, and is reset in the
    // destructor after clear.
    std::unique_ptr<QZScopeBar> m_scopeBar;
    std::weak_ptr<QZScopeBarButton> m_toggleFullviewButton;
    std::weak_ptr<QZScopeBarButton> m_toolButton;
    platform::LayerRef m_topFadeLayer;
    // Reset together by clear.
    QRectF m_scopeFrame, m_seriesDisplayFrame, m_topFadeFrame;
    bool m_scheduleScopeBarFadeOut = false;
    platform::Layer* m_dragLayer = nullptr;
    std::shared_ptr<QZValueAnimation> m_valueAnimation;
    // Raw pointer, cleared in the destructor before the popover is closed.
    QZShapeWindowController* m_currentAccessoryWindowController = nullptr;
    // Weak, so a remembered series is not kept alive by this area.
    std::weak_ptr<QZChartSeries> m_seriesForReopeningAlternateAccessoryWindow;
    platform::Image m_backgroundImage;
    bool m_offsetLayerFromMain = false;
    bool m_keepsUnchangedDrawings = false;
};
