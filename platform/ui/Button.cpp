/*
 * Implements Button by hosting a Qt button widget picked by type, and keeping that widget's
 * checked look in step with the control's object value. Both a widget click and a matching key
 * equivalent go through performClick. It turns off sibling radios that share the action, moves to
 * nextState, mirrors the new state into the widget and sends the action. objectValueDidChange does
 * that mirroring while m_syncing is set, and clicks that arrive then are ignored. ImageView draws
 * its image centred, scaled down only when it is larger than the bounds.
 */
#include "platform/ui/Button.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace platform {

Button::Button(Type type, const QRectF& frame) : Control(frame), m_type(type)
{
    QAbstractButton* widget = nullptr;
    switch (type) {
    case Type::Push:
        widget = new QPushButton;
        break;
    case Type::CheckBox:
    case Type::Switch:
        widget = new QCheckBox;
        break;
    case Type::Radio:
        widget = new QRadioButton;
        // Qt's own exclusivity is off; grouping is done in performClick instead, among radios of
        // one superview with the same action.
        static_cast<QRadioButton*>(widget)->setAutoExclusive(false);
        break;
    }
    widget->setFocusPolicy(Qt::TabFocus);
    setHostedWidget(widget);
    // With the widget as the context object, the connection ends when the widget is destroyed.
    QObject::connect(widget, &QAbstractButton::clicked, widget, [this] {
        if (!m_syncing)
            performClick();
    });
    // A zero mask means, by performKeyEquivalent's test, that the key equivalent matches only with
    // no modifier other than Shift held.
    if (type == Type::Push)
        setKeyEquivalentModifierMask(0);
}

Button::~Button() = default;

QAbstractButton* Button::button() const
{
    return static_cast<QAbstractButton*>(hostedWidget());
}

void Button::setTitle(const QString& title)
{
    m_title = title;
    // Dropping an attributed title also drops its styling: the control's font and a default
    // palette come back.
    if (m_attributedTitle) {
        m_attributedTitle.reset();
        button()->setFont(font().toQFont());
        button()->setPalette(QPalette());
    }
    button()->setText(title);
}

void Button::setBordered(bool bordered)
{
    m_bordered = bordered;
    if (auto* push = dynamic_cast<QPushButton*>(button()))
        push->setFlat(!bordered);
}

void Button::setAttributedTitle(const AttributedString& title)
{
    // setTitle runs first because it clears any earlier attributed title; the new one is stored
    // only after that.
    setTitle(title.string());
    m_attributedTitle = title;
    // Only the attributes of the first character style the whole widget.
    const TextAttributes& first = title.attributesAt(0);
    if (first.font)
        button()->setFont(first.font->toQFont());
    if (first.foregroundColor) {
        QPalette palette = button()->palette();
        palette.setColor(QPalette::ButtonText, first.foregroundColor.toQColor());
        palette.setColor(QPalette::WindowText, first.foregroundColor.toQColor());
        button()->setPalette(palette);
    }
}

void Button::setImage(const Image& image)
{
    m_image = image;
    button()->setIcon(QIcon(QPixmap::fromImage(image.bitmap())));
    button()->setIconSize(image.size().toSize());
}

int Button::nextState() const
{
    switch (m_type) {
    case Type::Push:
        return state();
    case Type::Radio:
        return ControlStateValueOn;
    case Type::CheckBox:
    case Type::Switch:
        break;
    }
    // With mixed allowed, the cycle is Off to On to Mixed to Off. Without it, any state other than
    // On becomes On, so Mixed goes to On.
    if (m_allowsMixedState)
        return state() == ControlStateValueOff ? ControlStateValueOn : state() == ControlStateValueOn ? ControlStateValueMixed
                                                                                                      : ControlStateValueOff;
    return state() == ControlStateValueOn ? ControlStateValueOff : ControlStateValueOn;
}

void Button::performClick()
{
    if (!isEnabled())
        return;
    // Radio exclusivity: each other radio in the superview with the same action is turned off
    // before this one turns on.
    if (m_type == Type::Radio && superview())
        for (View* sibling : superview()->subviews())
            if (auto* radio = dynamic_cast<Button*>(sibling); radio && radio != this && radio->m_type == Type::Radio
                                                             && radio->action() == action())
                radio->setState(ControlStateValueOff);
    if (m_type != Type::Push) {
        userChangedValue(nextState(), false);
        // Pushes the new state into the widget so that its checked look matches.
        objectValueDidChange();
    }
    sendAction();
}

bool Button::performKeyEquivalent(const Event& event)
{
    if (event.type() == EventType::KeyDown && !m_keyEquivalent.isEmpty() && isEnabled() && !isHiddenOrHasHiddenAncestor()
        && event.charactersIgnoringModifiers() == m_keyEquivalent
        && (event.modifierFlags() & DeviceIndependentModifierFlagsMask & ~ShiftKeyMask) == (m_keyMask & ~ShiftKeyMask)) {
        performClick();
        return true;
    }
    return Control::performKeyEquivalent(event);
}

void Button::objectValueDidChange()
{
    auto* widget = button();
    // Push buttons keep no checked state in the widget.
    if (!widget || m_type == Type::Push)
        return;
    m_syncing = true;
    if (auto* box = dynamic_cast<QCheckBox*>(widget)) {
        // Tristate is also enabled when the state is already mixed, so a mixed value set while
        // mixed is not allowed still shows as partially checked.
        box->setTristate(m_allowsMixedState || state() == ControlStateValueMixed);
        box->setCheckState(state() == ControlStateValueOn ? Qt::Checked : state() == ControlStateValueMixed ? Qt::PartiallyChecked
                                                                                                            : Qt::Unchecked);
    } else {
        widget->setChecked(state() == ControlStateValueOn);
    }
    m_syncing = false;
}

void ImageView::setImage(const Image& image)
{
    m_image = image;
    setNeedsDisplay();
}

void ImageView::drawRect(QPainter& painter, const QRectF&)
{
    if (m_image.isNull())
        return;
    QSizeF size = m_image.size();
    // Only scales down: a 200x100 image in 100x100 bounds becomes 100x50 and is centred 25 from
    // the top, while a smaller image keeps its size.
    if (size.width() > bounds().width() || size.height() > bounds().height())
        size.scale(bounds().size(), Qt::KeepAspectRatio);
    const QRectF target(bounds().center() - QPointF(size.width() / 2, size.height() / 2), size);
    m_image.drawInRect(painter, target);
}

} // namespace platform
