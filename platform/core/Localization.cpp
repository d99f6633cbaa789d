#include "platform/core/Localization.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/StringTable.h"

#include <QHash>
#include <QMutex>

namespace platform {
namespace {

const QString kLanguageFolder = QStringLiteral("strings/en");

struct TableCache {
    QMutex mutex;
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
    auto it = c.tables.find(name);
    if (it != c.tables.end())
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
    QMutexLocker lock(&c.mutex);
    return tableNamed(c, table.isEmpty() ? MainStringTable : table).value(key, defaultValue.isEmpty() ? key : defaultValue);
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
    QMutexLocker lock(&c.mutex);
    c.tables.clear();
}
} // namespace Localization

} // namespace platform
