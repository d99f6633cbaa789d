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

    QList<PredicateRef> orGroups;
    QList<PredicateRef> bucket;
    int current = bucketOf(nodes.first()->groupType());
    auto close = [&] {
        if (bucket.isEmpty())
            return;
        orGroups.append(bucket.size() == 1 ? bucket.first() : CompoundPredicate::orPredicate(bucket));
        bucket.clear();
    };
    for (const ActivityGroupNode::Ref& node : nodes) {
        if (!node->predicate())
            continue;
        const int type = bucketOf(node->groupType());
        if (type != current) {
            close();
            current = type;
        }
        bucket.append(node->predicate());
    }
    close();
    if (orGroups.isEmpty())
        return {};
    return orGroups.size() == 1 ? orGroups.first() : CompoundPredicate::andPredicate(orGroups);
}
