#pragma once

#include "framework/controls/QZScopeBarButton.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Layer.h"

#include <QPointF>
#include <QRectF>
#include <memory>
#include <vector>

namespace platform { class MenuItem; class View; }
class QZScopeBar;

// What the bar reports to its owner.
class QZScopeBarDelegate {
public:
    virtual ~QZScopeBarDelegate() = default;
    // After a click or the keyboard selected `button` (also when it is not selectable).
    virtual void QZScopeBarDidSelectButton(QZScopeBar& bar, QZScopeBarButton& button) = 0;
    // The item's menu or accessory popover is asked for; the item looks pressed meanwhile.
    virtual void QZScopeBarDidSelectPopupForButton(QZScopeBar& bar, QZScopeBarButton& button) = 0;
    // A selected item was dragged: `location` is where its layer origin follows the pointer.
    virtual void QZScopeBarRequestsDragStartForButton(QZScopeBar& bar, QZScopeBarButton& button, QPointF location,
                                                      const platform::Image& dragImage) = 0;
};

// The model and layout of a scope bar: a strip of items drawn into a host layer that its
// owner supplies, with pointer, selection and keyboard focus handling. Points and
// rectangles are in the host layer's (y-up) coordinates.
class QZScopeBar {
public:
    using ButtonRef = std::shared_ptr<QZScopeBarButton>;

    QZScopeBar(platform::LayerRef layer, const platform::TextAttributes& buttonTextAttributes,
               const platform::TextAttributes& labelTextAttributes);
    ~QZScopeBar();
    QZScopeBar(const QZScopeBar&) = delete;
    QZScopeBar& operator=(const QZScopeBar&) = delete;

    // Items.
    const std::vector<ButtonRef>& items() const { return m_items; }
    const platform::LayerRef& layer() const { return m_layer; }
    QZScopeBarButton* addButton(const QString& title, const platform::Color& color, const platform::Image& image,
                                int alignment = 0);
    QZScopeBarButton* addLabel(const QString& title);
    QZScopeBarButton* addSeparator();
    // The item must have been made with this bar as owner and the host layer as parent.
    void addButton(const ButtonRef& button);
    // Removes every item that is not permanent.
    void clear();
    void removeButtonRepresentingObject(const void* object);

    // Lookup: the first match in list order.
    QZScopeBarButton* buttonRepresentingObject(const void* object) const;
    QZScopeBarButton* findButtonAtPoint(QPointF point) const;
    QZScopeBarButton* findHighlightButton() const;
    QZScopeBarButton* findPressedButton() const;
    QZScopeBarButton* findSelectedButton() const;
    int findFocusedButtonIndex() const;
    QZScopeBarButton* focusedButton() const;

