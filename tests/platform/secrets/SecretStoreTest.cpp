/*
 * Exercises SecretStore over a file backend, and over a keychain backend with the file as
 * fallback. It checks that arbitrary bytes round-trip, that files are readable by the user only,
 * that a damaged file is refused, that a fallback is logged once and that no secret value reaches
 * the log. Each test makes its own temporary folder, so no two stores share a file.
 */
#include "platform/secrets/SecretStore.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::SecretBackend;
using platform::SecretStore;

namespace {

// A backend that is never there.
class AbsentBackend : public SecretBackend {
public:
    // Every operation reports Unavailable, which is what sends the store in the fallback test on
    // to its second backend.
    Result write(const QString&, const QByteArray&) override { return Result::Unavailable; }
    Result read(const QString&, QByteArray&) override { return Result::Unavailable; }
    Result remove(const QString&) override { return Result::Unavailable; }
};

} // namespace

TEST(SecretStore, FileKeepsSecretsReadableByTheUserOnly)
{
    QTemporaryDir folder;
    const QString secretsFolder = folder.filePath(QStringLiteral("Secrets"));
    SecretStore store(platform::makeFileSecretBackend(secretsFolder));
    EXPECT_FALSE(store.secret(QStringLiteral("doc/token")));
    // The value holds an embedded NUL and an explicit length of 12, so the read-back comparison
    // shows that the bytes after the NUL survive.
    ASSERT_TRUE(store.storeSecret(QStringLiteral("doc/token"), QByteArray("s3cret\0bytes", 12)));
    EXPECT_EQ(store.secret(QStringLiteral("doc/token")), QByteArray("s3cret\0bytes", 12));

    const QFileInfo file(secretsFolder + QStringLiteral("/secrets.json"));
    // Masking with 0x0777 keeps Qt's user, group and other permission flags and drops the owner
    // flags, so the comparison demands that group and other have no access at all; the folder must
    // also be searchable by the user.
    EXPECT_EQ(file.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(secretsFolder).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    EXPECT_TRUE(store.removeSecret(QStringLiteral("doc/token")));
    EXPECT_FALSE(store.secret(QStringLiteral("doc/token")));
    // Removing a key that is already gone still reports success.
    EXPECT_TRUE(store.removeSecret(QStringLiteral("doc/token")));
}

TEST(SecretStore, ADamagedFileIsRefusedAndLeftAlone)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("secrets.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    SecretStore store(platform::makeFileSecretBackend(folder.path()));
    tarvik::test::LogCapture log;
    // Unparsable content makes both writing and reading fail instead of overwriting the file;
    // reopening the file afterwards shows its bytes unchanged.
    EXPECT_FALSE(store.storeSecret(QStringLiteral("k"), "v"));
    EXPECT_FALSE(store.secret(QStringLiteral("k")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{not json");
}

TEST(SecretStore, FallsBackOnceWhenNoServiceAnswersAndNeverLogsSecrets)
{
    QTemporaryDir folder;
    SecretStore store(std::make_unique<AbsentBackend>(), platform::makeFileSecretBackend(folder.path()));
    tarvik::test::LogCapture log;
    ASSERT_TRUE(store.storeSecret(QStringLiteral("doc/a"), "value-one"));
    ASSERT_TRUE(store.storeSecret(QStringLiteral("doc/b"), "value-two"));
    EXPECT_EQ(store.secret(QStringLiteral("doc/a")), QByteArray("value-one"));
    // Three operations went through the fallback, yet exactly one line was logged, and the joined
    // log must not contain either stored value.
    EXPECT_EQ(log.lines.size(), 1);
    EXPECT_FALSE(log.lines.join('\n').contains("value-"));
}

// Runs only under run_with_keyring.sh, which starts the Secret Service.
TEST(SecretStoreKeyring, StoresReadsAndRemovesInTheSecretService)
{
    // Without this variable no private keyring is running, so the test skips instead of touching a
    // real one.
    if (qEnvironmentVariableIsEmpty("TARVIK_KEYRING_BUS"))
        GTEST_SKIP() << "no private keyring (run_with_keyring.sh starts one)";
    QTemporaryDir folder;
    SecretStore store(platform::makeKeychainSecretBackend(QStringLiteral("TarvikTest")),
                      platform::makeFileSecretBackend(folder.path()));
    tarvik::test::LogCapture log;
    ASSERT_TRUE(store.storeSecret(QStringLiteral("doc/passcodes"), "pass-code-bytes"));
    EXPECT_EQ(store.secret(QStringLiteral("doc/passcodes")), QByteArray("pass-code-bytes"));
    EXPECT_TRUE(store.removeSecret(QStringLiteral("doc/passcodes")));
    EXPECT_FALSE(store.secret(QStringLiteral("doc/passcodes")));
    // The Secret Service served: nothing went to the file.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("secrets.json"))));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}
