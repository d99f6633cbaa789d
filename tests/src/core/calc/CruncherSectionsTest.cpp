/*
 * Tests the chart sections a generate call leaves in the cruncher. Activity sections produce one
 * section per lap, named by a format string. Segment sections produce unnamed gaps alternating
 * with segment matches, numbered by their place in the ordered list. Sequence points also get
 * gear-change annotations. SectionText flattens each section to units, name and short name, so
 * whole lists compare with == and print through PrintTo when a check fails. Sections are read only
 * after a generate call.
 */
#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegments.h"

#include "framework/common/ChartTypes.h"

using namespace tarvik::test;

namespace {

// The defaulted == lets gtest compare whole vectors of sections at once.
struct SectionText {
    double units;
    QString name;
    QString shortName;
    bool operator==(const SectionText&) const = default;
};

// gtest finds this PrintTo by argument-dependent lookup in the same namespace as SectionText,
// which gives readable failure output.
void PrintTo(const SectionText& section, std::ostream* out)
{
    *out << section.units << " \"" << section.name.toStdString() << "\" \"" << section.shortName.toStdString() << '"';
}

std::vector<SectionText> sectionsOf(const TarvikDataCruncher& cruncher)
{
    std::vector<SectionText> sections;
    for (const auto& section : cruncher.chartSections())
        sections.push_back({section->units, section->name, section->shortName});
    return sections;
}

class CruncherSectionsTest : public CruncherTest {
protected:
    // 60 points a second apart, laps ending at points 20 and 45.
    std::unique_ptr<TarvikDataCruncher> lappedTrack()
    {
        SyntheticTrack builder;
        builder.straight(20, 5.0).splitPoint().straight(25, 5.0).splitPoint().straight(14, 5.0).heartrate(constant(140));
        return cruncherFor(builder.build());
    }
};

TEST_F(CruncherSectionsTest, ActivitySectionsFollowTheLaps)
{
    auto cruncher = lappedTrack();
    cruncher->setGenerateActivitySections(true);
    // %ld is filled with the lap number, and the short name is the bare number. The units are the
    // laps' 20, 25 and 14 seconds.
    cruncher->setActivitySectionFormatString(QStringLiteral("Lap %ld"));
    cruncher->generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0);
    EXPECT_EQ(sectionsOf(*cruncher), (std::vector<SectionText>{{20, "Lap 1", "1"}, {25, "Lap 2", "2"}, {14, "Lap 3", "3"}}));

    // An empty format string turns off activity sections even though generation is still on.
    cruncher->setActivitySectionFormatString(QString());
    cruncher->generateSequenceForBasis(PVChartBasisTime, PVChartTypeHeartRate, 0);
    EXPECT_TRUE(cruncher->chartSections().empty()) << "no sections without a name format";
}

TEST_F(CruncherSectionsTest, SegmentSectionsAlternateGapsAndNamedSegments)
{
    auto cruncher = lappedTrack();
    auto names = std::make_shared<FakeSegmentNames>();
    names->names = {{"climb", "The Climb"}, {"sprint", "Sprint"}};
    cruncher->setSegments(names);
    // Matches run 10–25, 30–35 and 40–50 on a track ending at 59. This gives a 10 s gap, the named
    // climb, gaps of 5 around the unnamed 5 s match, the sprint, and a 9 s tail. The sprint is
    // numbered 3 because the unnamed match holds place 2.
    cruncher->setOrderedSegmentMatchInfos({std::make_shared<FakeSegmentMatch>("climb", 10, 25),
                                           std::make_shared<FakeSegmentMatch>("unknown", 30, 35),
                                           std::make_shared<FakeSegmentMatch>("sprint", 40, 50)});
    cruncher->setGenerateSegmentSections(true);
    // Sections follow the matches, not the 5 s split length used for this generation.
    cruncher->generateSplitsForBasis(PVChartBasisTime, 5.0, PVChartTypeHeartRate, 0);
    EXPECT_EQ(sectionsOf(*cruncher), (std::vector<SectionText>{{10, "", ""},
                                                               {15, "The Climb", "1"},
                                                               {5, "", ""},
                                                               {5, "", ""},
                                                               {5, "", ""},
                                                               {10, "Sprint", "3"},
                                                               {9, "", ""}}))
        << "a segment without a name has neither name nor number";

    // Setting new matches replaces the earlier list. The next generation then rebuilds the
    // sections: 30 s named, then 29 s left.
    const QList<std::shared_ptr<FakeSegmentMatch>> fromTheStart = {std::make_shared<FakeSegmentMatch>("climb", 0, 30)};
    cruncher->setOrderedSegmentMatchInfos(fromTheStart);
    cruncher->generateSplitsForBasis(PVChartBasisTime, 5.0, PVChartTypeHeartRate, 0);
    EXPECT_EQ(sectionsOf(*cruncher), (std::vector<SectionText>{{30, "The Climb", "1"}, {29, "", ""}}))
        << "a match from the first point has no gap before it";
}

