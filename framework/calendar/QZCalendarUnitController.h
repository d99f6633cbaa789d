#pragma once

#include "framework/calendar/QZCalendarDateRange.h"
#include "framework/calendar/QZCalendarDayDelegate.h"
#include "framework/calendar/QZCalendarDayLayer.h"
#include "framework/calendar/QZCalendarItems.h"
#include "framework/calendar/QZCalendarObject.h"
#include "framework/calendar/QZCalendarUnitOwner.h"
#include "platform/core/Calendar.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Layer.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QZDateRangeFormatter;
namespace platform {
class BezierPath;
class DateFormatter;
} // namespace platform

// One unit of the calendar: a week (display mode 0) or a month (1 and 2) in its own layer. It
// computes the days it shows, lays out a grid of day layers and a scratch layer for the client's
// summary, tells the delegate which items it shows, places each day's items, hit-tests days and
// items, shows the delayed action highlight of a day, slides its scratch area, dims days and
// makes a day wobble. It draws its own layer, its days and (through the delegate) its items and
// scratch area. Items are never kept here: the owner is asked for a day's items each time.
// Layer coordinates are y-up.
class QZCalendarUnitController : public QZCalendarObject, public platform::LayerDelegate, public platform::KeyValueObserver {
public:
    using Date = platform::Date;
    // Gets a day's date, one of its items and a flag that ends the whole enumeration.
    using ItemBlock = std::function<void(Date day, const QZCalendarItem& item, bool& stop)>;

    // The unit has no days and has told the delegate nothing until updateContent().
    QZCalendarUnitController(QZCalendarUnitOwner* controller, const platform::Calendar& calendar,
                             std::shared_ptr<platform::DateFormatter> dateFormatter,
                             std::shared_ptr<QZDateRangeFormatter> rangeFormatter, QZCalendarPreferencesRef preferences,
                             platform::Layer* parentLayer, Date referenceDate, int displayMode, const QRectF& frame);
    ~QZCalendarUnitController() override;

