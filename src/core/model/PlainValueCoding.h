#pragma once

#include "platform/archive/CodedValue.h"

#include <QStringList>
#include <QVariant>

// Plain values (imported lap records and the like) in their property-list forms:
// maps, lists, texts, booleans, numbers of every width, dates and bytes. Writer and
// reader agree on each kind; what has no such form is left out with a log line
// rather than written as something the reader would refuse.

// Nil (and a log line naming `key`) for a value that has no archive form; map
// entries and list items without one are left out.
platform::CodedValue codedPlainValue(const QVariant& value, const QString& key);

// The archive classes a plain value may hold, for secure decoding.
const QStringList& plainValueArchiveClasses();

// The value back: dates as platform::Date, integers as qint64 (quint64 above its
// range), reals as double. Nulls and anything else are left out with a log line;
// an invalid QVariant when the value itself is left out.
QVariant plainValueFromCoded(const platform::CodedValue& value, const QString& key);
