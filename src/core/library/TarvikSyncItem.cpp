/*
 * Describes one import source of the document: a type number, an active flag and an optional info
 * dictionary. A static table indexed by type supplies each type's localization ending, logo name
 * and capability flags. A type outside the table gets no texts or logo and always requires setup.
 * For every type except local device and user folder, the info goes to the document's secret store
 * once secrets are attached, and the archive only records that it is there. User-folder items keep
 * their folder URLs in the info itself.
 */
#include "src/core/library/TarvikSyncItem.h"

#include "src/core/library/DocumentSecrets.h"

#include "framework/drawing/QZImageCache.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Localization.h"

#include <QIcon>
#include <mutex>

using platform::CodedValue;
using Item = TarvikSyncItem;
using namespace plaincoding;

namespace {

const QString kSyncItemTypeKey = QStringLiteral("type");
const QString kActiveKey = QStringLiteral("active");
const QString kInfoKey = QStringLiteral("info");
// Our own: the info of this source is in the secret store, not here.
const QString kInfoInSecretStoreKey = QStringLiteral("infoInSecretStore");

// One entry per type. ending is appended to a localization prefix, and the flags answer
// requiresAuthentication and supportsResyncEverything.
struct Kind {
    const char* ending;
    const char* logo; // null: the desktop's folder image
    bool requiresAuthentication;
    bool supportsResyncEverything;
};

const Kind* kindOf(int type)
{
    static const Kind kinds[] = {
        {"Local Device", "logo_device", false, false},
        {"Garmin Connect", "logo_garminconnect", true, true},
        {"Suunto Movescount", "logo_movescount", true, true},
        {"Strava", "logo_strava", true, true},
        {"RunKeeper", "logo_runkeeper", true, true},
        {"Map My Fitness", "logo_mapmyfitness", true, true},
        {"Withings", "logo_withings", true, true},
        {"Fitbit", "logo_fitbit", true, true},
        {"User Folder", nullptr, false, false},
        {"Suunto App", "logo_suuntoapp", true, true},
        {"Polar", "logo_polar", true, false},
    };
    // The table is indexed by type number, so its entries must stay in type order; negative or
    // too-large types give null.
    return type >= 0 && type < int(std::size(kinds)) ? &kinds[type] : nullptr;
}

QString secretField(int type)
{
    // One secret field per type number, so type 3 uses syncItem.3 and two items of the same type
    // share a field.
    return QStringLiteral("syncItem.%1").arg(type);
}

} // namespace

const platform::KeyTable& Item::staticKeyTable()
{
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Item>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("type"), &Item::type)
            .property(QStringLiteral("active"), &Item::active, &Item::setActive)
            .property(QStringLiteral("info"), &Item::info, &Item::setInfo)
            .readOnly(QStringLiteral("name"), &Item::name)
            .readOnly(QStringLiteral("purpose"), &Item::purpose)
            .readOnly(QStringLiteral("setupTitle"), &Item::setupTitle)
            .readOnly(QStringLiteral("requiresSetup"), &Item::requiresSetup)
            .readOnly(QStringLiteral("alwaysShowsSetup"), &Item::alwaysShowsSetup)
            .readOnly(QStringLiteral("infoDescription"), &Item::infoDescription)
            .dependsOn(QStringLiteral("requiresSetup"), {QStringLiteral("info")})
            .dependsOn(QStringLiteral("infoDescription"), {QStringLiteral("info")})
            .build();
    return table;
}

Item::TarvikSyncItem(int type, bool active, std::optional<CodedDictionary> info)
    : m_type(type), m_active(active), m_info(std::move(info))
{
}

Item::Ref Item::itemWithType(int type, bool active, std::optional<CodedDictionary> info)
{
    return std::make_shared<Item>(type, active, std::move(info));
}

Item::Ref Item::itemWithURLs(const QList<QUrl>& urls, bool isFileImport,
                             const std::optional<QStringList>& acceptableFileExtensions, bool isTemporaryItem)
{
    QList<CodedValue> coded;
    for (const QUrl& url : urls)
        coded.append(CodedValue(url));
    // The URLs are stored as an array together with the import flag; extensions are added only
    // when given.
    CodedDictionary info{{kTarvikSyncItemURLsInfoKey, CodedValue::array(std::move(coded))},
                         {kTarvikSyncItemIsFileImportInfoKey, CodedValue(isFileImport)}};
    if (acceptableFileExtensions)
        info.insert(kTarvikSyncItemAcceptableFileExtensionsInfoKey, codedStrings(acceptableFileExtensions));
    // Created as an active user-folder item.
    Ref item = itemWithType(TarvikSyncItemTypeUserFolder, true, std::move(info));
    item->m_temporaryItem = isTemporaryItem;
    return item;
}

void Item::setInfo(const std::optional<CodedDictionary>& info)
{
    setAndNotify(m_info, info, QStringLiteral("info"));
    // The notification goes out first, then secret-keeping types copy the new info, a cleared one
    // included, to the secret store.
    if (m_secrets && keepsInfoSecret())
        m_secrets->setDictionary(secretField(m_type), m_info);
}

