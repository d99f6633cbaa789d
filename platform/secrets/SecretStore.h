#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace platform {

// Where secrets live. Every call is synchronous.
class SecretBackend {
public:
    enum class Result { Done, NotFound, Unavailable, Failed };
    virtual ~SecretBackend() = default;
    virtual Result write(const QString& key, const QByteArray& secret) = 0;
    virtual Result read(const QString& key, QByteArray& secret) = 0;
    virtual Result remove(const QString& key) = 0;
};

// The desktop's Secret Service (through QtKeychain) under the service name.
std::unique_ptr<SecretBackend> makeKeychainSecretBackend(const QString& service);
// One file in the folder, created readable and writable by the user only.
std::unique_ptr<SecretBackend> makeFileSecretBackend(const QString& folder);

// Secrets (service tokens, passwords, pairing pass codes) kept out of documents. The
// primary backend serves while it answers; when it is unavailable the store turns to
// its fallback for good, with one log line. Secret values are never logged. Main thread.
class SecretStore {
public:
    SecretStore(std::unique_ptr<SecretBackend> primary, std::unique_ptr<SecretBackend> fallback = nullptr);
    ~SecretStore();

    // The application's store: the Secret Service, falling back to a file in the
    // application's data folder. The variable TARVIK_SECRETS_FOLDER names a folder whose
    // file serves alone (test runs).
    static SecretStore& shared();
    // Replaces the shared store (tests); null restores the default one.
    static void setShared(std::shared_ptr<SecretStore> store);

    bool storeSecret(const QString& key, const QByteArray& secret);
    // None when the key holds nothing or no backend answers.
    std::optional<QByteArray> secret(const QString& key);
    bool removeSecret(const QString& key);

private:
    template <class Call>
    SecretBackend::Result run(const QString& operation, Call&& call);

    std::unique_ptr<SecretBackend> m_primary;
    std::unique_ptr<SecretBackend> m_fallback;
    bool m_usesFallback = false;
};

} // namespace platform
