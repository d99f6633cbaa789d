// The in-place paths of the keyed archiver and unarchiver (long tracks) must
// write the same bytes and read the same values as the CodedValue paths, and
// refuse hostile archives as those do.
#include "platform/archive/BinaryPlistWriter.h"
#include "platform/archive/Coding.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <functional>
#include <limits>

using namespace platform;

namespace {

// These key strings are shared by the CodedValue encoder, the in-place encoder and the in-place
// reader, so both write paths name their keys identically.
const QString kPointClass = QStringLiteral("FastPoint");
const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");
const QString kWhen = QStringLiteral("when");
const QString kCount = QStringLiteral("count");
const QString kChild = QStringLiteral("child");

// A value class written once through CodedValues and once in place.
void registerPointClass()
{
    // Registers FastPoint with a decoder and an encoder. The encoder mirrors encodePointInPlace
    // key for key and kind for kind: x as an inline double, y as a Number object, when as a Date
    // object, and count as an optional integer object. The byte comparison in the first test
    // depends on that match.
    registerCodingClass(CodingClass{
        kPointClass, ArchiveClass::Object,
        [](KeyedUnarchiver& coder) {
            const double y = coder.decodeObjectOfClass(ArchiveClass::Number, kY).toDouble();
            // y is read before x although x was written first; this works because keyed reads find
            // each key by name.
            return CodedValue::value(kPointClass, QVariant(QPointF(coder.decodeDouble(kX), y)));
        },
        [](const QVariant& value, KeyedArchiver& coder) {
            const QPointF point = value.toPointF();
            coder.encodeDouble(point.x(), kX);
            coder.encodeObject(CodedValue(point.y()), kY);
            // The date is built from x, so each point of the test list carries a different date.
            coder.encodeObject(CodedValue(Date(point.x())), kWhen);
            if (point.y() > 0) // an optional key, so that points differ in their keys
                coder.encodeObject(CodedValue(qint64(point.y())), kCount);
        }});
}

// This is the in-place twin of the registered encoder. It writes the same keys in the same order,
// but writes the number and date objects directly instead of building CodedValues.
void encodePointInPlace(const QPointF& point, KeyedArchiver& coder)
{
    coder.encodeDouble(point.x(), kX);
    coder.encodeNumberObject(point.y(), kY);
    coder.encodeDateObject(Date(point.x()), kWhen);
    if (point.y() > 0)
        coder.encodeNumberObject(qint64(point.y()), kCount);
}

// The Number fields keep the type tag they were read with. This lets the tests tell the real y
// from the integer count, and an absent count shows as not present.
struct DecodedPoint {
    double x = 0;
    KeyedUnarchiver::Number y;
    std::optional<Date> when;
    KeyedUnarchiver::Number count;
};

// Braced initialisation runs left to right, so the keys are read in the order x, y, when, count. A
// point without count leaves that Number not present instead of raising.
DecodedPoint decodePointInPlace(KeyedUnarchiver& coder)
{
    return DecodedPoint{coder.decodeDouble(kX), coder.decodeNumberObject(kY), coder.decodeDateObject(kWhen),
                        coder.decodeNumberObject(kCount)};
}

// kArrayOfPoints is passed as the classes allowed for the whole array read, and kPointClasses as
// the classes whose members go to the in-place reader.
const QStringList kPointClasses{kPointClass};
const QStringList kArrayOfPoints{ArchiveClass::Array, kPointClass};

// A keyed archive put together object by object, for layouts our archiver never writes.
struct RawArchive {
    using Ref = BinaryPlistWriter::Ref;
    BinaryPlistWriter plist;
    // The object table starts with the "$null" string at index 0, so UID 0 is nil and every object
    // added later gets a UID of 1 or more.
    std::vector<Ref> objects{plist.addString(QStringLiteral("$null"))};

