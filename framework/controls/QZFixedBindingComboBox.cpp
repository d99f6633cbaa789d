/*
 * With the option on, invalid, null and empty-string values become the multiple-values marker;
 * everything else passes through unchanged.
 */
#include "framework/controls/QZFixedBindingComboBox.h"

#include "platform/ui/SelectionMarker.h"

QVariant QZFixedBindingComboBox::markedValue(const QVariant& value) const
{
    if (!m_returnMarker)
        return value;
    if (!value.isValid() || value.isNull() || (value.metaType() == QMetaType::fromType<QString>() && value.toString().isEmpty()))
        return platform::MultipleValuesMarker;
    return value;
}
