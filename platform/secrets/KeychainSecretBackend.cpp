// The desktop's Secret Service through QtKeychain. Its jobs finish asynchronously; the
// model asks synchronously, so each call waits for its job in a local event loop.
#include "platform/secrets/SecretStore.h"

#include "platform/core/Log.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// A Secret Service that does not answer within this time counts as absent.
constexpr int kTimeoutMilliseconds = 10000;

// Errors that mean no usable service map to Unavailable, which makes SecretStore switch to its
// fallback; OtherError is counted among them.
SecretBackend::Result resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretBackend::Result::Done;
    case QKeychain::EntryNotFound:
        return SecretBackend::Result::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        return SecretBackend::Result::Unavailable;
    default:
        return SecretBackend::Result::Failed;
    }
}

bool runJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The timer belongs to the loop, so it goes away when the loop is destroyed at the end of this
    // function.
    QTimer::singleShot(kTimeoutMilliseconds, &loop, &QEventLoop::quit);
    job.start();
    // A job that finished during start() has already set the flag, so the loop is skipped;
    // otherwise the loop runs until finished or the timeout quits it.
    if (!finished)
        loop.exec();
    return finished;
}

class KeychainSecretBackend final : public SecretBackend {
public:
    explicit KeychainSecretBackend(QString service) : m_service(std::move(service)) {}

    Result write(const QString& key, const QByteArray& secret) override
    {
        QKeychain::WritePasswordJob job(m_service);
        job.setKey(key);
        job.setBinaryData(secret);
        return finish(job);
    }

    Result read(const QString& key, QByteArray& secret) override
    {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(key);
        const Result result = finish(job);
        if (result == Result::Done)
            secret = job.binaryData();
        return result;
    }

    Result remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(m_service);
        job.setKey(key);
        return finish(job);
    }

private:
    Result finish(QKeychain::Job& job)
    {
        // A timeout is reported as Unavailable, the same as a missing service.
        if (!runJob(job))
            return Result::Unavailable;
        const Result result = resultOf(job);
        // Only the key and the service's error text are logged, never the secret.
        if (result == Result::Unavailable || result == Result::Failed)
            logLine(QStringLiteral("Secrets: the secret service refused %1: %2").arg(job.key(), job.errorString()));
        return result;
    }

    QString m_service;
};

} // namespace

std::unique_ptr<SecretBackend> makeKeychainSecretBackend(const QString& service)
{
    return std::make_unique<KeychainSecretBackend>(service);
}

} // namespace platform
