/*
 * Combines the sidebar's selected group nodes into one predicate. Null entries are dropped and the
 * rest are stably sorted by group type. Each run of consecutive nodes in the same bucket is joined
 * with or, and the buckets are joined with and. Nodes without a predicate are skipped. Inside a
 * bucket, nodes are ordered by descending usage count; buckets are ordered by ascending total
 * usage. The sorts are stable, so ties keep their input order.
 */
#include "src/views/ActivityGroupsCompoundPredicate.h"

#include <algorithm>

using platform::CompoundPredicate;
using platform::PredicateRef;

namespace {

// Locations and routes are filed under one bucket.
int bucketOf(ActivityGroupType type)
{
    return type == ActivityGroupTypeRoute ? int(ActivityGroupTypeLocation) : int(type);
}

} // namespace

PredicateRef ActivityGroupsCompoundPredicate(const ActivityGroupNode::NodeList& unsortedNodes)
{
    ActivityGroupNode::NodeList nodes;
    nodes.reserve(unsortedNodes.size());
    for (const ActivityGroupNode::Ref& node : unsortedNodes)
        if (node)
            nodes.append(node);
    if (nodes.isEmpty())
        return {};
    if (nodes.size() == 1)
        return nodes.first()->predicate();
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const ActivityGroupNode::Ref& a, const ActivityGroupNode::Ref& b) { return a->groupTypeCompare(*b) < 0; });

    // Evaluation stops early: within a kind the node matching most activities is asked
    // first, across kinds the kind matching fewest. The result is the same either way.
    struct OrGroup {
        PredicateRef predicate;
        qint64 matches = 0;
    };
    QList<OrGroup> orGroups;
    ActivityGroupNode::NodeList bucket;
    int current = bucketOf(nodes.first()->groupType());
    auto close = [&] {
        if (bucket.isEmpty())
            return;
        std::stable_sort(bucket.begin(), bucket.end(), [](const ActivityGroupNode::Ref& a, const ActivityGroupNode::Ref& b) {
            return a->usageCounter() > b->usageCounter();
        });
        QList<PredicateRef> predicates;
        qint64 matches = 0;
        for (const ActivityGroupNode::Ref& node : bucket) {
            predicates.append(node->predicate());
            // Negative counters count as zero, so a bucket's total can never shrink below the sum
            // of its positive counts.
            matches += std::max<qint64>(node->usageCounter(), 0);
        }
        // A bucket with one predicate is used as it is rather than wrapped. For example, type
        // nodes counted 5 and 9 become an or of the 9 node then the 5 node, with 14 matches.
        orGroups.append({predicates.size() == 1 ? predicates.first() : CompoundPredicate::orPredicate(predicates), matches});
        bucket.clear();
    };
    for (const ActivityGroupNode::Ref& node : nodes) {
        // A skipped node does not end the current run, so nodes on either side of it with the same
        // bucket still share one or.
        if (!node->predicate())
            continue;
        const int type = bucketOf(node->groupType());
        // A change of bucket closes the run collected so far before the new run starts.
        if (type != current) {
            close();
            current = type;
        }
        bucket.append(node);
    }
    close();
    if (orGroups.isEmpty())
        return {};
    if (orGroups.size() == 1)
        return orGroups.first().predicate;
    // Ascending totals put the bucket with the fewest matches first in the and.
    std::stable_sort(orGroups.begin(), orGroups.end(), [](const OrGroup& a, const OrGroup& b) { return a.matches < b.matches; });
    QList<PredicateRef> parts;
    for (const OrGroup& group : orGroups)
        parts.append(group.predicate);
    return CompoundPredicate::andPredicate(parts);
}
