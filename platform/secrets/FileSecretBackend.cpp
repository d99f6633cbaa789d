// The fallback where no Secret Service answers: one JSON file of base64 secrets in a
// folder of the user's own, both closed to everybody else from the moment they exist.
#include "platform/secrets/SecretStore.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace platform {

namespace {

// The folder also needs the owner's execute bit so the owner can enter it.
constexpr QFileDevice::Permissions kUserOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kUserOnlyFolder = kUserOnlyFile | QFileDevice::ExeOwner;

class FileSecretBackend final : public SecretBackend {
public:
    explicit FileSecretBackend(QString folder) : m_folder(std::move(folder)) {}

    Result write(const QString& key, const QByteArray& secret) override
    {
        // Every write rereads the whole file and rewrites it, so other keys already in the file
        // are kept.
        QJsonObject secrets;
        if (!load(secrets))
            return Result::Failed;
        // Secrets are stored as base64 text because JSON strings cannot hold arbitrary bytes.
        secrets.insert(key, QString::fromLatin1(secret.toBase64()));
        return save(secrets);
    }

    Result read(const QString& key, QByteArray& secret) override
    {
        QJsonObject secrets;
        if (!load(secrets))
            return Result::Failed;
        const QJsonValue value = secrets.value(key);
        // A missing key or a value that is not a string both count as NotFound.
        if (!value.isString())
            return Result::NotFound;
        secret = QByteArray::fromBase64(value.toString().toLatin1());
        return Result::Done;
    }

    Result remove(const QString& key) override
    {
        QJsonObject secrets;
        if (!load(secrets))
            return Result::Failed;
        if (!secrets.contains(key))
            return Result::NotFound;
        secrets.remove(key);
        return save(secrets);
    }

private:
    QString path() const { return m_folder + QStringLiteral("/secrets.json"); }

    // An absent file holds nothing; a damaged one is refused rather than overwritten.
    bool load(QJsonObject& secrets) const
    {
        QFile file(path());
        // An absent file yields an empty object, so the first write creates the file and a read
        // reports NotFound.
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        // Returning false here makes write and remove fail, so an unparsable file is kept as it is
        // and never replaced with a smaller set.
        if (!document.isObject()) {
            logLine(QStringLiteral("Secrets: the secrets file %1 is damaged").arg(path()));
            return false;
        }
        secrets = document.object();
        return true;
    }

    Result save(const QJsonObject& secrets) const
    {
        // The folder's permissions are set on each save, whether mkpath created the folder or it
        // already existed.
        if (!QDir().mkpath(m_folder) || !QFile::setPermissions(m_folder, kUserOnlyFolder))
            return Result::Failed;
        QSaveFile file(path());
        // Permissions are set right after opening, before any secret bytes are written.
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kUserOnlyFile))
            return Result::Failed;
        file.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact));
        // QSaveFile replaces the old file only on a successful commit, so a failed save leaves the
        // previous secrets in place.
        return file.commit() ? Result::Done : Result::Failed;
    }

    QString m_folder;
};

} // namespace

std::unique_ptr<SecretBackend> makeFileSecretBackend(const QString& folder)
{
    return std::make_unique<FileSecretBackend>(folder);
}

} // namespace platform