    // Gives the UID that the next add will return, so a test can refer to an object before it is
    // added, as the self-referencing cases below do.
    quint64 nextUid() const { return objects.size(); }
    // Returns the new entry's index in the object table, which is its UID.
    quint64 add(Ref ref)
    {
        objects.push_back(ref);
        return objects.size() - 1;
    }
    // Adds a class dictionary whose $classes chain is the given name followed by
    // ArchiveClass::Object, and returns its UID for use as a $class.
    quint64 addClass(const QString& name)
    {
        const Ref chain[] = {plist.addString(name), plist.addString(ArchiveClass::Object)};
        const Ref keys[] = {plist.addString(QStringLiteral("$classname")), plist.addString(QStringLiteral("$classes"))};
        const Ref values[] = {plist.addString(name), plist.addArray(chain)};
        return add(plist.addDictionary(keys, values));
    }
    // The entries are written in the given order, then $class goes last as a UID. Values are plist
    // refs, so a reference to another object must be passed as plist.addUid.
    quint64 addObject(quint64 classUid, const std::vector<std::pair<QString, Ref>>& entries)
    {
        std::vector<Ref> keys, values;
        for (const auto& [key, value] : entries) {
            keys.push_back(plist.addString(key));
            values.push_back(value);
        }
        keys.push_back(plist.addString(QStringLiteral("$class")));
        values.push_back(plist.addUid(classUid));
        return add(plist.addDictionary(keys, values));
    }
    // Members are stored as UIDs under NS.objects. The same UID may repeat, which the tests below
    // use to share one object many times.
    quint64 addArray(quint64 classUid, const std::vector<quint64>& members)
    {
        std::vector<Ref> refs;
        for (quint64 member : members)
            refs.push_back(plist.addUid(member));
        return addObject(classUid, {{QStringLiteral("NS.objects"), plist.addArray(refs)}});
    }
    // Wraps the object table in a keyed archive whose $top root points at rootUid. The tests below
    // call finish more than once on one RawArchive, each time with a different root.
    QByteArray finish(quint64 rootUid)
    {
        const Ref topKeys[] = {plist.addString(QStringLiteral("root"))};
        const Ref topValues[] = {plist.addUid(rootUid)};
        const Ref top = plist.addDictionary(topKeys, topValues);
        const Ref table = plist.addArray(objects);
        const Ref keys[] = {plist.addString(QStringLiteral("$archiver")), plist.addString(QStringLiteral("$objects")),
                            plist.addString(QStringLiteral("$top")), plist.addString(QStringLiteral("$version"))};
        const Ref values[] = {plist.addString(QStringLiteral("NSKeyedArchiver")), table, top, plist.addInteger(100000)};
        return plist.finish(plist.addDictionary(keys, values));
    }
};

// Reads a point and, in place, the chain of its children.
int depthInPlace(KeyedUnarchiver& coder)
{
    int depth = 0;
    // The callback runs only when a child of kPointClasses is present, so a childless point gives
    // 0. In the chain of 101 points built below, the innermost point gives 0 and the head gives
    // 100.
    coder.decodeValueOfClasses(kPointClasses, kChild, [&depth](KeyedUnarchiver& inner) { depth = 1 + depthInPlace(inner); });
    return depth;
}

} // namespace

TEST(KeyedArchiveFastPath, WritesTheSameBytesAndReadsTheSameValues)
{
    registerPointClass();
    QList<QPointF> points;
    for (int i = 0; i < 50; ++i)
        points.append(QPointF(i * 0.5, i % 3 == 0 ? -i : i * 7)); // integers, negatives and both key sets
    QList<CodedValue> items;
    for (const QPointF& point : points)
        items.append(CodedValue::value(kPointClass, QVariant(point)));

    KeyedArchiver generic;
    // The generic path builds each point as a CodedValue and lets the registered encoder write it.
    generic.encodeObject(CodedValue::array(items), QStringLiteral("points"));
    generic.encodeObject(items.first(), QStringLiteral("single"));
    generic.finishEncoding();
    KeyedArchiver inPlace;
    // The callback runs once for each index from 0 to size - 1 and writes that member's keys
    // through the coder it is given.
    inPlace.encodeArrayOfValues(kPointClass, std::size_t(points.size()), QStringLiteral("points"),
                                [&](std::size_t i, KeyedArchiver& coder) { encodePointInPlace(points[qsizetype(i)], coder); });
    inPlace.encodeValueObject(kPointClass, QStringLiteral("single"),
                              [&](KeyedArchiver& coder) { encodePointInPlace(points.first(), coder); });
    inPlace.finishEncoding();
    // With the bytes equal, reading the in-place archive below checks both writers at once.
    ASSERT_EQ(inPlace.encodedData(), generic.encodedData());

    KeyedUnarchiver coder(inPlace.encodedData());
    std::vector<DecodedPoint> decoded;
    int others = 0;
    ASSERT_TRUE(coder.decodeArrayOfValues(
        kArrayOfPoints, kPointClasses, QStringLiteral("points"),
        [&](KeyedUnarchiver& inner) { decoded.push_back(decodePointInPlace(inner)); }, [&](const CodedValue&) { ++others; }));
    EXPECT_EQ(others, 0);
    ASSERT_EQ(decoded.size(), std::size_t(points.size()));
    using Type = KeyedUnarchiver::Number::Type;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const QPointF& point = points[qsizetype(i)];
        EXPECT_EQ(decoded[i].x, point.x());
        // y is written as a double even when integral, as with 7.0, so it reads back as Real.
        // count was written as qint64, so it reads back as Integer.
        ASSERT_EQ(decoded[i].y.type, Type::Real);
        EXPECT_EQ(decoded[i].y.real, point.y());
        EXPECT_EQ(decoded[i].when, Date(point.x()));
        if (point.y() > 0) {
            ASSERT_EQ(decoded[i].count.type, Type::Integer) << i;
            EXPECT_EQ(decoded[i].count.integer, qint64(point.y()));
        } else {
            EXPECT_FALSE(decoded[i].count.isPresent()) << i;
        }
    }
    // The generic path reads the same archive after the fast one.
    const CodedValue single = coder.decodeObjectOfClass(kPointClass, QStringLiteral("single"));
    EXPECT_EQ(single.scalar().toPointF(), QPointF(points.first().x(), points.first().y()));
    // An absent key returns false without calling the reader.
    EXPECT_FALSE(coder.decodeValueOfClasses(kPointClasses, QStringLiteral("absent"), [](KeyedUnarchiver&) { FAIL(); }));
}

