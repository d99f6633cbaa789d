/*
 * Keeps one document's dictionaries in the secret store under documentID/field. setDictionary
 * archives the dictionary under the root key "secret" and stores the bytes. dictionary reads the
 * bytes back and decodes them, logging and returning none when they cannot be read.
 */
#include "src/core/library/DocumentSecrets.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/secrets/SecretStore.h"

namespace {

const QString kSecretsRootKey = QStringLiteral("secret");

} // namespace

DocumentSecrets::DocumentSecrets(QString documentID, platform::SecretStore* store)
    : m_documentID(std::move(documentID)), m_store(store)
{
}

platform::SecretStore& DocumentSecrets::store() const
{
    return m_store ? *m_store : platform::SecretStore::shared();
}

void DocumentSecrets::setDictionary(const QString& field, const std::optional<CodedDictionary>& value) const
{
    // None deletes the entry rather than storing an empty archive.
    if (!value) {
        store().removeSecret(key(field));
        return;
    }
    platform::KeyedArchiver archiver(false);
    archiver.encodeObject(plaincoding::codedDictionary(*value), kSecretsRootKey);
    archiver.finishEncoding();
    store().storeSecret(key(field), archiver.encodedData());
}

std::optional<CodedDictionary> DocumentSecrets::dictionary(const QString& field) const
{
    const std::optional<QByteArray> data = store().secret(key(field));
    // A missing entry returns none without logging.
    if (!data)
        return std::nullopt;
    const std::unique_ptr<platform::KeyedUnarchiver> coder = platform::KeyedUnarchiver::create(*data, nullptr, false);
    if (coder) {
        // A decoder exception is caught, so an unreadable entry is logged and treated like a
        // missing one instead of reaching the caller.
        try {
            if (std::optional<CodedDictionary> entries = plaincoding::decodeDictionary(*coder, QString(), kSecretsRootKey))
                return entries;
        } catch (const platform::Exception&) {
        }
    }
    platform::logLine(QStringLiteral("Secrets: the stored %1 is unreadable").arg(field));
    return std::nullopt;
}
