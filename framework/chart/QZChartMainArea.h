#pragma once

#include "framework/chart/QZChartArea.h"

#include <memory>
#include <vector>

namespace platform {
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

// The root of a chart's area tree and the owner of its series. Its layer is the chart view's
// layer, or (for previews without a view) a container layer of its own whose bounds are its
// frame. This holds what the areas ask of the root; arranging, events, full view and the
// carousel build on it.
class QZChartMainArea : public QZChartArea {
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
    void addSeries(const SeriesRef& series);
    SeriesRef seriesWithId(const QString& identifier) const;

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
    virtual void toggleFullviewForArea(QZChartArea* area);

    // Carousel
    const std::vector<AreaRef>& carouselAreas() const { return m_carouselAreas; }
    virtual void addCarouselSeries(const SeriesRef& series, const SeriesRef& afterSeries);
    virtual void rotateToSeries(const SeriesRef& series, QZChartArea* fromArea);
    bool carouselRotating() const { return m_carouselRotating; }
    void setCarouselRotating(bool rotating) { m_carouselRotating = rotating; }
    double lastCarouselRotationTimestamp() const { return m_lastCarouselRotationTimestamp; }
    void setLastCarouselRotationTimestamp(double timestamp) { m_lastCarouselRotationTimestamp = timestamp; }
    void restoredLayoutForDisplayControllersContainedInArea(QZChartArea* area);

    // Dragging a series button out of an area's scope bar
    virtual void QZScopeBarScopeFrameRequestsDragStartForButton(QZScopeBar& bar, const QRectF& scopeFrame,
                                                                QZScopeBarButton& button, QPointF location,
                                                                const platform::Image& dragImage);

private:
    platform::View* m_ownerView = nullptr;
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
    std::vector<AreaRef> m_carouselAreas;
    bool m_carouselRotating = false;
    double m_lastCarouselRotationTimestamp = 0.0;
};
