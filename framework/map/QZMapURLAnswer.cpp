/*
 * Turns a service answer into URL information in stages, each giving no value on failure: a size
 * check, Base64 filtering and decoding, capped inflation, JSON parsing, then the key and template
 * checks in parseObject. parseObject also takes answers decoded elsewhere.
 */
#include "framework/map/QZMapURLAnswer.h"

#include "framework/common/DataCompression.h"
#include "framework/map/QZMapURLTemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray base64Alphabet(const QByteArray& text)
{
    // Keeps only Base64 characters, in order, so line breaks or spaces in the body do not make the
    // decoding fail.
    QByteArray kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=')
            kept.append(c);
    }
    return kept;
}

} // namespace

namespace QZMapURLAnswer {

std::optional<QVariantMap> parse(const QByteArray& body)
{
    // The length limit applies to the raw body, before anything is filtered out.
    if (body.size() > kMaximumAnswerLength)
        return std::nullopt;
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(base64Alphabet(body));
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> inflated = gzipInflate(decoded.decoded, kMaximumInflatedLength);
    if (!inflated || inflated->isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*inflated, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return parseObject(document.object());
}

std::optional<QVariantMap> parseObject(const QJsonObject& object)
{
    if (object.isEmpty() || !object.value(QLatin1String("loresURL")).isString()
        || !object.value(QLatin1String("subdomains")).isArray())
        return std::nullopt;

    QStringList subdomains;
    for (const QJsonValue& value : object.value(QLatin1String("subdomains")).toArray()) {
        // One element that is not a string, or not a DNS label, rejects the whole answer.
        if (!value.isString() || !QZMapURLTemplate::isDNSLabel(value.toString()))
            return std::nullopt;
        subdomains.append(value.toString());
    }
    QVariantMap info = object.toVariantMap();
    info.insert(QStringLiteral("subdomains"), subdomains);
    // Both templates take the same path. A missing, non-string or empty value drops the key, so an
    // empty loresURL is removed too. One completed template that fails the check against the
    // subdomains rejects the whole answer.
    for (const QString& key : {QStringLiteral("loresURL"), QStringLiteral("hiresURL")}) {
        const QJsonValue value = object.value(key);
        const QString templateString = value.isString() ? value.toString() : QString();
        if (templateString.isEmpty()) {
            info.remove(key);
            continue;
        }
        const QString completed = QZMapURLTemplate::convertPlaceholderURLStringToFormatURLString(templateString);
        if (!QZMapURLTemplate::isAcceptableTemplate(completed, subdomains))
            return std::nullopt;
        info.insert(key, completed);
    }
    return info;
}

} // namespace QZMapURLAnswer
