/*
 * Checks the import state TarvikDataImport. Files are dispatched by digest and format to readers
 * or refused, and errors and known digests are counted in importResult. Line data are decoded, and
 * info dictionaries, markers, heart-rate lists and stored totals are applied to the activity being
 * read, which addImportedActivityWithSplits finishes into data(). Tracks are built either with
 * openTrack, which leaves the current activity open, or from the test reader's text, through
 * importFromURL or importFromData. Readers are swapped for stubs where a test has to see whether,
 * and with what bytes, a reader ran.
 */
#include "src/import/TarvikDataImport.h"

#include "TestTrackReader.h"
#include "framework/common/DataCompression.h"
#include "framework/common/DateParsing.h"
#include "src/import/GarminFitImport.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/WeatherData.h"
#include "support/LogCapture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QUrl writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    // The QFile closes when it goes out of scope, so the contents are on disk before the URL is
    // used.
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    return QUrl::fromLocalFile(file.fileName());
}

// Opens an activity of `points` points, 10 s apart, from kTestTrackStart.
void openTrack(TarvikDataImport& data, int points)
{
    // Each point has heart rate 90, which HeartrateListFillsUpToItsEnd relies on. The activity
    // stays current until addImportedActivityWithSplits finishes it.
    for (int index = 0; index < points; ++index)
        data.importTrackPointWithTimestamp(platform::Date(kTestTrackStart + index * 10), 0, 50 + index * 0.001, 8, 0, {}, {},
                                           {}, TrackPointNumber(qint64(90)), {}, {}, false, false);
}

} // namespace

