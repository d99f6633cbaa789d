#pragma once

#include "framework/chart/QZChartArea.h"
#include "platform/ui/DragAndDrop.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform {
class DraggingInfo;
class Menu;
class View;
class Window;
} // namespace platform

// The application's source of popover contents for series buttons and the tool button.
class QZChartAreaButtonDelegate {
public:
    virtual ~QZChartAreaButtonDelegate() = default;
    virtual std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForSeries(
        QZChartMainArea& mainArea, const std::shared_ptr<QZChartSeries>& series, bool alternate) = 0;
    virtual std::unique_ptr<QZShapeWindowViewController> chartViewMainAreaNeedsAccessoryWindowViewControllerForToolButton(
        QZChartMainArea& mainArea, QZChartArea& contextArea) = 0;
};

// A series panel that can ask its area to reopen it in its alternate form.
class QZChartAreaAlternateRequesting {
public:
    virtual ~QZChartAreaAlternateRequesting() = default;
    virtual void setRequestAlternateViewControllerTarget(QZChartArea* area) = 0;
};

// The application's handler for series dragged out of the chart.
class QZChartSeriesRemovalDelegate {
public:
    virtual ~QZChartSeriesRemovalDelegate() = default;
    virtual void chartViewMainAreaRequestsRemovalOfSeries(QZChartMainArea& mainArea,
                                                          const std::shared_ptr<QZChartSeries>& series) = 0;
};

