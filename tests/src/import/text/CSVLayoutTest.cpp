/*
 * Tests CSV layout detection. A header line is split into column names, lowercased and unquoted,
 * while the separator is picked, and the names are scored against each layout's column mapping.
 * Among the first twenty lines, the one whose best layout scores highest is chosen.
 * bestMatchingCSVMappingForLines returns the layout as an int, or -1, and writes the chosen
 * headers, line index and separator into its out parameters. It also checks the mapping tables
 * themselves: how contexts are compared, that each call returns fresh sums, unit factors and table
 * sizes.
 */
#include "src/import/text/CSVImportColumnMapping.h"
#include "tests/src/import/text/TextTestSupport.h"

using namespace TextImport;
using tarvik::test::textFixture;

namespace {

// Turns C strings into the line list the detector takes.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList result;
    for (const char* text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

} // namespace

// The older Daum header matches all eight names of one layout. The expected score list follows the
// order of CSVLayouts(true), and the highest score decides the result.
TEST(CSVLayout, OlderDaumHeaderScoresEightAndWins)
{
    const QList<CSVLayout> layouts = CSVLayouts(true);
    // Written by importCSVHeader.
    QChar separator;
    const QStringList headers = importCSVHeader(QStringLiteral("Time,Watt,Puls,RPM,Speed,Distance,KJoule,Gang"), separator);
    QList<int> scores;
    for (const CSVLayout& layout : layouts)
        scores.append(numberOfMatchingFieldsForColumns(headers, layout));
    EXPECT_EQ(scores, (QList<int>{2, 8, 0, 3, 0, 1, 1}));
    QStringList chosenHeaders;
    qsizetype line = -1;
    EXPECT_EQ(bestMatchingCSVMappingForLines(lines({"Time,Watt,Puls,RPM,Speed,Distance,KJoule,Gang"}), layouts,
                                             chosenHeaders, line, separator),
              int(CSVLayoutKind::DaumErgo2003));
}

// Comma is tried first, then semicolon, then tab, so a line with both ';' and ',' splits at commas
// only. A line with no separator gives one column and reports comma. Quotes are removed but blanks
// inside them stay, so ' Weight' becomes " weight".
TEST(CSVLayout, HeaderSplittingPrefersCommaThenSemicolonAndTrimsQuotesOnly)
{
    struct Case {
        const char* line;
        QChar separator;
        QStringList columns;
    };
    const Case cases[] = {
        {"Date", u',', {QStringLiteral("date")}},
        {"a;b,c", u',', {QStringLiteral("a;b"), QStringLiteral("c")}},
        {"a;b\tc", u';', {QStringLiteral("a"), QStringLiteral("b\tc")}},
        {"a\tb\tc;d", u'\t', {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c;d")}},
        {"\"Date\",' Weight'", u',', {QStringLiteral("date"), QStringLiteral(" weight")}},
    };
    for (const Case& c : cases) {
        // Starts at 'x' so the test sees that every call writes the separator.
        QChar separator = u'x';
        EXPECT_EQ(importCSVHeader(QString::fromUtf8(c.line), separator), c.columns) << c.line;
        EXPECT_EQ(separator, c.separator) << c.line;
    }
}

TEST(CSVLayout, BestLineAmongTheFirstTwentyKeepsTheEarlierOnTies)
{
    const QList<CSVLayout> layouts = CSVLayouts(true);
    QStringList headers;
    qsizetype index = -1;
    QChar separator;

    // A quoted known header counts; one with a leading blank does not.
    EXPECT_EQ(bestMatchingCSVMappingForLines(lines({"\"Date\",\"weight\""}), layouts, headers, index, separator),
              int(CSVLayoutKind::Athlete));
    EXPECT_EQ(bestMatchingCSVMappingForLines(lines({"\" Date\",\" weight\""}), layouts, headers, index, separator), -1);

    // Three each for MotoACTV and the summary table: the earlier layout.
    EXPECT_EQ(bestMatchingCSVMappingForLines(lines({"distance;temperature;heading;mood"}), layouts, headers, index,
                                             separator),
              int(CSVLayoutKind::MotoACTV));

    // A later line that scores less does not replace the headers of the earlier, better one.
    EXPECT_EQ(bestMatchingCSVMappingForLines(lines({"x", "timestamp;lat;lon;alt", "", "timestamp,lat"}), layouts,
                                             headers, index, separator),
              int(CSVLayoutKind::ActivityTrack));
    // The header at index 1 keeps its semicolon and four columns, although the comma line at index
    // 3 was also scored.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(separator, u';');
    EXPECT_EQ(headers.size(), 4);

    // Only the first 20 lines are candidates, blank ones included.
    QStringList late(20, QStringLiteral("x"));
    late.append(QStringLiteral("timestamp;lat;lon"));
    EXPECT_EQ(bestMatchingCSVMappingForLines(late, layouts, headers, index, separator), -1);
    // Nineteen blanks put the header at index 19, the last candidate.
    QStringList blanks(19, QString());
    blanks.append(QStringLiteral("timestamp;lat;lon"));
    EXPECT_EQ(bestMatchingCSVMappingForLines(blanks, layouts, headers, index, separator),
              int(CSVLayoutKind::ActivityTrack));
    EXPECT_EQ(index, 19);
}

TEST(CSVLayout, OwnExportHeaderScoresSeventeenAtSemicolons)
{
    // The header comes from the export fixture, so what the exporter writes is checked against
    // what the importer knows: one of its 18 columns has no match.
    const QByteArray golden = textFixture(QStringLiteral("../../export/two-activities.txt"));
    const QString header = QString::fromUtf8(golden.left(golden.indexOf('\n')));
    QChar separator;
    const QStringList columns = importCSVHeader(header, separator);
    EXPECT_EQ(separator, u';');
    EXPECT_EQ(columns.size(), 18);
    EXPECT_EQ(numberOfMatchingFieldsForColumns(columns, CSVActivityTrackColumnMapping()), 17);
}

// context is a pointer, so an equal string at another address does not match. Sigma ROX keys are
// kept as written, trailing blank included. Each call builds a fresh mapping, so raising
// cumulativeValue on one copy leaves the next call's at 0.
TEST(CSVLayout, ContextsAreComparedByIdentityAndSumsStartAtZeroPerLayout)
{
    const QString sameText = kTarvikDataImportCSVActivityTrackColumnTimeContext;
    CSVLayout sigma = CSVSigmaRoxColumnMapping();
    EXPECT_EQ(sigma.value(QStringLiteral("trainingtime [s]")).context, &kTarvikDataImportCSVActivityTrackColumnTimeContext);
    EXPECT_NE(sigma.value(QStringLiteral("trainingtime [s]")).context, &sameText);
    EXPECT_TRUE(sigma.contains(QStringLiteral("altitude [m] ")));
    EXPECT_FALSE(sigma.contains(QStringLiteral("altitude [m]")));
    sigma[QStringLiteral("distance [m]")].cumulativeValue = 50;
    EXPECT_EQ(CSVSigmaRoxColumnMapping().value(QStringLiteral("distance [m]")).cumulativeValue, 0);
    const CSVImportColumnMapping balance = CSVActivityTrackColumnMapping().value(QStringLiteral("lrbalance"));
    EXPECT_TRUE(balance.isInt);
    EXPECT_EQ(balance.valueFactor, 1.0);
    EXPECT_EQ(balance.valueShift, 50);
    EXPECT_EQ(CSVAthleteColumnMapping(false).value(QStringLiteral("weight")).valueFactor, 0.4535923703803783);
    EXPECT_EQ(CSVAthleteColumnMapping(true).value(QStringLiteral("weight")).valueFactor, 1.0);
    // The sizes pin the number of columns in each table.
    EXPECT_EQ(CSVActivitySummaryColumnMapping().size(), 40);
    EXPECT_EQ(CSVMotoACTVColumnMapping().size(), 19);
    EXPECT_EQ(CSVDaumErgoColumnMapping().size(), 20);
}
