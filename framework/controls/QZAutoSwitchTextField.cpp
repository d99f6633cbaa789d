/*
 * Turns the field's border and background on while it is first responder and off afterwards when
 * autoSwitchInterface is set; it starts, and wakes from a nib, without them.
 */
#include "framework/controls/QZAutoSwitchTextField.h"

using namespace platform;

QZAutoSwitchTextField::QZAutoSwitchTextField(const QRectF& frame) : TextField(frame)
{
    setBezeled(false); // the border is the switched one
    setInterface(false);
}

void QZAutoSwitchTextField::setInterface(bool on)
{
    setBordered(on);
    setDrawsBackground(on);
}

void QZAutoSwitchTextField::awakeFromNib()
{
    TextField::awakeFromNib();
    setInterface(false);
}

bool QZAutoSwitchTextField::becomeFirstResponder()
{
    // The look switches before the base call, whatever that call returns.
    if (m_autoSwitchInterface)
        setInterface(true);
    return TextField::becomeFirstResponder();
}

bool QZAutoSwitchTextField::resignFirstResponder()
{
    if (m_autoSwitchInterface)
        setInterface(false);
    return TextField::resignFirstResponder();
}
