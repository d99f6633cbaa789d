/*
 * Tests the import result view, which turns a TarvikImportResult into a grid of four tiles, each
 * with a number, a caption and a number colour, plus a line naming unreadable files when there are
 * any. The helpers build a result from plain counts and read a tile's text and colour back. The
 * table test fixes which fact each tile shows and in what colour; the other tests cover the
 * unreadable-file line, digit grouping by locale, and where the tiles and their parts sit for a
 * given frame. The default locale is set before a view is built, because the numbers follow it.
 */
#include "src/app/PVGImportResultView.h"

#include "framework/drawing/QZColors.h"
#include "platform/ui/TextField.h"

#include "platform/ui/UiTestSupport.h"

#include <QLocale>

using namespace platform;

namespace {

// What one tile shows, read back from the view.
struct Tile {
    QString number;
    QString caption;
    QColor color;
};

// The expected tile as literals. The strings are UTF-8 and are compared after QString::fromUtf8.
struct Expected {
    const char* number;
    const char* caption;
    QColor color;
};

// Every count defaults to zero, so a case names only the counts it needs (designated
// initializers).
struct Counts {
    qint64 imported = 0, logEntries = 0, unreadable = 0, updated = 0, fileHashes = 0, existing = 0;
};

// The result has no plain unreadable count, so `unreadable` becomes that many distinct
// unknown-format URLs. The other counts are added directly.
TarvikImportResult resultWith(const Counts& counts)
{
    TarvikImportResult result;
    result.increaseNumberOfImportedActivitiesBy(counts.imported);
    result.increaseNumberOfImportedAthleteLogEntriesBy(counts.logEntries);
    for (qint64 i = 0; i < counts.unreadable; ++i)
        result.addUnknownFormatURL(QUrl::fromLocalFile(QStringLiteral("/tmp/unreadable-%1.xyz").arg(i)));
    result.increaseNumberOfUpdatedActivitiesBy(counts.updated);
    result.increaseNumberOfMatchingFileHashesBy(counts.fileHashes);
    result.increaseNumberOfExistingActivitiesBy(counts.existing);
    return result;
}

// The number and its colour come from the tile's number view, and the caption from its label view.
// The index follows the order of itemViews().
Tile tileAt(const PVGImportResultView& view, int index)
{
    const PVGImportResultItemView* item = view.itemViews().at(index);
    return {item->numberView()->stringValue(), item->labelView()->stringValue(), item->numberView()->textColor()};
}

// TearDown puts the default locale back to US English, because the digit-grouping test leaves it
// German and later views would group digits with dots.
class ImportResultViewTest : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

} // namespace

