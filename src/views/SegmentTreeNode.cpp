/*
 * Holds the tree behind the segments outline: a root, segment nodes, and activity or match nodes
 * under them, each answering column values from its match, activity or segment in that order. The
 * key table publishes every value and lists the model paths it reads, so a change under
 * "matchInfo." or "activity." also announces the derived key. Children sit in an ordered items
 * list, and each insertion, removal or replacement is bracketed by willChange/didChange with its
 * indexes. Root and segment nodes also keep a hash from child id to child. rebuildSegmentTree
 * drives a rebuild: resetVisitedFlag over the whole tree, add*Node calls that find or create
 * children and mark them visited, then removeUnvisited.
 */
#include "src/views/SegmentTreeNode.h"

#include "src/core/calc/TarvikSegments.h"
#include "src/core/model/Activity.h"

#include "platform/core/Exception.h"

using Node = SegmentTreeNode;

namespace {

// One key names the children in the table and in every items announcement, so observers of "items"
// see inserts, removals and replacements alike.
const QString kSegmentTreeItemsKey = QStringLiteral("items");

// Builds the two dependency paths for a value read the same way from the match and the activity:
// "averageSpeed" gives "matchInfo.averageSpeed" and "activity.averageSpeed".
QStringList underMatchAndActivity(const QString& key)
{
    return {QStringLiteral("matchInfo.") + key, QStringLiteral("activity.") + key};
}

// Turns an optional of any arithmetic type into an optional double and keeps empty as empty; an
// optional holding integer 150 gives 150.0.
template <class T>
std::optional<double> asOptionalDouble(const std::optional<T>& value)
{
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

} // namespace

const platform::KeyTable& Node::staticKeyTable()
{
    using platform::kvc::toVariant;
    // Built once, on the first call, and chained to Object's table so inherited keys still
    // resolve. Each dependsOn list mirrors the fields its getter reads, so a getter that starts
    // reading another field needs that path added here. averagePace depends on the averageSpeed
    // paths because it is derived from averageSpeed.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Node>(&Object::staticKeyTable())
            .computed(kSegmentTreeItemsKey, [](const Node& n) { return toVariant(n.items()); })
            .readOnly(QStringLiteral("segment"), &Node::segment)
            .property(QStringLiteral("activity"), &Node::activity, &Node::setActivity)
            .property(QStringLiteral("matchInfo"), &Node::matchInfo, &Node::setMatchInfo)
            .property(QStringLiteral("visited"), &Node::visited, &Node::setVisited)
            .readOnly(QStringLiteral("uniqueId"), &Node::uniqueId)
            .readOnly(QStringLiteral("nameOrDate"), &Node::nameOrDate)
            .readOnly(QStringLiteral("rank"), &Node::rank)
            .readOnly(QStringLiteral("nameOrRank"), &Node::nameOrRank)
            .readOnly(QStringLiteral("date"), &Node::date)
            .readOnly(QStringLiteral("timeOfDayString"), &Node::timeOfDayString)
            .readOnly(QStringLiteral("timeOfDay"), &Node::timeOfDay)
            .readOnly(QStringLiteral("ascent"), &Node::ascent)
            .readOnly(QStringLiteral("descent"), &Node::descent)
            .readOnly(QStringLiteral("rating"), &Node::rating)
            .readOnly(QStringLiteral("gradientAverage"), &Node::gradientAverage)
            .readOnly(QStringLiteral("stravaId"), &Node::stravaId)
            .readOnly(QStringLiteral("categoryDescription"), &Node::categoryDescription)
            .readOnly(QStringLiteral("duration"), &Node::duration)
            .readOnly(QStringLiteral("distance"), &Node::distance)
            .readOnly(QStringLiteral("averageSpeed"), &Node::averageSpeed)
            .readOnly(QStringLiteral("averageHeartrate"), &Node::averageHeartrate)
            .readOnly(QStringLiteral("averageCadence"), &Node::averageCadence)
            .readOnly(QStringLiteral("averagePower"), &Node::averagePower)
            .readOnly(QStringLiteral("effectivePower"), &Node::effectivePower)
            .readOnly(QStringLiteral("averagePace"), &Node::averagePace)
            .dependsOn(QStringLiteral("nameOrDate"), {QStringLiteral("matchInfo.timestamp"), QStringLiteral("segment.name")})
            .dependsOn(QStringLiteral("rank"), {QStringLiteral("matchInfo.rank")})
            .dependsOn(QStringLiteral("nameOrRank"), {QStringLiteral("matchInfo.rank"), QStringLiteral("segment.name")})
            .dependsOn(QStringLiteral("date"), {QStringLiteral("matchInfo.timestamp"), QStringLiteral("activity.date")})
            .dependsOn(QStringLiteral("timeOfDayString"),
                       {QStringLiteral("matchInfo.timestamp"), QStringLiteral("activity.date")})
            .dependsOn(QStringLiteral("timeOfDay"), {QStringLiteral("matchInfo.timestamp"), QStringLiteral("activity.date")})
            .dependsOn(QStringLiteral("ascent"), {QStringLiteral("activity.ascent"), QStringLiteral("segment.ascent")})
            .dependsOn(QStringLiteral("descent"), {QStringLiteral("activity.descent"), QStringLiteral("segment.descent")})
            .dependsOn(QStringLiteral("rating"), {QStringLiteral("activity.rating"), QStringLiteral("segment.rating")})
            .dependsOn(QStringLiteral("gradientAverage"),
                       {QStringLiteral("matchInfo.distance"), QStringLiteral("activity.distance"),
                        QStringLiteral("activity.ascent"), QStringLiteral("segment.gradientAverage")})
            .dependsOn(QStringLiteral("stravaId"), {QStringLiteral("segment.stravaId")})
            .dependsOn(QStringLiteral("categoryDescription"), {QStringLiteral("segment.categoryDescription")})
            .dependsOn(QStringLiteral("duration"), {QStringLiteral("matchInfo.duration"), QStringLiteral("activity.duration"),
                                                    QStringLiteral("segment.duration")})
            .dependsOn(QStringLiteral("distance"), {QStringLiteral("matchInfo.distance"), QStringLiteral("activity.distance"),
                                                    QStringLiteral("segment.distance")})
            .dependsOn(QStringLiteral("averageSpeed"), underMatchAndActivity(QStringLiteral("averageSpeed")))
            .dependsOn(QStringLiteral("averageHeartrate"), underMatchAndActivity(QStringLiteral("averageHeartrate")))
            .dependsOn(QStringLiteral("averageCadence"), underMatchAndActivity(QStringLiteral("averageCadence")))
            .dependsOn(QStringLiteral("averagePower"), underMatchAndActivity(QStringLiteral("averagePower")))
            .dependsOn(QStringLiteral("effectivePower"), underMatchAndActivity(QStringLiteral("effectivePower")))
            .dependsOn(QStringLiteral("averagePace"), underMatchAndActivity(QStringLiteral("averageSpeed")))
            .build();
    return table;
}

// maintainIndex decides whether insertions record children in m_index: the root and new segment
// nodes pass true, activity and match nodes pass false.
Node::SegmentTreeNode(TarvikSegment::Ref segment, bool maintainIndex)
    : m_segment(std::move(segment))
    , m_hasIndex(maintainIndex)
{
}

Node::Ref Node::segmentTreeRootNode()
{
    // A root has no segment, activity or match, which is exactly what addSegmentNode requires of
    // the node it is called on.
    return std::make_shared<Node>(nullptr, true);
}

void Node::setActivity(const platform::Ref<Activity>& activity)
{
    setAndNotify(m_activity, activity, QStringLiteral("activity"));
}

void Node::setMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo)
{
    setAndNotify(m_matchInfo, matchInfo, QStringLiteral("matchInfo"));
}

