/*
 * Loads the built-in tile-source table from the bundled maps resource, runs each entry through the
 * map-URL answer parser, and answers lookups by provider name. An environment value can move every
 * URL template onto a loopback base, or turn the table off when it is not one. The parsed table is
 * cached in function statics behind a mutex, keyed by the resource path and the base, and is
 * reloaded when either changes.
 */
#include "framework/map/QZMapBuiltInTileSources.h"

#include "framework/common/WebRequest.h"
#include "framework/map/QZMapLog.h"
#include "framework/map/QZMapURLAnswer.h"
#include "platform/core/Bundle.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <mutex>

namespace {

// The base that every template is moved to; empty for none. `off` when the value is set but is
// no loopback base: then nothing of the table is used.
QString hostOverride(bool* off)
{
    const QString value = qEnvironmentVariable(QZMapBuiltInTileSources::kHostOverrideVariable).trimmed();
    *off = !value.isEmpty() && QZMapBuiltInTileSources::reroutedTemplate(QStringLiteral("https://host/"), value).isEmpty();
    return *off ? QString() : value;
}

QJsonObject reroutedEntry(QJsonObject entry, const QString& base)
{
    // Only these two template keys are rewritten; an entry may lack either one.
    for (const QString key : {QStringLiteral("loresURL"), QStringLiteral("hiresURL")}) {
        const QString urlTemplate = entry.value(key).toString();
        if (!urlTemplate.isEmpty())
            entry.insert(key, QZMapBuiltInTileSources::reroutedTemplate(urlTemplate, base));
    }
    return entry;
}

// The table is small and read once per process; an entry that fails the checks is left out.
QHash<QString, QVariantMap> loadTileSources(const QString& path, const QString& base)
{
    QHash<QString, QVariantMap> sources;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QZMapLog::line(QStringLiteral("No built-in tile sources"));
        return sources;
    }
    // The read is capped at the answer parser's length limit. Malformed JSON or a non-object
    // document yields an empty object and so an empty table.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(QZMapURLAnswer::kMaximumInflatedLength));
    const QJsonObject table = document.object();
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        const QJsonObject object = base.isEmpty() ? entry.value().toObject() : reroutedEntry(entry.value().toObject(), base);
        if (const std::optional<QVariantMap> info = QZMapURLAnswer::parseObject(object))
            sources.insert(entry.key(), *info);
        else
            QZMapLog::line(QStringLiteral("Built-in tile source \"%1\" rejected").arg(entry.key()));
    }
    return sources;
}

// Read once per resources folder and override; retrieval threads of several caches ask at once.
QHash<QString, QVariantMap> tileSources()
{
    static std::mutex mutex;
    static QString loadedKey;
    static bool loaded = false;
    static QHash<QString, QVariantMap> sources;
    bool off = false;
    const QString base = hostOverride(&off);
    // When turned off, every provider lookup fails.
    if (off)
        return {};
    const QString path = platform::Bundle::pathForResource(QStringLiteral("tile-sources"), QStringLiteral("json"),
                                                           QStringLiteral("maps"));
    const QString key = path + QLatin1Char('\n') + base;
    std::lock_guard lock(mutex);
    // The check and the reload happen under the lock, so concurrent callers load only once per
    // key.
    if (!loaded || key != loadedKey) {
        sources = loadTileSources(path, base);
        loadedKey = key;
        loaded = true;
    }
    // A copy is returned, so callers use it after the lock is released.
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

QString reroutedTemplate(const QString& urlTemplate, const QString& base)
{
    const QUrl baseURL(base, QUrl::StrictMode);
    const QString scheme = baseURL.scheme().toLower();
    // Only http or https bases on a loopback host, with no query or fragment, are accepted.
    if (!baseURL.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !isLoopbackHost(baseURL.host()) || baseURL.hasQuery() || baseURL.hasFragment())
        return QString();
    const qsizetype authority = urlTemplate.indexOf(QLatin1String("://"));
    // A template without "://" has no host to replace.
    if (authority < 0)
        return QString();
    QString rerouted = baseURL.toString(QUrl::FullyEncoded);
    // Trailing slashes are trimmed so that exactly one separates the base from the template's
    // original host.
    while (rerouted.endsWith(QLatin1Char('/')))
        rerouted.chop(1);
    return rerouted + QLatin1Char('/') + urlTemplate.mid(authority + 3);
}

bool hasSourceForProvider(const QString& providerName)
{
    return tileSources().contains(providerName);
}

} // namespace QZMapBuiltInTileSources
