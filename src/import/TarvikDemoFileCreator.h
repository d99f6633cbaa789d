#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Makes the two demo workouts: fills recent dates into the bundled TCX templates and writes them
// into the user's private temporary folder, ready to import like any file.
class TarvikDemoFileCreator {
public:
    // "demo1" dated one day before `now`, "demo2" two days before (days of `now`'s own zone);
    // empty when either file could not be made.
    static QList<QUrl> demoFileURLs(const QDateTime& now = QDateTime::currentDateTime());
    static std::optional<QUrl> createDemoActivityFromTCXSource(const QString& name, const QDateTime& date);
    // The file name in the private temporary folder; none when no such folder can be had.
    static std::optional<QUrl> tempDataFileURLForURL(const QUrl& url);
    static bool makeDemoFile(const QUrl& output, const QUrl& templateURL, const QDateTime& date);
    // A folder only this user can write: $XDG_RUNTIME_DIR/tarvik, else /tmp/tarvik-<uid>, mode 0700;
    // refused when it exists with another owner or others can write it. Empty when refused.
    static QString privateTemporaryFolder();
};
