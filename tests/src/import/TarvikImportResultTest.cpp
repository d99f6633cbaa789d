/*
 * Checks TarvikImportResult through its public methods: merging with addResult, emptiness and
 * reset, and the message texts built from its counters and flags. Results come from resultWith or
 * default construction and are compared against fixed counts and strings. The message tests read
 * messageTitle, messageDetails and messageIsWarning after prepareImportResultMessage has filled
 * them.
 */
#include "src/import/TarvikImportResult.h"

#include <gtest/gtest.h>

namespace {

// Sets only the five counters, in the order imported, existing, updated, log entries, matching
// hashes; flags, URL lists and message fields keep their defaults.
TarvikImportResult resultWith(qint64 imported, qint64 existing, qint64 updated, qint64 logEntries, qint64 hashes)
{
    TarvikImportResult result;
    result.increaseNumberOfImportedActivitiesBy(imported);
    result.increaseNumberOfExistingActivitiesBy(existing);
    result.increaseNumberOfUpdatedActivitiesBy(updated);
    result.increaseNumberOfImportedAthleteLogEntriesBy(logEntries);
    result.increaseNumberOfMatchingFileHashesBy(hashes);
    return result;
}

} // namespace

TEST(TarvikImportResult, AddResultSumsCountersOrsFlagsAndAppendsListsButNotTheMessage)
{
    // The copy taken before the merge lets the equality check prove that adding a default result
    // changes nothing.
    TarvikImportResult total = resultWith(1, 0, 0, 0, 0);
    const TarvikImportResult before = total;
    total.addResult(TarvikImportResult());
    EXPECT_EQ(total, before);

    TarvikImportResult flagOnly;
    flagOnly.fileOpenErrors = true;
    // A flag alone, with zero counters: the flag is ORed into total while the imported count stays
    // at 1.
    total.addResult(flagOnly);
    EXPECT_TRUE(total.fileOpenErrors);
    EXPECT_EQ(total.numberOfImportedActivities(), 1);

    TarvikImportResult other = resultWith(2, 3, 1, 4, 5);
    other.addOpenErrorURL(QUrl::fromLocalFile(QStringLiteral("/a.fit")));
    other.messageTitle = QStringLiteral("title");
    // Adding 2, 3, 1, 4, 5 onto 1, 0, 0, 0, 0 gives 3, 3, 1, 4, 5. The URL is appended to a list
    // total did not have yet, and the title of other must not reach total.
    total.addResult(other);
    EXPECT_EQ(total.numberOfImportedActivities(), 3);
    EXPECT_EQ(total.numberOfExistingActivities(), 3);
    EXPECT_EQ(total.numberOfUpdatedActivities(), 1);
    EXPECT_EQ(total.numberOfImportedAthleteLogEntries(), 4);
    EXPECT_EQ(total.numberOfMatchingFileHashes(), 5);
    ASSERT_TRUE(total.urlsWithOpenErrors());
    EXPECT_EQ(total.urlsWithOpenErrors()->size(), 1);
    EXPECT_FALSE(total.messageTitle);
}

TEST(TarvikImportResult, EmptinessListsAndReset)
{
    TarvikImportResult result;
    EXPECT_FALSE(result.urlsWithUnknownFormat());
    EXPECT_FALSE(TarvikImportResult::filesListFromArray(result.urlsWithUnknownFormat()));
    result.addUnknownFormatURL(QUrl::fromLocalFile(QStringLiteral("/x/a.txt")));
    result.addUnknownFormatURL(QUrl::fromLocalFile(QStringLiteral("/x/b.txt")));
    // Unknown-format URLs make isEmpty false but leave isEmptyRegardlessOfErrors true, so the two
    // checks differ exactly by the error lists.
    EXPECT_FALSE(result.isEmpty());
    EXPECT_TRUE(result.isEmptyRegardlessOfErrors());
    EXPECT_EQ(result.filesWithUnknownFormatDescription(), QStringLiteral("/x/a.txt\n/x/b.txt"));

    result.messageTitle = QStringLiteral("kept");
    result.dataInUnknownFormat = true;
    result.increaseNumberOfImportedActivitiesBy(2);
    // reset clears the count of 2, the flag and the URL list, but keeps the title set before it.
    result.reset();
    EXPECT_TRUE(result.isEmpty());
    EXPECT_FALSE(result.dataInUnknownFormat);
    EXPECT_EQ(result.messageTitle, QStringLiteral("kept"));
}

