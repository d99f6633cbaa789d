/*
 * Colours label text by the background it sits on. A background view keeps the colour its delegate
 * supplies, and a direct subview's text takes that colour's contrast colour; elsewhere the text is
 * dark grey. When its owner reports a colour change, the view clears the cache, recolours its
 * labels and buttons, redraws a shape window's content view and tells a change receiver. Labels
 * and buttons also recolour on entering a window.
 */
#include "framework/controls/QZLabelTextField.h"

#include "framework/controls/QZShapeWindow.h"
#include "framework/drawing/ColorAdditions.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Window.h"

using namespace platform;

Color QZLabelTextFieldBackgroundView::cachedColor()
{
    // Only a non-null answer is cached, so while the delegate returns null it is asked again on
    // every call.
    if (!m_cachedColor && m_colorDelegate)
        if (const Color color = m_colorDelegate->labelTextFieldBackgroundViewNeedsBackgroundColor(*this))
            m_cachedColor = color;
    return m_cachedColor;
}

Color QZLabelTextFieldBackgroundView::backgroundContrastColorForView(View*)
{
    const Color background = cachedColor();
    return background ? whiteContrastColor(background) : Color();
}

void QZLabelTextFieldBackgroundView::viewDidUpdateBackgroundColor()
{
    // Cleared first, so each resetTextColor below asks the delegate afresh.
    m_cachedColor = Color();
    setNeedsDisplay();
    for (View* subview : subviews()) {
        if (auto* label = dynamic_cast<QZLabelTextField*>(subview))
            label->resetTextColor();
        else if (auto* button = dynamic_cast<QZLabelTextFieldBackgroundViewButton*>(subview))
            button->resetTextColor();
    }
    if (Window* w = window())
        if (auto* content = dynamic_cast<QZShapeWindowContentView*>(w->contentView()))
            content->setNeedsDisplay();
    // The delegate is weakly held and is told only if it is still alive and derives from the
    // receiver interface.
    if (auto* receiver = dynamic_cast<QZLabelTextFieldBackgroundViewChangeReceiver*>(m_backgroundChangedDelegate.get()))
        receiver->labelBackgroundDidChange(*this);
}

Color QZLabelTextColorForView(View& view)
{
    if (auto* background = dynamic_cast<QZLabelTextFieldBackgroundView*>(view.superview()))
        return background->backgroundContrastColorForView(&view);
    return Color::calibratedWhite(0.4, 1.0);
}

void QZLabelTextField::resetTextColor()
{
    // A null colour leaves the current text colour in place.
    if (const Color color = QZLabelTextColorForView(*this))
        setTextColor(color.toQColor());
}

void QZLabelTextField::viewDidMoveToWindow()
{
    TextField::viewDidMoveToWindow();
    resetTextColor();
}

void QZLabelTextFieldBackgroundViewButton::resetTextColor()
{
    const Color color = QZLabelTextColorForView(*this);
    if (!color)
        return;
    TextAttributes attributes;
    // The attributed title replaces font and colour together, so the system font for the control
    // size is set again here.
    attributes.font = Font::systemFont(systemFontSizeForControlSize(controlSize()));
    attributes.foregroundColor = color;
    setAttributedTitle(AttributedString(title(), attributes));
}

void QZLabelTextFieldBackgroundViewButton::viewDidMoveToWindow()
{
    Button::viewDidMoveToWindow();
    resetTextColor();
}
