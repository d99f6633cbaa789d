#pragma once

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QUrl>

namespace platform {
class KeyedUnarchiver;
} // namespace platform

class DocumentSecrets;

// Kinds of import source.
enum TarvikSyncItemType : int {
    TarvikSyncItemTypeLocalDevice = 0,
    TarvikSyncItemTypeGarminConnect = 1,
    TarvikSyncItemTypeSuuntoMovescount = 2,
    TarvikSyncItemTypeStrava = 3,
    TarvikSyncItemTypeRunKeeper = 4,
    TarvikSyncItemTypeMapMyFitness = 5,
    TarvikSyncItemTypeWithings = 6,
    TarvikSyncItemTypeFitbit = 7,
    TarvikSyncItemTypeUserFolder = 8,
    TarvikSyncItemTypeSuuntoApp = 9,
    TarvikSyncItemTypePolar = 10,
};

// Keys of a user folder's info.
inline const QString kTarvikSyncItemURLsInfoKey = QStringLiteral("kTarvikSyncItemURLsInfoKey");
inline const QString kTarvikSyncItemIsFileImportInfoKey = QStringLiteral("kTarvikSyncItemIsFileImportInfoKey");
inline const QString kTarvikSyncItemAcceptableFileExtensionsInfoKey =
    QStringLiteral("kTarvikSyncItemAcceptableFileExtensionsInfoKey");

// One import source of a document: its kind, whether it joins when all sources sync, and
// its settings (a service's authorisation, a folder's URLs). A service's authorisation is
// a secret: once the item belongs to a document it lives in the secret store under the
// document's id and the kind, and the archive only says that it is there. Main thread.
class TarvikSyncItem : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikSyncItem>;

    TarvikSyncItem(int type, bool active, std::optional<CodedDictionary> info);
    static Ref itemWithType(int type, bool active, std::optional<CodedDictionary> info);
    // An active user folder over the URLs (extensions only when given).
    static Ref itemWithURLs(const QList<QUrl>& urls, bool isFileImport,
                            const std::optional<QStringList>& acceptableFileExtensions, bool isTemporaryItem);

    int type() const { return m_type; }
    bool active() const { return m_active; }
    void setActive(bool value) { setAndNotify(m_active, value, QStringLiteral("active")); }
    const std::optional<CodedDictionary>& info() const { return m_info; }
    // A service's info is written through to the document's secrets (removed for none).
    void setInfo(const std::optional<CodedDictionary>& info);
    bool temporaryItem() const { return m_temporaryItem; }
    void setTemporaryItem(bool value) { m_temporaryItem = value; }

    // Texts and logo of the kind; none outside the known kinds.
    std::optional<QString> name() const;
    std::optional<QString> purpose() const;
    std::optional<QString> setupTitle() const;
    platform::Image logo() const;
    bool requiresAuthentication() const;
    bool supportsResyncEverything() const;
    bool requiresSetup() const;
    bool alwaysShowsSetup() const { return m_type == TarvikSyncItemTypeUserFolder; }
    bool usesBrowserAuthentication() const { return m_type == TarvikSyncItemTypeFitbit; }
    // The path of a user folder's first URL; none for other kinds.
    std::optional<QString> infoDescription() const;
    // The URLs of a user folder's info.
    QList<QUrl> urls() const;

    // An online service, whose info is an authorisation and therefore secret.
    bool keepsInfoSecret() const;
    // Joins the document's secrets: info read in the clear moves into the store, info
    // kept there is loaded (none when it is gone, so the source asks to be set up again).
    void attachSecrets(std::shared_ptr<const DocumentSecrets> secrets);

    // Archive class "TarvikSyncItem", plain keyed coding. Temporary items are never
    // archived by their list.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikSyncItem"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    std::optional<QString> text(const char* prefix) const;

    int m_type;
    bool m_active;
    std::optional<CodedDictionary> m_info;
    bool m_temporaryItem = false;
    // The archive said the info is in the secret store.
    bool m_infoInSecretStore = false;
    std::shared_ptr<const DocumentSecrets> m_secrets;
};