    // Appearance.
    const platform::TextAttributes& buttonTextAttributes() const { return m_buttonTextAttributes; }
    void setButtonTextAttributes(const platform::TextAttributes& attributes) { m_buttonTextAttributes = attributes; }
    const platform::TextAttributes& labelTextAttributes() const { return m_labelTextAttributes; }
    void setLabelTextAttributes(const platform::TextAttributes& attributes) { m_labelTextAttributes = attributes; }
    const platform::Color& barBackgroundColor() const { return m_barBackgroundColor; }
    void setBarBackgroundColor(const platform::Color& color);
    const platform::Color& bottomLineColor() const { return m_bottomLineColor; }
    void setBottomLineColor(const platform::Color& color);
    const platform::Color& backgroundOverlayColor() const { return m_backgroundOverlayColor; }
    void setBackgroundOverlayColor(const platform::Color& color);
    bool transparentBackground() const { return m_transparentBackground; }
    void setTransparentBackground(bool on);
    bool glassBackground() const { return m_glassBackground; }
    void setGlassBackground(bool on);
    bool buttonsDragable() const { return m_buttonsDragable; }
    void setButtonsDragable(bool on) { m_buttonsDragable = on; }
    int buttonMode() const { return m_buttonMode; }
    void setButtonMode(int mode) { m_buttonMode = mode; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool allItemsFit() const { return m_allItemsFit; }
    bool multiline() const { return m_multiline; }
    void setMultiline(bool on) { m_multiline = on; }
    bool centerItems() const { return m_centerItems; }
    void setCenterItems(bool on) { m_centerItems = on; }
    bool emptySeparators() const { return m_emptySeparators; }
    void setEmptySeparators(bool on) { m_emptySeparators = on; }
    QZScopeBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(QZScopeBarDelegate* delegate) { m_delegate = delegate; }
    void updateButtons();
    void setNeedsDisplayButtons(bool needsDisplay);

    // Layout.
    QSizeF sizeInFrame(const QRectF& frame);
    void setItemFramesInRect(const QRectF& rect);
    void setItemFrames();
    // Measures and places without implicit animation.
    void updateLayoutForBounds(const QRectF& bounds);
    double centeredItemsOffsetInAvailableWidth(double width) const;
    void setItemFramesInRectBidirectionally(const QRectF& rect);
    QRectF setItemFramesUniDirectionallyStartingAt(QRectF rect, int alignment);
    void setItemFramesMultilinedInRect(const QRectF& rect);
    void setMultilineItemFramesFromButtonIndex(int first, int last, QPointF lineTopLeft, const QRectF& lineRect,
                                               double distributeSpace);

    // The drop marker shown while something is dragged over the bar.
    QZScopeBarButton* placeHolder() const { return m_placeHolder.get(); }
    void showPlaceHolderButton(const QString& title, const platform::Color& color, const platform::Image& image,
                               std::shared_ptr<platform::Menu> menu, bool displayAccessoryButton);
    void hidePlaceHolderButton();
    void insertLocationForPlaceHolder(double& leftMaxX, double& rightMinX) const;
    void makeRoomForPlaceholder(double leftOffsetX, double rightOffsetX);

    // Drawing into a y-up painter in the host layer's (or the item layer's) coordinates.
    void drawInRect(QPainter& painter, const QRectF& rect);
    void drawBackgroundInRect(QPainter& painter, const QRectF& rect);
    void drawBackgroundInButton(QPainter& painter, const QZScopeBarButton& button);

    // Pointer messages, forwarded by the host.
    void respondToClickOrTapAtPoint(QPointF point);
    void respondToClickOrTapEndAtPoint(QPointF point, double timestamp);
    void respondToMoveAtPoint(QPointF point);
    void respondToMouseDragToPoint(QPointF point, double distance, double timestamp);
    void respondToMouseExit();
    bool didDisplayPopup() const { return m_didDisplayPopupInResponseToEvent; }
    bool isPointInSelectedButton(QPointF point) const;
    bool pointInPopupButton(QPointF point, const QZScopeBarButton& button) const;
    void resetHighlightsForButtonAtPoint(QPointF point);
    void clearHighlights();
    void clearPressed();

    // Selection.
    void selectButton(QZScopeBarButton* button);
    void setSelectedButton(QZScopeBarButton* button);
    void selectButtonRepresentingObject(const void* object);

    // Popups.
    void showPopupForButton(QZScopeBarButton* button);
    void popupMenuForButton(QZScopeBarButton& button, platform::MenuItem* menuItem, platform::View* view,
                            const platform::Layer& layer, const QRectF& contextRect);

    // Keyboard focus; each answers whether a focusable item was found (or the focus moved).
    bool setFocusToFirstButton(bool testOnly);
    bool setFocusToLastButton(bool testOnly);
    bool setFocusToButtonBeginningAtIndex(int index, int direction, bool testOnly);
    int focusableButtonIndexBeginningAtIndex(int index, int direction) const;
    void setFocusedButton(QZScopeBarButton* button);
    bool moveFocusToNextButton();
    bool moveFocusToPreviousButton();
    bool moveFocusToNextButtonWithDirection(int direction);
    void selectFocusedButton();

private:
    ButtonRef makeButton(const platform::TextAttributes& attributes);
    ButtonRef sharedButton(const QZScopeBarButton* button) const;
    QZScopeBarButton* firstButton(bool (QZScopeBarButton::*state)() const) const;

    std::vector<ButtonRef> m_items;
    platform::LayerRef m_layer;
    platform::TextAttributes m_buttonTextAttributes;
    platform::TextAttributes m_labelTextAttributes;
    platform::Color m_barBackgroundColor;
    platform::Color m_bottomLineColor;
    bool m_buttonsDragable = true;
    int m_buttonMode = 0;
    bool m_enabled = true;
    ButtonRef m_placeHolder;
    platform::Color m_backgroundOverlayColor;
    bool m_transparentBackground = false;
    bool m_glassBackground = false;
    bool m_allItemsFit = true;
    bool m_multiline = false;
    bool m_centerItems = false;
    QZScopeBarDelegate* m_delegate = nullptr;
    bool m_didDisplayPopupInResponseToEvent = false;
    QPointF m_clickedButtonPoint;
    std::weak_ptr<QZScopeBarButton> m_previouslyPressedButton;
    bool m_emptySeparators = false;
};
