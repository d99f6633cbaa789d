// The segment store: items, the match index by activity, undo, notifications and its archive.

#include "CalcTestSupport.h"

#include "src/core/calc/TarvikSegments.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UndoManager.h"

namespace {

// One posted notification, recorded as its name plus the segment id and activity ids from its user
// info. Defaulted equality lets a whole sequence be compared with an expected list.
struct PostedChange {
    QString name;
    QString segmentId;
    QStringList activityIds;
    bool operator==(const PostedChange&) const = default;
};

// Builds a named segment between two points 0.009 degrees of latitude apart on one longitude, with
// a two-point track and the given distance; every other figure stays empty. Tests hold several of
// these at once and expect each to keep its own unique id.
TarvikSegment::Ref plainSegment(const QString& name, double distance = 1000.0)
{
    const GeoCoordinate start(47.0, 8.0, 0.0, 0.0);
    const GeoCoordinate end(47.009, 8.0, 0.0, 0.0);
    return TarvikSegment::segmentWithName(name, start, end, GeoMapExtents(start, end), {start, end}, distance,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt);
}

// The match starts at index start, ends 50 later and covers 1000 m in the given duration. Its own
// activity id is set afterwards. The store's index is keyed by the id passed to addMatchInfo,
// which may differ, as "x" against "A" does in the tests below.
TarvikSegmentMatchInfo::Ref matchOf(const TarvikSegment& segment, const QString& activityId, qint64 start,
                                    double duration = 100.0)
{
    auto info = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment.uniqueId(), std::nullopt, start, start + 50,
                                                               duration, 1000.0);
    info->setActivityId(activityId);
    return info;
}

// A store archive as an older version wrote it: the items and only the flags given.
class OlderStoreArchive : public platform::Coding {
public:
    // Holds the segments to encode and the names of the flags to write as true.
    OlderStoreArchive(TarvikSegments::ItemList items, QStringList flags)
        : m_items(std::move(items)), m_flags(std::move(flags))
    {
    }
    // Takes the store's class name, so the unarchiver decodes this object as a TarvikSegments.
    QString codingClassName() const override { return QStringLiteral("TarvikSegments"); }
    // Writes the items array and then a true bool for each named flag; no other key is written, so
    // any flag left out is simply absent from the archive.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override
    {
        QList<platform::CodedValue> items;
        for (const auto& segment : m_items)
            items.append(platform::CodedValue(segment));
        coder.encodeObject(platform::CodedValue::array(items), QStringLiteral("items"));
        for (const QString& flag : m_flags)
            coder.encodeBool(true, flag);
    }

private:
    TarvikSegments::ItemList m_items;
    QStringList m_flags;
};

// The fixture registers the store's coding before any round trip. It attaches an undo manager that
// does not group by event and starts the store observing its data, so later changes to held
// segments are both recorded and posted. It also subscribes to the added and removed
// notifications.
class SegmentsStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        TarvikSegments::registerCoding();
        // Without grouping by event, step() must open and close each group itself, so one undo()
        // reverses exactly one step.
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        store->startObservingData();
        listen(kTarvikSegmentAddedNotificationName);
        listen(kTarvikSegmentRemovedNotificationName);
    }
    // Passing the store as sender limits the subscription to this store's notifications. Each one
    // is appended to posted with its segment id and activity id list.
    void listen(const QString& name)
    {
        observations.push_back(platform::NotificationCenter::defaultCenter().observe(
            name, store.get(), [this](const platform::Notification& note) {
                posted.append({note.name, note.userInfo.value(kTarvikSegmentNotificationSegmentIdKey).toString(),
                               note.userInfo.value(kTarvikSegmentNotificationActivityIdsKey).toStringList()});
            }));
    }
    // Runs change inside one explicit undo group.
    template <class Step>
    void step(Step&& change)
    {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    }
    // Wraps the borrowed object in a shared_ptr whose deleter does nothing, so archiving never
    // frees a stack object or the fixture's store. Decoding then accepts only the TarvikSegments
    // class.
    static TarvikSegments::Ref roundTrip(const platform::Coding& store)
    {
        const QByteArray data = platform::KeyedArchiver::archivedData(
            platform::CodedValue(std::shared_ptr<platform::Coding>(const_cast<platform::Coding*>(&store),
                                                                   [](platform::Coding*) {})));
        return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikSegments")}, data)
            .objectAs<TarvikSegments>();
    }

    // Declared before store, so members are destroyed in reverse order: the store, which holds a
    // pointer to this manager, goes first.
    platform::UndoManager undo;
    TarvikSegments::Ref store = std::make_shared<TarvikSegments>();
    QList<PostedChange> posted;
    // The observation handles are kept for the fixture's life, so the subscriptions last through
    // each test.
    std::vector<platform::NotificationObservation> observations;
};

} // namespace