TEST(TarvikDataImport, FileDispatchCountsKnownDigestsOpenErrorsAndUnknownFormats)
{
    QTemporaryDir dir;
    const QByteArray known = testTrackText(kTestTrackStart, 3, true);
    const QUrl knownUrl = writeFile(dir, QStringLiteral("known.txt"), known);
    const QUrl other = writeFile(dir, QStringLiteral("other.txt"), testTrackText(kTestTrackStart + 5000, 3, true));
    const QUrl binary = writeFile(dir, QStringLiteral("bin.dat"), QByteArray("\xff\xfe\x80 not text", 13));

    TarvikDataImport data(testReaders());
    // The known file's SHA-512 is marked as already imported, so importing it returns false and
    // counts one match. Neither counts as an unknown format.
    data.setExistingFileHashes(QSet<QByteArray>{QCryptographicHash::hash(known, QCryptographicHash::Sha512)});
    EXPECT_FALSE(data.importFromURL(knownUrl));
    EXPECT_EQ(data.importResult().numberOfMatchingFileHashes(), 1);
    EXPECT_TRUE(data.importResult().isEmptyRegardlessOfErrors() == false);
    EXPECT_FALSE(data.importResult().dataInUnknownFormat);
    EXPECT_FALSE(data.importResult().urlsWithUnknownFormat());
    EXPECT_EQ(data.data().countOfActivities(), 0);

    // `other` starts 5000 s later, so its bytes and digest differ. It becomes an activity that
    // records that digest, which is also the current import digest.
    EXPECT_TRUE(data.importFromURL(other));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const auto hashes = data.data().activities().first()->importFileHashes();
    ASSERT_TRUE(hashes);
    EXPECT_TRUE(hashes->contains(*data.currentImportFileHash()));

    // Bytes that no reader accepts are an unknown format, and the URL is listed with the others of
    // its kind.
    EXPECT_FALSE(data.importFromURL(binary));
    EXPECT_TRUE(data.importResult().dataInUnknownFormat);
    EXPECT_EQ(data.importResult().urlsWithUnknownFormat()->size(), 1);

    EXPECT_FALSE(data.importFromURL(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.txt")))));
    EXPECT_TRUE(data.importResult().fileOpenErrors);
    EXPECT_EQ(data.importResult().urlsWithOpenErrors()->size(), 1);
    // A folder can be opened but neither mapped nor read.
    EXPECT_FALSE(data.importFromURL(QUrl::fromLocalFile(dir.path())));
    EXPECT_EQ(data.importResult().urlsWithOpenErrors()->size(), 2);
    // None of the failures added an activity.
    EXPECT_EQ(data.data().countOfActivities(), 1);
}

// A GPX track of more than a mebibyte (points one second apart from `start`), large enough for
// the digest to run beside the parse.
QByteArray largeGPX(double start, int& points)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk><trkseg>\n";
    // Points are added until the text reaches 1200 KiB, and `points` tells the caller how many
    // were written. Points are one second apart, latitude steps by 1e-5, and elevation cycles from
    // 400 to 449.
    for (points = 0; text.size() < 1200 * 1024; ++points) {
        const QString time = GPSTimeStamp(platform::Date(start + points));
        text += "<trkpt lat=\"" + QByteArray::number(47 + points * 1e-5, 'f', 7) + "\" lon=\"8.5\"><ele>" +
                QByteArray::number(400 + points % 50) + "</ele><time>" + time.toLatin1() + "</time></trkpt>\n";
    }
    return text + "</trkseg></trk></gpx>\n";
}

TEST(TarvikDataImport, LargeFilesAreKnownByTheirDigestBeforeAnythingIsRead)
{
    QTemporaryDir dir;
    int knownPoints = 0, newPoints = 0;
    const QByteArray known = largeGPX(kTestTrackStart, knownPoints);
    // Starting 1e6 s later changes every time stamp, so the fresh file's digest differs from the
    // known one.
    const QByteArray fresh = largeGPX(kTestTrackStart + 1e6, newPoints);
    const QUrl knownUrl = writeFile(dir, QStringLiteral("known.gpx"), known);
    const QUrl freshUrl = writeFile(dir, QStringLiteral("fresh.gpx"), fresh);
    // Large enough to be handled like the GPX files, but it is not XML.
    const QUrl textUrl = writeFile(dir, QStringLiteral("text.gpx"), QByteArray(1200 * 1024, 'x'));

    TarvikDataImport data;
    data.setExistingFileHashes(QSet<QByteArray>{QCryptographicHash::hash(known, QCryptographicHash::Sha512)});
    tarvik::test::LogCapture log;
    EXPECT_FALSE(data.importFromURL(knownUrl));
    EXPECT_EQ(data.importResult().numberOfMatchingFileHashes(), 1);
    EXPECT_FALSE(data.importResult().dataInUnknownFormat);
    EXPECT_EQ(data.data().countOfActivities(), 0);
    // An empty log shows that the known file reached no parser.
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();

    EXPECT_TRUE(data.importFromURL(freshUrl));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const auto activity = data.data().activities().first();
    EXPECT_EQ(activity->countOfTrack(), newPoints);
    // The activity holds exactly one digest, the SHA-512 of the whole file.
    EXPECT_EQ(activity->importFileHashes(),
              (QSet<QByteArray>{QCryptographicHash::hash(fresh, QCryptographicHash::Sha512)}));

    // Parsed beside its digest, refused like any other file that is not XML.
    log.lines.clear();
    EXPECT_FALSE(data.importFromURL(textUrl));
    EXPECT_EQ(data.importResult().urlsWithUnknownFormat()->size(), 1);
    // Exactly one XML parse error is logged, so the file was parsed once.
    EXPECT_EQ(log.lines.filter(QStringLiteral("Error in XML document")).size(), 1);
    EXPECT_EQ(data.data().countOfActivities(), 1);
}

// Large files are mapped, not read: one cut shorter by someone else while a reader reads it must
// give an open error and nothing of it, not stop the program, and its digest must not be remembered.
TEST(TarvikDataImport, AFileCutShorterWhileReadIsAnOpenErrorNotACrash)
{
    QTemporaryDir dir;
    // One MiB of 'x'. The stub below is the reader that receives it, as its sum check shows.
    const QByteArray contents(1024 * 1024, 'x');
    const QUrl url = writeFile(dir, QStringLiteral("shrinking.dat"), contents);
    qint64 sumPastTheCut = -1;
    ImportReaders readers;
    // The stub cuts the file to 10 bytes while holding the bytes it was given, then sums
    // everything from 16 KiB on. `sumPastTheCut` starts at -1, so a result of 0 shows both that
    // the stub ran and that the bytes past the cut read as zeros without a crash.
    readers.fit = [&](TarvikDataImport& import, const QByteArray& bytes) {
        QFile(url.toLocalFile()).resize(10);
        sumPastTheCut = 0;
        for (qsizetype index = 16 * 1024; index < bytes.size(); ++index)
            sumPastTheCut += bytes[index];
        openTrack(import, 3);
        import.addImportedActivityWithSplits({}, {}, {});
        return true;
    };
    TarvikDataImport data(readers);
    tarvik::test::LogCapture log;
    // The stub returned true and added an activity, yet the import fails. The change is logged
    // once and counted as an open error, the activity is dropped and the digest is not kept.
    EXPECT_FALSE(data.importFromURL(url));
    EXPECT_EQ(sumPastTheCut, 0);
    EXPECT_EQ(data.data().countOfActivities(), 0);
    EXPECT_TRUE(data.importResult().fileOpenErrors);
    EXPECT_FALSE(data.currentImportFileHash());
    EXPECT_EQ(log.lines.filter(QStringLiteral("changed while it was read")).size(), 1);

    // Whole again, the file is read as any other.
    QFile file(url.toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    sumPastTheCut = -1;
    // The second stub checks that the restored file arrives whole, byte for byte.
    readers.fit = [&](TarvikDataImport& import, const QByteArray& bytes) {
        EXPECT_EQ(bytes, contents);
        openTrack(import, 3);
        import.addImportedActivityWithSplits({}, {}, {});
        return true;
    };
    // A new state is built from the changed readers.
    TarvikDataImport again(readers);
    EXPECT_TRUE(again.importFromURL(url));
    EXPECT_EQ(again.data().countOfActivities(), 1);
    EXPECT_FALSE(again.importResult().fileOpenErrors);
}

TEST(TarvikDataImport, TheSameFileTwiceIsReadTwiceAndTheSecondActivityDropped)
{
    QTemporaryDir dir;
    const QUrl url = writeFile(dir, QStringLiteral("a.txt"), testTrackText(kTestTrackStart, 4, true));
    TarvikDataImport data(testReaders());
    // The first read keeps its activity. The second read's result is not checked, because its
    // activity is expected to be dropped.
    EXPECT_TRUE(data.importFromURL(url));
    data.importFromURL(url);
    EXPECT_EQ(data.data().countOfActivities(), 1);
    // The first import's digest does not count as a known digest, so no match is counted.
    EXPECT_EQ(data.importResult().numberOfMatchingFileHashes(), 0);
    ASSERT_TRUE(data.lastImportActivity());
    // The second read did make an activity, a different one from the stored one.
    EXPECT_NE(data.lastImportActivity(), data.data().activities().first());
}

// A reading state gives its activities the system zone of the moment it was made; a data set
// read directly asks each time.
TEST(TarvikDataImport, NewActivitiesTakeTheSystemZone)
{
    // TZ is saved so that it can be put back as it was, or unset if it was unset, before the
    // checks.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    TarvikDataImport data(testReaders());
    // `state` is made while the zone is Europe/Berlin. `later` is made from `state` under
    // Asia/Tokyo and still gets Berlin.
    const std::unique_ptr<TarvikDataImport> state = data.makeReadingState();
    qputenv("TZ", "Asia/Tokyo");
    const std::unique_ptr<TarvikDataImport> later = state->makeReadingState();
    EXPECT_TRUE(state->importFromData(testTrackText(kTestTrackStart, 2, true)));
    EXPECT_TRUE(later->importFromData(testTrackText(kTestTrackStart, 2, true)));
    // `data` itself was made under Berlin, but its activity gets Tokyo because it asks at import
    // time.
    EXPECT_TRUE(data.importFromData(testTrackText(kTestTrackStart, 2, true)));
    // A trackless activity made by `state` also takes Berlin, which brings `state` to 2
    // activities.
    ASSERT_TRUE(state->addTrackDataLessActivityForDate(platform::Date(kTestTrackStart + 100000), {}, true));
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    ASSERT_EQ(state->data().countOfActivities(), 2);
    for (const TarvikData::ActivityRef& activity : state->data().activities())
        EXPECT_EQ(activity->timeZoneName(), QStringLiteral("Europe/Berlin"));
    ASSERT_EQ(later->data().countOfActivities(), 1);
    EXPECT_EQ(later->data().activities().first()->timeZoneName(), QStringLiteral("Europe/Berlin"));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    EXPECT_EQ(data.data().activities().first()->timeZoneName(), QStringLiteral("Asia/Tokyo"));
}

TEST(TarvikDataImport, AReaderThatFailsHalfWayLeavesNothingBehind)
{
    TarvikDataImport data(testReaders());
    // One finished activity, then an open one, then the failure.
    QByteArray text = testTrackText(kTestTrackStart, 3, true, "END");
    // The point line has no end, so the following FAIL line comes while an activity is still open.
    text += QByteArray::number(kTestTrackStart + 900, 'f', 0) + ",50,8\nFAIL\n";
    // Set before the failing import to show that the stored values are as they were afterwards: 42
    // stays and the calories stay 0.
    data.stored().TCXDistanceMeters = 42;
    // The finished activity is discarded too: no activity remains, the current and last activities
    // are cleared, and the data counts as an unknown format.
    EXPECT_FALSE(data.importFromData(text));
    EXPECT_EQ(data.data().countOfActivities(), 0);
    EXPECT_FALSE(data.currentImportActivity());
    EXPECT_FALSE(data.lastImportActivity());
    EXPECT_EQ(data.stored().TCXDistanceMeters, 42);
    EXPECT_EQ(data.stored().TCXCalories, 0);
    EXPECT_TRUE(data.importResult().dataInUnknownFormat);

    // The next input starts clean.
    EXPECT_TRUE(data.importFromData(testTrackText(kTestTrackStart + 5000, 2, true)));
    ASSERT_EQ(data.data().countOfActivities(), 1);
    EXPECT_EQ(data.data().activities().first()->numberOfTrackPoints(), 2);
}

TEST(TarvikDataImport, LineDecoding)
{
    // Empty lines between text lines are kept as empty strings.
    EXPECT_EQ(TarvikDataImport::linesFromData("a\n\nb"), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(TarvikDataImport::linesFromData("caf\xc3\xa9"), QStringList{QStringLiteral("caf\u00e9")});
    // Every newline character ends a line: CR LF leaves an empty line between, CR alone splits.
    EXPECT_EQ(TarvikDataImport::linesFromData("a\r\nb\rc\xe2\x80\xa8" "d\x0b" "e"),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                           QStringLiteral("e")}));
    // Bytes that are not valid UTF-8, here a lone 0xE9, give no lines at all rather than a partial
    // decode.
    EXPECT_TRUE(TarvikDataImport::linesFromData("caf\xe9").isEmpty());
    EXPECT_TRUE(TarvikDataImport::linesFromData(QByteArray()).isEmpty());
    const QStringList blankFirst{QStringLiteral("  "), QString(), QStringLiteral("x"), QString()};
    // Leading lines that are blank or whitespace are dropped up to the first line with text; the
    // trailing empty line stays.
    EXPECT_EQ(TarvikDataImport::cleanLinesData(blankFirst), (QStringList{QStringLiteral("x"), QString()}));
    const QStringList allBlank{QStringLiteral(" "), QString()};
    // When every line is blank, the list is returned unchanged instead of emptied.
    EXPECT_EQ(TarvikDataImport::cleanLinesData(allBlank), allBlank);
}

TEST(TarvikDataImport, WithoutReadersEverythingIsUnknown)
{
    // With no readers, no text or object is accepted.
    TarvikDataImport data;
    EXPECT_FALSE(data.importFromData(testTrackText(kTestTrackStart, 3, true)));
    EXPECT_TRUE(data.importResult().dataInUnknownFormat);
    EXPECT_FALSE(data.importFromObject(QVariantMap{{QStringLiteral("a"), 1}}));
    EXPECT_FALSE(data.importFromObject(QVariant(42)));
}

TEST(TarvikDataImport, InfoDictionaryTypesAndFlags)
{
    // Each case gives the preset setting, the info dictionary, the type expected and the import
    // flags expected. The activity starts with flags 5, and the expected 1 or 0 shows that the
    // flags are replaced: 1 when a garminFitSport is present, 0 when not.
    struct Case {
        const char* name;
        QVariantMap info;
        bool preset;
        std::optional<QString> typeId;
        quint64 importFlags;
    };
    const QString openWater = QStringLiteral("Open Water Swimming");
    // FIT sport 7 sets Swimming even with the preset off and a different name. An activity-type
    // name is used only with the preset on, and only when it names a known type.
    const std::vector<Case> cases = {
        {"fit swimming wins over the name", {{QStringLiteral("garminFitSport"), 7}, {QStringLiteral("activityType"), openWater}},
         false, QStringLiteral("Swimming"), 1},
        {"suunto swimming", {{kTarvikDataImportActivityInfoIsSuuntoSwimmingKey, true}}, true, QStringLiteral("Swimming"), 0},
        {"preset off", {{QStringLiteral("activityType"), QStringLiteral("Running")}}, false, std::nullopt, 0},
        {"preset on", {{QStringLiteral("activityType"), QStringLiteral("Running")}}, true, QStringLiteral("Running"), 0},
        {"unknown name", {{QStringLiteral("activityType"), QStringLiteral("Underwater Chess")}}, true, std::nullopt, 0},
        {"other fit sport", {{QStringLiteral("garminFitSport"), 1}}, true, std::nullopt, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TarvikDataImport data;
        data.options().useActivityTypePreset = test.preset;
        const qsizetype typeCount = data.activityTypes()->items().size();
        Activity activity;
        activity.setImportFlags(5);
        data.setActivityInfo(test.info, activity);
        EXPECT_EQ(activity.activityTypeId(), test.typeId);
        EXPECT_EQ(activity.importFlags(), test.importFlags);
        // An unknown name adds no activity type.
        EXPECT_EQ(data.activityTypes()->items().size(), typeCount);
    }
}

TEST(TarvikDataImport, InfoDictionaryValues)
{
    TarvikDataImport data;
    Activity activity;
    activity.setDate(platform::Date(100));
    const QByteArray rr("\x10\x02\x20\x03", 4);
    // Both maxHR (170) and maxHeartrate (999) are given, and 170 is kept. The temperature string
    // "21.5" becomes the weather's number. The start time stamp does not replace the date already
    // set.
    data.setActivityInfo({{QStringLiteral("location"), QStringLiteral("Park")},
                          {QStringLiteral("avgHeartrate"), 140},
                          {QStringLiteral("maxHR"), 170},
                          {QStringLiteral("maxHeartrate"), 999},
                          {QStringLiteral("equipment"), QStringLiteral("Shoe")},
                          {QStringLiteral("temperature"), QStringLiteral("21.5")},
                          {QStringLiteral("startTimestamp"), QVariant::fromValue(platform::Date(500))},
                          {QStringLiteral("RRData"), rr},
                          {kTarvikDataImportActivityInfoTotalDurationKey, 3600}},
                         activity);
    EXPECT_EQ(activity.location(), QStringLiteral("Park"));
    EXPECT_EQ(activity.averageHeartrate(), 140);
    EXPECT_EQ(activity.maxHeartrate(), 170);
    EXPECT_EQ(activity.importEquipmentIds(), QStringList{QStringLiteral("Shoe")});
    EXPECT_EQ(activity.weatherData()->temperature(), 21.5);
    EXPECT_EQ(activity.date(), platform::Date(100));
    EXPECT_EQ(activity.rawDuration(), 3600);
    ASSERT_TRUE(activity.compressedRRData());
    // RR data is stored gzip-compressed and inflates back to the same four bytes.
    EXPECT_EQ(gzipInflate(*activity.compressedRRData()), rr);
}

TEST(TarvikDataImport, SplitMarkersWithinTheTrackOnly)
{
    TarvikDataImport data;
    openTrack(data, 4); // points at 0, 10, 20, 30 s
    // Markers are seconds from the start or Dates. -5 lies before the first point and 31 after the
    // last (30 s), so neither marks a point. A split marker marks the first point at or after it.
    data.setTrackMarkers({-5.0, 15.0, QVariant::fromValue(platform::Date(kTestTrackStart + 20)), 31.0}, true, false);
    // With these flags the 30 s marker makes point 3 a forced stop, not a split.
    data.setTrackMarkers({30.0}, false, true);
    const TrackRef track = data.currentImportActivity()->track();
    ASSERT_EQ(track->size(), 4u);
    EXPECT_FALSE((*track)[0].isSplitPoint());
    EXPECT_FALSE((*track)[1].isSplitPoint());
    EXPECT_TRUE((*track)[2].isSplitPoint());
    EXPECT_EQ((*track)[2].timeStampOffset(), 0); // the 20 s marker, as the 15 s one marked it first
    EXPECT_FALSE((*track)[3].isSplitPoint());
    EXPECT_TRUE((*track)[3].isForcedStop());

    TarvikDataImport second;
    openTrack(second, 3);
    second.setTrackMarkers({15.0}, true, false);
    const TrackRef other = second.currentImportActivity()->track();
    EXPECT_TRUE((*other)[2].isSplitPoint());
    // The 15 s marker alone marks the point at 20 s with offset -5, the marker lying 5 s before
    // that point.
    EXPECT_EQ((*other)[2].timeStampOffset(), -5);
    // No point is at 21 s, so there is no index for a split there.
    EXPECT_EQ(second.trackPointIndexForSplit(platform::Date(kTestTrackStart + 21)), -1);
}

TEST(TarvikDataImport, HeartrateListFillsUpToItsEnd)
{
    TarvikDataImport data;
    openTrack(data, 3); // at 0, 10, 20 s, each 90 bpm
    QList<QVariant> perSecond;
    // One value a second from the track start, 120 to 134, covering 0–14 s.
    for (int second = 0; second < 15; ++second)
        perSecond.append(120 + second);
    data.setTrackHeartrate(perSecond);
    const TrackRef track = data.currentImportActivity()->track();
    EXPECT_EQ((*track)[0].heartrate(), TrackPointNumber(qint64(120)));
    EXPECT_EQ((*track)[1].heartrate(), TrackPointNumber(qint64(130)));
    // The point at 20 s lies past the list's last second (14), so it keeps its 90.
    EXPECT_EQ((*track)[2].heartrate(), TrackPointNumber(qint64(90)));
}

TEST(TarvikDataImport, FinishingAppliesTotalsLapsAndInfo)
{
    TarvikDataImport data;
    data.setCurrentImportFileHash(QByteArray(64, 'h'));
    openTrack(data, 3);
    data.stored().TCXTotalTimeSeconds = 25;
    data.stored().TCXDistanceMeters = 200;
    data.stored().TCXCalories = 12;
    data.stored().TCXLapData = {QVariantMap{{QStringLiteral("distance"), 200}}};
    // Finishing applies the stored totals (25 s, 200 m, 12 cal, one lap) and the info notes, and
    // records the 64-byte file hash.
    data.addImportedActivityWithSplits({}, {}, {{QStringLiteral("notes"), QStringLiteral("n")}});
    ASSERT_EQ(data.data().countOfActivities(), 1);
    const auto activity = data.data().activities().first();
    EXPECT_EQ(activity->duration(), 25);
    EXPECT_EQ(activity->distance(), 200);
    EXPECT_EQ(activity->calories(), 12);
    EXPECT_EQ(activity->originalLapData().size(), 1);
    EXPECT_EQ(activity->notes(), QStringLiteral("n"));
    EXPECT_TRUE(activity->importHash());
    EXPECT_TRUE(activity->importFileHashes()->contains(QByteArray(64, 'h')));
    EXPECT_EQ(data.lastImportActivity(), activity);
    // The finished activity becomes the last one and no activity stays current.
    EXPECT_FALSE(data.currentImportActivity());

    data.resetTCXStoredProperties();
    data.kept().TCXStartDate = platform::Date(1);
    data.resetTCXStoredProperties();
    // resetTCXStoredProperties clears `stored`, which empties the laps and sets garminFitSport
    // back to 1, but leaves `kept` alone, so the start date set between the two calls survives.
    EXPECT_EQ(data.kept().TCXStartDate, platform::Date(1));
    EXPECT_TRUE(data.stored().TCXLapData.isEmpty());
    EXPECT_EQ(data.stored().garminFitSport, 1);
}

TEST(TarvikDataImport, TracklessActivityNeedsADurationUnlessIgnored)
{
    TarvikDataImport data;
    // With no duration and the duration check not ignored, the activity is refused. Without a date
    // it is refused even when the check is ignored.
    EXPECT_FALSE(data.addTrackDataLessActivityForDate(platform::Date(kTestTrackStart), {}, false));
    EXPECT_FALSE(data.addTrackDataLessActivityForDate(std::nullopt, {}, true));
    data.stored().TCXDistanceMeters = -4;
    data.stored().TCXCalories = 50;
    const auto built = data.addTrackDataLessActivityForDate(platform::Date(kTestTrackStart), {}, true);
    ASSERT_TRUE(built);
    // The stored distance of -4 becomes 0, while the calories of 50 are kept.
    EXPECT_EQ(built->distance(), 0);
    EXPECT_EQ(built->calories(), 50);
    EXPECT_EQ(data.data().countOfActivities(), 1);

    data.stored().TCXTotalTimeSeconds = 60;
    // A stored total time of 60 s gives a duration, so the check passes. The two lap maps become
    // the original lap data.
    const auto withLaps = data.addTrackDataLessActivityForDate(platform::Date(kTestTrackStart + 9000), {}, false,
                                                               QVariantList{QVariantMap{}, QVariantMap{}});
    ASSERT_TRUE(withLaps);
    EXPECT_EQ(withLaps->originalLapData().size(), 2);
    EXPECT_EQ(withLaps->rawDuration(), 60);
}

TEST(TarvikDataImport, SplitsByTimeWindow)
{
    const platform::Date start(kTestTrackStart);
    // A point at 11 s falls within the window after a 10 s split, and one at 11.5 s does not.
    EXPECT_TRUE(TarvikDataImport::trackPointTimeIsOnSplit(platform::Date(kTestTrackStart + 11), start, {10.0}));
    EXPECT_FALSE(TarvikDataImport::trackPointTimeIsOnSplit(platform::Date(kTestTrackStart + 11.5), start, {10.0}));
    // A Date split at 30 s matches a point at 29 s, so the window also reaches before the split.
    EXPECT_TRUE(TarvikDataImport::trackPointTimeIsOnSplit(platform::Date(kTestTrackStart + 29), start,
                                                          {QVariant::fromValue(platform::Date(kTestTrackStart + 30))}));
    TarvikDataImport data;
    openTrack(data, 3);
    // The 10 s split marks the point at 10 s, index 1, and not the first point.
    data.setSplits__old({10.0});
    EXPECT_TRUE((*data.currentImportActivity()->track())[1].isSplitPoint());
    EXPECT_FALSE((*data.currentImportActivity()->track())[0].isSplitPoint());
}

TEST(TarvikDataImport, FilesThatCannotBeReadAtAllAreRefusedBeforeAnyReader)
{
    QTemporaryDir dir;
    // A FIT header that claims 1,000 bytes of records in a file of 100.
    QByteArray shortFit(100, '\0');
    // In the FIT header, byte 0 is the header size (14), bytes 4–7 hold the data size
    // little-endian (0x03E8 = 1000) and bytes 8–11 hold ".FIT". The logged 1016 is 14 + 1000 + 2.
    shortFit[0] = 14;
    shortFit[4] = char(0xe8);
    shortFit[5] = char(0x03);
    shortFit.replace(8, 4, ".FIT");
    const QUrl shortFitUrl = writeFile(dir, QStringLiteral("short.fit"), shortFit);
    // Sparse: as large as the limit allows plus one, without taking the disk.
    const QUrl hugeUrl = writeFile(dir, QStringLiteral("huge.gpx"), {});
    // The logged 1073741825 is this size, so the limit is 1073741824 bytes.
    ASSERT_TRUE(QFile(hugeUrl.toLocalFile()).resize(TarvikDataImport::kMaximumFileSize + 1));

    struct Case {
        QUrl url;
        QString logged;
    };
    for (const Case& refused : {Case{shortFitUrl, QStringLiteral("its FIT header claims 1016 bytes, the file holds 100")},
                                Case{hugeUrl, QStringLiteral("is too large to import: 1073741825 bytes")}}) {
        SCOPED_TRACE(refused.url.fileName().toStdString());
        int readerCalls = 0;
        ImportReaders readers = ImportReaders::builtIn();
        // Built-in readers are kept apart from fit and xml, which are replaced by counters. With
        // no prepare step, a count of 0 shows that the refusal came before any reader.
        readers.fit = readers.xml = [&](TarvikDataImport&, const QByteArray&) { return ++readerCalls, false; };
        readers.prepare = nullptr;
        TarvikDataImport data(readers);
        tarvik::test::LogCapture log;
        EXPECT_FALSE(data.importFromURL(refused.url));
        EXPECT_EQ(readerCalls, 0);
        EXPECT_TRUE(data.importResult().fileOpenErrors);
        // A refusal counts as an open error, not as an unknown format, and leaves no digest
        // behind.
        EXPECT_FALSE(data.importResult().dataInUnknownFormat);
        EXPECT_FALSE(data.currentImportFileHash());
        EXPECT_EQ(log.lines.filter(refused.logged).size(), 1);
    }

    // A header that claims no more than the file holds goes on to the readers.
    shortFit[4] = char(84);
    shortFit[5] = 0;
    EXPECT_FALSE(unreadableFitDataReason(shortFit));
    // Bytes that are not FIT at all give no reason either; other readers decide about them.
    EXPECT_FALSE(unreadableFitDataReason(QByteArray("<gpx/>")));
}