TEST(TarvikImportResult, PluralTextUsesTheFormatForEverythingButOne)
{
    const QString one = QStringLiteral("one");
    const QString many = QStringLiteral("%ld things");
    // The singular string is used only for exactly 1; 0, 3 and -2 all go through the format, with
    // %ld replaced by the signed count.
    EXPECT_EQ(TarvikImportResult::messageTextWithSingularString(one, many, 1), one);
    EXPECT_EQ(TarvikImportResult::messageTextWithSingularString(one, many, 0), QStringLiteral("0 things"));
    EXPECT_EQ(TarvikImportResult::messageTextWithSingularString(one, many, 3), QStringLiteral("3 things"));
    EXPECT_EQ(TarvikImportResult::messageTextWithSingularString(one, many, -2), QStringLiteral("-2 things"));
}

TEST(TarvikImportResult, SkippedAndUpdatedParts)
{
    // With 3 existing, 1 of them updated, 3 − 1 = 2 are reported as skipped and 1 as updated in
    // the singular, then 2 log entries follow; an empty line separates each part.
    const auto text = TarvikImportResult::ignoredAndUpdatedMessageForImportResult(resultWith(0, 3, 1, 2, 0));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("2 activities were already in the document and have been skipped.\n\n"
                                    "1 existing activity has been updated.\n\n"
                                    "2 athlete log entries have been imported."));
    // With 1 existing and 1 updated, 0 are skipped, so the skipped part and its separator are left
    // out.
    EXPECT_EQ(TarvikImportResult::ignoredAndUpdatedMessageForImportResult(resultWith(0, 1, 1, 0, 0)),
              QStringLiteral("1 existing activity has been updated."));
    EXPECT_FALSE(TarvikImportResult::ignoredAndUpdatedMessageForImportResult(resultWith(5, 0, 0, 0, 0)));
}

TEST(TarvikImportResult, PreparedMessageRules)
{
    // One row per message rule: the input, the two arguments for prepareImportResultMessage, and
    // the expected title, details and warning flag.
    struct Case {
        const char* name;
        TarvikImportResult result;
        bool showCount;
        bool noActivitiesDetails;
        std::optional<QString> title;
        std::optional<QString> details;
        bool warning;
    };
    TarvikImportResult noGps;
    noGps.GPSDeviceNotAvailable = true;
    TarvikImportResult unknown = resultWith(2, 0, 0, 0, 0);
    unknown.dataInUnknownFormat = true;
    unknown.addUnknownFormatURL(QUrl::fromLocalFile(QStringLiteral("/in/x.bin")));
    const std::vector<Case> cases = {
        {"no device", noGps, true, false, QStringLiteral("No device found"),
         QStringLiteral("Connect your device, make sure it is switched on and mounted, then try again."), true},
        {"only log entries", resultWith(0, 0, 0, 2, 0), true, false,
         QStringLiteral("2 athlete log entries have been imported."), std::nullopt, false},
        {"nothing, no default", resultWith(0, 0, 0, 0, 0), true, false,
         QStringLiteral("No activities have been imported"), std::nullopt, false},
        {"nothing, default", resultWith(0, 0, 0, 0, 0), true, true,
         QStringLiteral("No activities have been imported"), QStringLiteral("The data contained no activities."),
         false},
        {"imported", resultWith(3, 0, 0, 0, 0), true, false, QStringLiteral("3 activities have been imported"),
         std::nullopt, false},
        {"imported, count hidden", resultWith(1, 0, 0, 0, 0), false, false, std::nullopt, std::nullopt, false},
        {"imported and skipped", resultWith(1, 2, 0, 0, 0), true, false,
         QStringLiteral("1 activity has been imported, others have been skipped"),
         QStringLiteral("2 activities were already in the document and have been skipped."), false},
        {"imported and unknown", unknown, true, false,
         QStringLiteral("2 activities have been imported, others have been skipped"),
         QStringLiteral("The following files have an unknown format:\n/in/x.bin"), false},
    };
    // Each case is taken by value because prepareImportResultMessage writes into the result, while
    // cases is const.
    for (Case test : cases) {
        SCOPED_TRACE(test.name);
        test.result.prepareImportResultMessage(test.showCount, test.noActivitiesDetails);
        EXPECT_EQ(test.result.messageTitle, test.title);
        EXPECT_EQ(test.result.messageDetails, test.details);
        EXPECT_EQ(test.result.messageIsWarning, test.warning);
    }
}