QString Node::uniqueId() const
{
    // The activity's id wins, so an activity node and the match nodes of the same activity share
    // one id; that is why match nodes are kept out of the index.
    if (m_activity)
        return m_activity->uniqueId();
    return m_segment ? m_segment->uniqueId() : QString();
}

// ---- to-many "items" ----

void Node::insertObjectInItemsAtIndex(const Ref& node, qsizetype index)
{
    // The list changes only between willChange and didChange, both given the same single index.
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Insertion, at, kSegmentTreeItemsKey);
    // index must lie in 0..countOfItems(); the add methods append by passing the current size.
    m_items.insert(index, node);
    // Match nodes carry their activity's id too, but are found by their match: only segment and
    // activity nodes are indexed, so a lookup never answers a match node.
    if (m_hasIndex && !node->m_matchInfo)
        m_index.insert(node->uniqueId(), node.get());
    didChange(platform::ChangeKind::Insertion, at, kSegmentTreeItemsKey);
}

void Node::removeObjectFromItemsAtIndex(qsizetype index)
{
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Removal, at, kSegmentTreeItemsKey);
    const Ref removed = m_items.takeAt(index);
    // The id entry goes only while it still points at this child; a later child with the same id
    // may have taken the entry, and dropping it would lose that child's lookup.
    if (m_hasIndex && m_index.value(removed->uniqueId()) == removed.get())
        m_index.remove(removed->uniqueId());
    didChange(platform::ChangeKind::Removal, at, kSegmentTreeItemsKey);
}

