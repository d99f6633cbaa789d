#pragma once

#include "src/core/library/ActivityGroupNode.h"

// The one filter of a sidebar selection: nodes of one kind are alternatives (or), kinds
// narrow each other (and). Locations and routes count as one kind. Null for no node or
// no predicate; a single node gives its own predicate.
platform::PredicateRef ActivityGroupsCompoundPredicate(const ActivityGroupNode::NodeList& unsortedNodes);