bool Item::keepsInfoSecret() const
{
    // Only local device and user folder keep their info in the archive.
    return m_type != TarvikSyncItemTypeLocalDevice && m_type != TarvikSyncItemTypeUserFolder;
}

void Item::attachSecrets(std::shared_ptr<const DocumentSecrets> secrets)
{
    m_secrets = std::move(secrets);
    // Nothing moves without secrets or for types that archive their info.
    if (!m_secrets || !keepsInfoSecret())
        return;
    // Info already in memory is written to the store. Otherwise, when the archive said the info is
    // in the store, it is read back from there. The flag is cleared in both cases, so a later
    // attach does not read again.
    if (m_info)
        m_secrets->setDictionary(secretField(m_type), m_info);
    else if (m_infoInSecretStore)
        m_info = m_secrets->dictionary(secretField(m_type));
    m_infoInSecretStore = false;
}

std::optional<QString> Item::text(const char* prefix) const
{
    const Kind* kind = kindOf(m_type);
    if (!kind)
        return std::nullopt;
    // The localization key is the given prefix followed by the table's ending.
    return platform::localized(QString::fromLatin1(prefix) + QString::fromLatin1(kind->ending));
}

std::optional<QString> Item::name() const
{
    return text("OSX:SyncItem:Name:");
}

std::optional<QString> Item::purpose() const
{
    return text("OSX:SyncItem:Purpose:");
}

std::optional<QString> Item::setupTitle() const
{
    return text("OSX:SyncItem:Setup:");
}

platform::Image Item::logo() const
{
    const Kind* kind = kindOf(m_type);
    if (!kind)
        return {};
    // A null logo falls back to the desktop theme's folder icon at 64 by 64, and then to the
    // bundled folder image.
    if (kind->logo)
        return QZImageCache::imageNamed(QString::fromLatin1(kind->logo));
    const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
    if (!folder.isNull())
        return platform::Image::fromBitmap(folder.pixmap(64, 64).toImage());
    return QZImageCache::imageNamed(QStringLiteral("logo_folder"));
}

bool Item::requiresAuthentication() const
{
    const Kind* kind = kindOf(m_type);
    return kind && kind->requiresAuthentication;
}

bool Item::supportsResyncEverything() const
{
    const Kind* kind = kindOf(m_type);
    return kind && kind->supportsResyncEverything;
}

bool Item::requiresSetup() const
{
    // Unknown types always require setup and local device never does. A user folder needs at least
    // one URL, and every other type needs some info.
    if (!kindOf(m_type))
        return true;
    if (m_type == TarvikSyncItemTypeLocalDevice)
        return false;
    if (m_type == TarvikSyncItemTypeUserFolder)
        return urls().isEmpty();
    return !m_info;
}

QList<QUrl> Item::urls() const
{
    QList<QUrl> urls;
    if (!m_info)
        return urls;
    // A non-array value or non-URL entries are skipped, so malformed info gives fewer URLs or
    // none.
    const CodedValue array = m_info->value(kTarvikSyncItemURLsInfoKey);
    if (array.kind() != CodedValue::Kind::Array)
        return urls;
    for (const CodedValue& url : array.items())
        if (url.kind() == CodedValue::Kind::Url)
            urls.append(url.toUrl());
    return urls;
}

std::optional<QString> Item::infoDescription() const
{
    if (m_type != TarvikSyncItemTypeUserFolder)
        return std::nullopt;
    const QList<QUrl> folders = urls();
    if (folders.isEmpty())
        return std::nullopt;
    // Only the first folder is described: a local file as its local path, anything else as its URL
    // path.
    return folders.first().isLocalFile() ? folders.first().toLocalFile() : folders.first().path();
}

void Item::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<Item>(QStringLiteral("TarvikSyncItem"), platform::ArchiveClass::Object,
                                            &Item::decode);
    });
}

void Item::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInt32(m_type, kSyncItemTypeKey);
    coder.encodeBool(m_active, kActiveKey);
    // Secret-keeping types never write their info here. They write the flag only when info exists
    // and secrets are attached; without secrets, their info is not archived at all.
    if (!keepsInfoSecret())
        coder.encodeObject(m_info ? codedDictionary(*m_info) : CodedValue(), kInfoKey);
    else if (m_info && m_secrets)
        coder.encodeBool(true, kInfoInSecretStoreKey);
}

Item::Ref Item::decode(platform::KeyedUnarchiver& coder)
{
    // Info is decoded for every type, so an archive that holds info for a secret-keeping type
    // still loads it into the item.
    Ref item = itemWithType(int(decodeInteger(coder, kSyncItemTypeKey)), decodeBool(coder, kActiveKey),
                            decodeDictionary(coder, QString(), kInfoKey));
    // The flag stays set until attachSecrets reads the info from the store.
    item->m_infoInSecretStore = decodeBool(coder, kInfoInSecretStoreKey);
    return item;
}
