/*
 * Checks the SHA-256 helper in its one-shot and step-by-step forms against known digests and
 * against QCryptographicHash. It also checks that deleting a URL's query removes the fragment with
 * it.
 */
#include "framework/common/QZSHA256HashValue.h"
#include "framework/common/URLAdditions.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

TEST(QZSHA256HashValueTest, StandardDigestsAsLowerCaseHex)
{
    // Known digests of the empty input and of "abc", given as lowercase hex.
    EXPECT_EQ(QZSHA256HashValue::hashFromData(QByteArray()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(QZSHA256HashValue::hashFromData(QByteArray("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(QZSHA256HashValueTest, StepsGiveTheWholeDigestAndFinishOnce)
{
    QZSHA256HashValue value;
    // hash() is null until finish has been called.
    EXPECT_TRUE(value.hash().isNull());
    value.hashBytes("a", 1);
    value.hashBytes("bc", 2);
    value.finish();
    const QString digest = value.hash();
    EXPECT_EQ(digest, QZSHA256HashValue::hashFromData(QByteArray("abc")));
    // Bytes and a second finish after the first change nothing: the digest stays as it was.
    value.hashBytes("more", 4);
    value.finish();
    EXPECT_EQ(value.hash(), digest);
}

TEST(QZSHA256HashValueTest, ManySmallAndSomeLargeStepsGiveQtsDigest)
{
    QByteArray whole;
    QZSHA256HashValue value;
    // Every piece is a number plus ';'. At steps 4999, 9999, 14999 and 19999 a run of one letter
    // is added, 70000 + step bytes long (74999 bytes at step 4999). The pieces are also
    // concatenated so Qt can hash the whole in one call for comparison.
    for (int step = 0; step < 20000; ++step) {
        QByteArray piece = QByteArray::number(step * 7919) + ';';
        if (step % 5000 == 4999)
            piece += QByteArray(70000 + step, char('a' + step % 26)); // beyond any gathering buffer
        value.hashBytes(piece.constData(), piece.size());
        whole += piece;
    }
    value.finish();
    EXPECT_EQ(value.hash(), QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex()));
}

TEST(URLAdditionsTest, DeletingTheQueryDropsTheFragmentToo)
{
    // The query and the fragment both go. A URL with no query keeps its fragment, and a file URL
    // loses its query the same way.
    EXPECT_EQ(URLByDeletingQuery(QUrl("https://example.org/a/b?x=1&y=2#top")), QUrl("https://example.org/a/b"));
    EXPECT_EQ(URLByDeletingQuery(QUrl("https://example.org/a#top")), QUrl("https://example.org/a#top"));
    EXPECT_EQ(URLByDeletingQuery(QUrl("file:///tmp/Run.tarvik5?x")), QUrl("file:///tmp/Run.tarvik5"));
}
