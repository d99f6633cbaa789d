#pragma once

#include "platform/core/Format.h"

#include <QString>

// User-visible texts are keys looked up in the application's string tables
// (resources/strings/en/<table>.strings). A key without an entry shows itself.
namespace platform {

inline const QString MainStringTable = QStringLiteral("Localizable");

// The text of `key` in the main table.
QString localized(const QString& key);
// The text of `key` in the named table (e.g. "Countries").
QString localizedTable(const QString& key, const QString& table);
// The text of `key`, or `defaultValue` (the key itself when empty) when absent.
QString localizedString(const QString& key, const QString& defaultValue, const QString& table = MainStringTable);

// Looks up a format key and fills it in with the locale's number rules.
template <typename... Args>
QString localizedFormat(const QString& key, const Args&... arguments)
{
    return localizedStringWithFormat(localized(key), arguments...);
}

namespace Localization {
// Forgets loaded tables so the next lookup reads them again (tests that move the resources).
void reloadTables();
// Changes whenever a table is loaded or the tables are forgotten: what keeps translated texts
// compares it to know whether they may have changed.
quint64 tablesGeneration();
} // namespace Localization

} // namespace platform