TEST(KeyedArchiveFastPath, NumbersAndDatesReadAsTheirObjectsDo)
{
    KeyedArchiver archiver;
    archiver.encodeObject(CodedValue(true), QStringLiteral("bool"));
    // The largest quint64 does not fit in qint64, so decodeNumberObject must report it as Unsigned
    // rather than as a wrapped negative Integer.
    archiver.encodeObject(CodedValue(std::numeric_limits<quint64>::max()), QStringLiteral("huge"));
    // A DecimalNumber read through decodeNumberObject comes back as Real; -0.125 is exact in
    // binary, so it compares equal.
    archiver.encodeObject(CodedValue::decimalNumber(-0.125), QStringLiteral("decimal"));
    archiver.encodeObject(CodedValue(), QStringLiteral("nil"));
    archiver.encodeObject(CodedValue(QStringLiteral("text")), QStringLiteral("text"));
    archiver.encodeDateObject(Date(-3.5), QStringLiteral("date"));
    archiver.encodeInteger(4, QStringLiteral("inline"));
    archiver.finishEncoding();

    KeyedUnarchiver coder(archiver.encodedData());
    using Type = KeyedUnarchiver::Number::Type;
    EXPECT_EQ(coder.decodeNumberObject(QStringLiteral("bool")).type, Type::Bool);
    const auto huge = coder.decodeNumberObject(QStringLiteral("huge"));
    ASSERT_EQ(huge.type, Type::Unsigned);
    EXPECT_EQ(huge.unsignedInteger, std::numeric_limits<quint64>::max());
    const auto decimal = coder.decodeNumberObject(QStringLiteral("decimal"));
    ASSERT_EQ(decimal.type, Type::Real);
    EXPECT_EQ(decimal.real, -0.125);
    // A nil object and a missing key both give a Number that is not present, rather than raising.
    EXPECT_FALSE(coder.decodeNumberObject(QStringLiteral("nil")).isPresent());
    EXPECT_FALSE(coder.decodeNumberObject(QStringLiteral("none")).isPresent());
    EXPECT_EQ(coder.decodeDateObject(QStringLiteral("date")), Date(-3.5));
    EXPECT_FALSE(coder.decodeDateObject(QStringLiteral("nil")).has_value());
    // Other classes raise, and values stored inline are no object references.
    EXPECT_THROW(coder.decodeNumberObject(QStringLiteral("text")), Exception);
    EXPECT_THROW(coder.decodeNumberObject(QStringLiteral("date")), Exception);
    EXPECT_THROW(coder.decodeDateObject(QStringLiteral("bool")), Exception);
    EXPECT_THROW(coder.decodeNumberObject(QStringLiteral("inline")), Exception);
}

