/*
 * Tests helper functions that read typed values and typed collections from a keyed unarchiver.
 * Most tests decode a fixture archive of collections, and the rest build their own archive with a
 * keyed archiver and then read it back. The tests check that an absent key gives nil and that
 * immutable arrays and data come back as mutable copies while already-mutable ones are shared.
 * They also check that nulls are stripped from sets, that wrong classes raise exceptions with set
 * messages, and how secure and plain decoding split those checks. The remaining tests cover the
 * substitute classes installed by attributed-text decoding and the two encoding flags on an
 * archiver.
 */
#include "framework/common/CoderAdditions.h"

#include "framework/common/SecureUnarchivingSubstitutes.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

using namespace platform;

namespace {

// Each call reads the fixture afresh, so every coder has its own copy; a failed open fails the
// test and the read returns no bytes.
QByteArray collectionsFixture()
{
    // Written by Python's plistlib: see tools/make_archive_fixtures.py.
    QFile file(tarvik::test::fixturePath(QStringLiteral("archive/collections.archive")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Returns "name: reason" for a platform Exception, or an empty string when decoding finishes;
// other exception types pass through.
QString assertionMessage(const std::function<void()>& decode)
{
    try {
        decode();
    } catch (const Exception& e) {
        return e.name() + QStringLiteral(": ") + e.reason();
    }
    return {};
}

} // namespace

TEST(CoderAdditions, AbsentKeyGivesNilForEveryOperation)
{
    KeyedUnarchiver coder(collectionsFixture());
    const QString key = QStringLiteral("absent");
    using Op = std::function<CodedValue(KeyedUnarchiver&)>;
    // Every helper, whatever class or conversion it asks for, must return nil for a missing key
    // rather than throwing.
    const Op operations[] = {
        [&](KeyedUnarchiver& c) { return decodeArrayOfObjectsOfClass(c, ArchiveClass::String, key); },
        [&](KeyedUnarchiver& c) { return decodeMutableArrayOfObjectsOfClass(c, ArchiveClass::String, key); },
        [&](KeyedUnarchiver& c) { return decodeSetOfObjectsOfClass(c, ArchiveClass::String, key); },
        [&](KeyedUnarchiver& c) { return decodeMutableSetOfObjectsOfClass(c, ArchiveClass::String, key); },
        [&](KeyedUnarchiver& c) { return decodeMutableOrderedSetOfObjectsOfClass(c, ArchiveClass::String, key); },
        [&](KeyedUnarchiver& c) { return decodeDateForKey(c, key); },
        [&](KeyedUnarchiver& c) { return decodeStringForKey(c, key); },
        [&](KeyedUnarchiver& c) { return decodeMutableDataForKey(c, key); },
        [&](KeyedUnarchiver& c) { return decodeAttributedStringForKey(c, key); },
        [&](KeyedUnarchiver& c) { return decodePredicateForKey(c, key); },
    };
    for (const Op& operation : operations)
        EXPECT_TRUE(operation(coder).isNil());
}

TEST(CoderAdditions, MutableArrayIsACopyOnlyWhenArchivedImmutable)
{
    KeyedUnarchiver coder(collectionsFixture());
    // Decoding with exactly the archived classes gives the raw stored object, so storage sharing
    // can be compared with the helper's result.
    const QStringList asIs{ArchiveClass::Array, ArchiveClass::String};

    const CodedValue copied = decodeMutableArrayOfObjectsOfClass(coder, ArchiveClass::String, QStringLiteral("array"));
    EXPECT_EQ(copied.className(), ArchiveClass::MutableArray);
    EXPECT_EQ(copied.items().size(), 2);
    // "array" was archived immutable, so the helper builds a new mutable array with the same two
    // items.
    EXPECT_FALSE(copied.sharesStorageWith(coder.decodeObjectOfClasses(asIs, QStringLiteral("array"))));

    const CodedValue kept = decodeMutableArrayOfObjectsOfClass(coder, ArchiveClass::String, QStringLiteral("mutableArray"));
    EXPECT_EQ(kept.className(), ArchiveClass::MutableArray);
    // "mutableArray" is already mutable and is handed back as decoded, storage shared.
    EXPECT_TRUE(kept.sharesStorageWith(coder.decodeObjectOfClasses(asIs, QStringLiteral("mutableArray"))));
}

TEST(CoderAdditions, SetDecodeStripsTheNullObject)
{
    KeyedUnarchiver coder(collectionsFixture());
    // The null member of "setWithNull" is removed, leaving "a" and "b" in that order.
    const CodedValue stripped = decodeSetOfObjectsOfClass(coder, ArchiveClass::String, QStringLiteral("setWithNull"));
    EXPECT_EQ(stripped.className(), ArchiveClass::Set);
    ASSERT_EQ(stripped.items().size(), 2);
    EXPECT_EQ(stripped.items()[0].toString(), QStringLiteral("a"));
    EXPECT_EQ(stripped.items()[1].toString(), QStringLiteral("b"));

    // A set without nulls is returned as decoded, not copied.
    const CodedValue plain = decodeSetOfStringsForKey(coder, QStringLiteral("plainSet"));
    EXPECT_TRUE(plain.sharesStorageWith(
        coder.decodeObjectOfClasses({ArchiveClass::Set, ArchiveClass::String}, QStringLiteral("plainSet"))));
}

TEST(CoderAdditions, MutableSetsAreNotConverted)
{
    KeyedUnarchiver coder(collectionsFixture());
    EXPECT_EQ(decodeMutableSetOfObjectsOfClass(coder, ArchiveClass::String, QStringLiteral("mutableSet")).items().size(), 1);
    // The mutable set helper does not convert: an immutable archived set throws instead of being
    // copied.
    EXPECT_THROW(decodeMutableSetOfObjectsOfClass(coder, ArchiveClass::String, QStringLiteral("plainSet")), Exception);
    const CodedValue ordered =
        decodeMutableOrderedSetOfObjectsOfClass(coder, ArchiveClass::Number, QStringLiteral("orderedSet"));
    EXPECT_EQ(ordered.items().size(), 2);
}

TEST(CoderAdditions, ForeignCollectionMembersRaise)
{
    // Plain decoding leaves member classes to the assertion.
    KeyedUnarchiver plain(collectionsFixture(), false);
    EXPECT_EQ(assertionMessage([&] { decodeArrayOfStringsForKey(plain, QStringLiteral("strings")); }),
              QStringLiteral("InternalInconsistencyException: Failed to decode key strings collection items, "
                             "contains illegal objects of class NSNumber"));
    // "arrayWithNull" passes the assertion and yields two items.
    EXPECT_EQ(decodeArrayOfStringsForKey(plain, QStringLiteral("arrayWithNull")).items().size(), 2);

    // Secure decoding refuses the member before the assertion runs.
    KeyedUnarchiver secure(collectionsFixture());
    EXPECT_TRUE(assertionMessage([&] { decodeArrayOfStringsForKey(secure, QStringLiteral("strings")); })
                    .startsWith(InvalidUnarchiveOperationException));
    EXPECT_EQ(decodeArrayOfNumbersForKey(secure, QStringLiteral("numbers")).items().size(), 3);
    EXPECT_EQ(decodeArrayOfDataObjectsForKey(secure, QStringLiteral("dataObjects")).items().size(), 2);
}

TEST(CoderAdditions, AssertionMessages)
{
    const CodedValue text(QStringLiteral("x"));
    // The message format is "Failed to decode key K, supposed to be X but is Y".
    EXPECT_EQ(assertionMessage([&] { QZAssertDecodedObject(text, ArchiveClass::Date, QStringLiteral("when")); }),
              QStringLiteral("InternalInconsistencyException: Failed to decode key when, supposed to be NSDate but is NSString"));
    // A mutable string passes where a string is expected, so no message is produced.
    EXPECT_EQ(assertionMessage([&] { QZAssertDecodedObject(CodedValue::mutableString(QStringLiteral("y")), ArchiveClass::String, QStringLiteral("k")); }),
              QString());
    EXPECT_EQ(assertionMessage([&] { QZAssertDecodedCollection(text, ArchiveClass::Array, {ArchiveClass::String}, QStringLiteral("list")); }),
              QStringLiteral("InternalInconsistencyException: Failed to decode key list collection, supposed to be NSArray but is NSString"));
    // A nil value passes the collection assertion.
    EXPECT_EQ(assertionMessage([&] { QZAssertDecodedCollection(CodedValue(), ArchiveClass::Array, {}, QStringLiteral("k")); }),
              QString());
}

TEST(CoderAdditions, ImmutableDataBecomesAMutableCopy)
{
    KeyedArchiver archiver;
    archiver.encodeObject(QByteArray("abc"), QStringLiteral("data"));
    archiver.encodeObject(Date(5), QStringLiteral("when"));
    archiver.encodeObject(CodedValue::attributedString(QStringLiteral("styled")), QStringLiteral("text"));
    // Encoding has to be finished before the bytes are taken from the archiver.
    archiver.finishEncoding();
    KeyedUnarchiver coder(archiver.encodedData());
    // A plain byte array comes back as MutableData holding the same bytes.
    const CodedValue data = decodeMutableDataForKey(coder, QStringLiteral("data"));
    EXPECT_EQ(data.className(), ArchiveClass::MutableData);
    EXPECT_EQ(data.toData(), QByteArray("abc"));
    EXPECT_EQ(decodeDateForKey(coder, QStringLiteral("when")).toDate(), Date(5));
    // Asking for a string where a date was stored throws.
    EXPECT_THROW(decodeStringForKey(coder, QStringLiteral("when")), Exception);

    // Secure attributed-text decoding installs the substitutes for the reader's lifetime.
    EXPECT_EQ(decodeAttributedStringForKey(coder, QStringLiteral("text")).toString(), QStringLiteral("styled"));
    EXPECT_EQ(coder.classForClassName(QStringLiteral("NSShadow")), QZSecureUnarchivingShadow);
    EXPECT_EQ(coder.classForClassName(QStringLiteral("NSTextAttachment")), QZSecureUnarchivingTextAttachment);
    EXPECT_EQ(coder.classForClassName(QStringLiteral("NSCursor")), QZSecureUnarchivingCursor);
}

TEST(CoderAdditions, SubstitutesIgnoreArchivedContent)
{
    // A shadow archived with content comes back as the neutral substitute.
    struct Shadow : Coding {
        // This local class is archived under the NSShadow class name with a blur radius of 4.
        QString codingClassName() const override { return QStringLiteral("NSShadow"); }
        void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeDouble(4, QStringLiteral("NSShadowBlurRadius")); }
    };
    KeyedArchiver archiver;
    archiver.encodeObject(CodedValue::array({std::make_shared<Shadow>()}), QStringLiteral("shadows"));
    archiver.encodeObject(CodedValue::attributedString(QStringLiteral("t")), QStringLiteral("text"));
    archiver.finishEncoding();
    KeyedUnarchiver coder(archiver.encodedData());
    // The attributed-text decode comes first because it installs the substitutes; the shadows
    // decoded after it come back as the substitute class.
    decodeAttributedStringForKey(coder, QStringLiteral("text"));
    const CodedValue shadows = decodeArrayOfObjectsOfClass(coder, QStringLiteral("NSShadow"), QStringLiteral("shadows"));
    // value(0) gives an empty value when the array is empty, so the cast fails and the assertion
    // stops the test.
    const auto shadow = shadows.items().value(0).objectAs<SecureUnarchivingShadow>();
    ASSERT_TRUE(shadow);
    // The archived radius of 4 is ignored and the substitute reads 0.
    EXPECT_EQ(shadow->blurRadius, 0);
}

TEST(CoderAdditions, FlagsReadNoUnlessSet)
{
    KeyedArchiver archiver;
    // Both flags read false on a fresh archiver, and setting one leaves the other unchanged.
    EXPECT_FALSE(encodeForNetworkSyncing(archiver));
    EXPECT_FALSE(encodeShouldGenerateThumbnails(archiver));
    setEncodeForNetworkSyncing(archiver, true);
    EXPECT_TRUE(encodeForNetworkSyncing(archiver));
    EXPECT_FALSE(encodeShouldGenerateThumbnails(archiver));
    setEncodeShouldGenerateThumbnails(archiver, true);
    setEncodeForNetworkSyncing(archiver, false);
    EXPECT_FALSE(encodeForNetworkSyncing(archiver));
    EXPECT_TRUE(encodeShouldGenerateThumbnails(archiver));
    setEncodeShouldGenerateThumbnails(archiver, false);
    EXPECT_FALSE(encodeShouldGenerateThumbnails(archiver));
}