// Adding, undoing and redoing post added, removed and added in that order. Each note carries an
// empty activity id list, since the segment has no matches. The add also marks the store dirty.
TEST_F(SegmentsStore, AddingASegmentIsUndoneAndRedoneWithNotifications)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    step([&] { store->addSegments({segment}); });
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->segmentById(segment->uniqueId()), segment);
    undo.undo();
    EXPECT_TRUE(store->items().isEmpty());
    EXPECT_FALSE(store->segmentById(segment->uniqueId()));
    undo.redo();
    EXPECT_EQ(store->items(), TarvikSegments::ItemList{segment});
    const QString id = segment->uniqueId();
    EXPECT_EQ(posted, (QList<PostedChange>{{kTarvikSegmentAddedNotificationName, id, {}},
                                     {kTarvikSegmentRemovedNotificationName, id, {}},
                                     {kTarvikSegmentAddedNotificationName, id, {}}}));
    // Observed again after the redo: a rename is recorded.
    step([&] { segment->setName(QStringLiteral("Wall")); });
    // The rename is reverted on the segment, and segmentNameForId reads that current name.
    undo.undo();
    EXPECT_EQ(segment->name(), QStringLiteral("Climb"));
    EXPECT_EQ(store->segmentNameForId(id), QStringLiteral("Climb"));
}

// The setup runs outside any step, and posted is cleared so only the removal's notification is
// compared. That notification lists A and B, the activities whose indexed matches point at the
// segment. The index drops those matches, but the segment keeps its own two, which lets undo put
// them back in the index.
TEST_F(SegmentsStore, RemovingASegmentDropsItsMatchesFromTheIndexUntilUndone)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    const auto other = plainSegment(QStringLiteral("Other"));
    store->addSegments({segment, other});
    store->addMatchInfo(matchOf(*segment, "A", 10), QStringLiteral("A"));
    store->addMatchInfo(matchOf(*other, "A", 5), QStringLiteral("A"));
    store->addMatchInfo(matchOf(*segment, "B", 0), QStringLiteral("B"));
    posted.clear();

    step([&] { store->removeSegmentWithId(segment->uniqueId()); });
    EXPECT_EQ(posted, (QList<PostedChange>{{kTarvikSegmentRemovedNotificationName, segment->uniqueId(), {"A", "B"}}}));
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 1);
    EXPECT_TRUE(store->matchInfosForActivityId("B").isEmpty());
    EXPECT_EQ(segment->matches().size(), 2);

    posted.clear();
    undo.undo();
    EXPECT_EQ(posted, (QList<PostedChange>{{kTarvikSegmentAddedNotificationName, segment->uniqueId(), {"A", "B"}}}));
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 2);
    EXPECT_EQ(store->matchInfosForActivityId("B").size(), 1);
}

