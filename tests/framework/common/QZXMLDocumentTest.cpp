/*
 * Checks element lookups on XML fixtures and small inline documents. Path search backtracks
 * through siblings, and child-content lookups return null for empty or absent children. Plain
 * nodes differ from elements, names keep their prefixes, and entity references stay unexpanded.
 * Bad markup or a missing file gives no root and an error.
 */
#include "framework/common/QZXMLDocument.h"
#include "platform/core/Error.h"
#include "support/TestData.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Loads a file from the xml/ fixture folder. Any error domain fails the test with its description,
// but the document is still returned to the caller.
QZXMLDocument fixture(const char* name)
{
    platform::Error error;
    QZXMLDocument document(QUrl::fromLocalFile(tarvik::test::fixturePath(QStringLiteral("xml/") + name)), 0, &error);
    EXPECT_TRUE(error.domain().isEmpty()) << error.localizedDescription().toStdString();
    return document;
}

} // namespace

TEST(QZXMLDocumentTest, PathSearchBacktracksToLaterSiblings)
{
    const QZXMLDocument document = fixture("movescount.xml");
    const QZXMLElement root = document.rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.kind(), QZXMLNode::KindElement);

    // A path begins with the receiver's own name, so the root is matched by "MovesCount".
    const QZXMLElement move = root.findNodeWithPath({"MovesCount", "Moves", "Move"});
    ASSERT_TRUE(move);
    EXPECT_EQ(move.attributeForName("mc:id"), "7");
    // Backtracking also crosses siblings deeper down: the second "Samples" holds "HR".
    EXPECT_EQ(move.findNodeWithPath({"Move", "Samples", "Sample", "HR"}).stringValue(), "120");

    // An empty path finds nothing, names are case-sensitive, and one missing step fails the whole
    // search.
    EXPECT_FALSE(root.findNodeWithPath({}));
    EXPECT_EQ(root.findNodeWithPath({"MovesCount"}).name(), "MovesCount");
    EXPECT_FALSE(root.findNodeWithPath({"movescount"}));
    EXPECT_FALSE(root.findNodeWithPath({"MovesCount", "Moves", "Nothing"}));
    // From a later index the receiver's own siblings are candidates.
    const QZXMLElement firstMoves = root.firstSubNodeNamed("Moves");
    EXPECT_EQ(firstMoves.findNodeWithPath({"x", "Moves", "Move"}, 1).attributeWithName("mc:id"), "7");
    // From the root, index 1 needs a root or root sibling named "Moves", and there is none.
    EXPECT_FALSE(root.findNodeWithPath({"x", "Moves", "Move"}, 1));
}

TEST(QZXMLDocumentTest, ChildLookups)
{
    const QZXMLDocument document = fixture("movescount.xml");
    const QZXMLElement move = document.rootElement().findNodeWithPath({"MovesCount", "Moves", "Move"});
    const QZXMLElement header = move.firstSubNodeNamed("Header");
    ASSERT_TRUE(header);
    // nodeContentForSubNode returns null for the Empty and Blank children, for a case mismatch and
    // for a missing child. The Empty child's own stringValue, however, is empty and not null.
    EXPECT_EQ(header.nodeContentForSubNode("Duration"), "3600");
    EXPECT_TRUE(header.nodeContentForSubNode("Empty").isNull());
    EXPECT_TRUE(header.nodeContentForSubNode("Blank").isNull());
    EXPECT_TRUE(header.nodeContentForSubNode("duration").isNull());
    EXPECT_TRUE(header.nodeContentForSubNode("Missing").isNull());
    EXPECT_EQ(header.firstSubNodeNamed("Empty").stringValue(), "");
    EXPECT_FALSE(header.firstSubNodeNamed("Empty").stringValue().isNull());

    // The second name makes the lookup go through a Sample child of the first Samples. HR sits
    // under the second Samples, so it is not found here.
    EXPECT_EQ(move.firstSubNodeNamed("Samples").nodeContentForSubNode("Time", "Sample"), "1");
    EXPECT_TRUE(move.firstSubNodeNamed("Samples").nodeContentForSubNode("HR", "Sample").isNull());

    EXPECT_TRUE(move.attributeWithName("absent").isNull());
    // The next sibling is the Move with id 8, and there is no third Move.
    EXPECT_EQ(move.nextSibling().attributeForName("mc:id"), "8");
    EXPECT_FALSE(move.nextSibling().nextSibling());
    EXPECT_EQ(move.firstChild().name(), "Header");

    // A plain node is no element: it matches no name and has no attributes.
    const QZXMLNode plain(move.parsedElement());
    // It wraps the same parsed element but as a plain node, so kind() is KindNode.
    EXPECT_EQ(plain.kind(), QZXMLNode::KindNode);
    EXPECT_FALSE(plain.isElementNodeWithName("Move"));
    EXPECT_TRUE(plain.attributeWithName("mc:id").isNull());
    EXPECT_TRUE(move.isElementNodeWithName("Move"));
    // ...but a path search from it goes on with its element siblings.
    EXPECT_FALSE(plain.findNodeWithPath({"Move"}).isNull());
    // The match is the next sibling, id 8, not the wrapped Move itself.
    EXPECT_EQ(plain.findNodeWithPath({"Move"}).attributeForName("mc:id"), "8");
}

