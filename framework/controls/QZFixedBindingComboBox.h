#pragma once

#include "platform/ui/TextField.h"

// A combo box that can hand its value binding the multiple-values marker for an empty value,
// so that an untouched field bound to several objects does not overwrite them all with "".
class QZFixedBindingComboBox : public platform::TextField {
public:
    using TextField::TextField;

    bool returnMultiValuesMarkerWithEmptyObjectValue() const { return m_returnMarker; }
    void setReturnMultiValuesMarkerWithEmptyObjectValue(bool on) { m_returnMarker = on; }
    // The value, or the marker for null and "" while the option is on (" " stays as it is).
    QVariant objectValue() const { return markedValue(Control::objectValue()); }

protected:
    QVariant editedObjectValue(const QVariant& value) const override { return markedValue(value); }

private:
    QVariant markedValue(const QVariant& value) const;
    bool m_returnMarker = false;
};