// Both matches fall under activity A. The second has the shorter duration, 100 against 200, so it
// is ranked 1. Undoing its step removes it from both the index and the segment's list, and redoing
// restores it to both.
TEST_F(SegmentsStore, TheMatchIndexFollowsObservedChangesAndUndo)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    store->addSegments({segment});
    step([&] { store->addMatchInfo(matchOf(*segment, "x", 0, 200.0), QStringLiteral("A")); });
    step([&] { store->addMatchInfo(matchOf(*segment, "x", 80, 100.0), QStringLiteral("A")); });
    ASSERT_EQ(store->matchInfosForActivityId("A").size(), 2);
    EXPECT_EQ(segment->matches()[1]->rank(), 1);
    undo.undo();
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 1);
    EXPECT_EQ(segment->matches().size(), 1);
    undo.redo();
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 2);

    // A change made by key, as an editor would make it.
    step([&] { segment->setValueForKey(QVariant(), QStringLiteral("matches")); });
    // Because the store observes the segment's matches key, emptying it by key empties the index,
    // and undo refills both.
    EXPECT_TRUE(store->matchInfosForActivityId("A").isEmpty());
    undo.undo();
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 2);

    // A match of a segment the store does not hold records nothing.
    store->addMatchInfo(matchOf(*plainSegment("Elsewhere"), "x", 0), QStringLiteral("C"));
    // The segment was never added, so its match is not indexed under C.
    EXPECT_TRUE(store->matchInfosForActivityId("C").isEmpty());
}

// All actions are cleared and the dirty flag reset first, so the checks see only the scoped
// change. The scope ends at the closing brace: inside it nothing is registered with the undo
// manager, yet the store still becomes dirty and the match is indexed.
TEST_F(SegmentsStore, ChangesWithoutUndoStillMakeTheStoreDirty)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    store->addSegments({segment});
    undo.removeAllActions();
    store->setIsDirty(false);
    {
        TarvikSegments::ChangesWithoutUndo scope(*store);
        store->addMatchInfo(matchOf(*segment, "x", 0), QStringLiteral("A"));
    }
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(store->matchInfosForActivityId("A").size(), 1);
}

// Removing the activity drops its matches from both the segment and the index but keeps every
// segment. Both survive the archive in order, and an archive written by the store itself asks for
// no upgrade or recalculation.
TEST_F(SegmentsStore, ASegmentLeftWithoutMatchesSurvivesTheArchive)
{
    const auto segment = plainSegment(QStringLiteral("Mine"));
    store->addSegments({segment, plainSegment(QStringLiteral("Unmatched Strava"))});
    store->addMatchInfo(matchOf(*segment, "x", 0), QStringLiteral("A"));
    store->removeActivityWithId(QStringLiteral("A"));
    EXPECT_TRUE(segment->matches().isEmpty());
    EXPECT_TRUE(store->matchInfosForActivityId("A").isEmpty());

    const auto decoded = roundTrip(*store);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items().size(), 2);
    EXPECT_EQ(decoded->items()[0]->uniqueId(), segment->uniqueId());
    EXPECT_FALSE(decoded->requiresMatchInfoUpgrade());
    EXPECT_FALSE(decoded->requiresSegmentRecalculationV50());
}

