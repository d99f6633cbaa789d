#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/core/Date.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// The typed single-object decoding of framework/common/CoderAdditions.h for the
// model's hot paths: `classList` holds the one expected class and readers keep it
// in a static, so that reading a long track does not build a list per key.
platform::CodedValue decodeModelObject(platform::KeyedUnarchiver& coder, const QStringList& classList,
                                       const QString& key);

// One-class lists of the standard classes the model reads.
const QStringList& numberClassList();
const QStringList& stringClassList();
const QStringList& dateClassList();

// Absent for nil and for an empty text, so that a missing text has one form.
std::optional<QString> decodeOptionalString(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<double> decodeOptionalNumber(platform::KeyedUnarchiver& coder, const QString& key);
std::optional<platform::Date> decodeOptionalDate(platform::KeyedUnarchiver& coder, const QString& key);

// The archive objects of optional values: nil when absent.
platform::CodedValue codedOptional(const std::optional<QString>& text);
platform::CodedValue codedOptional(const std::optional<double>& number);
platform::CodedValue codedOptional(const std::optional<platform::Date>& date);
