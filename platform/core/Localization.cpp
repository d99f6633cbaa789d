#include "platform/core/Localization.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/StringTable.h"
#include "platform/core/ThreadCopied.h"

#include <QHash>

namespace platform {
namespace {

const QString kLanguageFolder = QStringLiteral("strings/en");

using Tables = QHash<QString, StringTable>;

// Looked up for every activity by the calculations of several threads, loaded rarely: each
// thread reads its own copy of the loaded tables, so that lookups never wait on one another.
ThreadCopied<Tables>& loadedTables()
{
    static ThreadCopied<Tables> instance;
    return instance;
}

// Loads a table on first use; a missing table stays empty so every key shows itself.
const StringTable& tableNamed(Tables& tables, const QString& name)
{
    const auto it = tables.constFind(name);
    if (it != tables.constEnd())
        return *it;
    StringTable table;
    const QString path = Bundle::pathForResource(name, QStringLiteral("strings"), kLanguageFolder);
    if (path.isEmpty()) {
        logLine(QStringLiteral("String table %1 not found").arg(name));
    } else {
        QString error;
        table = StringTable::load(path, &error);
        if (!error.isEmpty())
            logLine(QStringLiteral("Damaged string table %1").arg(error));
    }
    return *tables.insert(name, table);
}

} // namespace

QString localizedString(const QString& key, const QString& defaultValue, const QString& table)
{
    const QString& name = table.isEmpty() ? MainStringTable : table;
    const QString& fallback = defaultValue.isEmpty() ? key : defaultValue;
    const Tables& own = loadedTables().read();
    if (const auto it = own.constFind(name); it != own.constEnd())
        return it->value(key, fallback);
    return loadedTables().change([&](Tables& tables) { return tableNamed(tables, name).value(key, fallback); });
}

QString localized(const QString& key)
{
    return localizedString(key, QString());
}

QString localizedTable(const QString& key, const QString& table)
{
    return localizedString(key, QString(), table);
}

namespace Localization {
void reloadTables()
{
    loadedTables().change([](Tables& tables) { tables.clear(); });
}

quint64 tablesGeneration()
{
    return loadedTables().generation();
}
} // namespace Localization

} // namespace platform
