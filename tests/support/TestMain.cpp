#include "platform/core/UserPlaces.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test binary gets a QApplication, offscreen unless the caller chose otherwise,
// so that queues, timers and drawing have the objects they need.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The shared user defaults of a test run live in a fresh folder, never in the user's own.
    // The folder outlives the application, which writes what is still pending as it goes.
    QTemporaryDir defaultsFolder;
    QApplication app(argc, argv);
    qputenv("TARVIK_USER_DEFAULTS", defaultsFolder.filePath(QStringLiteral("Tarvik.plist")).toLocal8Bit());
    // Secrets likewise, never in the user's keyring.
    qputenv("TARVIK_SECRETS_FOLDER", defaultsFolder.filePath(QStringLiteral("Secrets")).toLocal8Bit());
    // Document drafts likewise, never in the user's data folder.
    qputenv("TARVIK_DRAFTS_FOLDER", defaultsFolder.filePath(QStringLiteral("Drafts")).toLocal8Bit());
    // Cached files (map tiles) likewise, never in the user's cache folder.
    platform::UserPlaces::overrideCachesPath(defaultsFolder.filePath(QStringLiteral("Caches")));
    // Built-in map tiles never come from the open tile hosts: off unless the caller names a
    // loopback server (children such as the screenshot harness inherit it).
    if (qEnvironmentVariableIsEmpty("TARVIK_TILE_HOST_OVERRIDE"))
        qputenv("TARVIK_TILE_HOST_OVERRIDE", "off");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
