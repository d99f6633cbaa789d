#include "platform/core/Localization.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/StringTable.h"

#include <QHash>
#include <QReadWriteLock>

namespace platform {
namespace {

const QString kLanguageFolder = QStringLiteral("strings/en");

// Read far more often than loaded, from every thread: lookups share the lock.
struct TableCache {
    QReadWriteLock lock;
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
    return *c.tables.insert(name, table);
}

} // namespace

QString localizedString(const QString& key, const QString& defaultValue, const QString& table)
{
    TableCache& c = cache();
    const QString& name = table.isEmpty() ? MainStringTable : table;
    const QString& fallback = defaultValue.isEmpty() ? key : defaultValue;
    {
        QReadLocker lock(&c.lock);
        const auto it = c.tables.constFind(name);
        if (it != c.tables.constEnd())
            return it->value(key, fallback);
    }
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
}
} // namespace Localization

} // namespace platform
