#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class QZLabelTextFieldBackgroundView;

// Supplies the colour of a label background (null for none).
class QZLabelTextFieldBackgroundViewDelegate {
public:
    virtual ~QZLabelTextFieldBackgroundViewDelegate() = default;
    virtual platform::Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView& view) = 0;
};

// Told after a label background's colour changed; a change delegate that derives from it is.
class QZLabelTextFieldBackgroundViewChangeReceiver {
public:
    virtual ~QZLabelTextFieldBackgroundViewChangeReceiver() = default;
    virtual void labelBackgroundDidChange(QZLabelTextFieldBackgroundView& view) = 0;
};

// A container whose colour a delegate supplies: the label fields and buttons placed directly
// in it take white text on a dark colour and black on a light one.
class QZLabelTextFieldBackgroundView : public platform::View {
public:
    explicit QZLabelTextFieldBackgroundView(const QRectF& frame = QRectF()) : View(frame) {}

    // The colour last obtained from the delegate, asked for again after a change.
    platform::Color cachedColor();
    void setCachedColor(const platform::Color& color) { m_cachedColor = color; }
    // The owner calls it after its colour changed.
    void viewDidUpdateBackgroundColor();
    // The text colour for a label on this background; null without a background colour.
    virtual platform::Color backgroundContrastColorForView(platform::View* view);

    QZLabelTextFieldBackgroundViewDelegate* colorDelegate() const { return m_colorDelegate; }
    void setColorDelegate(QZLabelTextFieldBackgroundViewDelegate* delegate) { m_colorDelegate = delegate; }
    platform::Weakable* backgroundChangedDelegate() const { return m_backgroundChangedDelegate.get(); }
    void setBackgroundChangedDelegate(platform::Weakable* delegate) { m_backgroundChangedDelegate = delegate; }

private:
    platform::Color m_cachedColor;
    QZLabelTextFieldBackgroundViewDelegate* m_colorDelegate = nullptr;
    platform::WeakPtr<platform::Weakable> m_backgroundChangedDelegate;
};

// The text colour of a label: its background view's contrast colour, dark grey elsewhere.
platform::Color QZLabelTextColorForView(platform::View& view);

class QZLabelTextField : public platform::TextField {
public:
    explicit QZLabelTextField(const QRectF& frame = QRectF()) : TextField(frame) {}
    void resetTextColor();
    void viewDidMoveToWindow() override;
};

class QZLabelTextFieldBackgroundViewButton : public platform::Button {
public:
    explicit QZLabelTextFieldBackgroundViewButton(Type type = Type::Push, const QRectF& frame = QRectF()) : Button(type, frame) {}
    void resetTextColor();
    void viewDidMoveToWindow() override;
};
