/*
 * Checks TimeIntervalValueTransformer and its pace subclasses, which turn seconds into colon texts
 * or worded durations and parse colon texts back. Flags on the transformer pick the form. The unit
 * options decide whether days get their own field, and which distance a pace refers to.
 * expectTexts sets the unit options on the shared preferences for each case, and the fixture
 * restores them. Later tests cover nil and wrong inputs, parsing, negative round trips, the flags
 * written by encodeFlags and by keyed archiving, and whether unarchived subclasses keep their own
 * class.
 */
#include "framework/common/transformers/TimeIntervalValueTransformer.h"

#include "TransformerTestSupport.h"
#include "framework/common/transformers/ValueTransformerRegistration.h"
#include "platform/core/Exception.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

namespace {

// Fixture over TransformerTest, which restores the unit options that each case changes.
class TimeIntervalTest : public TransformerTest {};

// One expectation: unit options, seconds, and the expected text.
struct IntervalCase {
    qint64 units;
    double seconds;
    const char* expected;
};

// Sets the unit options before each case, so one list may mix cases with and without the day
// field.
void expectTexts(const TimeIntervalValueTransformer& transformer, std::initializer_list<IntervalCase> cases)
{
    for (const IntervalCase& c : cases) {
        AppPreferences::sharedPreferences().setUnitOptions(c.units);
        EXPECT_EQ(transformer.transformedValue(c.seconds).toString(), QString::fromUtf8(c.expected))
            << c.seconds << " s with unit options " << c.units;
    }
}

// Unit option that adds a day field to colon texts and lets the major-unit form use days.
constexpr qint64 kDays = UnitOptionTimeIntervalDays;

} // namespace

TEST_F(TimeIntervalTest, ColonFormRoundsSecondsAndCarries)
{
    TimeIntervalValueTransformer transformer;
    // Seconds are rounded before splitting, so 59.6 carries into 1:00, and 86399.5 into 24:00:00,
    // or 1:00:00:00 with days. Without days, hours grow past 24 (363609 s is 101:00:09). 1e7 s is
    // 115 days plus 64000 s, which is 17:46:40. A negative value keeps a single sign in front.
    expectTexts(transformer, {
                                 {0, 59.6, "1:00"},
                                 {0, 0, "0:00"},
                                 {0, 3599.5, "1:00:00"},
                                 {0, 86399.5, "24:00:00"},
                                 {kDays, 86399.5, "1:00:00:00"},
                                 {0, 90000, "25:00:00"},
                                 {kDays, 90000, "1:01:00:00"},
                                 {0, -75, "-1:15"},
                                 {0, 3723, "1:02:03"},
                                 {0, 360000 + 3609, "101:00:09"},
                                 {kDays, 1e7, "115:17:46:40"},
                                 {kDays, -90061, "-1:01:01:01"},
                             });
}

TEST_F(TimeIntervalTest, ShortUnitsLongCompactAndMajorUnitForms)
{
    TimeIntervalValueTransformer shortUnits;
    shortUnits.setShortFormatUnits(true);
    // Short units append a hair space and the unit of the leading field.
    expectTexts(shortUnits, {{0, 42, "0:42\u200Amin"}, {0, 3723, "1:02:03\u200Ah"}});

    TimeIntervalValueTransformer longForm;
    longForm.setLongFormat(true);
    // The long form writes every unit from the leading one down, zero or not, uses singular words
    // for 1, and puts the sign in front.
    expectTexts(longForm, {{0, 3600, "1 hour 0 minutes 0 seconds"},
                           {0, 61, "1 minute 1 second"},
                           {kDays, 90061, "1 day 1 hour 1 minute 1 second"},
                           {0, -61, "-1 minute 1 second"}});
    // The standalone form capitalises the unit words.
    longForm.setStandaloneFormat(true);
    expectTexts(longForm, {{0, 7200, "2 Hours 0 Minutes 0 Seconds"}});

    VerboseCompactTimeIntervalValueTransformer compact;
    // The compact form skips the minutes in 3600 s and shows -45 s without its sign.
    expectTexts(compact, {{0, 3600, "1 hour 0 seconds"}, {0, 45, "45 seconds"}, {0, -45, "45 seconds"}});

    TimeIntervalValueTransformer major;
    major.setLongFormat(true);
    major.setMajorUnitOnly(true);
    // Major-unit-only keeps the largest unit. 50000 s is 0.58 days, shown as 1 d, or 13.9 hours,
    // shown as 14 h. 1790 s is 29.8 minutes, shown as 30 min, but 29.7 s is shown as 29 s.
    expectTexts(major, {{kDays, 50000, "1\u200Ad"}, {0, 50000, "14\u200Ah"}, {0, 1790, "30\u200Amin"}, {0, 29.7, "29\u200As"}});
    major.setSpellOutUnits(true);
    // Spelling out replaces the short unit with a word.
    expectTexts(major, {{0, 7200, "2 hours"}, {0, 1, "1 second"}});
}

