/*
 * Points the shared secret store at a file backend inside a temporary folder, and lets a test find
 * and read the secrets file that the backend writes there.
 */
#pragma once

// The shared secret store in a folder of the test's own while it lives.

#include "platform/secrets/SecretStore.h"

#include <QFile>
#include <QTemporaryDir>

class ScopedSecretFolder {
public:
    ScopedSecretFolder()
    {
        platform::SecretStore::setShared(
            std::make_shared<platform::SecretStore>(platform::makeFileSecretBackend(folder.path())));
    }
    // On exit the shared store is cleared to null rather than set back to whatever it was before.
    ~ScopedSecretFolder() { platform::SecretStore::setShared(nullptr); }
    // Copying is deleted, so only one destructor can clear the shared store.
    ScopedSecretFolder(const ScopedSecretFolder&) = delete;
    ScopedSecretFolder& operator=(const ScopedSecretFolder&) = delete;

    QString filePath() const { return folder.filePath(QStringLiteral("secrets.json")); }
    QByteArray fileContents() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are built before the constructor body runs, so folder.path() is ready when the
    // backend is made; QTemporaryDir removes the folder and its files when it is destroyed.
    QTemporaryDir folder;
};
