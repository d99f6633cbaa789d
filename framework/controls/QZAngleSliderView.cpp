/*
 * Implements the angle slider view as a thin host for its controller. The constructor makes the
 * controller and installs its root layer before turning on layer backing. Size changes go to the
 * view first and then to the controller. Keys are turned into angle steps when editable. The Tab
 * and Backtab actions move the key view only while this view has focus.
 */
#include "framework/controls/QZAngleSliderView.h"

#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

using namespace platform;

const ActionTable& QZAngleSliderView::staticActionTable()
{
    // keyDown hands the keys it does not use to interpretKeyEvents, which brings Tab and Backtab
    // here.
    static const ActionTable table = ActionTableBuilder<QZAngleSliderView>(&View::staticActionTable())
                                         .action(QStringLiteral("insertTab:"), &QZAngleSliderView::insertTab)
                                         .action(QStringLiteral("insertBacktab:"), &QZAngleSliderView::insertBacktab)
                                         .build();
    return table;
}

QZAngleSliderView::QZAngleSliderView(const QRectF& frame) : View(frame)
{
    // The controller is made before any other call in the constructor, because every forwarding
    // method relies on it.
    m_controller = std::make_unique<QZAngleSliderViewController>(this);
    // The layer is set before layer backing is turned on, so the view hosts it.
    setLayer(m_controller->rootLayer());
    setWantsLayer(true);
    // Places or hides the knob and sets the indicator rotation for the starting angle.
    m_controller->updateKnob();
}

QZAngleSliderView::~QZAngleSliderView() = default;

void QZAngleSliderView::setFrameSize(QSizeF size)
{
    View::setFrameSize(size);
    // The view is resized first because the controller reads the new size through its owner's
    // bounds().
    m_controller->setFrameSize(size);
    m_controller->updateKnob();
}

void QZAngleSliderView::keyDown(const Event& event)
{
    const QString keys = event.charactersIgnoringModifiers();
    // When the slider is not editable, or the event carries several characters, every key goes to
    // standard interpretation, so Tab still moves focus.
    if (!m_controller->editable() || keys.size() > 1) {
        interpretKeyEvents({event});
        return;
    }
    if (keys.isEmpty())
        return;
    const char16_t key = keys[0].unicode();
    double step = 0.0;
    // Arrow keys are counted only when they carry the numeric-pad flag.
    if (event.modifierFlags() & NumericPadKeyMask) {
        if (key == FunctionKey::UpArrow || key == FunctionKey::RightArrow)
            step = 1.0;
        else if (key == FunctionKey::DownArrow || key == FunctionKey::LeftArrow)
            step = -1.0;
    } else if (key == FunctionKey::Home && m_controller->angle() != 0.0) {
        // Home steps by minus the angle so that it lands on 0; at 0 it sets no step and the key
        // falls through to interpretKeyEvents.
        step = -m_controller->angle();
    } else if (key == FunctionKey::End) {
        // End turns the slider to the opposite side: from 270 it gives 450, which setAngle wraps
        // to 90.
        step = 180.0;
    } else if (key == FunctionKey::PageUp) {
        step = 10.0;
    } else if (key == FunctionKey::PageDown) {
        step = -10.0;
    }
    if (step == 0.0) {
        interpretKeyEvents({event});
        return;
    }
    m_controller->setAngle(m_controller->angle() + step);
}

void QZAngleSliderView::insertTab(const ActionArgument&)
{
    // Moves focus only when this view is the first responder.
    if (window() && window()->firstResponder() == this)
        window()->selectNextKeyView();
}

void QZAngleSliderView::insertBacktab(const ActionArgument&)
{
    if (window() && window()->firstResponder() == this)
        window()->selectPreviousKeyView();
}