TEST(KeyedArchiveFastPath, ArraysHandOverMembersOfOtherClasses)
{
    registerPointClass();
    // The false argument turns off the checks that the secure unarchiver below applies, so mixed
    // members can be written and read here.
    KeyedArchiver archiver(false);
    archiver.encodeObject(CodedValue::array({CodedValue::value(kPointClass, QVariant(QPointF(1, 2))), CodedValue::null(),
                                             CodedValue(QStringLiteral("stray"))}),
                          QStringLiteral("mixed"));
    archiver.encodeObject(CodedValue::value(kPointClass, QVariant(QPointF(1, 2))), QStringLiteral("point"));
    archiver.finishEncoding();

    KeyedUnarchiver open(archiver.encodedData(), false);
    int read = 0;
    QStringList others;
    ASSERT_TRUE(open.decodeArrayOfValues(
        kArrayOfPoints, kPointClasses, QStringLiteral("mixed"), [&](KeyedUnarchiver&) { ++read; },
        [&](const CodedValue& other) { others.append(other.className()); }));
    EXPECT_EQ(read, 1);
    // The null and the string reach the fallback as CodedValues in array order, and only the point
    // goes to the in-place reader.
    EXPECT_EQ(others, (QStringList{ArchiveClass::Null, ArchiveClass::String}));
    // Not an array, and members outside the allowed classes under secure coding.
    EXPECT_THROW(open.decodeArrayOfValues(kArrayOfPoints, kPointClasses, QStringLiteral("point"),
                                          [](KeyedUnarchiver&) {}, [](const CodedValue&) {}),
                 Exception);
    // The same bytes read with the default, secure unarchiver must raise, because the mixed array
    // holds members outside kArrayOfPoints.
    KeyedUnarchiver secure(archiver.encodedData());
    EXPECT_THROW(secure.decodeArrayOfValues(kArrayOfPoints, kPointClasses, QStringLiteral("mixed"),
                                            [](KeyedUnarchiver&) {}, [](const CodedValue&) {}),
                 Exception);
    // The stored point is not a String, so the class check raises before the reader runs.
    EXPECT_THROW(secure.decodeValueOfClasses({ArchiveClass::String}, QStringLiteral("point"), [](KeyedUnarchiver&) {}),
                 Exception);
}

TEST(KeyedArchiveFastPath, ArraysTellTheirMemberCountBeforeTheFirstMember)
{
    registerPointClass();
    KeyedArchiver archiver;
    archiver.encodeArrayOfValues(kPointClass, 3, QStringLiteral("points"),
                                 [](std::size_t i, KeyedArchiver& coder) { encodePointInPlace(QPointF(double(i), 1), coder); });
    archiver.encodeObject(CodedValue::array({}), QStringLiteral("empty"));
    archiver.finishEncoding();

    KeyedUnarchiver coder(archiver.encodedData());
    std::vector<std::uint64_t> counts;
    int members = 0;
    // This overload also takes a begin callback with the member count. It must run before the
    // first member callback, which the EXPECT inside the member reader checks.
    const auto read = [&](const QString& key) {
        return coder.decodeArrayOfValues(
            kArrayOfPoints, kPointClasses, key, [&](std::uint64_t count) { counts.push_back(count); },
            [&](KeyedUnarchiver&) {
                EXPECT_FALSE(counts.empty()) << "a member before the count";
                ++members;
            },
            [](const CodedValue&) {});
    };
    ASSERT_TRUE(read(QStringLiteral("points")));
    ASSERT_TRUE(read(QStringLiteral("empty")));
    // An absent key returns false and calls neither callback, so counts stays {3, 0}.
    EXPECT_FALSE(read(QStringLiteral("absent")));
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{3, 0}));
    EXPECT_EQ(members, 3);
}

