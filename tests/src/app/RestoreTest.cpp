/*
 * Tests which documents a launch opens. Each RestoreCase stores values under the open-documents
 * and most-recently-closed keys, sets the two restore preferences and builds launch options from
 * arguments. After launching, the test compares the opened document names with the expected list
 * and checks that no restore is left pending. Files are made, or left missing, by the fixture at
 * test time, so paths are real for each run. Two further tests check that a skipped list entry is
 * logged and how reopening the application restores the last closed document.
 */
#include "ShellTestSupport.h"

namespace tarvik::test {
namespace {

// What a launch opens for a stored "OpenDocuments" and "MostRecentlyClosedDocument".
struct RestoreCase {
    const char* name;
    // Takes the fixture so files are made in its place at test time. An empty function means the
    // key is not stored at all.
    std::function<QVariant(ShellTest&)> openDocuments; // invalid: key absent
    std::function<QVariant(ShellTest&)> mostRecentlyClosed;
    bool restoreOpen = true;
    bool restoreMostRecent = true;
    bool altHeld = false;
    // Launch arguments. Those that do not start with '-' are replaced by files made under that
    // name.
    QStringList arguments;
    // Names as openDocuments() reports them, with "untitled" for a new document.
    QStringList expected;
};

// gtest prints a parameter through this overload. Only the name is printed, so failures show the
// case instead of raw bytes.
void PrintTo(const RestoreCase& test, std::ostream* out)
{
    *out << test.name;
}

class RestoreTest : public ShellTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, OpensWhatTheStoredListsAndPreferencesSay)
{
    const RestoreCase& test = GetParam();
    // An empty std::function stores nothing, which is how a case leaves a key absent.
    if (test.openDocuments)
        store(test.openDocuments(*this), kOpenDocumentsDefaultsKey);
    if (test.mostRecentlyClosed)
        store(test.mostRecentlyClosed(*this), kMostRecentlyClosedDocumentDefaultsKey);
    AppPreferences::sharedPreferences().setRestoreOpenDocuments(test.restoreOpen);
    AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(test.restoreMostRecent);
    AppLaunchOptions options = AppLaunchOptions::fromArguments(test.arguments);
    // Document names are replaced with real paths after the arguments are parsed, so options such
    // as "--new-document" stay as they are.
    for (QString& argument : options.arguments)
        if (!argument.startsWith(QLatin1Char('-')))
            argument = makeFile(argument);
    launch(options, test.altHeld);
    EXPECT_EQ(openDocuments(), test.expected);
    // Every restore the launch began has finished, or been given up, by the time launch() returns.
    EXPECT_EQ(controller().numberOfDocumentsBeingRestored(), 0);
}

// Wraps the entries in a QVariantList inside a QVariant, the shape stored for the open-documents
// key.
QVariant list(std::initializer_list<QVariant> entries)
{
    return QVariantList(entries);
}

// Field order: name, stored list, stored closed document, restore-open, restore-most-recent, Alt
// held, arguments, expected. For example, in OneListedMissingOnePresent, "a" is missing and "b"
// opens. The closed document "c" is not added, because a listed document did open. Files made with
// false never appear among the opened documents.
const RestoreCase kRestoreCases[] = {
    {"OneListedMissingOnePresent",
     [](ShellTest& t) { return list({t.missingPath("a"), t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {}, {"b"}},
    {"BothListedMissingOpensMostRecentlyClosed",
     [](ShellTest& t) { return list({t.missingPath("a"), t.missingPath("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {}, {"c"}},
    // The fallback runs whatever the most-recently-closed preference says.
    {"BothListedMissingPreferenceOffStillFallsBack",
     [](ShellTest& t) { return list({t.missingPath("a")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, false, false, {}, {"c"}},
    {"BothListedMissingNothingClosedOpensUntitled",
     [](ShellTest& t) { return list({t.missingPath("a"), t.missingPath("b")}); },
     {}, true, true, false, {}, {"untitled"}},
    {"UnreadableListedAndClosedOpensUntitled",
     [](ShellTest& t) { return list({t.makeFile("a", false)}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c", false)); }, true, true, false, {}, {"untitled"}},
    // The first fails while it is read, before the second is asked for: no fallback beside it.
    {"UnreadableListedThenPresent",
     [](ShellTest& t) { return list({t.makeFile("a", false), t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {}, {"b"}},
    {"EmptyListBehavesAsAbsent", [](ShellTest&) { return list({}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {}, {"c"}},
    {"NoListNoClosedOpensUntitled", {}, {}, true, true, false, {}, {"untitled"}},
    {"ListNotAnArrayBehavesAsAbsent", [](ShellTest& t) { return QVariant(t.makeFile("b")); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {}, {"c"}},
    {"EntriesThatAreNotPathsAreSkipped",
     [](ShellTest& t) { return list({42, QStringLiteral("relative.tvtest"), QString(), t.makeFile("b")}); },
     {}, true, true, false, {}, {"b"}},
    {"ClosedEntryNotAPathOpensUntitled", {}, [](ShellTest&) { return QVariant(17); }, true, true, false, {}, {"untitled"}},
    {"RestoreOpenOffOpensMostRecentlyClosed",
     [](ShellTest& t) { return list({t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, false, true, false, {}, {"c"}},
    {"BothPreferencesOffOpensNothing",
     [](ShellTest& t) { return list({t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, false, false, false, {}, {}},
    {"AltHeldOpensOneUntitled",
     [](ShellTest& t) { return list({t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, true, {}, {"untitled"}},
    {"NewDocumentOptionOpensOneUntitled",
     [](ShellTest& t) { return list({t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, false, false, false,
     {"--new-document"}, {"untitled"}},
    // A document named at launch: the listed ones join it, no fallback beside it.
    {"NamedDocumentWithListedOnes",
     [](ShellTest& t) { return list({t.makeFile("b")}); },
     [](ShellTest& t) { return QVariant(t.makeFile("c")); }, true, true, false, {"d"}, {"b", "d"}},
    {"NamedDocumentWithoutListedOnes", {}, [](ShellTest& t) { return QVariant(t.makeFile("c")); },
     true, true, false, {"d"}, {"d"}},
};

// Each instance is named after its case, for example
// Launch/RestoreTest.OpensWhatTheStoredListsAndPreferencesSay/OneListedMissingOnePresent.
INSTANTIATE_TEST_SUITE_P(Launch, RestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST_F(ShellTest, SkippedListEntriesAreLogged)
{
    // The integer at index 0 is skipped with a log line naming its index and key, while "b" still
    // opens.
    store(QVariantList{42, makeFile("b")}, kOpenDocumentsDefaultsKey);
    launch();
    EXPECT_TRUE(log.lines.join('\n').contains(QStringLiteral("entry 0 of \"OpenDocuments\" is not a file path")));
}

// With the preference off, reopening opens nothing. Once it is on, reopening opens "c". While "c"
// is open, another reopen adds nothing.
TEST_F(ShellTest, ReopenRestoresOnlyWithThePreferenceAndNoDocument)
{
    store(makeFile("c"), kMostRecentlyClosedDocumentDefaultsKey);
    AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(false);
    launch();
    ASSERT_EQ(openDocuments(), QStringList{});
    platform::Application::shared().reopen();
    settle();
    EXPECT_EQ(openDocuments(), QStringList{}) << "the preference is off: no document";

    AppPreferences::sharedPreferences().setRestoreMostRecentlyClosedDocument(true);
    platform::Application::shared().reopen();
    settle();
    EXPECT_EQ(openDocuments(), QStringList{"c"});
    platform::Application::shared().reopen();
    settle();
    EXPECT_EQ(openDocuments(), QStringList{"c"}) << "a document is open: nothing more";
}

} // namespace
} // namespace tarvik::test
