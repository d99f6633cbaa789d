/*
 * Tests the ActivityCollectionGrouping helpers that turn a group key and a sort key into sort
 * descriptors, decide when a value change needs a full update, and accept only known group keys.
 * It also tests ActivityCollectionSectionIndex, which places each activity in a section, titles
 * the sections and, after collectSectionMetrics, carries per-section figures that
 * updateSectionForActivity can recompute.
 */
#include "ViewsTestDocument.h"

#include "platform/core/TarvikCollectionSortDescriptor.h"
#include "src/views/ActivityCollectionSections.h"

#include <gtest/gtest.h>

using namespace ActivityCollectionGrouping;
using tarvik::test::ViewsTestDocument;

namespace {

// Sort descriptors are compared by their keys alone.
QStringList keysOf(const QList<platform::SortDescriptorRef>& descriptors)
{
    QStringList keys;
    for (const auto& descriptor : descriptors)
        keys << descriptor->key();
    return keys;
}

} // namespace

// A group key puts its descriptor first, then the sort key, then "date" as a tiebreak unless the
// sort is already by date; for example, month and "distance" give dateGroup, distance, date.
TEST(ActivityCollectionSectionsTest, SortDescriptorTable)
{
    struct Case {
        std::optional<QString> group;
        QString sort;
        QStringList keys;
    } cases[] = {
        {std::nullopt, "date", {"date"}},
        {std::nullopt, "distance", {"distance", "date"}},
        {kMonthKey, "date", {"dateGroup", "date"}},
        {kMonthKey, "distance", {"dateGroup", "distance", "date"}},
        {kRegionKey, "date", {"regionInfoCountryCodeDivisionPath", "date"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysOf(buildSortDescriptors(c.group, false, c.sort, true)), c.keys) << c.sort.toStdString();
    // Regions put activities without one last.
    const auto region = buildSortDescriptors(kRegionKey, true, "date", true);
    // The region descriptor is the collection variant rather than a plain key descriptor, and here
    // it sorts ascending.
    EXPECT_TRUE(dynamic_cast<const platform::TarvikCollectionSortDescriptor*>(region.first().get()));
    EXPECT_TRUE(region.first()->ascending());

    // A full update is needed only when the changed key feeds the current grouping, such as "date"
    // under months or "regionInfoDivision" under regions; with no grouping it never is.
    EXPECT_TRUE(valueChangeRequiresFullUpdate(kMonthKey, "date"));
    EXPECT_FALSE(valueChangeRequiresFullUpdate(kMonthKey, "calories"));
    EXPECT_FALSE(valueChangeRequiresFullUpdate(std::nullopt, "date"));
    EXPECT_TRUE(valueChangeRequiresFullUpdate(kRegionKey, "regionInfoDivision"));
}

TEST(ActivityCollectionSectionsTest, UnknownStoredGroupKeyMeansNoSections)
{
    // A stored key outside the known set, such as "weekGroup", becomes nullopt.
    EXPECT_EQ(validGroupByKey(QStringLiteral("weekGroup")), std::nullopt);
    EXPECT_EQ(validGroupByKey(kDistanceKey), kDistanceKey);
    ViewsTestDocument document;
    ActivityCollectionSectionIndex index(QStringLiteral("weekGroup"));
    // An index built with such a key returns -1 for each activity and creates no sections.
    EXPECT_EQ(index.makeSectionIndexEntryForActivity(document.activities[0]), -1);
    EXPECT_TRUE(index.sections().isEmpty());
}

TEST(ActivityCollectionSectionsTest, SectionsByRegionAndMonthWithTheirFigures)
{
    ViewsTestDocument document;
    ActivityCollectionSectionIndex regions(kRegionKey);
    QList<qsizetype> entries;
    for (int i = 0; i < 6; ++i)
        entries << regions.makeSectionIndexEntryForActivity(document.activities[i]);
    // Activities 0, 1, 3, 4 and 5 share section 0; activity 2 has no region and opens section 1.
    EXPECT_EQ(entries, (QList<qsizetype>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(regions.sectionTitleForSection(1), QStringLiteral("Places unknown"));
    EXPECT_TRUE(regions.sectionTitleForSection(0).contains(QStringLiteral("Vestland")));

    ActivityCollectionSectionIndex months(kMonthKey);
    for (const auto& activity : document.activities)
        months.makeSectionIndexEntryForActivity(activity);
    // The figures exist only after collectSectionMetrics has run over the filled index.
    months.collectSectionMetrics(*document.data);
    ASSERT_EQ(months.sections().size(), 2); // January and the undated activity
    const ActivityCollectionSection& january = months.sections().first();
    EXPECT_EQ(january.activities().size(), 6);
    EXPECT_DOUBLE_EQ(january.colorInfoSum(), 6.0);
    EXPECT_FALSE(january.statusText().isEmpty());
    EXPECT_TRUE(months.sectionTitleForSection(0).contains(QStringLiteral("2026")));
    // The undated section has an empty title.
    EXPECT_TRUE(months.sectionTitleForSection(1).isEmpty());
    // A calories change recomputes the activity's own section only.
    const QString before = january.statusText();
    document.activities[0]->setCalories(5000);
    // Answers true, and the January status text no longer matches the text saved before the
    // calories change.
    EXPECT_TRUE(months.updateSectionForActivity(*document.activities[0], *document.data));
    EXPECT_NE(months.sections().first().statusText(), before);
}
