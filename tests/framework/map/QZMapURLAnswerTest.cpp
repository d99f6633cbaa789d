/*
 * Tests completing and filling URL templates, checking subdomain labels, and parsing the Base64,
 * compressed JSON answer that describes a tile provider. A sound answer keeps its fields and drops
 * an empty hiresURL. Malformed, unsafe or oversized answers give no result.
 */
#include "framework/map/QZMapURLAnswer.h"
#include "framework/map/QZMapURLTemplate.h"

#include "MapTileServer.h"

#include <gtest/gtest.h>

using tarvik::test::mapURLAnswer;

TEST(QZMapURLAnswerTest, PlaceholdersAreCompletedAndFilledByName)
{
    using namespace QZMapURLTemplate;
    // A null template gives a null result.
    EXPECT_TRUE(convertPlaceholderURLStringToFormatURLString(QString()).isNull());
    EXPECT_EQ(convertPlaceholderURLStringToFormatURLString("https://{s}.t.example/{z}/{x}/{y}.png"),
              "https://{s}.t.example/{z}/{x}/{y}.png");
    // Missing numbers go to the end, a missing subdomain to the front.
    EXPECT_EQ(convertPlaceholderURLStringToFormatURLString("https://t.example/tile?x={x}"),
              "{s}https://t.example/tile?x={x}{z}{y}");
    // Every occurrence of a placeholder is replaced, here the second {z} as well.
    EXPECT_EQ(fillTemplate("https://{s}.t.example/{z}/{x}/{y}.png?again={z}", "b", 3, 5, 2),
              "https://b.t.example/3/5/2.png?again=3");
    // A template's own percent signs are text, never format specifiers.
    EXPECT_EQ(fillTemplate("https://t.example/%n%s/{z}/{x}/{y}%25", "", 1, 2, 3), "https://t.example/%n%s/1/2/3%25");

    // Letters, digits and hyphens pass; empty text, a dot, a slash or a space fail, as does a
    // 64-character label, one past the 63-character DNS limit.
    for (const char* label : {"a", "tile-1", "ABC"})
        EXPECT_TRUE(isDNSLabel(label)) << label;
    for (const QString& label : {QString(), QStringLiteral("evil.example/x"), QStringLiteral("a.b"),
                                 QStringLiteral("a b"), QString(64, QLatin1Char('a'))})
        EXPECT_FALSE(isDNSLabel(label)) << label.toStdString();
}

TEST(QZMapURLAnswerTest, SoundAnswersGiveTheInformationToKeep)
{
    const std::optional<QVariantMap> info = QZMapURLAnswer::parse(mapURLAnswer(
        QJsonObject{{"loresURL", "https://{s}.t.example/{z}/{x}/{y}.png"}, {"hiresURL", ""},
                    {"subdomains", QJsonArray{"a", "b"}}, {"extra", 7}}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("loresURL").toString(), "https://{s}.t.example/{z}/{x}/{y}.png");
    EXPECT_FALSE(info->contains("hiresURL")); // empty: removed
    EXPECT_EQ(info->value("subdomains").toStringList(), QStringList({"a", "b"}));
    EXPECT_EQ(info->value("extra").toInt(), 7);

    // zlib as well as gzip, with characters outside the Base64 alphabet ignored.
    const QByteArray json = R"({"loresURL":"http://t.example/{z}/{x}/{y}","subdomains":[]})";
    QByteArray zlibAnswer = zlibDeflate(json).value().toBase64();
    // Whitespace is inserted at offset 10 of the Base64 text before parsing.
    zlibAnswer.insert(10, "\r\n \t");
    const std::optional<QVariantMap> fromZlib = QZMapURLAnswer::parse(zlibAnswer);
    ASSERT_TRUE(fromZlib);
    // The template had no {s}, so the parsed answer has one put in front.
    EXPECT_EQ(fromZlib->value("loresURL").toString(), "{s}http://t.example/{z}/{x}/{y}");
}

TEST(QZMapURLAnswerTest, UnsoundAnswersAreRefused)
{
    const auto answer = [](const QJsonObject& object) { return QZMapURLAnswer::parse(mapURLAnswer(object)); };
    const QString good = QStringLiteral("https://{s}.t.example/{z}/{x}/{y}.png");
    EXPECT_FALSE(QZMapURLAnswer::parse("not base64 at all !!"));
    EXPECT_FALSE(QZMapURLAnswer::parse(QByteArray(R"({"loresURL":"x","subdomains":[]})").toBase64())); // not compressed
    // The text decompresses but is not JSON.
    EXPECT_FALSE(QZMapURLAnswer::parse(gzipDeflate("no json here").value().toBase64()));
    EXPECT_FALSE(answer(QJsonObject{}));
    EXPECT_FALSE(answer(QJsonObject{{"subdomains", QJsonArray{}}}));                 // no loresURL
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", good}, {"subdomains", "a"}}));       // not an array
    // A file scheme, an empty host and an ftp hiresURL are each refused.
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", "file:///etc/{z}/{x}/{y}"}, {"subdomains", QJsonArray{}}}));
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", "https:///{z}/{x}/{y}"}, {"subdomains", QJsonArray{}}}));
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", good}, {"hiresURL", "ftp://h.example/{z}"}, {"subdomains", QJsonArray{}}}));
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", good}, {"subdomains", QJsonArray{"a", "evil.example/x"}}}));
    EXPECT_FALSE(answer(QJsonObject{{"loresURL", good}, {"subdomains", QJsonArray{"a", 3}}}));

    // A small answer that inflates past 1 MiB (a zlib bomb) is refused at the cap.
    QByteArray padding(2 * 1024 * 1024, ' ');
    // Two MiB of spaces compress to very little, so the encoded answer is small but inflates far
    // past the cap.
    const QByteArray bomb = zlibDeflate(R"({"loresURL":")" + good.toUtf8() + R"(","subdomains":[],"pad":")" + padding + R"("})")
                                .value()
                                .toBase64();
    // This keeps the answer under the length limit, so the refusal that follows must come from the
    // inflation cap.
    ASSERT_LT(bomb.size(), QZMapURLAnswer::kMaximumAnswerLength);
    EXPECT_FALSE(QZMapURLAnswer::parse(bomb));
    // And an answer longer than 64 KiB is no answer.
    EXPECT_FALSE(QZMapURLAnswer::parse(QByteArray(QZMapURLAnswer::kMaximumAnswerLength + 1, 'A')));
}