TEST_F(CruncherSectionsTest, TheSegmentStoreAndItsMatchesFeedTheSegmentSections)
{
    auto cruncher = lappedTrack();
    auto store = std::make_shared<TarvikSegments>();
    const GeoCoordinate corner(47.0, 8.0, 0.0, 0.0);
    const auto segment = TarvikSegment::segmentWithName(QStringLiteral("The Climb"), corner, corner,
                                                        GeoMapExtents(corner, corner), {corner}, 100.0, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                        std::nullopt, std::nullopt, std::nullopt);
    store->addSegments({segment});
    // The store's match for activity "A" spans points 10 to 25, as in the fake-match test, so the
    // sections are 10 s of gap, 15 s named and 59 − 25 = 34 s of gap.
    store->addMatchInfo(TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, 10, 25,
                                                                       15.0, 100.0),
                        QStringLiteral("A"));
    cruncher->setSegments(store);
    cruncher->setOrderedSegmentMatchInfos(store->matchInfosForActivityId(QStringLiteral("A")));
    cruncher->setGenerateSegmentSections(true);
    cruncher->generateSplitsForBasis(PVChartBasisTime, 5.0, PVChartTypeHeartRate, 0);
    EXPECT_EQ(sectionsOf(*cruncher), (std::vector<SectionText>{{10, "", ""}, {15, "The Climb", "1"}, {34, "", ""}}));
}

TEST_F(CruncherSectionsTest, GearChangesAnnotateTheNextPoint)
{
    SyntheticTrack builder;
    // Points at seconds 1 to 6 give six values: 50x11 until second 2, 50x12 for seconds 2 and 3,
    // and 34x12 from second 4.
    builder.straight(6, 8.0).gears([](double seconds) -> std::optional<std::pair<int, int>> {
        if (seconds < 2)
            return std::pair(50, 11);
        if (seconds < 4)
            return std::pair(50, 12);
        return std::pair(34, 12);
    });
    auto cruncher = cruncherFor(builder.build());
    cruncher->setAddGearChangeAnnotations(true);
    const auto points = cruncher->generateSequenceForBasis(PVChartBasisTime, PVChartTypeSpeed, 0);
    ASSERT_EQ(points->size(), 6u);
    std::vector<std::pair<QString, int>> annotations;
    for (const auto& point : *points)
        annotations.emplace_back(point->annotation, point->annotationStyle);
    // The first point names its gear with style 1. The cog change at second 2 shows only "x12"
    // with style 2. The chainring change at second 4 names both gears with style 1, and points
    // with no change stay empty.
    const std::vector<std::pair<QString, int>> expected = {
        {"50x11", 1}, {"x12", 2}, {"", 0}, {"34x12", 1}, {"", 0}, {"", 0}};
    EXPECT_EQ(annotations, expected) << "a chainring names both gears, a cog change only the cog";
}

} // namespace