TEST(KeyedArchiveFastPath, DataReadsWithoutCopyAsItsObjectDoes)
{
    const QByteArray bytes(100'000, 'z');
    KeyedArchiver archiver;
    archiver.encodeObject(CodedValue(bytes), QStringLiteral("plain"));
    archiver.encodeObject(CodedValue::mutableData(QByteArray("mutable")), QStringLiteral("mutable"));
    archiver.encodeObject(CodedValue(QByteArray()), QStringLiteral("empty"));
    archiver.encodeObject(CodedValue(), QStringLiteral("nil"));
    archiver.encodeObject(CodedValue(QStringLiteral("text")), QStringLiteral("text"));
    archiver.finishEncoding();
    const QByteArray archive = archiver.encodedData();

    KeyedUnarchiver coder(archive);
    const std::optional<QByteArray> plain = coder.decodeDataWithoutCopy(QStringLiteral("plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, bytes);
    // The pointer check shows that the returned bytes lie inside archive's own buffer rather than
    // in a copy.
    EXPECT_TRUE(plain->constData() >= archive.constData() && plain->constData() < archive.constData() + archive.size())
        << "the bytes are read where they lie in the archive";
    // Mutable data reads through the same call as plain data.
    EXPECT_EQ(coder.decodeDataWithoutCopy(QStringLiteral("mutable")), QByteArray("mutable"));
    EXPECT_EQ(coder.decodeDataWithoutCopy(QStringLiteral("empty")), QByteArray());
    // Nil and absent keys give an empty optional, while a non-data object such as the text raises.
    EXPECT_FALSE(coder.decodeDataWithoutCopy(QStringLiteral("nil")));
    EXPECT_FALSE(coder.decodeDataWithoutCopy(QStringLiteral("absent")));
    EXPECT_THROW(coder.decodeDataWithoutCopy(QStringLiteral("text")), Exception);
    // A stored archive must hold what is asked for, as with every object read from one.
    EXPECT_THROW(KeyedUnarchiver::create(archive)->decodeDataWithoutCopy(QStringLiteral("absent")), Exception);
}

TEST(KeyedArchiveFastPath, HostileReferencesAreRefused)
{
    registerPointClass();
    {
        // A point that is its own child.
        RawArchive raw;
        const quint64 pointClass = raw.addClass(kPointClass);
        // The object's child is its own UID, so following children never ends.
        const quint64 self = raw.nextUid();
        raw.addObject(pointClass, {{kChild, raw.plist.addUid(self)}});
        KeyedUnarchiver coder(raw.finish(self));
        // depthInPlace would recurse forever on this point, so the unarchiver must detect the
        // cycle and raise.
        EXPECT_THROW(coder.decodeValueOfClasses(kPointClasses, QStringLiteral("root"),
                                                [](KeyedUnarchiver& inner) { depthInPlace(inner); }),
                     Exception);
    }
    {
        // A chain of points that an array refers to again and again: reading it in
        // place each time would take work far beyond the archive's size.
        RawArchive raw;
        const quint64 pointClass = raw.addClass(kPointClass);
        const quint64 arrayClass = raw.addClass(ArchiveClass::Array);
        // head starts as a childless point, and each of the 100 loop steps wraps it in a new
        // point. It ends as a chain of 101 points, whose depth is 100.
        quint64 head = raw.addObject(pointClass, {});
        for (int i = 0; i < 100; ++i)
            head = raw.addObject(pointClass, {{kChild, raw.plist.addUid(head)}});
        const std::vector<quint64> shared(2, head);
        // One array repeats head twice and one repeats it 100000 times. Reading the long one in
        // place would mean 100000 × 101 point reads from one shared chain.
        const std::vector<quint64> flood(100000, head);
        const quint64 twice = raw.addArray(arrayClass, shared);
        const quint64 many = raw.addArray(arrayClass, flood);
        std::vector<int> depths;
        auto readDepth = [&](KeyedUnarchiver& inner) { depths.push_back(depthInPlace(inner)); };
        // An object shared twice reads twice.
        KeyedUnarchiver again(raw.finish(twice));
        ASSERT_TRUE(again.decodeArrayOfValues(kArrayOfPoints, kPointClasses, QStringLiteral("root"), readDepth,
                                              [](const CodedValue&) {}));
        // Each of the two references is read in full, giving depth 100 both times.
        EXPECT_EQ(depths, (std::vector<int>{100, 100}));
        KeyedUnarchiver flooded(raw.finish(many));
        // The same chain under 100000 references must be refused with an exception rather than
        // read.
        EXPECT_THROW(flooded.decodeArrayOfValues(kArrayOfPoints, kPointClasses, QStringLiteral("root"), readDepth,
                                                 [](const CodedValue&) {}),
                     Exception);
    }
}

TEST(KeyedArchiveFastPath, KeysOfAnOuterObjectReadRightAfterManyKindsOfInnerObjects)
{
    // The unarchiver remembers where keys lie per set of keys, and holds only a few such
    // sets: an object whose children bring in more kinds must still read its own keys, and
    // children of a later kind theirs.
    registerPointClass();
    // There are 12 children, each with a key set of its own: kindN plus b.
    constexpr int kKinds = 12;
    const QString b = QStringLiteral("b");
    auto childKey = [](int kind) { return QStringLiteral("kind%1").arg(kind); };
    auto encodeChild = [&](KeyedArchiver& coder, int kind) {
        // Storing 100 + kind under kindN gives every child a different key set, while the reader
        // only ever asks for b, which every child has.
        coder.encodeInteger(100 + kind, childKey(kind));
        coder.encodeInteger(kind, b);
    };
    KeyedArchiver archiver;
    archiver.encodeValueObject(kPointClass, QStringLiteral("root"), [&](KeyedArchiver& outer) {
        // The outer object also has a key named b, holding 42. Reading it after the children
        // checks that the outer object finds its own b and not a child's position for b.
        outer.encodeInteger(42, b);
        for (int kind = 0; kind < kKinds; ++kind)
            outer.encodeValueObject(kPointClass, childKey(kind), [&](KeyedArchiver& inner) { encodeChild(inner, kind); });
        outer.encodeValueObject(kPointClass, QStringLiteral("last"),
                                [&](KeyedArchiver& inner) { encodeChild(inner, kKinds - 1); });
    });
    archiver.finishEncoding();

    KeyedUnarchiver coder(archiver.encodedData());
    std::vector<qint64> read;
    auto readChild = [&](KeyedUnarchiver& inner) { read.push_back(inner.decodeInteger(b)); };
    ASSERT_TRUE(coder.decodeValueOfClasses(kPointClasses, QStringLiteral("root"), [&](KeyedUnarchiver& outer) {
        // The second pass reads all children again, with the outer b read in between, so each key
        // set comes back after many others have been read.
        for (int pass = 0; pass < 2; ++pass) {
            for (int kind = 0; kind < kKinds; ++kind)
                outer.decodeValueOfClasses(kPointClasses, childKey(kind), readChild);
            read.push_back(outer.decodeInteger(b));
        }
        // "last" was written with kind 11's keys, so it shares that key set and must read 11.
        outer.decodeValueOfClasses(kPointClasses, QStringLiteral("last"), readChild);
    }));
    // The expected sequence is 0 to 11, then 42, twice over, then 11 for "last".
    std::vector<qint64> expected;
    for (int pass = 0; pass < 2; ++pass) {
        for (int kind = 0; kind < kKinds; ++kind)
            expected.push_back(kind);
        expected.push_back(42);
    }
    expected.push_back(kKinds - 1);
    EXPECT_EQ(read, expected);
}

TEST(KeyedArchiveFastPath, ObjectsOfOneShapeReadRightInAnyOrderAndWithTheirOwnClass)
{
    // Dictionaries with the same keys share what the unarchiver learnt of the first: readers
    // asking in another order, and objects of another class with the same keys, read right.
    registerPointClass();
    const QString otherClass = QStringLiteral("OtherShapePoint");
    // OtherShapePoint's decoder reads only x and keeps it as the value, which is what the fallback
    // below collects.
    registerCodingClass(CodingClass{otherClass, ArchiveClass::Object,
                                    [&](KeyedUnarchiver& coder) {
                                        return CodedValue::value(otherClass, QVariant(coder.decodeDouble(kX)));
                                    },
                                    {}});
    RawArchive raw;
    const quint64 pointClass = raw.addClass(kPointClass);
    const quint64 other = raw.addClass(otherClass);
    std::vector<quint64> members;
    for (int i = 0; i < 6; ++i)
        members.push_back(raw.addObject(i == 3 ? other : pointClass,
                                        {{kX, raw.plist.addReal(i)}, {kY, raw.plist.addReal(10 * i)}}));
    const quint64 array = raw.addArray(raw.addClass(ArchiveClass::Array), members);

    // Secure checks are off, so the OtherShapePoint member is decoded by its registered decoder
    // and passed to the fallback rather than raising.
    KeyedUnarchiver coder(raw.finish(array), false);
    std::vector<std::pair<double, double>> read;
    QList<double> others;
    int member = 0;
    ASSERT_TRUE(coder.decodeArrayOfValues(
        kArrayOfPoints, kPointClasses, QStringLiteral("root"),
        [&](KeyedUnarchiver& inner) {
            // Every other member is read backwards, with a key no point has in between.
            if (member++ % 2 == 0) {
                const double x = inner.decodeDouble(kX);
                read.emplace_back(x, inner.decodeDouble(kY));
            } else {
                const double y = inner.decodeDouble(kY);
                // No member has a count key, so this must be false for every member read
                // backwards.
                EXPECT_FALSE(inner.containsValueForKey(kCount));
                read.emplace_back(inner.decodeDouble(kX), y);
            }
        },
        [&](const CodedValue& value) { others.append(value.scalar().toDouble()); }));
    // member counts only the members read in place: 0, 1, 2, 4 and 5. The odd counts fall on
    // points 1 and 4, which are read y first, and both still give their own pairs.
    EXPECT_EQ(read, (std::vector<std::pair<double, double>>{{0, 0}, {1, 10}, {2, 20}, {4, 40}, {5, 50}}));
    EXPECT_EQ(others, QList<double>{3});
}

namespace {

// An object whose identity the archiver keeps: written twice, it is one object.
struct SharedTag : Coding {
    // Every write of the one shared_ptr below refers to this single object, which encodes only tag
    // = 7.
    QString codingClassName() const override { return QStringLiteral("SharedTag"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeInteger(7, QStringLiteral("tag")); }
};

const QStringList kDictionaries{ArchiveClass::Dictionary};
// This is the allowed list for the nested reads: the outer and inner dictionaries, string keys and
// values, integer keys, and the points.
const QStringList kNestedAllowed{ArchiveClass::Dictionary, ArchiveClass::String, ArchiveClass::Number, kPointClass};

} // namespace

TEST(KeyedArchiveFastPath, DictionariesWrittenEntryByEntryWriteTheSameBytes)
{
    registerPointClass();
    const auto tag = std::make_shared<SharedTag>();
    const QStringList names{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first copy")};
    const QList<qint64> keys{1, 5000, -3}; // uniqued and not uniqued integers
    const auto point = [](std::size_t outer, std::size_t inner) { return QPointF(double(outer), double(inner) + 0.5); };
    QList<CodedValue> outerValues;
    // Three inner dictionaries each map the keys 1, 5000 and -3 to a point, the shared tag and the
    // string "first". The boolean is passed as outer != 1 on both paths alike.
    for (std::size_t outer = 0; outer < std::size_t(names.size()); ++outer)
        outerValues.append(CodedValue::dictionary(
            {CodedValue(keys[0]), CodedValue(keys[1]), CodedValue(keys[2])},
            {CodedValue::value(kPointClass, QVariant(point(outer, 0))), CodedValue(tag), CodedValue(names[0])}, outer != 1));
    KeyedArchiver generic;
    // The outer dictionary's keys are the three names, each mapping to one inner dictionary.
    generic.encodeObject(CodedValue::dictionary({CodedValue(names[0]), CodedValue(names[1]), CodedValue(names[2])},
                                                outerValues, true),
                         QStringLiteral("root"));
    generic.encodeObject(CodedValue(tag), QStringLiteral("tag"));
    generic.finishEncoding();

    using Members = KeyedArchiver::Members;
    KeyedArchiver inPlace;
    // encodeDictionary calls the key writer and then the value writer for each index.
    // dictionaryMember nests the same pattern for the inner dictionaries, with one member per
    // call.
    inPlace.encodeDictionary(
        QStringLiteral("root"), std::size_t(names.size()), true,
        [&](std::size_t outer, Members& members) { members.stringMember(names[qsizetype(outer)]); },
        [&](std::size_t outer, Members& members) {
            members.dictionaryMember(
                3, outer != 1, [&](std::size_t inner, Members& entries) { entries.integerMember(keys[qsizetype(inner)]); },
                [&](std::size_t inner, Members& entries) {
                    if (inner == 0)
                        entries.ownedObjectMember(kPointClass,
                                                  [&](KeyedArchiver& coder) { encodePointInPlace(point(outer, 0), coder); });
                    else if (inner == 1)
                        entries.valueMember(CodedValue(tag));
                    else
                        entries.valueMember(CodedValue(names[0]));
                });
        });
    // The tag is written at the top after the dictionary on both paths, so it refers to the object
    // already written inside it.
    inPlace.encodeObject(CodedValue(tag), QStringLiteral("tag"));
    inPlace.finishEncoding();
    EXPECT_EQ(inPlace.encodedData(), generic.encodedData());

    // A writer must add one member per entry.
    KeyedArchiver wrong;
    // For its single entry, the key writer adds no member while the value writer adds one, so
    // encodeDictionary raises.
    EXPECT_THROW(wrong.encodeDictionary(
                     QStringLiteral("root"), 1, false, [](std::size_t, Members&) {},
                     [](std::size_t, Members& members) { members.integerMember(1); }),
                 Exception);
}

TEST(KeyedArchiveFastPath, DictionariesReadEntryByEntryWithTheCollectionChecks)
{
    registerPointClass();
    KeyedArchiver archiver(false);
    // The root is {a: {1: point(3,4), 2: "stray"}, b: point(5,6)}; a is a dictionary, b is not.
    archiver.encodeObject(
        CodedValue::dictionary(
            {CodedValue(QStringLiteral("a")), CodedValue(QStringLiteral("b"))},
            {CodedValue::dictionary({CodedValue(qint64(1)), CodedValue(qint64(2))},
                                    {CodedValue::value(kPointClass, QVariant(QPointF(3, 4))),
                                     CodedValue(QStringLiteral("stray"))}),
             CodedValue::value(kPointClass, QVariant(QPointF(5, 6)))},
            true),
        QStringLiteral("root"));
    archiver.encodeObject(CodedValue(QStringLiteral("text")), QStringLiteral("text"));
    // foreign holds a URL value, a class outside kNestedAllowed.
    archiver.encodeObject(CodedValue::dictionary({CodedValue(qint64(1))}, {CodedValue(QUrl(QStringLiteral("x:y")))}),
                          QStringLiteral("foreign"));
    archiver.finishEncoding();

    QStringList read;
    std::vector<std::uint64_t> counts;
    const auto begin = [&](std::uint64_t count) { counts.push_back(count); };
    const auto other = [&](const CodedValue& key, const CodedValue& value) {
        read.append(QStringLiteral("%1=%2").arg(key.toVariant().toString(), value.className()));
    };
    // readRoot passes dictionary values to the inner reader, which reads their point entries in
    // place. Other entries go to other, which records key=class: "stray" under key 2, and b, whose
    // point is not a dictionary.
    const auto readRoot = [&](KeyedUnarchiver& coder, const QStringList& allowed) {
        return coder.decodeDictionaryOfValues(
            allowed, kDictionaries, QStringLiteral("root"), begin,
            [&](const CodedValue& key, KeyedUnarchiver& inner) {
                read.append(key.toString());
                inner.decodeEntries(
                    allowed, kPointClasses, QStringLiteral("root"), begin,
                    [&](const CodedValue& entryKey, KeyedUnarchiver& point) {
                        read.append(QStringLiteral("%1=%2").arg(entryKey.toInteger()).arg(decodePointInPlace(point).x));
                    },
                    other);
            },
            other);
    };
    KeyedUnarchiver coder(archiver.encodedData(), false);
    ASSERT_TRUE(readRoot(coder, kNestedAllowed));
    EXPECT_EQ(read, (QStringList{QStringLiteral("a"), QStringLiteral("1=3"), QStringLiteral("2=NSString"),
                                 QStringLiteral("b=") + kPointClass}));
    // The begin callback runs once for the root and once for a, each with 2 entries.
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{2, 2}));
    EXPECT_FALSE(coder.decodeDictionaryOfValues(kNestedAllowed, kDictionaries, QStringLiteral("absent"), begin,
                                                [](const CodedValue&, KeyedUnarchiver&) { FAIL(); }, other));
    // Not a dictionary; under secure coding, members outside the allowed classes.
    EXPECT_THROW(coder.decodeDictionaryOfValues(kNestedAllowed, kDictionaries, QStringLiteral("text"), begin,
                                                [](const CodedValue&, KeyedUnarchiver&) {}, other),
                 Exception);
    KeyedUnarchiver secure(archiver.encodedData());
    // With the points left out of the allowed classes, the secure read of root must raise.
    EXPECT_THROW(readRoot(secure, {ArchiveClass::Dictionary, ArchiveClass::String, ArchiveClass::Number}), Exception);
    // The URL value in foreign is outside kNestedAllowed, so the secure read raises.
    EXPECT_THROW(secure.decodeDictionaryOfValues(kNestedAllowed, kDictionaries, QStringLiteral("foreign"), begin,
                                                 [](const CodedValue&, KeyedUnarchiver&) {}, other),
                 Exception);
}

TEST(KeyedArchiveFastPath, HostileDictionariesAreRefused)
{
    registerPointClass();
    RawArchive raw;
    const quint64 dictionaryClass = raw.addClass(ArchiveClass::Dictionary);
    const quint64 pointClass = raw.addClass(kPointClass);
    // A plain string object used as the key of every test dictionary below.
    const quint64 key = raw.add(raw.plist.addString(QStringLiteral("k")));
    const auto addDictionary = [&](const std::vector<quint64>& keys, const std::vector<quint64>& values) {
        std::vector<BinaryPlistWriter::Ref> keyRefs, valueRefs;
        for (const quint64 uid : keys)
            keyRefs.push_back(raw.plist.addUid(uid));
        for (const quint64 uid : values)
            valueRefs.push_back(raw.plist.addUid(uid));
        return raw.addObject(dictionaryClass, {{QStringLiteral("NS.keys"), raw.plist.addArray(keyRefs)},
                                               {QStringLiteral("NS.objects"), raw.plist.addArray(valueRefs)}});
    };
    // A dictionary that holds itself.
    const quint64 self = raw.nextUid();
    // self is taken before the dictionary is added, so its one value is the dictionary itself.
    addDictionary({key}, {self});
    // A point shared by a hundred thousand entries: reading it in place each time would take
    // work far beyond the archive's size.
    const quint64 point = raw.addObject(pointClass, {});
    // The 100000 entries all repeat the key "k" and all point at one childless point.
    const quint64 flood = addDictionary(std::vector<quint64>(100000, key), std::vector<quint64>(100000, point));
    // Fewer keys than values.
    const quint64 uneven = addDictionary({key}, {point, point});
    const QStringList allowed{ArchiveClass::Dictionary, ArchiveClass::String, kPointClass};
    for (const quint64 root : {self, flood, uneven}) {
        KeyedUnarchiver coder(raw.finish(root));
        // entry calls decodeEntries on each dictionary value, which can call entry again. A
        // std::function lets the lambda refer to itself, so a dictionary that holds itself would
        // recurse without end.
        std::function<void(const CodedValue&, KeyedUnarchiver&)> entry = [&](const CodedValue&, KeyedUnarchiver& inner) {
            inner.decodeEntries(allowed, kDictionaries + kPointClasses, QStringLiteral("root"), [](std::uint64_t) {}, entry,
                                [](const CodedValue&, const CodedValue&) {});
        };
        // Each of the three roots must raise: the self-holding dictionary, the flooded one and the
        // uneven one.
        EXPECT_THROW(coder.decodeDictionaryOfValues(allowed, kDictionaries + kPointClasses, QStringLiteral("root"),
                                                    [](std::uint64_t) {}, entry,
                                                    [](const CodedValue&, const CodedValue&) {}),
                     Exception)
            << root;
    }
}
