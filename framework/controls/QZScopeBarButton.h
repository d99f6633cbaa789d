/*
 * Declares one scope bar item. It stores the item's content, kind flags and interaction states,
 * and acts as the delegate of its own layer, which calls drawLayer when the item needs painting.
 * The owning QZScopeBar drives it. Pointer and keyboard handling change the state flags through
 * the setters. The bar also reads canFocus, shouldDisplayPopupButton and makesPopupRequest to
 * decide what a click or key does. The measured size and widths start at zero and are filled in by
 * sizeInFrame.
 */
#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Layer.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

namespace platform { class Menu; }
class QZScopeBar;

// One item of a scope bar: a button, a label or a separator drawing itself into its own
// sublayer of the bar's host layer. The bar owns it; it owns its layer.
class QZScopeBarButton : public platform::LayerDelegate {
public:
    QZScopeBarButton(QZScopeBar* owner, platform::Layer& parentLayer, const platform::TextAttributes& textAttributes);
    ~QZScopeBarButton() override;
    // Copying is deleted; the bar handles items only by pointer or through ButtonRef.
    QZScopeBarButton(const QZScopeBarButton&) = delete;
    QZScopeBarButton& operator=(const QZScopeBarButton&) = delete;

    // After a click ends, the bar compares owner() with itself before highlighting the item, so an
    // item whose owner was changed through setOwner is left untouched.
    QZScopeBar* owner() const { return m_owner; }
    void setOwner(QZScopeBar* owner) { m_owner = owner; }
    const platform::LayerRef& layer() const { return m_layer; }

    // Written by sizeInFrame. setPreferredSize overrides the stored value without remeasuring, and
    // the next sizeInFrame call replaces it again.
    QSizeF preferredSize() const { return m_preferredSize; }
    void setPreferredSize(QSizeF size) { m_preferredSize = size; }
    // Neither width has a public setter; both start at 0 and stay there until sizeInFrame has
    // measured the item.
    double shrinkableWidth() const { return m_shrinkableWidth; }
    double popupButtonWidth() const { return m_popupButtonWidth; }
    const platform::TextAttributes& textAttributes() const { return m_textAttributes; }

    // Content.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const platform::Color& color() const { return m_color; }
    // Only stores the colour; the item is not redrawn by this call.
    void setColor(const platform::Color& color) { m_color = color; }
    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image);
    const std::shared_ptr<platform::Menu>& menu() const { return m_menu; }
    // A non-null menu on its own makes makesPopupRequest true, and also makes
    // shouldDisplayPopupButton true unless hidePopupOrAccessoryButton is set.
    void setMenu(std::shared_ptr<platform::Menu> menu) { m_menu = std::move(menu); }
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    int imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(int alignment) { m_imageAlignment = alignment; }

    // Kind and behaviour.
    bool isLabel() const { return m_isLabel; }
    // Labels, like separators, can never take keyboard focus, because canFocus rejects both kinds
    // whatever their enabled state.
    void setIsLabel(bool on) { m_isLabel = on; }
    bool isSeparator() const { return m_isSeparator; }
    void setIsSeparator(bool on) { m_isSeparator = on; }
    bool selectable() const { return m_selectable; }
    // Defaults to true. When false, selectButton leaves the selection unchanged but still reports
    // the item to the delegate.
    void setSelectable(bool on) { m_selectable = on; }
    bool splitPopupButton() const { return m_splitPopupButton; }
    // Defaults to true, and then a click opens the popup only when it lands in the popup part.
    // When false, a click anywhere on a popup-requesting item opens it, and keyboard activation
    // opens it too.
    void setSplitPopupButton(bool on) { m_splitPopupButton = on; }
    bool pulldownButton() const { return m_pulldownButton; }
    void setPulldownButton(bool on) { m_pulldownButton = on; }
    bool permanent() const { return m_permanent; }
    void setPermanent(bool on) { m_permanent = on; }
    bool displayAccessoryButton() const { return m_displayAccessoryButton; }
    void setDisplayAccessoryButton(bool on);
    // Affects only shouldDisplayPopupButton; makesPopupRequest ignores it, so an item with a menu
    // still sends popup requests while this is set.
    bool hidePopupOrAccessoryButton() const { return m_hidePopupOrAccessoryButton; }
    void setHidePopupOrAccessoryButton(bool on) { m_hidePopupOrAccessoryButton = on; }
    bool alwaysSelected() const { return m_alwaysSelected; }
    void setAlwaysSelected(bool on) { m_alwaysSelected = on; }
    bool showsDragIndicators() const { return m_showsDragIndicators; }
    void setShowsDragIndicators(bool on) { m_showsDragIndicators = on; }
    bool titleIsAccessoryButton() const { return m_titleIsAccessoryButton; }
    // Makes makesPopupRequest true without making shouldDisplayPopupButton true.
    void setTitleIsAccessoryButton(bool on) { m_titleIsAccessoryButton = on; }

    // States; the setters redraw only on change.
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    bool popupHighlighted() const { return m_popupHighlighted; }
    void setPopupHighlighted(bool on);
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    bool pressed() const { return m_pressed; }
    void setPressed(bool on);
    bool popupPressed() const { return m_popupPressed; }
    // Unlike the other state setters, this one is inline and only stores the flag, so it never
    // triggers a redraw.
    void setPopupPressed(bool on) { m_popupPressed = on; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool hidden() const { return m_hidden; }
    void setHidden(bool on);
    bool draggingAway() const { return m_draggingAway; }
    void setDraggingAway(bool on);
    bool draggingIn() const { return m_draggingIn; }
    void setDraggingIn(bool on);
    bool focused() const { return m_focused; }
    void setFocused(bool on);

    // The owner's data.
    const std::shared_ptr<void>& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::shared_ptr<void> object) { m_representedObject = std::move(object); }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    const QString& tooltip() const { return m_tooltip; }
    void setTooltip(const QString& tooltip) { m_tooltip = tooltip; }

    // For example, an enabled label gives false, and so does a disabled ordinary button; the bar's
    // focus search skips every item for which this is false.
    bool canFocus() const { return !m_isLabel && !m_isSeparator && m_enabled; }
    // Example: an item with a menu shows the popup part while hidePopupOrAccessoryButton is false;
    // setting that flag hides the part even though the menu is still present.
    bool shouldDisplayPopupButton() const { return (m_menu || m_displayAccessoryButton) && !m_hidePopupOrAccessoryButton; }
    // A click asks the delegate for a menu or an accessory popover.
    bool makesPopupRequest() const { return m_menu || m_displayAccessoryButton || m_titleIsAccessoryButton; }

    // Measures the item and stores its preferred size, shrinkable and popup widths.
    QSizeF sizeInFrame(const QRectF& frame);
    void setLayerFrame(const QRectF& frame);
    // `point` in the item layer's coordinates.
    bool pointInPopupButton(QPointF point) const;
    // The drag image; null before the item was measured.
    platform::Image imageRepresentation();

    // Drawing (y-up painter in the layer's coordinates).
    void drawInRect(QPainter& painter, const QRectF& rect);
    void drawInRect(QPainter& painter, const QRectF& rect, double alpha, bool drawTextOnly);

    // Layer delegate.
    void drawLayer(platform::Layer& layer, QPainter& context) override;
    std::optional<platform::ActionRef> actionForLayer(platform::Layer& layer, const QString& key) override;
    bool shouldInheritContentsScale(platform::Layer& layer, double scale) override;