void Node::replaceObjectInItemsAtIndex(qsizetype index, const Ref& node)
{
    const platform::IndexSet at{index};
    willChange(platform::ChangeKind::Replacement, at, kSegmentTreeItemsKey);
    // std::exchange stores the new node and hands back the old one, so the old one's index entry
    // can be checked and dropped.
    const Ref replaced = std::exchange(m_items[index], node);
    if (m_hasIndex) {
        if (m_index.value(replaced->uniqueId()) == replaced.get())
            m_index.remove(replaced->uniqueId());
        // As on insertion, a match node never enters the index.
        if (!node->m_matchInfo)
            m_index.insert(node->uniqueId(), node.get());
    }
    didChange(platform::ChangeKind::Replacement, at, kSegmentTreeItemsKey);
}

// ---- rebuilding ----

Node::Ref Node::addSegmentNode(const TarvikSegment::Ref& segment)
{
    // Only the root has no segment, activity or match; a null segment is rejected too.
    if (m_segment || m_activity || m_matchInfo || !segment)
        platform::raiseAssertion(QStringLiteral("src/SegmentTreeNode: Segment nodes can be added to a root node only!"));
    Ref node;
    // A segment already under the root is found by its id and reused, so it keeps its place in the
    // list and the state observers hold for it. shared_from_this recovers the owning Ref from the
    // raw pointer that the index stores.
    if (SegmentTreeNode* found = m_index.value(segment->uniqueId())) {
        node = std::static_pointer_cast<Node>(found->shared_from_this());
    } else {
        node = std::make_shared<Node>(segment, true);
        // New segments are appended, so they appear in the order they are first met.
        insertObjectInItemsAtIndex(node, m_items.size());
    }
    // The flags are assigned directly, not through setVisited, so a rebuild announces no "visited"
    // changes.
    node->m_visited = true;
    m_visited = true;
    return node;
}

Node::Ref Node::addActivityNode(const platform::Ref<Activity>& activity)
{
    // Activity nodes go only under a segment node, which has a segment but neither an activity nor
    // a match.
    if (!m_segment || m_activity || m_matchInfo || !activity)
        platform::raiseAssertion(QStringLiteral("src/SegmentTreeNode: Activity nodes can be added to segment nodes only!"));
    Ref node;
    if (SegmentTreeNode* found = m_index.value(activity->uniqueId())) {
        node = std::static_pointer_cast<Node>(found->shared_from_this());
    } else {
        // The child shares this node's segment, so its name and the segment-based values still
        // resolve. It keeps no index, so its match children are found by scanning.
        node = std::make_shared<Node>(m_segment, false);
        node->m_activity = activity;
        insertObjectInItemsAtIndex(node, m_items.size());
    }
    node->m_visited = true;
    m_visited = true;
    return node;
}

Node::Ref Node::addMatchInfoNode(const TarvikSegmentMatchInfo::Ref& matchInfo, const platform::Ref<Activity>& activity)
{
    // An activity passed in wins; with none, this node's own activity is used, which is how a call
    // on an activity node works.
    const platform::Ref<Activity>& owner = activity ? activity : m_activity;
    if (!m_segment || m_matchInfo || !owner || !matchInfo)
        platform::raiseAssertion(QStringLiteral("src/SegmentTreeNode: MatchInfo nodes can be added to activity nodes only!"));
    Ref node;
    // Match children are never indexed, so they are found by comparing match references over all
    // items, a linear scan.
    for (const Ref& child : std::as_const(m_items)) {
        if (child->m_matchInfo == matchInfo) {
            node = child;
            break;
        }
    }
    if (!node) {
        // The fields are set before insertion so that the inserted node already reports its id and
        // counts as a match node, which keeps it out of the index.
        node = std::make_shared<Node>(m_segment, false);
        node->m_activity = owner;
        node->m_matchInfo = matchInfo;
        insertObjectInItemsAtIndex(node, m_items.size());
    }
    node->m_visited = true;
    m_visited = true;
    return node;
}

