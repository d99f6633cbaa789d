// The archive, copies and the support of the user's own groups: ids, upgrades of
// stored filters and the recognition of activity-type filters.
#include "src/core/library/ActivityGroupNode.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/archive/PredicateArchiving.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <QRegularExpression>
#include <QUuid>
#include <mutex>

using platform::CodedValue;
using Node = ActivityGroupNode;

namespace {

// The class name under which nodes are registered and which decode requires of every child; the
// keys below are shared by encodeWithCoder and decode, so changing one stops stored groups from
// being read back.
const QString kCodedNodeClass = QStringLiteral("ActivityGroupNode");
const QString kCodedNodesKey = QStringLiteral("nodes");
const QString kGroupTypeKey = QStringLiteral("groupType");
const QString kCodedTitleKey = QStringLiteral("title");
const QString kValueKey = QStringLiteral("value");
const QString kSortKeyKey = QStringLiteral("sortKey");
const QString kCodedPredicateKey = QStringLiteral("predicate");
const QString kIsFixedNodeKey = QStringLiteral("isFixedNode");
const QString kUsageCounterKey = QStringLiteral("usageCounter");
const QString kUsageDistanceKey = QStringLiteral("usageDistance");
const QString kUsageDurationKey = QStringLiteral("usageDuration");
const QString kImageNameKey = QStringLiteral("imageName");
const QString kShowsProgressKey = QStringLiteral("showsProgress");
const QString kIsGroupRootKey = QStringLiteral("isGroupRoot");
const QString kCodedActivityTypeIdKey = QStringLiteral("activityTypeId");

// A null QString is written as a nil value, while an empty but non-null one is written as a
// string.
CodedValue codedString(const QString& text)
{
    return text.isNull() ? CodedValue() : CodedValue(text);
}

// Image names come from the document and reach the image resources: only a plain name,
// with at most the one placeholder that the sidebar fills, is kept.
QString plainImageName(const QString& name)
{
    // Compiled once, as a static. Examples: "run" and "run%@_small" pass, while "a/b" or "%@%@"
    // fail. An empty or refused name becomes a null QString.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]*(%@[A-Za-z0-9_-]*)?$"));
    return !name.isEmpty() && plain.match(name).hasMatch() ? name : QString();
}

// A stored filter is evaluated against every activity, so only the platform's restricted
// forms are read. One refused or damaged filter must not cost the other groups: its group
// stays, matching nothing, and the user can edit it.
platform::PredicateRef decodeGroupPredicate(platform::KeyedUnarchiver& coder, const QString& title)
{
    try {
        // A nil value means no filter was stored, and the group gets a null predicate. A refused
        // form raises platform::Exception, which is handled below.
        const CodedValue value = decodePredicateForKey(coder, kCodedPredicateKey);
        if (value.isNil())
            return nullptr;
        // A coded value that is not a predicate falls through to the log line and the false
        // predicate.
        if (platform::PredicateRef predicate = platform::predicateFromCoded(value))
            return predicate;
        platform::logLine(QStringLiteral("Activity groups: the filter of group \"%1\" is no predicate and matches "
                                         "nothing")
                              .arg(title));
    } catch (const platform::Exception& exception) {
        platform::logLine(QStringLiteral("Activity groups: the filter of group \"%1\" was refused and matches "
                                         "nothing: %2")
                              .arg(title, exception.reason()));
    }
    // Reached after either failure. The result is a constant-false predicate, unlike the nullptr
    // returned when no filter was stored.
    return platform::Predicate::withValue(false);
}

// Maps older key paths to current ones, for example "temperature" to "weatherData.temperature".
// Any other path comes back unchanged, and none of the results is mapped again, so upgrading twice
// gives the same result.
QString upgradedKeyPath(const QString& keyPath)
{
    if (keyPath == QLatin1String("weather"))
        return QStringLiteral("weatherData.condition");
    if (keyPath == QLatin1String("temperature"))
        return QStringLiteral("weatherData.temperature");
    if (keyPath == QLatin1String("notes.string"))
        return QStringLiteral("notes");
    return keyPath;
}

bool isActivityTypeKeyPath(const platform::Expression& expression)
{
    // Only a plain key-path expression counts; constants and other expression types answer false.
    return expression.expressionType() == platform::Expression::Type::KeyPath
           && (expression.keyPath() == QLatin1String("activityTypeId")
               || expression.keyPath() == QLatin1String("localizedActivityType"));
}

} // namespace

// ---- custom groups ----