// The ranks are zeroed by hand and only segments_v410 is written. Decoding then needs no
// match-info upgrade but does ask for recalculation, and it re-ranks by duration: 300, 100 and 200
// seconds become ranks 3, 1 and 2. The index is rebuilt from each match's own activity id, so B is
// found.
TEST_F(SegmentsStore, OlderArchivesAskForUpgradesAndGetRanked)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    segment->setMatches(
        {matchOf(*segment, "A", 0, 300.0), matchOf(*segment, "B", 0, 100.0), matchOf(*segment, "C", 0, 200.0)});
    for (const auto& info : segment->matches())
        info->setRank(0);
    const auto decoded = roundTrip(OlderStoreArchive({segment}, {QStringLiteral("segments_v410")}));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->requiresMatchInfoUpgrade());
    EXPECT_TRUE(decoded->requiresSegmentRecalculationV50());
    QList<qint64> ranks;
    for (const auto& info : decoded->items().first()->matches())
        ranks.append(info->rank());
    EXPECT_EQ(ranks, (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(decoded->matchInfosForActivityId("B").size(), 1);

    // Clearing every match also clears the recalculation request, the segments' match lists and
    // the index.
    decoded->removeAllSegmentMatches();
    EXPECT_FALSE(decoded->requiresSegmentRecalculationV50());
    EXPECT_TRUE(decoded->items().first()->matches().isEmpty());
    EXPECT_TRUE(decoded->matchInfosForActivityId("B").isEmpty());

    // An archive with no flags at all asks for the match-info upgrade.
    EXPECT_TRUE(roundTrip(OlderStoreArchive({}, {}))->requiresMatchInfoUpgrade());
}

TEST_F(SegmentsStore, DecodingMendsMatchesWithoutActivityAndRefusesWrongClasses)
{
    const auto segment = plainSegment(QStringLiteral("Climb"));
    // A match with no activity id.
    auto orphan = TarvikSegmentMatchInfo::matchInfoWithSegmentId(segment->uniqueId(), std::nullopt, 0, 5, 10.0, 90.0);
    segment->setMatches({matchOf(*segment, "A", 0), orphan});
    // On decode the match without an activity is dropped and the one for A is kept.
    const auto decoded = roundTrip(OlderStoreArchive({segment}, {"segments_v410", "segments_v504"}));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items().first()->matches().size(), 1);
    EXPECT_EQ(decoded->items().first()->matches().first()->activityId(), QStringLiteral("A"));

    // A segment stored without an id gets one, and its matches follow it.
    const auto withoutId = plainSegment(QStringLiteral("Unnamed"))->copy();
    withoutId->setMatches({matchOf(*segment, "B", 0)});
    // The match was made for another segment's id, yet after decoding its segment id is the new id
    // given to the mended segment, and the index under B points there too.
    const auto again = roundTrip(OlderStoreArchive({withoutId}, {"segments_v410", "segments_v504"}));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->items().size(), 1);
    const auto mended = again->items().first();
    EXPECT_FALSE(mended->uniqueId().isEmpty());
    EXPECT_EQ(again->segmentById(mended->uniqueId()), mended);
    ASSERT_EQ(again->matchInfosForActivityId("B").size(), 1);
    EXPECT_EQ(again->matchInfosForActivityId("B").first()->segmentId(), mended->uniqueId());

    // Claims the store's class but puts a string where segments belong in items.
    class WrongItems : public platform::Coding {
    public:
        QString codingClassName() const override { return QStringLiteral("TarvikSegments"); }
        void encodeWithCoder(platform::KeyedArchiver& coder) const override
        {
            coder.encodeObject(platform::CodedValue::array({platform::CodedValue("not a segment")}),
                               QStringLiteral("items"));
        }
    };
    // The refusal may come as a thrown platform::Exception or as a null result; either way refused
    // stays empty.
    TarvikSegments::Ref refused;
    try {
        refused = roundTrip(WrongItems());
    } catch (const platform::Exception&) {
    }
    EXPECT_FALSE(refused);
}

// Each segment has two matches in activity A. The collections are ordered by each segment's
// earliest start, so the segment first reached at 40 comes before the one first reached at 90. In
// the later collection, index 0 holds the 50-second match, the fastest of its two.
TEST_F(SegmentsStore, GroupsAnActivitysMatchesInTheOrderItReachesTheSegments)
{
    const auto first = plainSegment(QStringLiteral("B-late"));
    const auto second = plainSegment(QStringLiteral("A-early"));
    store->addSegments({first, second});
    store->addMatchInfos({matchOf(*first, "x", 500), matchOf(*second, "x", 40), matchOf(*first, "x", 90, 50.0),
                          matchOf(*second, "x", 700)},
                         QStringLiteral("A"));
    // A new activity with an empty track has nothing in the store, so its collections are empty.
    const auto activity = tarvik::test::activityWithTrack(Track());
    EXPECT_TRUE(store->segmentSortedMatchInfoCollectionsForActivity(*activity).isEmpty());
    // The collections are built straight from the infos indexed under A.
    const auto collections =
        TarvikSegments::segmentSortedMatchInfoCollectionsForMatchInfos(store->matchInfosForActivityId("A"));
    ASSERT_EQ(collections.size(), 2);
    EXPECT_EQ(collections[0].startIndex(), 40);
    EXPECT_EQ(collections[0].infos().first()->segmentId(), second->uniqueId());
    EXPECT_EQ(collections[1].startIndex(), 90);
    EXPECT_EQ(collections[1].fastestIndex(), 0);
    EXPECT_EQ(collections[1].infos().size(), 2);
}
