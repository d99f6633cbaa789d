#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>

namespace pugi {
struct xml_node_struct;
}

class QZXMLElement;

// A light handle on one element of a parsed QZXMLDocument; valid only while the
// document lives. A default-made node is "no node": every lookup on it gives nothing.
// Names compare exactly (case-sensitive) and keep their prefixes as written ("gpx:trk").
class QZXMLNode {
public:
    enum Kind { KindNode = 0, KindElement = 2 };

    QZXMLNode() = default;
    explicit QZXMLNode(pugi::xml_node_struct* parsedElement) : m_element(parsedElement) {}

    bool isNull() const { return m_element == nullptr; }
    explicit operator bool() const { return m_element != nullptr; }
    pugi::xml_node_struct* parsedElement() const { return m_element; }

    int kind() const { return m_kind; }
    QString name() const;
    // The element's text; empty when it has none (text of blanks only counts as none).
    QString stringValue() const;
    // Null when the attribute is absent.
    QString attributeForName(QAnyStringView name) const;
    QZXMLElement firstChild() const;
    QZXMLElement nextSibling() const;

    bool isElementNodeWithName(QAnyStringView name) const;
    // Depth-first: path[index] matches this node or a following sibling, the rest one
    // level down each; a branch without a match backtracks to later siblings.
    QZXMLElement findNodeWithPath(const QStringList& path, qsizetype index = 0) const;
    // Text of the first child element with the name; null when there is none or its text is empty.
    QString nodeContentForSubNode(QAnyStringView name) const;
    // The first non-null nodeContentForSubNode(name) among the child elements named `outerName`.
    QString nodeContentForSubNode(QAnyStringView name, QAnyStringView outerName) const;
    QZXMLElement firstSubNodeNamed(QAnyStringView name) const;
    // attributeForName for an element; null for any other kind.
    QString attributeWithName(QAnyStringView name) const;

protected:
    QZXMLNode(pugi::xml_node_struct* parsedElement, Kind kind) : m_element(parsedElement), m_kind(kind) {}

private:
    pugi::xml_node_struct* m_element = nullptr;
    Kind m_kind = KindNode;
};

// The kind of node the tree hands out.
class QZXMLElement : public QZXMLNode {
public:
    QZXMLElement() : QZXMLNode(nullptr, KindElement) {}
    explicit QZXMLElement(pugi::xml_node_struct* parsedElement) : QZXMLNode(parsedElement, KindElement) {}
    static QZXMLElement elementWithParsedElement(pugi::xml_node_struct* parsedElement)
    {
        return QZXMLElement(parsedElement);
    }
};