QString Node::uniqueValueIDForCustomNode()
{
    // An upper-case UUID without braces; it is new on every call, so it serves as a value unique
    // to a custom node.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void Node::updateUniqueValueIDsRecursively()
{
    // Group roots keep their empty value, and nodes that already have a value keep it, so running
    // this again changes nothing. Children are handled depth-first after their parent.
    if (!m_isGroupRoot && m_value.isEmpty())
        setValue(uniqueValueIDForCustomNode());
    for (const Ref& node : std::as_const(m_nodes))
        node->updateUniqueValueIDsRecursively();
}

platform::PredicateRef Node::upgradePredicate(const platform::PredicateRef& predicate)
{
    // Every key path in the predicate tree passes through upgradedKeyPath.
    return platform::rewritingKeyPaths(predicate, upgradedKeyPath);
}

void Node::updatePredicatesRecursively()
{
    const platform::PredicateRef upgraded = upgradePredicate(m_predicate);
    // setPredicate is called only when the rewrite returned a different object than the current
    // one.
    if (upgraded != m_predicate)
        setPredicate(upgraded);
    for (const Ref& node : std::as_const(m_nodes))
        node->updatePredicatesRecursively();
}

bool Node::isActivityTypePredicate(const platform::PredicateRef& predicate)
{
    // A null predicate (a group with no filter) is not an activity-type filter.
    if (!predicate)
        return false;
    if (const auto* comparison = dynamic_cast<const platform::ComparisonPredicate*>(predicate.get()))
        return isActivityTypeKeyPath(comparison->leftExpression());
    if (const auto* compound = dynamic_cast<const platform::CompoundPredicate*>(predicate.get())) {
        const QList<platform::PredicateRef>& subpredicates = compound->subpredicates();
        // Every subpredicate must qualify, recursively, and an empty compound does not. Example:
        // (activityTypeId == a OR activityTypeId == b) is true, but adding "distance > 5" makes it
        // false. The compound's type (AND, OR, NOT) is not looked at.
        return !subpredicates.isEmpty()
               && std::all_of(subpredicates.begin(), subpredicates.end(), isActivityTypePredicate);
    }
    return false;
}

// ---- copy ----

Node::Ref Node::copy() const
{
    // The copy has no children, because m_nodes is not carried over. The predicate reference is
    // assigned, so both nodes refer to the same predicate object.
    Ref copied = initWithGroupType(m_groupType, m_title, m_value, m_sortKey);
    copied->m_predicate = m_predicate;
    copied->m_isFixedNode = m_isFixedNode;
    copied->m_usageCounter = m_usageCounter;
    copied->m_usageDistance = m_usageDistance;
    copied->m_usageDuration = m_usageDuration;
    copied->m_imageName = m_imageName;
    copied->m_showsProgress = m_showsProgress;
    copied->m_isGroupRoot = m_isGroupRoot;
    copied->m_activityTypeId = m_activityTypeId;
    return copied;
}

// ---- archive ----

void Node::registerCoding()
{
    // Registration runs once however often it is called. Predicate coding is registered first
    // because node archives contain predicates.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerPredicateCoding();
        platform::registerCodingClass<Node>(kCodedNodeClass, platform::ArchiveClass::Object, &Node::decode);
    });
}

void Node::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    // Each child is encoded as a full node, so the archive holds the whole subtree.
    QList<CodedValue> children;
    children.reserve(m_nodes.size());
    for (const Ref& node : m_nodes)
        children.append(CodedValue(node));
    coder.encodeObject(CodedValue::array(children, true), kCodedNodesKey);
    coder.encodeInt32(m_groupType, kGroupTypeKey);
    coder.encodeObject(codedString(m_title), kCodedTitleKey);
    coder.encodeObject(codedString(m_value), kValueKey);
    coder.encodeInt64(m_sortKey, kSortKeyKey);
    coder.encodeObject(platform::codedPredicate(m_predicate), kCodedPredicateKey);
    coder.encodeBool(m_isFixedNode, kIsFixedNodeKey);
    coder.encodeInt64(m_usageCounter, kUsageCounterKey);
    coder.encodeDouble(m_usageDistance, kUsageDistanceKey);
    coder.encodeDouble(m_usageDuration, kUsageDurationKey);
    coder.encodeObject(codedString(m_imageName), kImageNameKey);
    coder.encodeBool(m_showsProgress, kShowsProgressKey);
    coder.encodeBool(m_isGroupRoot, kIsGroupRootKey);
    coder.encodeObject(codedString(m_activityTypeId), kCodedActivityTypeIdKey);
}

Node::Ref Node::decode(platform::KeyedUnarchiver& coder)
{
    // Children are decoded first and restricted to the node class; decoding a child recurses
    // through this method.
    const CodedValue children = decodeMutableArrayOfObjectsOfClass(coder, kCodedNodeClass, kCodedNodesKey);
    const auto groupType = ActivityGroupType(coder.decodeInt32(kGroupTypeKey));
    // The title is read before the filter, because decodeGroupPredicate names the group in its log
    // lines.
    const QString title = decodeStringForKey(coder, kCodedTitleKey).toString();
    Ref node = initWithGroupType(groupType, title, decodeStringForKey(coder, kValueKey).toString(),
                                 coder.decodeInt64(kSortKeyKey));
    node->m_predicate = decodeGroupPredicate(coder, title);
    node->m_isFixedNode = coder.decodeBool(kIsFixedNodeKey);
    node->m_usageCounter = coder.decodeInt64(kUsageCounterKey);
    node->m_usageDistance = coder.decodeDouble(kUsageDistanceKey);
    node->m_usageDuration = coder.decodeDouble(kUsageDurationKey);
    // Image names are filtered on reading as well, so a stored name outside the plain form is
    // dropped.
    node->m_imageName = plainImageName(decodeStringForKey(coder, kImageNameKey).toString());
    node->m_showsProgress = coder.decodeBool(kShowsProgressKey);
    node->m_isGroupRoot = coder.decodeBool(kIsGroupRootKey);
    node->m_activityTypeId = decodeStringForKey(coder, kCodedActivityTypeIdKey).toString();
    // Missing children leave the node empty, and items that are not nodes are skipped rather than
    // failing the whole decode.
    if (!children.isNil())
        for (const CodedValue& child : children.items())
            if (Ref decoded = child.objectAs<Node>())
                node->m_nodes.append(decoded);
    return node;
}