// The root of a chart's area tree and the owner of its series. Its layer is the chart view's
// layer, or (for previews without a view) a container layer of its own whose bounds are its
// frame. This holds what the areas ask of the root; arranging, events, full view and the
// carousel build on it.
class QZChartMainArea : public QZChartArea,
                        public QZScopeBarAccessoryWindowControllerDrawDelegate,
                        public platform::DraggingSource {
public:
    static std::shared_ptr<QZChartMainArea> make(std::shared_ptr<QZChartPreferences> preferences,
                                                 platform::View* ownerView, platform::LayerRef containerLayer);
    QZChartMainArea(std::shared_ptr<QZChartPreferences> preferences, platform::View* ownerView,
                    platform::LayerRef containerLayer);

    platform::View* ownerView() const { return m_ownerView; }
    platform::Window* ownerWindow() const;
    bool isOwnerWindowKey() const;
    const platform::LayerRef& markerContainerLayer() const { return layer(); }

    // Series
    const std::vector<SeriesRef>& data() const { return m_data; }
    static SeriesRef makeSeriesWithIdentifier(const QString& identifier);
    void addSeries(const SeriesRef& series);
    void removeSeries(const SeriesRef& series);
    std::vector<SeriesRef> allSeries() const { return m_data; }
    QStringList allSeriesIdentifiers() const;
    SeriesRef seriesWithId(const QString& identifier) const;
    QZChartSeriesDisplayController* controllerForSeries(const QZChartSeries* series) const;
    using QZChartArea::clear;
    void clear();

    // Arrangement: automatic, or from a stored layout with the series it leaves out placed
    void arrangeSeries(bool immediately);
    void arrangeSeriesUsingLayout(const platform::CodedValue* layout);
    using QZChartArea::restoreLayout;
    bool restoreLayout(const platform::CodedValue& layout);
    void layout(bool immediately) override;

    // Zoom commands
    void zoomIn();
    void zoomOut();
    void zoomAll();
    bool canZoomIn() const;
    bool canZoomOut() const;
    bool canZoomAll() const;

    // The chart as an image: none for an empty frame, grey when printing asks for it
    platform::Image imageRepresentation(double scale = 1.0) const;
    // The same before the grey, for an image that may never be shown: the caller applies
    // grayscaleImage when imagesAreGrey() and it shows it.
    platform::Image imageRepresentationInColour(double scale = 1.0) const;
    bool imagesAreGrey() const;
    void setPlaceholderImage(const platform::Image& image, bool needingDisplay);

    // An empty chart shows the add-curve button or, without one, its message
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    bool addButtonIsHovering() const { return m_addButtonIsHovering; }
    void setAddButtonIsHovering(bool hovering);
    bool addButtonIsPressed() const { return m_addButtonIsPressed; }
    void setAddButtonIsPressed(bool pressed);
    QRectF addButtonRect() const { return m_addButtonRect; }
    static QRectF drawChartMessage(QPainter& context, const QString& message, const QRectF& rect,
                                   const platform::TextAttributes& attributes);
    QRectF drawAddCurveButtonWithText(QPainter& context, const QString& text, const QRectF& rect,
                                      const platform::TextAttributes& attributes, bool drawButtonEffects) const;

    // The add-curve popover shows the button it came from.
    void scopeBarAccessoryWindowControllerRequestsDrawingOfExtraContentInRect(QZScopeBarAccessoryWindowController&,
                                                                              QPainter& painter,
                                                                              const QRectF& rect) override;

    QZChartSeriesRemovalDelegate* seriesRemovalDelegate() const { return m_seriesRemovalDelegate; }
    void setSeriesRemovalDelegate(QZChartSeriesRemovalDelegate* delegate) { m_seriesRemovalDelegate = delegate; }

    // Areas leaving the tree, menus and clicks
    void willDeleteArea(const QZChartArea* area);
    QZChartArea* clickedArea() const { return m_clickedArea; }
    void setClickedArea(QZChartArea* area) { m_clickedArea = area; }
    QZChartArea* mouseMovedArea() const { return m_mouseMovedArea; }
    void setMouseMovedArea(QZChartArea* area) { m_mouseMovedArea = area; }
    const AreaRef& menuArea() const { return m_menuArea; }
    void setMenuArea(AreaRef area) { m_menuArea = std::move(area); }

    // The tool button of every area's scope bar
    bool wantsToolButton() const { return m_wantsToolButton; }
    void setWantsToolButton(bool wants) { m_wantsToolButton = wants; }
    const std::shared_ptr<platform::Menu>& toolButtonMenu() const { return m_toolButtonMenu; }
    void setToolButtonMenu(std::shared_ptr<platform::Menu> menu) { m_toolButtonMenu = std::move(menu); }
    const platform::Image& toolButtonImage() const { return m_toolButtonImage; }
    void setToolButtonImage(const platform::Image& image) { m_toolButtonImage = image; }
    const QString& toolButtonTitle() const { return m_toolButtonTitle; }
    void setToolButtonTitle(const QString& title) { m_toolButtonTitle = title; }
    QZChartAreaButtonDelegate* seriesButtonDelegate() const { return m_seriesButtonDelegate; }
    void setSeriesButtonDelegate(QZChartAreaButtonDelegate* delegate) { m_seriesButtonDelegate = delegate; }

    // Full view
    QZChartArea* fullviewArea() const { return m_fullviewArea; }
    bool hasFullviewArea() const { return m_fullviewArea != nullptr; }
    bool isFullviewArea(const QZChartArea* area) const { return area && area == m_fullviewArea; }
    bool isInFullViewMode() const { return hasFullviewArea(); }
    bool animatingFullview() const { return m_animatingFullview; }
    // Animated: the area's layer moves onto the main layer, then grows; a toggle during a
    // transition is ignored.
    virtual void toggleFullviewForArea(QZChartArea* area);

    // Events from the chart view, in main-area coordinates
    void mouseClickedAtPoint(QPointF point, const platform::Event* event);
    void mouseClickEndedAtPoint(QPointF point, double timestamp);
    void mouseMovedAtPoint(QPointF point);
    void mouseDraggedToPoint(QPointF point, double distance, double timestamp, const platform::Event* event);
    void respondToMouseExit();
    void scrollWheelWithEvent(const platform::Event& event, QPointF point);
    void magnifyWithEvent(const platform::Event& event, QPointF point, double scale);
    // Gestures the application may route here: a zoom in steps, and a horizontal pan that
    // stays with the area where it began.
    void zoomGestureStarted();
    void zoomGestureEnded();
    void panBeganAtPoint(QPointF point);
    void panHorizontallyWithValue(double value);
    void panEndedAtPoint(QPointF point);
    QZChartArea* areaAndConvertedPointForViewPoint(QPointF point, QPointF* convertedPoint);
    QZChartArea* areaForSplitDivisionNearPoint(QPointF point, qint64* index, QPointF* pointOffset,
                                               double divisionSize);
    // Divider dragging snaps to the other areas' dividers within this distance (y only).
    static constexpr double kSplitSnapDistance = 8.0;
    QPointF adjustSplittingPointBySnappingPoint(QPointF point) const;
    QZChartArea* splittingArea() const { return m_splittingArea; }
    qint64 splittingAreaIndex() const { return m_splittingAreaIndex; }

    // Carousel
    const std::vector<AreaRef>& carouselAreas() const { return m_carouselAreas; }
    // One container of stacked rows; every series has an area of its own in carousel order,
    // those beyond the rows parked outside the tree with their controller hidden.
    void arrangeSeriesAsCarousel(const std::vector<SeriesRef>& series);
    virtual void addCarouselSeries(const SeriesRef& series, const SeriesRef& afterSeries);
    void removeCarouselSeries(const SeriesRef& series);
    qint64 indexOfCarouselAreaContainingSeries(const QZChartSeries* series) const;
    // The next parked area from `index` in `direction` (+1 or -1), wrapping; none when all are shown.
    QZChartArea* nextAreaInCarouselStartingAtIndex(qint64 index, int direction) const;
    virtual void rotateToSeries(const SeriesRef& series, QZChartArea* fromArea);
    void finalizeLayoutAfterRotationCompletion();
    // Only once the drag has ended, and only once.
    void finalizeLayoutAfterRotationCompletionChecked();
    // Dragging a row's selected series button sideways turns the carousel: below the threshold
    // the row only follows, beyond it the carousel turns, again every 0.3 s while held there.
    static constexpr double kCarouselLowThreshold = 50.0;
    static constexpr double kCarouselThreshold = 120.0;
    static constexpr double kCarouselMaxOffset = 20.0;
    static constexpr double kCarouselRotationInterval = 0.3;
    void carouselRotationStartedAtPoint(QPointF point);
    void rotateCarouselAtPoint(QPointF point, double delta, bool lowThreshold);
    void rotateCarouselAtPoint(QPointF point, double delta) { rotateCarouselAtPoint(point, delta, false); }
    void carouselRotationEndedAtPoint(QPointF point);
    bool hasCarouselStartedOrCanStartCarouselAtPoint(QPointF point);
    void showCarouselVisualization();
    void willDisplayScopeBarAccessoryForSeries(const SeriesRef& series);
    // In carousel mode the parked areas' bars as well.
    void updateScopeBars();
    bool startCarouselDrag() const { return m_startCarouselDrag; }
    bool didStartCarousel() const { return m_didStartCarousel; }
    bool didRotateCarousel() const { return m_didRotateCarousel; }
    QPointF carouselDragPoint() const { return m_carouselDragPoint; }
    bool carouselRotating() const { return m_carouselRotating; }
    void setCarouselRotating(bool rotating) { m_carouselRotating = rotating; }
    double lastCarouselRotationTimestamp() const { return m_lastCarouselRotationTimestamp; }
    void setLastCarouselRotationTimestamp(double timestamp) { m_lastCarouselRotationTimestamp = timestamp; }
    void restoredLayoutForDisplayControllersContainedInArea(QZChartArea* area);

    // Dragging a series button out of an area's scope bar
    virtual void QZScopeBarScopeFrameRequestsDragStartForButton(QZScopeBar& bar, const QRectF& scopeFrame,
                                                                QZScopeBarButton& button, QPointF location,
                                                                const platform::Image& dragImage);

    // Series drag and drop. The drag data names this main area by a token of its own, so
    // only drags that started here are taken.
    static inline const QString kSeriesPasteboardType = QStringLiteral("com.hollin.qzchart.pboardtype.chartseries");
    static constexpr double kDragFeedbackZPosition = 5000.0;
    static constexpr double kDragFeedbackBlurRadius = 2.0;
    static constexpr double kDragFeedbackFadeDuration = 0.8;
    static constexpr double kDragFeedbackStartDistance = 6.0;
    // What a drop decided, carried out once the drag session has ended.
    struct DraggingCommand {
        enum class Kind { MoveToArea, MoveToNewArea, Remove };
        Kind kind = Kind::MoveToArea;
        SeriesRef series;
        std::weak_ptr<QZChartArea> area;
        qint64 insertIndex = -1;
    };
    qint64 dragIdentity() const { return m_dragIdentity; }
    QByteArray dragDataForButton(const QZScopeBarButton* button) const;
    // The dragged series' index, or -1 for data of another main area, process or program.
    qint64 decodeDragData(const QByteArray& data) const;
    QByteArray pasteboardPropertyListForType(const QString& type) const;
    platform::Image makeDragImageForArea(const QZChartArea& area, const platform::Image& buttonImage,
                                         QPointF dragLocation, QPointF* imageOffset) const;
    void startDragSessionAtPoint(QPointF point, const platform::Image& image);
    const SeriesRef& draggedSeries() const { return m_draggedSeries; }
    QZScopeBarButton* draggedButton() const { return m_draggedButton.get(); }
    QPointF dragStartPoint() const { return m_dragStartPoint; }
    const platform::LayerRef& dragFeedbackLayer() const { return m_dragFeedbackLayer; }
    QZChartArea* draggingTargetDropArea() const { return m_draggingTargetDropArea; }
    QZChartArea* lastTargetSuperArea() const { return m_lastTargetSuperArea; }
    qint64 lastTargetSuperAreaHitCounter() const { return m_lastTargetSuperAreaHitCounter; }
    qint64 lastTargetSuperAreaInsertIndex() const { return m_lastTargetSuperAreaInsertIndex; }
    bool draggingConcluded() const { return m_draggingConcluded; }
    const std::optional<DraggingCommand>& draggingCommandInfo() const { return m_draggingCommand; }

    // Source side
    unsigned draggingSourceOperationMask(platform::DraggingSession& session, platform::DraggingContext context) override;
    void draggingSessionMovedToPoint(platform::DraggingSession& session, QPointF screenPoint) override;
    void draggingSessionEnded(platform::DraggingSession& session, QPointF screenPoint, unsigned operation) override;
    bool ignoreModifierKeysForDraggingSession() const { return true; }

    // Destination side, forwarded by the chart view
    unsigned draggingEnteredOrUpdated(platform::DraggingInfo& info);
    void draggingExited(platform::DraggingInfo* info);
    bool prepareForDragOperation(platform::DraggingInfo&) { return true; }
    bool performDragOperation(platform::DraggingInfo& info);
    void concludeDragOperation(platform::DraggingInfo* info);
    void draggingEnded(platform::DraggingInfo* info);
    bool wantsPeriodicDraggingUpdates() const { return true; }
    qint64 draggedSeriesIndexFromInfo(const platform::DraggingInfo& info) const;
    SeriesRef draggedSeriesFromInfo(const platform::DraggingInfo& info) const;
    QZChartArea* areaFromDraggingInfo(const platform::DraggingInfo& info);
    QZChartArea* draggedSeriesArea() const;

    // Relocation
    bool allowRelocationOfSeriesToNewArea(const SeriesRef& series, QZChartArea* target, qint64 index);
    void prepareRelocationOfSeriesToExistingArea(const SeriesRef& series, QZChartArea* area);
    void prepareRelocationOfSeriesToNewArea(const SeriesRef& series, QZChartArea* area, qint64 index);
    void prepareRemovalOfSeries(const SeriesRef& series);
    void performSeriesRelocationTask();
    void relocateSeriesToExistingArea(const DraggingCommand& command);
    void relocateSeriesToNewArea(const DraggingCommand& command);

    // Feedback over the whole chart while a series is dragged over it
    bool showDragFeedback(platform::DraggingInfo& info);
    void hideDragFeedback(bool removeLayer);
    void showDragFeedbackLayer(QPointF point);
    void hideDragFeedbackLayer();
    void drawFeedbackLayerForbiddenArea(QPainter& context, const QRectF& rect) const;
    void drawDragFeedbackInRect(QPainter& context, const QRectF& rect);

private:
    static qint64 makeDragIdentity();
    QPointF chartViewPointForWindowPoint(QPointF point) const;
    bool isWindowPointInsideChartView(QPointF point) const;
    bool isScreenPointInsideChartView(QPointF point) const;
    void prepareRemovalWhenDroppedOutside(bool outside);
    void drawDragFeedbackInRect(QPainter& context, const QRectF& rect, QZChartArea& root, qint64 rootIndex,
                                qint64 rootCount, const SeriesRef& series, const QZChartArea* fromArea);
    void drawDragFeedbackAreasInRect(QPainter& context, const QRectF& rect, QZChartArea& root,
                                     const QZChartArea* fromArea);
    void drawDragFeedbackBordersInRect(QPainter& context, const QRectF& rect, QZChartArea& root, qint64 rootIndex,
                                       qint64 rootCount, const SeriesRef& series);
    void drawDragDropFeedbackForAreaFrame(QPainter& context, const QRectF& frame, bool hot, bool isOrigin) const;
    void drawDragBorderFeedbackForAreaFrame(QPainter& context, const QRectF& frame, bool splitVertically,
                                            int insetDirection, bool hot, bool isLeft, bool isRight) const;
    QRectF centerScanRect(const QRectF& rect) const;
    void moveFullviewLayerToMainLayer();
    void fullviewDoApplyLayout();
    void restoreFullviewLayerToSuperAreaOf(QZChartArea* area);
    bool isDividerIndexInside(const QZChartArea* area, qint64 index) const;
    void arrangeRemainingSeries(const std::vector<SeriesRef>& remaining);
    QZChartArea* suitableAreaForRemainingSeriesInsertion();

    platform::View* m_ownerView = nullptr;
    QZChartSeriesRemovalDelegate* m_seriesRemovalDelegate = nullptr;
    std::vector<SeriesRef> m_data;
    QZChartArea* m_clickedArea = nullptr;
    QZChartArea* m_mouseMovedArea = nullptr;
    AreaRef m_menuArea;
    bool m_wantsToolButton = false;
    std::shared_ptr<platform::Menu> m_toolButtonMenu;
    platform::Image m_toolButtonImage;
    QString m_toolButtonTitle;
    QZChartAreaButtonDelegate* m_seriesButtonDelegate = nullptr;
    QZChartArea* m_fullviewArea = nullptr;
    bool m_animatingFullview = false;
    bool m_addButtonIsHovering = false;
    bool m_addButtonIsPressed = false;
    QRectF m_addButtonRect;
    platform::KeyValueObservation m_addButtonObservation;
    QZChartArea* m_splittingArea = nullptr;
    qint64 m_splittingAreaIndex = -1;
    QPointF m_splittingPoint;
    std::vector<QPointF> m_splittingSnapPoints;
    QPointF m_splittingSnapOffset;
    std::vector<AreaRef> m_carouselAreas;
    bool m_carouselRotating = false;
    double m_lastCarouselRotationTimestamp = 0.0;
    bool m_startCarouselDrag = false;
    bool m_didStartCarousel = false;
    bool m_didRotateCarousel = false;
    bool m_didFinalizeLayoutAfterRotationCompletion = false;
    QPointF m_carouselDragPoint;
    const qint64 m_dragIdentity;
    SeriesRef m_draggedSeries;
    std::shared_ptr<QZScopeBarButton> m_draggedButton;
    QPointF m_dragStartPoint;
    QPointF m_dragEndScreenPoint;
    platform::LayerRef m_dragFeedbackLayer;
    QZChartArea* m_draggingTargetDropArea = nullptr;
    QZChartArea* m_lastTargetSuperArea = nullptr;
    qint64 m_lastTargetSuperAreaHitCounter = 0;
    qint64 m_lastTargetSuperAreaInsertIndex = -1;
    bool m_draggingConcluded = false;
    std::optional<DraggingCommand> m_draggingCommand;
};
