// Answers of the map-URL service, as any server may send them: Base64 of compressed JSON with
// tile templates. Whatever is accepted holds only http or https templates with a host and DNS
// subdomains, and fills in to such URLs.
#include "framework/map/QZMapURLAnswer.h"
#include "framework/map/QZMapURLTemplate.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> info = QZMapURLAnswer::parse(input);
    if (!info)
        return 0;
    const QStringList subdomains = info->value(QStringLiteral("subdomains")).toStringList();
    for (const QString& subdomain : subdomains)
        if (!QZMapURLTemplate::isDNSLabel(subdomain))
            std::abort();
    for (const char* key : {"loresURL", "hiresURL"}) {
        const QString templateString = info->value(QString::fromLatin1(key)).toString();
        if (templateString.isEmpty())
            continue;
        const QUrl url(QZMapURLTemplate::fillTemplate(templateString, subdomains.value(0), 3, 5, 2));
        if (url.host().isEmpty() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            std::abort();
    }
    return 0;
}