// Clears the flag depth first, without announcing it. This must come before the add calls: nodes
// start visited, so without the reset nothing would ever be removed.
void Node::resetVisitedFlag()
{
    m_visited = false;
    for (const Ref& child : std::as_const(m_items))
        child->resetVisitedFlag();
}

void Node::removeUnvisited()
{
    // Collects every unvisited index first, so that one Removal announcement covers them all.
    platform::IndexSet unvisited;
    for (qsizetype index = 0; index < m_items.size(); ++index)
        if (!m_items[index]->m_visited)
            unvisited.addIndex(index);
    if (!unvisited.isEmpty()) {
        willChange(platform::ChangeKind::Removal, unvisited, kSegmentTreeItemsKey);
        // Walks the set from its end so that each removal leaves the lower indexes still to come
        // in place. With {1, 3} in five items, taking 3 then 1 removes the right two; taking 1
        // first would shift the old item 3 to index 2.
        for (auto index = unvisited.indexes().rbegin(); index != unvisited.indexes().rend(); ++index) {
            const Ref removed = m_items.takeAt(*index);
            if (m_hasIndex && m_index.value(removed->uniqueId()) == removed.get())
                m_index.remove(removed->uniqueId());
        }
        didChange(platform::ChangeKind::Removal, unvisited, kSegmentTreeItemsKey);
    }
    // Recursion runs after this level is pruned, so only surviving children are visited; a removed
    // subtree goes whole.
    for (const Ref& child : std::as_const(m_items))
        child->removeUnvisited();
}

// ---- column values ----

std::optional<platform::Date> Node::rowDate() const
{
    // A match row is dated by the match's timestamp, an activity row by its activity's date;
    // segment rows and the root have none.
    if (m_matchInfo)
        return m_matchInfo->timestamp();
    return m_activity ? m_activity->date() : std::nullopt;
}

QVariant Node::nameOrDate() const
{
    // Match rows show their timestamp; segment and activity rows show the segment's name, since an
    // activity node carries its parent's segment.
    if (m_matchInfo)
        return platform::kvc::toVariant(m_matchInfo->timestamp());
    return m_segment ? platform::kvc::toVariant(m_segment->name()) : QVariant();
}

std::optional<qint64> Node::rank() const
{
    return m_matchInfo ? std::optional<qint64>(m_matchInfo->rank()) : std::nullopt;
}

QVariant Node::nameOrRank() const
{
    // Same split as nameOrDate, but a match row shows its rank.
    if (m_matchInfo)
        return QVariant::fromValue(m_matchInfo->rank());
    return m_segment ? platform::kvc::toVariant(m_segment->name()) : QVariant();
}

std::optional<platform::Date> Node::date() const
{
    // Only nodes with an activity, that is activity and match rows, report a date.
    return m_activity ? rowDate() : std::nullopt;
}

std::optional<QString> Node::timeOfDayString() const
{
    const auto when = date();
    // date() is set only when m_activity is, so the activity is there to format the time in its
    // own timezone.
    return when ? std::optional<QString>(m_activity->timeOfDayStringInTimezoneWithDate(*when)) : std::nullopt;
}

std::optional<platform::Date> Node::timeOfDay() const
{
    const auto when = date();
    return when ? std::optional<platform::Date>(Activity::timeOfDayWithDate(*when)) : std::nullopt;
}

std::optional<double> Node::ascent() const
{
    // Match rows have no ascent; activity rows take the activity's and segment rows the segment's.
    if (m_matchInfo)
        return std::nullopt;
    if (m_activity)
        return m_activity->ascent();
    return m_segment ? m_segment->ascent() : std::nullopt;
}

std::optional<double> Node::descent() const
{
    // Same precedence as ascent.
    if (m_matchInfo)
        return std::nullopt;
    if (m_activity)
        return m_activity->descent();
    return m_segment ? m_segment->descent() : std::nullopt;
}

