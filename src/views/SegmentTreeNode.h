#pragma once

#include "src/core/calc/TarvikSegment.h"
#include "src/core/calc/TarvikSegmentMatchInfo.h"

#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <optional>

class Activity;
class TarvikSegments;

// A node of the segments outline's tree: the root, one node per segment with matches in the
// shown activities, and below it one node per match (activity nodes without a match are an
// optional middle level). Every level answers the same column values, from the match, the
// activity or the segment it stands for, and declares what each value depends on so that bound
// columns follow the model. Rebuilt in place: reset the visited flags, add what is wanted (the
// existing nodes are found again), then remove the unvisited ones, so that a tree controller
// keeps the selection and expansion of the nodes that stay. Main thread only.
class SegmentTreeNode : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<SegmentTreeNode>;
    using NodeList = QList<Ref>;

    SegmentTreeNode(TarvikSegment::Ref segment, bool maintainIndex);
    static Ref segmentTreeRootNode();

    const TarvikSegment::Ref& segment() const { return m_segment; }
    const platform::Ref<Activity>& activity() const { return m_activity; }
    void setActivity(const platform::Ref<Activity>& activity);
    const TarvikSegmentMatchInfo::Ref& matchInfo() const { return m_matchInfo; }
    void setMatchInfo(const TarvikSegmentMatchInfo::Ref& matchInfo);
    bool visited() const { return m_visited; }
    void setVisited(bool visited) { setAndNotify(m_visited, visited, QStringLiteral("visited")); }
    // The activity's id when the node has an activity, else the segment's; empty for the root.
    QString uniqueId() const;

    // ---- to-many "items": every change is announced with its indexes ----
    const NodeList& items() const { return m_items; }
    qsizetype countOfItems() const { return m_items.size(); }
    Ref objectInItemsAtIndex(qsizetype index) const { return m_items.value(index); }
    NodeList getItems(qsizetype index, qsizetype length) const { return m_items.mid(index, length); }
    void insertObjectInItemsAtIndex(const Ref& node, qsizetype index);
    void removeObjectFromItemsAtIndex(qsizetype index);
    void replaceObjectInItemsAtIndex(qsizetype index, const Ref& node);

    // ---- rebuilding; each returns the found or new child and marks it and this node visited.
    // A call on the wrong level raises an assertion (a programming error). ----
    Ref addSegmentNode(const TarvikSegment::Ref& segment);
    Ref addActivityNode(const platform::Ref<Activity>& activity);
    // On a segment node (with an activity given) or an activity node.
    Ref addMatchInfoNode(const TarvikSegmentMatchInfo::Ref& matchInfo, const platform::Ref<Activity>& activity);
    void resetVisitedFlag();
    // Removes the unvisited children in one announced removal, then recurses.
    void removeUnvisited();

    // ---- column values (nil where a level has none) ----
    QVariant nameOrDate() const;
    std::optional<qint64> rank() const;
    QVariant nameOrRank() const;
    std::optional<platform::Date> date() const;
    std::optional<QString> timeOfDayString() const;
    std::optional<platform::Date> timeOfDay() const;
    std::optional<double> ascent() const;
    std::optional<double> descent() const;
    std::optional<double> rating() const;
    // A segment and a match row show the segment's average gradient (a match runs the
    // segment's course); an activity row its ascent over its distance.
    std::optional<double> gradientAverage() const;
    std::optional<qint64> stravaId() const;
    std::optional<QString> categoryDescription() const;
    std::optional<double> duration() const;
    std::optional<double> distance() const;
    std::optional<double> averageSpeed() const;
    std::optional<double> averageHeartrate() const;
    std::optional<double> averageCadence() const;
    std::optional<double> averagePower() const;
    std::optional<double> effectivePower() const;
    // Running or swim pace by the activity's type.
    std::optional<double> averagePace() const;

private:
    bool isActivityNode() const { return m_activity && !m_matchInfo; }
    std::optional<platform::Date> rowDate() const;

    TarvikSegment::Ref m_segment;
    NodeList m_items;
    bool m_hasIndex = false;
    QHash<QString, SegmentTreeNode*> m_index;
    bool m_visited = true;
    platform::Ref<Activity> m_activity;
    TarvikSegmentMatchInfo::Ref m_matchInfo;
};

// The outline's two-level rebuild in place: for every activity in order and each of its
// matches, the match's segment node under the root and the match's node under it; then the
// nodes no longer reached go. A match whose segment id names no segment (a damaged document)
// is skipped.
void rebuildSegmentTree(SegmentTreeNode& root, const QList<platform::Ref<Activity>>& activities,
                        const TarvikSegments& segments);
