/*
 * Checks the zone counter container: how units are added per zone and per side, how reset counters
 * read as NaN and drop out of sums, and how counters from several activities are merged and
 * copied. It also checks how counters are written to and read back from keyed archives.
 * unarchivedCounter registers the coding and turns any unarchiving exception into null, so a
 * refused archive shows as a null result. ZonesCounterArchiveWithIndex writes the archive layout
 * by hand so that any zone index, including ones outside the range the reader keeps, can be fed to
 * it.
 */
#include "src/core/calc/TarvikDocumentZonesCounter.h"

#include "support/TestData.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kGradient = 10;
constexpr int kDistanceBasis = 0;

QByteArray archiveFixture(const QString& name)
{
    QFile file(tarvik::test::fixturePath(QStringLiteral("archive/") + name));
    // Returns an empty array when the fixture cannot be opened; the refusing test asserts against
    // that, so a missing file cannot pass as a refusal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Null with the error when the archive is unreadable.
TarvikDocumentZonesCounter::Ref unarchivedCounter(const QByteArray& data)
{
    // Registered before each read so the class name stored in the archive can be resolved.
    TarvikDocumentZonesCounter::registerCoding();
    try {
        return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikDocumentZonesCounter")},
                                                                    data)
            .objectAs<TarvikDocumentZonesCounter>();
    } catch (const platform::Exception&) {
        return nullptr;
    }
}

// A zones counter archive holding one zone counter of any index, as another writer could make it.
class ZonesCounterArchiveWithIndex final : public platform::Coding {
public:
    ZonesCounterArchiveWithIndex(qint64 zoneIndex, bool negative) : m_counter(zoneIndex, negative, 12.5) {}
    QString codingClassName() const override { return QStringLiteral("TarvikDocumentZonesCounter"); }
    // Writes the basis, the chart type and a counters dictionary with one entry. The entry's key
    // is the zone index as an integer, and its value is the real zone counter's own encoding,
    // written as an owned object.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        coder.encodeInteger(kDistanceBasis, QStringLiteral("chartBasis"));
        coder.encodeInteger(kGradient, QStringLiteral("chartType"));
        coder.encodeDictionary(
            QStringLiteral("counters"), 1, true,
            [this](std::size_t, platform::KeyedArchiver::Members& members) {
                members.integerMember(m_counter.zoneIndex());
            },
            [this](std::size_t, platform::KeyedArchiver::Members& members) {
                members.ownedObjectMember(QStringLiteral("TarvikDocumentZoneCounter"),
                                          [this](platform::KeyedArchiver& inner) { m_counter.encodeWithCoder(inner); });
            });
    }

private:
    TarvikDocumentZoneCounter m_counter;
};

} // namespace

TEST(ZonesCounterTest, UncountedZonesAreNaNAndAnEmptyCounterSumsToZero)
{
    TarvikDocumentZonesCounter counter(kDistanceBasis, kGradient);
    EXPECT_TRUE(counter.isEmpty());
    EXPECT_EQ(counter.sumOfUnits(), 0.0);
    // An uncounted zone reads as NaN rather than 0, and there is no counter to fetch for it.
    EXPECT_TRUE(std::isnan(counter.unitsInZoneWithIndex(2, false)));
    EXPECT_EQ(counter.counterForZoneIndex(2, false, false), nullptr);

    counter.addUnits(100.0, 2, false);
    counter.addUnits(50.0, 2, false);
    // The negative side of zone 2 is a separate counter from the positive 150.
    counter.addUnits(30.0, 2, true);
    EXPECT_EQ(counter.unitsInZoneWithIndex(2, false), 150.0);
    EXPECT_EQ(counter.unitsInZoneWithIndex(2, true), 30.0);
    ASSERT_EQ(counter.counters().size(), 2u);
    // The negative side's entry comes last, under key 1002.
    EXPECT_EQ(counter.counters().back().key, 1002);
    EXPECT_TRUE(counter.counterForZoneIndex(2, true, false)->negative());
    // The sum takes both sides: 150 + 30 = 180.
    EXPECT_EQ(counter.sumOfUnits(), 180.0);
    counter.reset();
    EXPECT_TRUE(counter.isEmpty());
}

TEST(ZonesCounterTest, AResetCounterIsReplacedByTheNextAmountAndSkippedUntilThen)
{
    TarvikDocumentZonesCounter counter(kDistanceBasis, kGradient);
    counter.addUnits(40.0, 1, false);
    counter.addUnits(60.0, 3, false);
    // Resetting one counter makes its zone read NaN and drops it from the sum, leaving 60.
    counter.counterForZoneIndex(1, false, false)->reset();
    EXPECT_TRUE(std::isnan(counter.unitsInZoneWithIndex(1, false)));
    EXPECT_EQ(counter.sumOfUnits(), 60.0);
    // The next amount replaces the reset value rather than adding to it, giving 7, not 47.
    counter.addUnits(7.0, 1, false);
    EXPECT_EQ(counter.unitsInZoneWithIndex(1, false), 7.0);
    EXPECT_EQ(counter.counterForZoneIndex(1, false, false)->description().toStdString(),
              "{ Index: 1; Units: 7.00; Negative: NO}");
}