std::optional<double> Node::rating() const
{
    // Same precedence as ascent.
    if (m_matchInfo)
        return std::nullopt;
    if (m_activity)
        return m_activity->rating();
    return m_segment ? m_segment->rating() : std::nullopt;
}

std::optional<double> Node::gradientAverage() const
{
    // An activity row divides ascent by distance, and a missing value or zero distance gives nil
    // rather than a division. For example, 300 over 10000 gives 0.03. Match rows fall through to
    // the segment's value.
    if (isActivityNode()) {
        const auto distance = m_activity->distance();
        const auto ascent = m_activity->ascent();
        if (!distance || !ascent || *distance == 0.0)
            return std::nullopt;
        return *ascent / *distance;
    }
    return m_segment ? m_segment->gradientAverage() : std::nullopt;
}

std::optional<qint64> Node::stravaId() const
{
    // Only rows without an activity, that is segment rows, show the segment's id.
    return m_segment && !m_activity ? m_segment->stravaId() : std::nullopt;
}

std::optional<QString> Node::categoryDescription() const
{
    return m_segment && !m_activity ? std::optional<QString>(m_segment->categoryDescription()) : std::nullopt;
}

std::optional<double> Node::duration() const
{
    // Segment rows get nil here; only matches and activities have a duration.
    if (m_matchInfo)
        return m_matchInfo->duration();
    return m_activity ? m_activity->duration() : std::nullopt;
}

std::optional<double> Node::distance() const
{
    // Precedence is match, then activity, then segment.
    if (m_matchInfo)
        return m_matchInfo->distance();
    if (m_activity)
        return m_activity->distance();
    return m_segment ? m_segment->distance() : std::nullopt;
}

std::optional<double> Node::averageSpeed() const
{
    if (m_matchInfo)
        return m_matchInfo->averageSpeed();
    return m_activity ? m_activity->averageSpeed() : std::nullopt;
}

std::optional<double> Node::averageHeartrate() const
{
    // The match's value is converted to double; activity rows already answer double.
    if (m_matchInfo)
        return asOptionalDouble(m_matchInfo->averageHeartrate());
    return m_activity ? m_activity->averageHeartrate() : std::nullopt;
}

std::optional<double> Node::averageCadence() const
{
    if (m_matchInfo)
        return asOptionalDouble(m_matchInfo->averageCadence());
    return m_activity ? m_activity->averageCadence() : std::nullopt;
}

std::optional<double> Node::averagePower() const
{
    if (m_matchInfo)
        return asOptionalDouble(m_matchInfo->averagePower());
    return m_activity ? m_activity->averagePower() : std::nullopt;
}

std::optional<double> Node::effectivePower() const
{
    if (m_matchInfo)
        return asOptionalDouble(m_matchInfo->effectivePower());
    return m_activity ? m_activity->effectivePower() : std::nullopt;
}

std::optional<double> Node::averagePace() const
{
    // Uses this row's own speed (the match's or the activity's) and needs the activity to pick
    // pace or swim pace, so segment rows get nil.
    const auto speed = averageSpeed();
    if (!speed || !m_activity)
        return std::nullopt;
    return m_activity->paceOrSwimPaceForSpeed(speed);
}

void rebuildSegmentTree(SegmentTreeNode& root, const QList<platform::Ref<Activity>>& activities,
                        const TarvikSegments& segments)
{
    // Clearing every flag first lets the final prune drop whatever this pass does not reach.
    root.resetVisitedFlag();
    for (const platform::Ref<Activity>& activity : activities) {
        if (!activity)
            continue;
        // Null activities are skipped. Each activity's matches are looked up by its id.
        for (const TarvikSegmentMatchInfo::Ref& match : segments.matchInfosForActivityId(activity->uniqueId())) {
            // A null match, or a match whose segment id finds no segment, is skipped.
            TarvikSegment::Ref segment = match ? segments.segmentById(match->segmentId()) : nullptr;
            if (!segment)
                continue;
            // Each match goes straight under its segment node with its activity, so no activity
            // level is built. The segment node is reused when several activities match the same
            // segment.
            root.addSegmentNode(segment)->addMatchInfoNode(match, activity);
        }
    }
    // Removes, level by level, every node no activity or match reached in this pass.
    root.removeUnvisited();
}
