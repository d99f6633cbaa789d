#include "platform/core/Localization.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/StringTable.h"

#include <QHash>
#include <QReadWriteLock>

#include <atomic>

namespace platform {
namespace {

const QString kLanguageFolder = QStringLiteral("strings/en");

// Read far more often than loaded, from every thread.
struct TableCache {
    QReadWriteLock lock;
    QHash<QString, StringTable> tables;
    // Counts the changes of `tables`, so that threads see when their copy is outdated.
    std::atomic<quint64> generation = 1;
};

// A thread's copy of the loaded tables (sharing their data), taken again after any change:
// the calculations of several threads look up texts for every activity, and a lock that all of
// them took on every lookup would keep them waiting on one another.
struct ThreadTables {
    quint64 generation = 0;
    QHash<QString, StringTable> tables;
};

TableCache& cache()
{
    static TableCache instance;
    return instance;
}

// Loads a table on first use; a missing table stays empty so every key shows itself.
const StringTable& tableNamed(TableCache& c, const QString& name)
{
    const auto it = c.tables.constFind(name);
    if (it != c.tables.constEnd())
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
    const auto inserted = c.tables.insert(name, table);
    c.generation.fetch_add(1, std::memory_order_release);
    return *inserted;
}

} // namespace

QString localizedString(const QString& key, const QString& defaultValue, const QString& table)
{
    TableCache& c = cache();
    const QString& name = table.isEmpty() ? MainStringTable : table;
    const QString& fallback = defaultValue.isEmpty() ? key : defaultValue;
    thread_local ThreadTables own;
    if (own.generation != c.generation.load(std::memory_order_acquire)) {
        QReadLocker lock(&c.lock);
        own.tables = c.tables;
        own.generation = c.generation.load(std::memory_order_relaxed);
    }
    if (const auto it = own.tables.constFind(name); it != own.tables.constEnd())
        return it->value(key, fallback);
    QWriteLocker lock(&c.lock);
    return tableNamed(c, name).value(key, fallback);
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
    TableCache& c = cache();
    QWriteLocker lock(&c.lock);
    c.tables.clear();
    c.generation.fetch_add(1, std::memory_order_release);
}
} // namespace Localization

} // namespace platform
