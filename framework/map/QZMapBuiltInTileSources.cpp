#include "framework/map/QZMapBuiltInTileSources.h"

#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapURLAnswer.h"
#include "platform/core/Bundle.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

namespace {

// The table is small and read once per process; an entry that fails the checks is left out.
QHash<QString, QVariantMap> loadTileSources(const QString& path)
{
    QHash<QString, QVariantMap> sources;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QZMapLog::line(QStringLiteral("No built-in tile sources"));
        return sources;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.read(QZMapURLAnswer::kMaximumInflatedLength));
    const QJsonObject table = document.object();
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        if (const std::optional<QVariantMap> info = QZMapURLAnswer::parseObject(entry.value().toObject()))
            sources.insert(entry.key(), *info);
        else
            QZMapLog::line(QStringLiteral("Built-in tile source \"%1\" rejected").arg(entry.key()));
    }
    return sources;
}

// Read once per resources folder; retrieval threads of several caches ask at once.
QHash<QString, QVariantMap> tileSources()
{
    static std::mutex mutex;
    static QString loadedPath;
    static bool loaded = false;
    static QHash<QString, QVariantMap> sources;
    const QString path = platform::Bundle::pathForResource(QStringLiteral("tile-sources"), QStringLiteral("json"),
                                                           QStringLiteral("maps"));
    std::lock_guard lock(mutex);
    if (!loaded || path != loadedPath) {
        sources = loadTileSources(path);
        loadedPath = path;
        loaded = true;
    }
    return sources;
}

} // namespace

namespace QZMapBuiltInTileSources {

std::optional<QVariantMap> answerForProvider(const QString& providerName)
{
    const QHash<QString, QVariantMap> sources = tileSources();
    const auto found = sources.constFind(providerName);
    if (found == sources.constEnd())
        return std::nullopt;
    return *found;
}

bool hasSourceForProvider(const QString& providerName)
{
    return tileSources().contains(providerName);
}

} // namespace QZMapBuiltInTileSources