TEST(ZonesCounterTest, AddingActivitiesSumsEachZoneAndSide)
{
    TarvikDocumentZonesCounter first(kDistanceBasis, kGradient);
    first.addUnits(100.0, 2, true);
    first.addUnits(10.0, 2, false);
    TarvikDocumentZonesCounter second(kDistanceBasis, kGradient);
    second.addUnits(50.0, 2, true);
    second.addUnits(5.0, 0, false);

    TarvikDocumentZonesCounter sum(kDistanceBasis, kGradient);
    sum.addCountersFrom(first);
    sum.addCountersFrom(second);
    // Zone 2 negative, zone 2 positive and zone 0 make three counters, with 100 + 50 = 150 on the
    // negative side.
    EXPECT_EQ(sum.counters().size(), 3u);
    EXPECT_EQ(sum.unitsInZoneWithIndex(2, true), 150.0);
    EXPECT_EQ(sum.unitsInZoneWithIndex(2, false), 10.0);
    EXPECT_EQ(sum.unitsInZoneWithIndex(0, false), 5.0);
    // The sum holds copies: the activities' own counts stay as they were.
    EXPECT_EQ(first.unitsInZoneWithIndex(2, true), 100.0);

    // The copy compares equal, yet adding to it leaves the original's 5 in zone 0 untouched.
    const auto copy = sum.copy();
    EXPECT_EQ(*copy, sum);
    copy->addUnits(1.0, 0, false);
    EXPECT_EQ(sum.unitsInZoneWithIndex(0, false), 5.0);
}

TEST(ZonesCounterTest, ArchivedCounterReadsBackEqual)
{
    TarvikDocumentZonesCounter counter(1, 6);
    counter.addUnits(600.0, 0, false);
    counter.addUnits(1200.5, 3, false);
    counter.addUnits(1.0, 4, false);
    // A reset counter is included so the round trip must carry that state too.
    counter.counterForZoneIndex(4, false, false)->reset();
    const QByteArray data = platform::KeyedArchiver::archivedData(
        platform::CodedValue(std::make_shared<TarvikDocumentZonesCounter>(counter)), QStringLiteral("root"));
    const auto read = unarchivedCounter(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, counter);
}

TEST(ZonesCounterTest, ReadsTheIndependentlyWrittenArchive)
{
    const auto read = unarchivedCounter(archiveFixture(QStringLiteral("zones-counter.archive")));
    ASSERT_TRUE(read);
    TarvikDocumentZonesCounter expected(kDistanceBasis, kGradient);
    expected.addUnits(1500.5, 0, false);
    expected.addUnits(250.25, 2, false);
    expected.addUnits(80.0, 2, true);
    // The fixture's zone 3 holds a reset counter, built here by adding 0 and resetting.
    expected.addUnits(0.0, 3, false);
    expected.counterForZoneIndex(3, false, false)->reset();
    EXPECT_EQ(*read, expected);
    // 1500.5 + 250.25 + 80 = 1830.75. The negative 80 counts and the reset zone 3 adds nothing.
    EXPECT_EQ(read->sumOfUnits(), 1830.75);
}

TEST(ZonesCounterTest, RefusesCountersThatAreNotKeyedZoneCounters)
{
    for (const char* name : {"zones-counter-string-key.archive", "zones-counter-number-member.archive",
                             "zones-counter-foreign-member.archive"}) {
        const QByteArray data = archiveFixture(QString::fromLatin1(name));
        // A missing fixture would read as empty and could pass as a refusal, so it is caught here
        // first.
        ASSERT_FALSE(data.isEmpty()) << name;
        EXPECT_EQ(unarchivedCounter(data), nullptr) << name;
    }
}

TEST(ZonesCounterTest, KeepsEveryZoneIndexItCanHoldAndRefusesLarger)
{
    // 2^62 − 1. Indices from −2^62 up to this value are kept on either side, while one past either
    // end, and the largest qint64, are refused.
    constexpr qint64 kLargestKept = (qint64(1) << 62) - 1;
    const struct {
        qint64 zoneIndex;
        bool negative;
        bool kept;
    } cases[] = {{3, true, true},
                 {60036, false, true},
                 {-kLargestKept - 1, true, true},
                 {kLargestKept, false, true},
                 {kLargestKept, true, true},
                 {kLargestKept + 1, false, false},
                 {-kLargestKept - 2, true, false},
                 {std::numeric_limits<qint64>::max(), false, false}};
    for (const auto& each : cases) {
        const auto read = unarchivedCounter(platform::KeyedArchiver::archivedData(
            platform::CodedValue(std::make_shared<ZonesCounterArchiveWithIndex>(each.zoneIndex, each.negative))));
        ASSERT_EQ(read != nullptr, each.kept) << each.zoneIndex;
        if (each.kept) {
            ASSERT_EQ(read->counters().size(), 1u);
            const TarvikDocumentZoneCounter expected(each.zoneIndex, each.negative, 12.5);
            // Rebuilt from the read entry so the index, the side and the 12.5 units all take part
            // in the comparison.
            EXPECT_EQ(TarvikDocumentZoneCounter(read->counters().front().counter), expected) << each.zoneIndex;
        }
    }
}
