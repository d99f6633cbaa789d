#include "src/import/json/JSONImport.h"
#include "src/import/xml/XMLImport.h"

#include "framework/common/ServiceJSONKeys.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/json/JSONValues.h"
#include "src/import/suunto/SuuntoImport.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QUtf8StringView>

namespace JSONImport {

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Only an object at the top level is worth parsing here.
bool startsLikeJSONObject(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r')
            continue;
        return byte == '{';
    }
    return false;
}

bool importParsedDocument(TarvikDataImport& data, const QJsonDocument& document, const QJsonParseError& error)
{
    // The start and the stored totals are cleared whether or not the text parsed.
    data.kept().TCXStartDate.reset();
    data.resetTCXStoredProperties();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    return importJSONDictionary(data, document.object());
}

struct ParsedJSON {
    QJsonDocument document;
    QJsonParseError error{};
};

// Qt hands out a string that begins with a byte-order mark without it, but looks keys up with it:
// such a key reads as "RunKeeper" and is not found as one. A document rebuilt from what it hands
// out looks keys up as they read, as a downloaded map does.
QJsonDocument withKeysAsTheyRead(const QJsonDocument& document, const QByteArray& text)
{
    if (!document.isObject() || !text.contains(kByteOrderMark))
        return document;
    return QJsonDocument(QJsonObject::fromVariantMap(document.object().toVariantMap()));
}

} // namespace

std::shared_ptr<void> parseJSONData(const QByteArray& bytes)
{
    // Text whose top level is no object is refused without parsing it (a CSV file comes here
    // before the line readers); a top-level array would be refused after parsing too.
    // A byte-order mark, which some editors write, is no part of the text.
    const QByteArray text = bytes.startsWith(kByteOrderMark) ? bytes.sliced(3) : bytes;
    if (!startsLikeJSONObject(text) || !QUtf8StringView(text).isValidUtf8())
        return nullptr;
    auto parsed = std::make_shared<ParsedJSON>();
    parsed->document = withKeysAsTheyRead(QJsonDocument::fromJson(text, &parsed->error), text);
    return parsed;
}

bool importJSONData(TarvikDataImport& data, const QByteArray& bytes)
{
    // A large file was parsed while its digest was computed (the import's preparer gives JSON
    // texts to parseJSONData); others are parsed here.
    std::shared_ptr<void> prepared = XMLImport::isJSONText(bytes) ? data.takePreparedData(bytes) : nullptr;
    if (!prepared)
        prepared = parseJSONData(bytes);
    if (!prepared)
        return false;
    const auto& parsed = *static_cast<const ParsedJSON*>(prepared.get());
    return importParsedDocument(data, parsed.document, parsed.error);
}

bool importJSONString(TarvikDataImport& data, const QString& text)
{
    QJsonParseError error;
    const QByteArray bytes = text.toUtf8();
    const QJsonDocument document = withKeysAsTheyRead(QJsonDocument::fromJson(bytes, &error), bytes);
    return importParsedDocument(data, document, error);
}

bool importJSONMap(TarvikDataImport& data, const QVariantMap& map)
{
    return importJSONDictionary(data, QJsonObject::fromVariantMap(map));
}

bool importJSONDictionary(TarvikDataImport& data, const QJsonObject& root)
{
    if (const auto wrapper = object(root, kQZGarminConnectRootJSONObjectName))
        if (importGarminConnectJSON(data, *wrapper))
            return true;
    if (const auto wrapper = object(root, kQZRunKeeperRootJSONObjectName))
        if (importRunKeeperJSON(data, *wrapper))
            return true;
    if (const auto wrapper = object(root, kQZStravaRootJSONObjectName))
        if (importStravaJSON(data, *wrapper))
            return true;
    if (const auto wrapper = object(root, kQZSuuntoMovescountRootJSONObjectName))
        if (const auto activities = array(*wrapper, kQZSuuntoMovescountActivitiesJSONObjectName))
            if (SuuntoImport::importSuuntoMovescountJSONActivities(
                    data, *activities, SuuntoImport::timeZoneForSuuntoMovescountJSONData(*wrapper)))
                return true;
    if (const auto activity = object(root, QLatin1String("activity")))
        if (importNikePlusActivityJSON(data, *activity))
            return true;
    if (const auto service = object(root, QLatin1String("plusService")))
        if (importNikePlusServiceJSON(data, *service))
            return true;
    return false;
}

} // namespace JSONImport
