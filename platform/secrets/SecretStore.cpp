/*
 * Routes each secret request to a backend. run() calls the primary until it reports Unavailable.
 * Then, if a fallback exists, run() sets m_usesFallback, logs once and repeats the same call on
 * the fallback, and every later call goes only to the fallback. The shared store is built lazily
 * on the first shared() call and can be swapped by tests.
 */
#include "platform/secrets/SecretStore.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>

namespace platform {

namespace {

std::shared_ptr<SecretStore>& sharedSlot()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}

std::shared_ptr<SecretStore> makeDefaultStore()
{
    // A non-empty variable gives a store with the file backend alone and no fallback.
    const QString testFolder = qEnvironmentVariable("TARVIK_SECRETS_FOLDER");
    if (!testFolder.isEmpty())
        return std::make_shared<SecretStore>(makeFileSecretBackend(testFolder));
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_shared<SecretStore>(makeKeychainSecretBackend(QStringLiteral("Tarvik")),
                                         makeFileSecretBackend(dataFolder + QStringLiteral("/Secrets")));
}

} // namespace

SecretStore::SecretStore(std::unique_ptr<SecretBackend> primary, std::unique_ptr<SecretBackend> fallback)
    : m_primary(std::move(primary)), m_fallback(std::move(fallback))
{
}

SecretStore::~SecretStore() = default;

SecretStore& SecretStore::shared()
{
    std::shared_ptr<SecretStore>& store = sharedSlot();
    // After setShared(nullptr), the next call builds the default store again.
    if (!store)
        store = makeDefaultStore();
    return *store;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store)
{
    sharedSlot() = std::move(store);
}

template <class Call>
SecretBackend::Result SecretStore::run(const QString& operation, Call&& call)
{
    if (!m_usesFallback) {
        const SecretBackend::Result result = call(*m_primary);
        // Done, NotFound and Failed return at once; Unavailable also returns as it is when there
        // is no fallback.
        if (result != SecretBackend::Result::Unavailable || !m_fallback)
            return result;
        // The switch is never undone, so later calls skip the primary without asking it again.
        m_usesFallback = true;
        logLine(QStringLiteral("Secrets: no secret service answers (%1); secrets are kept in a file readable by the "
                               "user only")
                    .arg(operation));
    }
    return call(*m_fallback);
}

bool SecretStore::storeSecret(const QString& key, const QByteArray& secret)
{
    const auto result = run(QStringLiteral("store"), [&](SecretBackend& backend) { return backend.write(key, secret); });
    if (result != SecretBackend::Result::Done)
        logLine(QStringLiteral("Secrets: could not store the secret %1").arg(key));
    return result == SecretBackend::Result::Done;
}

std::optional<QByteArray> SecretStore::secret(const QString& key)
{
    QByteArray secret;
    const auto result = run(QStringLiteral("read"), [&](SecretBackend& backend) { return backend.read(key, secret); });
    if (result == SecretBackend::Result::Done)
        return secret;
    // NotFound is an ordinary answer and is not logged; every other result is.
    if (result != SecretBackend::Result::NotFound)
        logLine(QStringLiteral("Secrets: could not read the secret %1").arg(key));
    return std::nullopt;
}

bool SecretStore::removeSecret(const QString& key)
{
    const auto result = run(QStringLiteral("remove"), [&](SecretBackend& backend) { return backend.remove(key); });
    // A key that was already absent counts as removed.
    return result == SecretBackend::Result::Done || result == SecretBackend::Result::NotFound;
}

} // namespace platform