TEST_F(TimeIntervalTest, NilNonFiniteAndWrongValues)
{
    TimeIntervalValueTransformer transformer;
    EXPECT_FALSE(transformer.transformedValue(QVariant()).isValid());
    // NaN gives no text, just as nil does.
    EXPECT_FALSE(transformer.transformedValue(std::numeric_limits<double>::quiet_NaN()).isValid());
    // Text that reads as a number is taken as seconds: 90 gives 1:30.
    EXPECT_EQ(transformer.transformedValue(QStringLiteral("90")).toString(), QStringLiteral("1:30"));
    try {
        transformer.transformedValue(QVariantList{});
        FAIL() << "a list has no doubleValue";
    } catch (const platform::Exception& e) {
        // Thrown as an internal inconsistency, with the value's type in the reason.
        EXPECT_EQ(e.name(), platform::InternalInconsistencyException);
        EXPECT_EQ(e.reason(), QStringLiteral("Value (QVariantList) does not respond to -doubleValue."));
    }
}

TEST_F(TimeIntervalTest, ParsesColonTexts)
{
    TimeIntervalValueTransformer transformer;
    struct ParseCase {
        const char* text;
        double seconds;
    };
    // Fields are read right to left as seconds, minutes, hours and days, and any fields before the
    // day field also count 86400 each. So 1:1:1:1:1 is 2 days plus 3661 s, which is 176461.
    // Unreadable text gives 0, and a single field is seconds. A leading minus, even after a space,
    // negates the whole value, and a trailing unit is ignored.
    for (const ParseCase& c : {ParseCase{"1:02:03", 3723}, ParseCase{"2:00:00:00", 172800}, ParseCase{"1:1:1:1:1", 176461},
                               ParseCase{"abc", 0}, ParseCase{"42", 42}, ParseCase{"-1:15", -75},
                               ParseCase{" -0:30", -30}, ParseCase{"1:15\u200Amin", 75}})
        EXPECT_DOUBLE_EQ(transformer.reverseTransformedValue(QString::fromUtf8(c.text)).toDouble(), c.seconds) << c.text;
    // The reverse reads only text, so a number or nil gives an invalid value.
    EXPECT_FALSE(transformer.reverseTransformedValue(42).isValid());
    EXPECT_FALSE(transformer.reverseTransformedValue(QVariant()).isValid());
}

TEST_F(TimeIntervalTest, NegativeIntervalsRoundTrip)
{
    // Runs with and without the day field, since the day field changes the text that gets parsed.
    for (qint64 units : {qint64(0), kDays}) {
        useUnits(units);
        TimeIntervalValueTransformer transformer;
        for (double seconds : {-75.0, -3723.0, -90061.0, -5.0}) {
            const QVariant text = transformer.transformedValue(seconds);
            // Transforming and then parsing must give back the negative seconds exactly.
            EXPECT_DOUBLE_EQ(transformer.reverseTransformedValue(text).toDouble(), seconds) << text.toString().toStdString();
        }
    }
}

TEST_F(TimeIntervalTest, FlagsArchiveWithoutShortUnits)
{
    TimeIntervalValueTransformer original;
    original.setLongFormat(true);
    original.setMajorUnitOnly(true);
    original.setShortFormatUnits(true);
    QStringList order;
    QHash<QString, bool> stored;
    // The callback records the order of the keys as well as their values.
    original.encodeFlags([&](const QString& key, bool value) {
        order.append(key);
        stored.insert(key, value);
    });
    // Five flags are written, in this order; shortFormatUnits is not among them.
    EXPECT_EQ(order, (QStringList{"longFormat", "compactFormat", "standaloneFormat", "majorUnitOnly", "spellOutUnits"}));

    TimeIntervalValueTransformer copy;
    // Set before decoding; the test expects decoding to clear it, since it is not among the stored
    // keys.
    copy.setShortFormatUnits(true);
    // Keys missing from the hash read as false.
    copy.decodeFlags([&](const QString& key) { return stored.value(key); });
    EXPECT_TRUE(copy.longFormat());
    EXPECT_TRUE(copy.majorUnitOnly());
    EXPECT_FALSE(copy.compactFormat());
    EXPECT_FALSE(copy.shortFormatUnits());
}

