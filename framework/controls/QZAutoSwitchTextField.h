#pragma once

#include "platform/ui/TextField.h"

// A field that looks like a plain label and shows its border and background only while it is
// being edited (when autoSwitchInterface is on).
class QZAutoSwitchTextField : public platform::TextField {
public:
    explicit QZAutoSwitchTextField(const QRectF& frame = QRectF());

    bool autoSwitchInterface() const { return m_autoSwitchInterface; }
    void setAutoSwitchInterface(bool on) { m_autoSwitchInterface = on; }
    // Border and background on or off.
    void setInterface(bool on);
    void awakeFromNib() override;
    bool acceptsFirstResponder() const override { return isEditable() && isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

private:
    bool m_autoSwitchInterface = false;
};