private:
    // The colour lookups in QZScopeBarColors take these flags in the order selected, highlighted,
    // pressed, disabled, which differs from the field order here.
    struct Looks {
        bool disabled, highlight, pressed, selected;
    };
    Looks looks() const;
    void redisplay();
    QSizeF textSize(const QString& text) const;
    void drawBackgroundInRect(QPainter& painter, const QRectF& rect, double alpha);
    void drawImageInRect(QPainter& painter, const QRectF& rect, const platform::Color& color,
                         const platform::Color& reliefColor, double reliefAlpha);
    void drawIndicatorInRect(QPainter& painter, const QRectF& rect, const platform::Color& color,
                             const platform::Color& reliefColor, bool hollow);
    void drawPopupButtonAtRect(QPainter& painter, const QRectF& rect, const platform::Color& background,
                               const platform::Color& line);
    void drawTextInRect(QPainter& painter, const QRectF& rect, QPointF offset, const platform::Color& color);
    void drawSeparatorInRect(QPainter& painter, const QRectF& rect);
    void drawDragIndicatorsInRect(QPainter& painter, const QRectF& rect, const platform::Color& color);

    QZScopeBar* m_owner;
    platform::LayerRef m_layer;
    QSizeF m_preferredSize;
    double m_shrinkableWidth = 0.0;
    double m_popupButtonWidth = 0.0;
    platform::TextAttributes m_textAttributes;
    QString m_title;
    platform::Color m_color;
    platform::Image m_image;
    std::shared_ptr<platform::Menu> m_menu;
    int m_alignment = 0;
    int m_imageAlignment = 0;
    bool m_isLabel = false;
    bool m_isSeparator = false;
    // Items start selectable with a split popup part, so by default a click selects the item and
    // only the popup part opens a popup.
    bool m_selectable = true;
    bool m_splitPopupButton = true;
    bool m_pulldownButton = true;
    bool m_highlighted = false;
    bool m_popupHighlighted = false;
    bool m_selected = false;
    bool m_pressed = false;
    bool m_popupPressed = false;
    // Items start enabled; the bar's handlers ignore a disabled item for clicks, hovering and
    // focus.
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_draggingAway = false;
    bool m_draggingIn = false;
    bool m_focused = false;
    bool m_permanent = false;
    std::shared_ptr<void> m_representedObject;
    qint64 m_tag = 0;
    QString m_tooltip;
    bool m_displayAccessoryButton = false;
    bool m_hidePopupOrAccessoryButton = false;
    bool m_alwaysSelected = false;
    bool m_showsDragIndicators = false;
    bool m_titleIsAccessoryButton = false;
};
