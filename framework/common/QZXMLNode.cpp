/*
 * Implements the element handle over pugixml nodes. Each handle keeps a raw node pointer and wraps
 * it in a pugi::xml_node for each lookup. Child and sibling steps go through firstElementFrom,
 * which skips text, comment and other non-element nodes, so each handle they return is an element
 * or null. Name lookups go through equalsName, which avoids decoding for UTF-8 and plain ASCII
 * keys. findNodeWithPath converts its path to UTF-8 once and then compares with strcmp.
 */
#include "framework/common/QZXMLNode.h"

#include <pugixml.hpp>

#include <cstring>
#include <type_traits>

namespace {

pugi::xml_node nodeOf(pugi::xml_node_struct* element)
{
    return pugi::xml_node(element);
}

// The lengths are compared first, so a key that is a prefix of the name, or the reverse, does not
// match. The explicit size is needed because a string view need not end in a terminating zero.
bool sameBytes(const char* nodeName, const void* bytes, qsizetype size)
{
    const size_t length = std::strlen(nodeName);
    return length == size_t(size) && std::memcmp(nodeName, bytes, length) == 0;
}

// Names are UTF-8 in the tree: UTF-8 and ASCII keys compare bytewise, others are decoded.
bool equalsName(const char* nodeName, QAnyStringView name)
{
    return name.visit([nodeName](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            return sameBytes(nodeName, view.data(), view.size());
        } else if constexpr (std::is_same_v<View, QLatin1StringView>) {
            // A Latin-1 byte at or above 0x80 is encoded as two bytes in UTF-8 (é, for example),
            // so such keys fall back to a decoding comparison.
            for (char c : view) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    return QAnyStringView::equal(QUtf8StringView(nodeName), view);
            }
            return sameBytes(nodeName, view.data(), view.size());
        } else {
            // UTF-16 keys are compared by decoding the node's UTF-8 name.
            return QAnyStringView::equal(QUtf8StringView(nodeName), view);
        }
    });
}

bool hasName(const pugi::xml_node& node, QAnyStringView name)
{
    return equalsName(node.name(), name);
}

pugi::xml_node firstElementFrom(pugi::xml_node node)
{
    // Running out of siblings yields a null node, which callers read as no element.
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

pugi::xml_node firstChildElement(const pugi::xml_node& node)
{
    return firstElementFrom(node.first_child());
}

pugi::xml_node nextSiblingElement(const pugi::xml_node& node)
{
    return firstElementFrom(node.next_sibling());
}

pugi::xml_node firstChildNamed(const pugi::xml_node& node, QAnyStringView name)
{
    for (pugi::xml_node child = firstChildElement(node); child; child = nextSiblingElement(child)) {
        if (hasName(child, name))
            return child;
    }
    return {};
}

// Never null: an element without text has the empty text.
QString textOf(const pugi::xml_node& node)
{
    const char* text = node.child_value();
    // Returns an empty but non-null string, so callers can tell an element without text from a
    // missing element, which gives a null string.
    return *text ? QString::fromUtf8(text) : QStringLiteral("");
}

// Siblings from `candidate` on; names are UTF-8 so the search compares bytes.
pugi::xml_node findPath(pugi::xml_node candidate, const QList<QByteArray>& path, qsizetype index)
{
    // A path that is already used up matches nothing.
    if (index >= path.size())
        return {};
    const char* name = path.at(index).constData();
    for (; candidate; candidate = nextSiblingElement(candidate)) {
        if (candidate.type() != pugi::node_element || std::strcmp(candidate.name(), name) != 0)
            continue;
        if (index == path.size() - 1)
            return candidate;
        // Tries the children with the next path step. If that finds nothing, the loop goes on to
        // later siblings. Example: path {trk, trkseg, trkpt} tries each trk in turn until one
        // holds a trkseg that holds a trkpt.
        if (pugi::xml_node found = findPath(firstChildElement(candidate), path, index + 1))
            return found;
    }
    return {};
}

} // namespace

QString QZXMLNode::name() const
{
    return m_element ? QString::fromUtf8(nodeOf(m_element).name()) : QString();
}

QString QZXMLNode::stringValue() const
{
    return m_element ? textOf(nodeOf(m_element)) : QString();
}

QString QZXMLNode::attributeForName(QAnyStringView name) const
{
    if (!m_element)
        return QString();
    for (pugi::xml_attribute attribute : nodeOf(m_element).attributes()) {
        if (equalsName(attribute.name(), name))
            return QString::fromUtf8(attribute.value());
    }
    return QString();
}

QZXMLElement QZXMLNode::firstChild() const
{
    // A missing child still comes back as an element handle, but one whose isNull is true.
    return m_element ? QZXMLElement(firstChildElement(nodeOf(m_element)).internal_object()) : QZXMLElement();
}

QZXMLElement QZXMLNode::nextSibling() const
{
    return m_element ? QZXMLElement(nextSiblingElement(nodeOf(m_element)).internal_object()) : QZXMLElement();
}

bool QZXMLNode::isElementNodeWithName(QAnyStringView name) const
{
    // Requires the element kind, so a plain QZXMLNode never matches, even when it points at an
    // element.
    return m_element && m_kind == KindElement && hasName(nodeOf(m_element), name);
}

QZXMLElement QZXMLNode::findNodeWithPath(const QStringList& path, qsizetype index) const
{
    if (!m_element || index >= path.size())
        return QZXMLElement();
    // The path is converted once here, so the recursive search compares bytes at every level.
    QList<QByteArray> names;
    names.reserve(path.size());
    for (const QString& name : path)
        names.append(name.toUtf8());
    // A plain node matches no name itself, but its following siblings are elements.
    const pugi::xml_node first = m_kind == KindElement ? nodeOf(m_element) : nextSiblingElement(nodeOf(m_element));
    return QZXMLElement(findPath(first, names, index).internal_object());
}

QString QZXMLNode::nodeContentForSubNode(QAnyStringView name) const
{
    if (!m_element)
        return QString();
    const pugi::xml_node child = firstChildNamed(nodeOf(m_element), name);
    if (!child)
        return QString();
    const QString text = textOf(child);
    // The empty text of a present child is turned into null, so it reads the same as a missing
    // child.
    return text.isEmpty() ? QString() : text;
}

QString QZXMLNode::nodeContentForSubNode(QAnyStringView name, QAnyStringView outerName) const
{
    if (!m_element)
        return QString();
    const pugi::xml_node node = nodeOf(m_element);
    for (pugi::xml_node child = firstChildElement(node); child; child = nextSiblingElement(child)) {
        if (!hasName(child, outerName))
            continue;
        QString text = QZXMLElement(child.internal_object()).nodeContentForSubNode(name);
        // An outer element whose inner child is missing or empty is skipped, and the next element
        // named `outerName` is tried.
        if (!text.isNull())
            return text;
    }
    return QString();
}

QZXMLElement QZXMLNode::firstSubNodeNamed(QAnyStringView name) const
{
    return m_element ? QZXMLElement(firstChildNamed(nodeOf(m_element), name).internal_object()) : QZXMLElement();
}

QString QZXMLNode::attributeWithName(QAnyStringView name) const
{
    // A plain node gives null even when it points at an element with that attribute.
    return m_kind == KindElement ? attributeForName(name) : QString();
}