// The cases show what each tile reports. Tile 0 reports new activities and tile 1 new log entries,
// green when above zero. Tile 2 shows the first of unreadable files (red), updated activities
// (green) and file-hash matches (label colour). Tile 3 reports known activities, always in the
// label colour. A zero count shows "--" and a "No …" caption. A count of 1 takes the singular
// caption. For example, 2 updates and 5 hash matches show "2 Updated Activities".
TEST_F(ImportResultViewTest, TilesShowCountsCaptionsAndColoursOfTheFirstThirdTileThatApplies)
{
    // Set before any view is built, so the cases expect commas as group separators.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QColor label = QZColors::labelColor().toQColor();
    const QColor green = QZColors::greenColor().toQColor();
    const QColor red = QZColors::redColor().toQColor();
    const struct {
        const char* name;
        Counts counts;
        Expected expected[4];
    } cases[] = {
        {"nothing imported",
         {},
         {{"--", "No New Activities", label},
          {"--", "No New Log Entries", label},
          {"--", "No Files Imported Before", label},
          {"--", "No Known Activities", label}}},
        {"an unreadable file hides the updates",
         {.imported = 1, .unreadable = 1, .updated = 2},
         {{"1", "New Activity", green},
          {"--", "No New Log Entries", label},
          {"1", "Unreadable File", red},
          {"--", "No Known Activities", label}}},
        {"updates without unreadable files",
         {.logEntries = 2, .updated = 2, .fileHashes = 5, .existing = 1},
         {{"--", "No New Activities", label},
          {"2", "New Log Entries", green},
          {"2", "Updated Activities", green},
          {"1", "Known Activity", label}}},
        {"file-hash matches in the label colour",
         {.fileHashes = 3, .existing = 7},
         {{"--", "No New Activities", label},
          {"--", "No New Log Entries", label},
          {"3", "Files Imported Before", label},
          {"7", "Known Activities", label}}},
        {"grouped digits and a count beyond 32 bits",
         {.imported = 1234, .existing = 5'000'000'000},
         {{"1,234", "New Activities", green},
          {"--", "No New Log Entries", label},
          {"--", "No Files Imported Before", label},
          {"5,000,000,000", "Known Activities", label}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh 200×100 view for each case, built straight from the counts.
        const PVGImportResultView view(QRectF(0, 0, 200, 100), resultWith(c.counts));
        ASSERT_EQ(view.itemViews().size(), 4);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Tile tile = tileAt(view, i);
            EXPECT_EQ(tile.number, QString::fromUtf8(c.expected[i].number));
            EXPECT_EQ(tile.caption, QString::fromUtf8(c.expected[i].caption));
            EXPECT_EQ(tile.color, c.expected[i].color);
        }
    }
}

// Files that could not be opened (a folder among them) count as unreadable too, and are named
// under the grid: ten at most, then how many more.
TEST_F(ImportResultViewTest, UnreadableFilesOfBothKindsAreCountedAndNamedUnderTheGrid)
{
    // With nothing unreadable there is no names view at all.
    TarvikImportResult result = resultWith({.imported = 2});
    EXPECT_FALSE(PVGImportResultView(QRectF(0, 0, 400, 300), result).unreadableFilesView());
    // A file that could not be opened raises tile 2 to 1 and adds its last path component to the
    // names.
    result.addOpenErrorURL(QUrl::fromLocalFile(QStringLiteral("/home/runner/Locked Folder")));
    PVGImportResultView one(QRectF(0, 0, 400, 300), result);
    EXPECT_EQ(tileAt(one, 2).number, QStringLiteral("1"));
    EXPECT_EQ(tileAt(one, 2).caption, QStringLiteral("Unreadable File"));
    ASSERT_TRUE(one.unreadableFilesView());
    EXPECT_EQ(one.unreadableFilesView()->stringValue(), QStringLiteral("Locked Folder"));
    // The names sit at the bottom, the grid above them.
    const QRectF names = one.unreadableFilesView()->frame();
    // y = 0 is the bottom of the view: the names take the lowest strip. The grid starts at or
    // above its height, and tile 0's top reaches the full height of 300.
    EXPECT_EQ(names.y(), 0.0);
    EXPECT_GT(names.height(), 10.0);
    EXPECT_GE(one.itemViews().at(2)->frame().y(), names.height());
    EXPECT_EQ(one.itemViews().at(0)->frame().bottom(), 300.0);

    // 12 unknown-format files plus the folder make 13. The line names run-0 to run-9 and then "and
    // 3 more" (13 − 10). The folder falls among the 3 more, so unknown-format files are named
    // before files that failed to open.
    for (int i = 0; i < 12; ++i)
        result.addUnknownFormatURL(QUrl::fromLocalFile(QStringLiteral("/tmp/run-%1.xyz").arg(i)));
    PVGImportResultView many(QRectF(0, 0, 400, 300), result);
    EXPECT_EQ(tileAt(many, 2).number, QStringLiteral("13"));
    EXPECT_EQ(many.unreadableFilesView()->stringValue(),
              QStringLiteral("run-0.xyz, run-1.xyz, run-2.xyz, run-3.xyz, run-4.xyz, run-5.xyz, run-6.xyz, run-7.xyz, "
                             "run-8.xyz, run-9.xyz and 3 more"));
}

// The same result, formatted under each default locale in turn. The locale is read when the view
// is built.
TEST_F(ImportResultViewTest, NumbersFollowTheLocalesDigitGrouping)
{
    const TarvikImportResult result = resultWith({.imported = 1234});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(tileAt(PVGImportResultView(QRectF(0, 0, 200, 100), result), 0).number, QStringLiteral("1,234"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(tileAt(PVGImportResultView(QRectF(0, 0, 200, 100), result), 0).number, QStringLiteral("1.234"));
}

// In itemViews order, tiles 0 and 1 are the upper row (y = 50 in a 100-high frame) and tiles 2 and
// 3 the lower row at y = 0. Each cell is half the width and half the height: 100×50.
TEST_F(ImportResultViewTest, GridIsTwoByTwoFromTheTopLeftAndFollowsTheFrame)
{
    PVGImportResultView view(QRectF(0, 0, 200, 100), resultWith({.imported = 2}));
    const auto frames = [&view] {
        QList<QRectF> list;
        for (const PVGImportResultItemView* item : view.itemViews())
            list.append(item->frame());
        return list;
    };
    EXPECT_EQ(frames(), (QList<QRectF>{{0, 50, 100, 50}, {100, 50, 100, 50}, {0, 0, 100, 50}, {100, 0, 100, 50}}));

    // An odd size: cells are truncated and the last point on the right stays empty.
    view.setFrame(QRectF(0, 0, 401, 301));
    // 401 / 2 and 301 / 2 truncate to 200 and 150. The rows sit at y = 1 and y = 151, so the top
    // row still ends at 301, and the column from x = 400 to 401 stays uncovered.
    EXPECT_EQ(frames(), (QList<QRectF>{{0, 151, 200, 150}, {200, 151, 200, 150}, {0, 1, 200, 150}, {200, 1, 200, 150}}));

    // Each tile lays out its caption at the bottom and the number above it.
    const PVGImportResultItemView* tile = view.itemViews().front();
    const QRectF caption = tile->labelView()->frame();
    const QRectF number = tile->numberView()->frame();
    // Within a 200×150 tile, the caption spans the full width from y = 0, and the number fills the
    // rest up to 150.
    EXPECT_EQ(caption.y(), 0.0);
    EXPECT_EQ(caption.width(), 200.0);
    EXPECT_GT(caption.height(), 28.0);
    EXPECT_EQ(number.y(), caption.height());
    EXPECT_EQ(number.y() + number.height(), 150.0);
    // Neither the tiles nor the view claims to be opaque.
    EXPECT_FALSE(tile->isOpaque());
    EXPECT_FALSE(view.isOpaque());
}
