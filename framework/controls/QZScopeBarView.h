#pragma once

#include "framework/controls/QZScopeBar.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/View.h"

#include <memory>

// Puts a scope bar into an ordinary window: a layer-hosting view whose layer is the bar's host
// layer. It forwards the pointer to the bar, shows the items' tooltips, takes the keyboard
// focus only through Tab and Shift-Tab, and acts as the bar's delegate until an owner takes
// over (a popup request then drops the item's menu below it).
class QZScopeBarView : public platform::View,
                       public QZScopeBarDelegate,
                       public platform::LayerDelegate,
                       public platform::ToolTipOwner {
    PLATFORM_ACTION_TABLE
public:
    explicit QZScopeBarView(const QRectF& frame = QRectF());
    ~QZScopeBarView() override;

    QZScopeBar& bar() { return *m_bar; }
    const platform::LayerRef& scopeLayer() const { return m_scopeLayer; }
    platform::LineBreakMode buttonLineBreakMode() const { return m_buttonLineBreakMode; }
    // Items added afterwards use the mode; existing items keep theirs.
    void setButtonLineBreakMode(platform::LineBreakMode mode);
    // Bold small system font (0.9 of it for labels), white (the state colours replace it).
    platform::TextAttributes textAttributes(bool forButtons) const;

    // Lays the bar out in the bounds and rebuilds the tooltips; after every change of items.
    void updateLayout();
    void setFrame(const QRectF& frame) override;
    bool isOpaque() const override;
    void updateTrackingAreas() override;
    void popupMenuForButton(QZScopeBarButton& button, platform::MenuItem* menuItem);

    // Pointer, forwarded to the bar in view coordinates.
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void mouseEntered(const platform::Event&) override {}

    // Keyboard: only while the current event is Tab or Shift-Tab, never by a click.
    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const platform::Event& event) override;
    void insertText(const QString& text) override;
    void insertTab();
    void insertBacktab();

    // The bar's delegate until an owner takes over.
    void QZScopeBarDidSelectButton(QZScopeBar&, QZScopeBarButton&) override {}
    void QZScopeBarDidSelectPopupForButton(QZScopeBar& bar, QZScopeBarButton& button) override;
    void QZScopeBarRequestsDragStartForButton(QZScopeBar&, QZScopeBarButton&, QPointF, const platform::Image&) override {}

    // The host layer's drawing.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer&, double) override { return true; }

    QString stringForToolTip(platform::View& view, int tag, QPointF point, const QVariant& userData) override;

private:
    bool acceptOrBecomeFirstResponder(bool testOnly) const;
    QPointF pointOf(const platform::Event& event) const;
    void setupTooltips();

    platform::LayerRef m_scopeLayer;
    platform::LineBreakMode m_buttonLineBreakMode = platform::LineBreakMode::TruncateTail;
    std::unique_ptr<QZScopeBar> m_bar;
    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    QPointF m_lastMouseDownPoint;
};
