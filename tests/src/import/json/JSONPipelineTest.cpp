/*
 * Runs whole JSON fixtures through the import in two ways. The first test rewrites each fixture's
 * values, either swapping numbers and texts or making every number huge. It requires the import to
 * end with no current activity, to add nothing when it refuses, and to drop the texts that became
 * numbers. The second test writes each fixture to a temporary file and imports it by URL. It then
 * compares the dump with an import of the same bytes given as a map on another thread.
 */
#include "tests/src/import/json/JSONTestSupport.h"
#include "tests/src/import/xml/ImportDump.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik::test;

namespace {

// The fixtures the first test rewrites; each must parse to a non-empty object, which the test
// asserts before using it.
const char* const kJSONFixtures[] = {"nikeplus-service.json", "nikeplus-activity.json", "strava.json",
                                     "garminconnect.json",    "garminconnect-pool-swim.json", "runkeeper.json"};

// Every value below the wrapper with the other kind: numbers become texts, texts and
// booleans numbers.
QJsonValue withOtherKinds(const QJsonValue& value)
{
    // Objects and arrays are copied, rewritten member by member and returned, so the recursion
    // reaches every leaf; nulls fall through unchanged.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withOtherKinds(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = withOtherKinds(*it);
        return array;
    }
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isString() || value.isBool())
        return 1;
    return value;
}

// Every number made huge.
QJsonValue withHugeNumbers(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withHugeNumbers(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = withHugeNumbers(*it);
        return array;
    }
    // Every number, including times, counts and coordinates, becomes -1.5e300; strings, booleans
    // and nulls stay as they are.
    return value.isDouble() ? QJsonValue(-1.5e300) : value;
}

} // namespace

TEST(JSONImportPipeline, ValuesOfTheOtherKindOrHugeNumbersAreAbsentNeverACrash)
{
    for (const char* name : kJSONFixtures) {
        for (const bool huge : {false, true}) {
            SCOPED_TRACE(std::string(name) + (huge ? " huge" : " other kinds"));
            const QJsonObject root = jsonFixtureObject(QString::fromLatin1(name));
            ASSERT_FALSE(root.isEmpty());
            QJsonObject changed;
            // Only the values below each top-level key change; the key stays, so the importer
            // still sees which service wrapper it has.
            for (auto it = root.begin(); it != root.end(); ++it)
                changed.insert(it.key(), huge ? withHugeNumbers(it.value()) : withOtherKinds(it.value()));
            auto data = jsonOnlyImport();
            const bool taken = data->importFromData(QJsonDocument(changed).toJson());
            // No activity may remain open as the current one once the import returns, whether it
            // was taken or not.
            EXPECT_EQ(data->currentImportActivity(), nullptr);
            if (!taken) {
                EXPECT_EQ(data->data().countOfActivities(), 0);
                EXPECT_EQ(data->data().athlete()->countOfWeightHistory(), 0);
            }
            for (const auto& activity : data->data().activities()) {
                // Huge numbers leave the texts untouched, so notes and location may be present
                // there.
                if (huge)
                    continue;
                // Texts that became numbers are absent.
                EXPECT_FALSE(activity->notes());
                EXPECT_FALSE(activity->location());
            }
        }
    }
}

TEST(JSONImportPipeline, FilesAndDownloadedMapsGiveTheSameActivities)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Padded past a mebibyte, a file is parsed while its digest is computed.
    for (const auto& [name, padding] : {std::pair{"nikeplus-service.json", 0}, {"nikeplus-activity.json", 0},
                                        {"strava.json", 0}, {"garminconnect.json", 0},
                                        {"garminconnect-pool-swim.json", 0}, {"runkeeper.json", 0},
                                        {"strava.json", 1 << 20}, {"garminconnect.json", 1 << 20}}) {
        SCOPED_TRACE(std::string(name) + " padded " + std::to_string(padding));
        // A padding of 1 << 20 adds 1048576 trailing spaces, which keep the JSON valid.
        const QByteArray bytes = jsonFixture(QString::fromLatin1(name)) + QByteArray(padding, ' ');
        // The padding in the file name keeps the padded strava.json and garminconnect.json files
        // apart from the unpadded ones.
        const QString path = folder.filePath(QString::number(padding) + QString::fromLatin1(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        TarvikDataImport fromFile;
        ASSERT_TRUE(fromFile.importFromURL(QUrl::fromLocalFile(path)));
        // Downloads arrive as maps on the download thread.
        TarvikDataImport fromMap;
        bool taken = false;
        // The map import runs on its own std::thread, and join() finishes before taken is read, so
        // the write to taken is visible to the assertion.
        std::thread download([&] { taken = fromMap.importFromObject(QJsonDocument::fromJson(bytes).object().toVariantMap()); });
        download.join();
        ASSERT_TRUE(taken);
        // A file's activities carry its digest, a download's none.
        for (const auto& activity : fromFile.data().activities())
            activity->setImportFileHashes(std::nullopt);
        EXPECT_EQ(importDump(fromFile).toStdString(), importDump(fromMap).toStdString());
        // Each fixture must yield at least one activity or weight record, so an empty dump on both
        // sides cannot pass.
        EXPECT_GT(fromFile.data().countOfActivities() + fromFile.data().athlete()->countOfWeightHistory(), 0);
    }
}