    // Life and content.
    const platform::LayerRef& layer() const { return m_layer; }
    QRectF frame() const { return m_layer->frame(); }
    // A new size lays the grid out again at once.
    void setFrame(const QRectF& frame);
    Date referenceDate() const { return m_referenceDate; }
    // Marks the content for update; the range follows at the next setDisplayMode().
    void setReferenceDate(Date date);
    int displayMode() const { return m_displayMode; }
    // Recomputes the range of the unit and picks the mode's configuration.
    void setDisplayMode(int displayMode);
    QZCalendarDayDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZCalendarDayDelegate* delegate) { m_delegate = delegate; }
    void updateContent();
    // The delegate forgets every item of the unit's days.
    void cleanup();
    void updateDependents();
    void controllerDidAddItems(const QZCalendarItems& added, const QZCalendarItems& removed);
    void setNeedsDisplayDays();
    void setNeedsDisplayForDate(Date date);
    QZCalendarDayLayer* layerRepresentingItem(const QZCalendarItem& item) const;
    void offsetFrameBy(double x, double y, bool animated, double duration);
    void stopAnimations();

    const QZCalendarDateRange& unitRange() const { return m_unitRange; }
    void setUnitRange(const QZCalendarDateRange& range) { m_unitRange = range; }
    const QZCalendarDateRange& todayRange() const { return m_todayRange; }
    void setTodayRange(const QZCalendarDateRange& range) { m_todayRange = range; }
    // None for a display mode without one.
    QZCalendarVisualConfiguration* configuration() const { return m_configuration.get(); }
    const std::vector<QZCalendarDayLayerRef>& dayLayers() const { return m_dayLayers; }
    const platform::LayerRef& scratchLayer() const { return m_scratchLayer; }
    QRectF scratchLayerFrame() const { return m_scratchLayerFrame; }
    QZCalendarDayLayer* actionHighlight() const { return m_actionHighlight; }

    // Scratch area, dimming and flash.
    void makeScratchLayerVisible(bool visible, bool animated);
    void activateScratchLayer(bool activate, bool animated);
    void deactivateScratchLayerAnimated(bool animated) { activateScratchLayer(false, animated); }
    bool scratchLayerActive() const;
    // The pointer is in the unit but on no day: slides an auto-hiding scratch area in or out.
    bool respondToMouseMoveAtPoint(QPointF point);
    void activateLayer(QZCalendarDayLayer* dayLayer);
    void deactivateLayer(QZCalendarDayLayer* dayLayer);
    void flashDayForDate(Date date);

    // Hit tests (points in unit-layer coordinates unless said otherwise).
    QZCalendarDayLayer* layerForPoint(QPointF point, QPointF* convertedPoint) const;
    QZCalendarDayLayer* dayLayerAtPoint(QPointF point, QPointF* convertedPoint) const { return layerForPoint(point, convertedPoint); }
    // `point` in the day layer's coordinates; the item drawn on top wins.
    QZCalendarItem itemForPoint(QPointF point, const QZCalendarDayLayer& dayLayer, QRectF* itemRect) const;
    // The day layer is written even when no item is found.
    bool locateItem(QZCalendarItem* item, QZCalendarDayLayer** dayLayer, QPointF* convertedPoint, QRectF* itemRect,
                    QPointF point) const;

    // Action highlight (points in the day layer's coordinates).
    void setActionHighlightAtPoint(QPointF point, QZCalendarDayLayer* dayLayer);
    void removeActionHighlight();
    void respondToMouseMoveAtPoint(QPointF point, QZCalendarDayLayer* dayLayer);
    bool respondToClickOrTapAtPoint(QPointF point, QZCalendarDayLayer* dayLayer);
    bool respondToClickOrTapEndAtPoint(QPointF point, QZCalendarDayLayer* dayLayer);

    // Layout and geometry.
    int columnsInUnit() const;
    int rowsInUnit() const;
    void makeDays();
    void makeDaysAndLayout(bool layout, bool forceRedisplay);
    void setDaysWithNumberOfColumns(int columns, int rows, bool layoutFrames, bool forceRedisplay);
    QRectF unitVisibleFrame() const;
    QRectF unitClientFrame() const;
    QSizeF headingSize() const;
    double dayLabelsHeight() const;
    QRectF headerFrame() const;
    QRectF separatorFrame() const;
    QRectF daysFrame() const;
    double scratchLayerSpace() const;
    double scratchLayerMinimumVisibleWidth() const;
    // Option 2 is the long heading, any other the short one.
    QString headingWithOption(int option) const;
    QStringList dayNamesForWidth(double width) const;
    // The header's heading for its width: the long form, else the short one; its measured size.
    QString headingForWidth(double width, QSizeF* size) const;
    // The weekday labels of the header's columns, first weekday first; empty when too few names.
    QStringList weekdayLabelsForWidth(double width) const;
    // The names (upper-cased when asked) when each fits the width; empty otherwise.
    QStringList checkIfDayNamesAreSuitableForWidth(const QStringList& names, double width, bool useUppercaseDayNames) const;
    QRectF frameRectForItemAtIndex(int index, int count, const QRectF& rect) const;
    // Tile size; columns, rows and overlap are written only when a size fits.
    QSizeF flexibleItemSize(int count, QSizeF available, double* columns, double* rows, double* effectiveOverlap) const;
    // Items of the in-range days in grid order; collected only when wanted.
    QZCalendarItems enumerateDayItems(bool wantingItems, const ItemBlock& block) const;
    void enumerateInRangeItems(const QZCalendarItems& items, const ItemBlock& block) const;

    // Drawing.
    void drawLayer(platform::Layer& layer, QPainter& painter) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;
    void drawBackgroundInRect(QPainter& painter, const QRectF& rect, const QRectF& daysRect, const QRectF& headerBackground);
    void drawHeaderInRect(QPainter& painter, const QRectF& rect) const;
    void drawHeaderTitleSeparatorInRect(QPainter& painter, const QRectF& rect) const;
    void drawDayLayer(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect);
    void fillBackgroundForDay(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect, Date date) const;
    QRectF dayLayerHighlightBoundsInRect(const QRectF& rect, const QRectF& dayNumberRect) const;
    void drawDayLayerHighlightInBounds(QPainter& painter, const QRectF& bounds, int state, bool drawShadow) const;
    bool drawItemContentForDayLayer(QZCalendarDayLayer& dayLayer, QPainter& painter, const QRectF& rect);
    void drawScratchAreaInRect(QPainter& painter, const QRectF& rect);
    static void fillRectWithGradient(QPainter& painter, const QRectF& rect, const platform::Color& from,
                                     const platform::Color& to, const platform::Color& border);
    platform::BezierPath unitBorderPathWithRect(const QRectF& rect) const;

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

private:
    // The configuration's values; all zero without a configuration.
    const QZCalendarVisualConfigurationValues& values() const;
    bool scratchAreaShown() const;
    QZCalendarDayLayerRef makeDayLayer();
    void removeDayLayer(const QZCalendarDayLayerRef& dayLayer);
    void removeAllDayLayers();
    void makeScratchLayer();
    void setActionHighlightLayerDelayed(QZCalendarDayLayer* dayLayer, int state);
    void announceInRangeItems();
    void drawUnitBackgroundImage(QPainter& painter, const QRectF& bounds);
    platform::Image makeDeepPurpleBackgroundImage(QSizeF size) const;
    void drawDeepPurpleBackground(QPainter& painter) const;

    QZCalendarUnitOwner* m_controller = nullptr;
    platform::Calendar m_calendar;
    platform::LayerRef m_layer;
    Date m_referenceDate;
    bool m_hasReferenceDate = false;
    QZCalendarDayDelegate* m_delegate = nullptr;
    std::vector<QZCalendarDayLayerRef> m_dayLayers;
    platform::LayerRef m_scratchLayer;
    QRectF m_scratchLayerFrame;
    std::shared_ptr<QZDateRangeFormatter> m_dateRangeFormatter;
    std::shared_ptr<platform::DateFormatter> m_dateFormatter;
    int m_displayMode = 0;
    bool m_needsContentUpdate = false;
    bool m_needsLayoutUpdate = false;
    QZCalendarDateRange m_unitRange;
    QZCalendarDateRange m_todayRange;
    QZCalendarDayLayer* m_actionHighlight = nullptr;
    QZCalendarVisualConfigurationRef m_configuration;
    bool m_observesController = false;
};

using QZCalendarUnitControllerRef = std::shared_ptr<QZCalendarUnitController>;