TEST(QZXMLDocumentTest, PrefixesStayAsWrittenAndEntitiesAreNotRead)
{
    const QZXMLDocument document = fixture("external-entity.xml");
    const QZXMLElement root = document.rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.name(), "gpx:gpx");
    // Entity references come back as their literal text, not as anything read in their place.
    const QString name = root.nodeContentForSubNode("gpx:name");
    EXPECT_FALSE(name.contains("root:")) << name.toStdString();
    EXPECT_EQ(name, "&secret;");
    EXPECT_EQ(root.nodeContentForSubNode("gpx:desc"), "&local;");
    // A bare "&A" is kept as written too.
    EXPECT_EQ(root.nodeContentForSubNode("gpx:cmt"), "&A");

    // Names match whatever form the key comes in.
    const QZXMLDocument placeDocument(QByteArray("<Ort><Stra\xc3\x9f" "e>7</Stra\xc3\x9f" "e></Ort>"));
    const QZXMLElement place = placeDocument.rootElement();
    EXPECT_EQ(place.nodeContentForSubNode(QStringLiteral("Straße")), "7");
    EXPECT_EQ(place.nodeContentForSubNode(u8"Straße"), "7");
    EXPECT_EQ(place.nodeContentForSubNode(QLatin1String("Stra\xdf" "e")), "7");
    EXPECT_TRUE(place.nodeContentForSubNode(QLatin1String("Strasse")).isNull());

    // Prefixes with no namespace declaration still parse, and lookups use the prefixed name.
    const QZXMLDocument undeclared(QByteArray("<trk:a><gpxtpx:hr>150</gpxtpx:hr></trk:a>"));
    EXPECT_EQ(undeclared.rootElement().nodeContentForSubNode("gpxtpx:hr"), "150");
}

TEST(QZXMLDocumentTest, FailuresGiveNoRootAndAnError)
{
    platform::Error error;
    const QZXMLDocument broken(QByteArray("<a><b></a>"), 0, &error);
    EXPECT_FALSE(broken.rootElement());
    // Mismatched tags leave no root and report XMLParserErrorDomain.
    EXPECT_EQ(error.domain(), XMLParserErrorDomain);

    error = platform::Error();
    const QZXMLDocument missing(QUrl::fromLocalFile("/nonexistent/file.gpx"), 0, &error);
    EXPECT_FALSE(missing.rootElement());
    // A missing file also leaves no root, with the domain and code checked here.
    EXPECT_TRUE(error.is(platform::CocoaErrorDomain, 260));

    const QZXMLDocument text(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>Zürich</n>"));
    // A QString source is already text, and the result matches the byte source below, which is
    // decoded per its Latin-1 declaration.
    EXPECT_EQ(text.rootElement().stringValue(), QStringLiteral("Zürich"));
    const QZXMLDocument latin1(QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><n>Z\xfcrich</n>"));
    EXPECT_EQ(latin1.rootElement().stringValue(), QStringLiteral("Zürich"));
}
