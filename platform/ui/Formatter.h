#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// Turns a control's object value into text and typed text back into a value.
class Formatter {
public:
    virtual ~Formatter() = default;
    virtual QString stringForObjectValue(const QVariant& value) const = 0;
    // False, with a reason, when the text does not read as a value.
    virtual bool getObjectValue(QVariant& value, const QString& string, QString* error = nullptr) const = 0;
};

} // namespace platform