TEST_F(TimeIntervalTest, PaceInBothUnitSystems)
{
    PaceValueTransformer pace;
    SwimPaceValueTransformer swim;
    struct PaceCase {
        const PaceValueTransformer* transformer;
        qint64 units;
        double speed;
        const char* expected;
    };
    // Pace is seconds per kilometre or per mile, from metres per second: 3.333 m/s is 300 s per km
    // (5:00) and 482.9 s per mile (8:03). Swim pace is per 100 m or per 100 yards, so 1 m/s gives
    // 100 s (1:40) or 91.44 s (1:31). Zero speed shows 0:00.
    for (const PaceCase& c : {PaceCase{&pace, kMetric, 0, "0:00"}, PaceCase{&pace, kMetric, 3.333, "5:00"},
                              PaceCase{&pace, kImperial, 3.333, "8:03"}, PaceCase{&swim, kMetric, 1, "1:40"},
                              PaceCase{&swim, kImperial, 1, "1:31"}}) {
        useUnits(c.units);
        EXPECT_EQ(c.transformer->transformedValue(c.speed).toString(), QString::fromUtf8(c.expected)) << c.speed;
    }

    useUnits(kMetric);
    // The reverse divides the distance by the time: 1000 m over 300 s.
    EXPECT_NEAR(pace.reverseTransformedValue(QStringLiteral("5:00")).toDouble(), 1000.0 / 300.0, 1e-12);
    // A zero time is no movement, never an infinite speed.
    EXPECT_EQ(pace.reverseTransformedValue(QStringLiteral("0:00")).toDouble(), 0.0);
    EXPECT_FALSE(pace.reverseTransformedValue(QVariant()).isValid());
    useUnits(kImperial);
    // 1609.344 m in 480 s.
    EXPECT_NEAR(pace.reverseTransformedValue(QStringLiteral("8:00")).toDouble(), 1609.344 / 480.0, 1e-12);
    // Units are still imperial, so swim 1:40 is 100 yards in 100 s.
    EXPECT_NEAR(swim.reverseTransformedValue(QStringLiteral("1:40")).toDouble(), 0.9143999986101121, 1e-12);
}

TEST_F(TimeIntervalTest, KeyedArchiveKeepsTheFlags)
{
    // The unarchiver creates classes by name, so the transformers must be registered first.
    registerCommonValueTransformers();
    // The copy's checks show that VerboseCompact comes with long and compact format already on.
    auto original = std::make_shared<VerboseCompactTimeIntervalValueTransformer>();
    original->setStandaloneFormat(true);
    original->setShortFormatUnits(true);
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(original));
    ASSERT_FALSE(data.isEmpty());
    // Only the named class is allowed when decoding.
    const auto copy = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                          {QStringLiteral("VerboseCompactTimeIntervalValueTransformer")}, data)
                          .objectAs<VerboseCompactTimeIntervalValueTransformer>();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->longFormat());
    EXPECT_TRUE(copy->compactFormat());
    EXPECT_TRUE(copy->standaloneFormat());
    // The short-units flag is not archived, so the copy loses it.
    EXPECT_FALSE(copy->shortFormatUnits());
    // The restored standalone flag capitalises the words: 1 Hour 0 Seconds.
    EXPECT_EQ(copy->transformedValue(3600).toString(), QStringLiteral("1 Hour 0 Seconds"));
}

TEST_F(TimeIntervalTest, ArchivedSubclassesComeBackAsThemselves)
{
    registerCommonValueTransformers();
    useUnits(kMetric);
    struct ArchiveCase {
        const char* className;
        const char* allowedClass;
        double value;
        const char* expected;
    };
    // Bindings that allow a superclass accept its subclasses too.
    for (const ArchiveCase& c : {ArchiveCase{"SwimPaceValueTransformer", "TimeIntervalValueTransformer", 1, "1:40"},
                                 ArchiveCase{"PaceDisplayValueTransformer", "PaceValueTransformer", 3.333, "5:00\u200Am/km"},
                                 ArchiveCase{"ZonesPaceValueTransformer", "ZonesPaceValueTransformer", 300, "5:00\u200Am/km"},
                                 ArchiveCase{"RoundingPercentValueTransformer", "PercentValueTransformer", 0.856, "86"},
                                 ArchiveCase{"IntegerPercentageDisplayValueTransformer", "PercentValueTransformer", 85,
                                             "85\u200A%"}}) {
        const QString name = QString::fromLatin1(c.className);
        const std::shared_ptr<platform::ValueTransformer> original = platform::ValueTransformer::create(name);
        ASSERT_TRUE(original) << c.className;
        // A transformer can be archived only if it implements Coding.
        const auto coding = std::dynamic_pointer_cast<platform::Coding>(original);
        ASSERT_TRUE(coding) << c.className;
        // The coding class name must be the subclass name, so that the unarchiver recreates that
        // class.
        EXPECT_EQ(coding->codingClassName(), name);
        const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(coding));
        const auto copy = platform::KeyedUnarchiver::unarchivedObjectOfClasses({QString::fromLatin1(c.allowedClass)}, data)
                              .objectAs<platform::ValueTransformer>();
        ASSERT_TRUE(copy) << c.className;
        // The copy proves it is the subclass by its class name and by its output, such as swim
        // pace 1:40 or rounding percent 86.
        EXPECT_EQ(copy->className(), name);
        EXPECT_EQ(copy->transformedValue(c.value).toString(), QString::fromUtf8(c.expected)) << c.className;
    }
}
