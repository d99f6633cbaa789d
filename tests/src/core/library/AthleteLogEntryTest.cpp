/*
 * Tests for a single athlete log entry: how its numbers keep their integer or floating kind, and
 * how its health flags, date parts and picture behave. They also cover how body composition values
 * are derived from each other, how entries are cloned, compared and interpolated, and how they are
 * written to CSV and to a keyed archive. Each test builds its entries on its own from the shared
 * support header, so they do not depend on running in any order. The only shared state touched is
 * the default locale, which one test sets and then puts back to the C locale.
 */
#include "AthleteTestSupport.h"

#include "framework/drawing/ImageUtilities.h"
#include "support/LogCapture.h"

#include <QPainter>

namespace {

// Makes a test image of the given size entirely filled with one color, drawn at scale 1.0, so the
// size the entry reports is the pixel size passed in.
platform::Image filledImage(QSizeF size, const QColor& color)
{
    return platform::Image::drawn(size, 1.0, [&](QPainter& painter) {
        painter.fillRect(QRectF(QPointF(0, 0), size), color);
    });
}

// Values set through key-value coding keep their kind: a qint64 stays an integer and a double
// stays floating, also in a copy read back as QVariant.
TEST(AthleteLogEntryTest, NumbersKeepTheirKindThroughKeyValueCodingAndCopies)
{
    const auto entry = std::make_shared<Entry>(localDate(2024, 5, 1));
    entry->setValueForKey(QVariant(qint64(120)), QStringLiteral("bloodPressureSystolic"));
    entry->setValueForKey(QVariant(79.5), QStringLiteral("bloodPressureDiastolic"));
    // A string given for a numeric key leaves that value absent, which the check on mood below
    // expects.
    entry->setValueForKey(QStringLiteral("not a number"), QStringLiteral("mood"));
    EXPECT_TRUE(entry->bloodPressureSystolic().isInteger());
    EXPECT_TRUE(entry->bloodPressureDiastolic().isFloating());
    EXPECT_FALSE(entry->mood());

    // The copy is expected to report LongLong and Double type ids, so copying must not turn
    // integers into doubles or the other way round.
    const EntryRef copy = entry->copy();
    EXPECT_EQ(copy->valueForKey(QStringLiteral("bloodPressureSystolic")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(copy->valueForKey(QStringLiteral("bloodPressureDiastolic")).typeId(), QMetaType::Double);
    EXPECT_EQ(copy->date(), entry->date());
}

// Each health flag is a bit in flags, and setting it announces both the flags key and its own key.
TEST(AthleteLogEntryTest, HealthFlagsSetTheirBitAndAnnounceFlags)
{
    Entry entry(localDate(2024, 5, 1));
    QStringList changed;
    auto flags = entry.observe(QStringLiteral("flags"), 0, [&](const auto&) { changed << QStringLiteral("flags"); });
    auto sick = entry.observe(QStringLiteral("sick"), 0, [&](const auto&) { changed << QStringLiteral("sick"); });

    // Setting sick through key-value coding announces flags and then sick; setInjured announces
    // only flags, because no injured observer is registered.
    entry.setValueForKey(true, QStringLiteral("sick"));
    entry.setInjured(true);
    EXPECT_EQ(entry.flags(), quint64(Entry::SickFlag | Entry::InjuredFlag));
    entry.setValueForKey(false, QStringLiteral("sick"));
    EXPECT_EQ(entry.flags(), quint64(Entry::InjuredFlag));
    // A flag read through key-value coding comes back as the integer 1, not as a bool.
    EXPECT_EQ(entry.valueForKey(QStringLiteral("injured")), QVariant(qint64(1)));
    // Order of the five announcements: sick on (flags, sick), injured on (flags), sick off (flags,
    // sick).
    EXPECT_EQ(changed, (QStringList{"flags", "sick", "flags", "flags", "sick"}));
}

// The day and the time of the entry's date are replaced one at a time, and seconds are dropped:
// the 42 seconds added here are gone after the first change.
TEST(AthleteLogEntryTest, DayAndTimeAreSetSeparatelyWithoutSeconds)
{
    Entry entry(localDate(2024, 5, 1, 7, 30).addingTimeInterval(42));
    QStringList changed;
    auto day = entry.observe(QStringLiteral("dateOnly"), 0, [&](const auto&) { changed << QStringLiteral("dateOnly"); });

    // Only the day is taken from this value; its 22:15 time is ignored and the entry keeps 07:30,
    // as the next check expects.
    entry.setValueForKey(QVariant::fromValue(localDate(2024, 6, 9, 22, 15)), QStringLiteral("dateOnly"));
    EXPECT_EQ(entry.date(), localDate(2024, 6, 9, 7, 30));
    // Only the hour and minute are taken from this value: the year 2020 and the 30 seconds are
    // discarded, giving 2024-06-09 18:45.
    entry.setTime(localDate(2020, 1, 1, 18, 45).addingTimeInterval(30));
    EXPECT_EQ(entry.date(), localDate(2024, 6, 9, 18, 45));
    // A change of the date is a change of its parts too.
    entry.setDate(localDate(2024, 6, 10));
    // The dateOnly observer is expected to fire once for each of the three changes: the day, the
    // time and the whole date.
    EXPECT_EQ(changed.size(), 3);
}

// A large picture is scaled down, and its PNG form is built only when the entry is archived and is
// dropped again when the picture changes.
TEST(AthleteLogEntryTest, PictureIsShrunkAndItsPngMadeAgainAfterAChange)
{
    const auto entry = std::make_shared<Entry>(localDate(2024, 5, 1));
    // With no picture set, a placeholder image is still returned.
    EXPECT_FALSE(entry->pictureOrPlaceHolder().isNull()) << "the placeholder image";

    // 2048×1024 comes back as 1024×512, half in each direction, so the aspect ratio is kept.
    entry->setPicture(filledImage(QSizeF(2048, 1024), Qt::red));
    EXPECT_EQ(entry->picture().size(), QSizeF(1024, 512));
    // Setting a picture does not encode it yet; the PNG data stays empty until something needs it.
    EXPECT_TRUE(entry->picturePng().isEmpty());
    // Archiving encodes the picture, stores it under picture_png and keeps the encoded bytes on
    // the entry.
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(entry));
    EXPECT_FALSE(entry->picturePng().isEmpty()) << "archiving keeps the PNG form";
    EXPECT_TRUE(data.contains("picture_png"));

    // A 10×10 picture is small enough to be kept at its own size, and the new picture clears the
    // PNG made for the old one.
    entry->setPicture(filledImage(QSizeF(10, 10), Qt::blue));
    EXPECT_TRUE(entry->picturePng().isEmpty());
    EXPECT_EQ(entry->pictureOrPlaceHolder().size(), QSizeF(10, 10));
}

// adjustDependendKeysForKey recomputes the values that depend on the key just edited, while that
// edited key keeps its value.
TEST(AthleteLogEntryTest, BodyCompositionFollowsTheEditedKey)
{
    Entry entry(localDate(2024, 5, 1), 80.0, {}, {}, {});
    // With weight 80, a fat mass of 16 gives 16 / 80 × 100 = 20 percent.
    entry.setBodyFatMass(16.0);
    entry.adjustDependendKeysForKey(QStringLiteral("bodyFatMass"));
    EXPECT_DOUBLE_EQ(entry.bodyFatPercent().toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(entry.bodyFatMass().toDouble(), 16.0);
    // Editing the percent instead recomputes the mass: 25 % of 80 = 20.
    entry.setBodyFatPercent(25.0);
    entry.adjustDependendKeysForKey(QStringLiteral("bodyFatPercent"));
    EXPECT_DOUBLE_EQ(entry.bodyFatMass().toDouble(), 20.0);
    // After a weight edit the percent is kept and the mass follows: 25 % of 100 = 25.
    entry.setWeight(100.0);
    entry.adjustDependendKeysForKey(QStringLiteral("weight"));
    EXPECT_DOUBLE_EQ(entry.bodyFatMass().toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(entry.bodyFatPercent().toDouble(), 25.0);

    // The visceral fat rating comes out as mass × 100 / weight = 5 × 100 / 100 = 5, and it is a
    // floating value.
    entry.setVisceralFatMass(5.0);
    entry.adjustDependendKeysForKey(QStringLiteral("visceralFatMass"));
    EXPECT_DOUBLE_EQ(entry.visceralFatRating().toDouble(), 5.0);
    EXPECT_TRUE(entry.visceralFatRating().isFloating());
}

// A weight that is absent or zero is treated the same: no key adjustment derives a fat percent or
// visceral fat mass from it.
TEST(AthleteLogEntryTest, WithoutWeightNothingDependentChanges)
{
    for (AthleteLogNumber weight : {AthleteLogNumber(), AthleteLogNumber(0.0)}) {
        Entry entry(localDate(2024, 5, 1), weight, {}, {}, {});
        entry.setBodyFatMass(16.0);
        entry.setVisceralFatRating(8.0);
        for (const QString key : {"weight", "bodyFatMass", "bodyFatPercent", "visceralFatMass", "visceralFatRating"})
            entry.adjustDependendKeysForKey(key);
        entry.adjustDependendKeys();
        // No percent is derived even though a fat mass is set, because there is no usable weight
        // to divide by.
        EXPECT_FALSE(entry.bodyFatPercent());
        EXPECT_FALSE(entry.visceralFatMass());
    }
}

// adjustDependendKeys, used after an import, fills a derived value only when it is missing and
// never overwrites a pair that was given in full.
TEST(AthleteLogEntryTest, AdjustingAfterAnImportFillsOnlyWhatIsMissing)
{
    Entry both(localDate(2024, 5, 1), 80.0, {}, {}, {});
    both.setBodyFatMass(10.0);
    both.setBodyFatPercent(30.0);
    // Both values given: the mismatched 10 kg and 30 % at 80 kg are left as they are.
    both.adjustDependendKeys();
    EXPECT_DOUBLE_EQ(both.bodyFatMass().toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(both.bodyFatPercent().toDouble(), 30.0);

    Entry onlyPercent(localDate(2024, 5, 1), 80.0, {}, {}, {});
    onlyPercent.setBodyFatPercent(25.0);
    onlyPercent.setVisceralFatMass(4.0);
    // Only the percent given: mass = 25 % of 80 = 20; visceral rating = 4 × 100 / 80 = 5.
    onlyPercent.adjustDependendKeys();
    EXPECT_DOUBLE_EQ(onlyPercent.bodyFatMass().toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(onlyPercent.visceralFatRating().toDouble(), 5.0);
}

// Cloning copies only values the receiving entry lacks, and only for keys in clonableKeys.
TEST(AthleteLogEntryTest, CloningFillsOnlyMissingValuesAndCountsTheClonableKeys)
{
    // The counts and the position of thresholdSourceActivityTypeId pin down the key lists, so
    // adding or reordering keys must update this test.
    EXPECT_EQ(Entry::clonableKeys().size(), 36);
    EXPECT_EQ(Entry::observableKeys().size(), 42);
    EXPECT_EQ(Entry::clonableKeys().at(28), QStringLiteral("thresholdSourceActivityTypeId"));

    Entry existing(localDate(2024, 5, 1), 70.0, {}, {}, {});
    Entry richer(localDate(2024, 5, 2), 71.0, 50, {}, {});
    richer.setThresholdSourceActivityTypeId(QStringLiteral("Running"));
    richer.setNotes(QStringLiteral("not cloned"));
    richer.setSick(true);
    // The counts differ by two because richer also holds a resting heart rate and a threshold
    // source id; notes and the sick flag add nothing to the count.
    EXPECT_EQ(existing.numberOfClonableNonNilValues(), 2);
    EXPECT_EQ(richer.numberOfClonableNonNilValues(), 4);

    // Date and weight, already present, are kept; only the missing resting heart rate and
    // threshold source are filled in. Notes and the sick flag are not among the cloned values.
    existing.cloneNonNilValuesFromItem(richer);
    EXPECT_EQ(existing.date(), localDate(2024, 5, 1));
    EXPECT_EQ(existing.weight(), AthleteLogNumber(70.0));
    EXPECT_EQ(existing.restingHeartrate(), AthleteLogNumber(50));
    EXPECT_EQ(existing.thresholdSourceActivityTypeId(), QStringLiteral("Running"));
    EXPECT_TRUE(existing.notes().isEmpty());
    EXPECT_FALSE(existing.sick());
}

// cleanupCompare orders first by date, then by values, with a present value ordering before an
// absent one.
TEST(AthleteLogEntryTest, ComparisonOrdersValuesBeforeAbsentOnes)
{
    const platform::Date day = localDate(2024, 5, 1);
    Entry full(day, 70.0, 50, {}, {});
    Entry weightOnly(day, 70.0, {}, {}, {});
    // With the flag true, an entry holding extra values compares as the same as one that lacks
    // them, but the reverse compares descending.
    EXPECT_EQ(full.cleanupCompare(weightOnly, true), platform::OrderedSame);
    EXPECT_EQ(weightOnly.cleanupCompare(full, true), platform::OrderedDescending);
    // With the flag false, the entry with more values is ascending from either side.
    EXPECT_EQ(full.cleanupCompare(weightOnly, false), platform::OrderedAscending);
    EXPECT_EQ(weightOnly.cleanupCompare(full, false), platform::OrderedDescending);

    // When the days are the same, the lighter weight orders first.
    Entry lighter(day, 69.0, 50, {}, {});
    EXPECT_EQ(lighter.cleanupCompare(full, true), platform::OrderedAscending);
    Entry later(localDate(2024, 5, 2), 60.0, {}, {}, {});
    EXPECT_EQ(full.cleanupCompare(later, true), platform::OrderedAscending) << "the date decides first";
    // A decided result is passed on.
    EXPECT_EQ(full.compare(later, QStringLiteral("weight"), platform::OrderedDescending, false),
              platform::OrderedDescending);
}

// Interpolation treats an absent side as "take the other value" and gives an absent result only
// when both are absent. The integer form truncates toward zero.
TEST(AthleteLogEntryTest, InterpolationOfNumbers)
{
    struct Case {
        AthleteLogNumber a, b;
        double ratio;
        AthleteLogNumber asDouble, asInteger;
    };
    // Worked rows: 50 to 61 at 0.5 gives 55.5, or 55 as an integer; −10 to 1 gives −4.5, which
    // truncates to −4, not −5.
    const Case cases[] = {
        {50, 61, 0.5, 55.5, 55},
        {70.0, {}, 0.9, 70.0, 70},
        {{}, 61.7, 0.1, 61.7, 61},
        {-10, 0, 0.5, -5.0, -5},
        {-10, 1, 0.5, -4.5, -4}, // toward zero
        {{}, {}, 0.5, {}, {}},
    };
    for (const Case& c : cases) {
        const AthleteLogNumber d = Entry::interpolateDoubleBetween(c.a, c.b, c.ratio);
        const AthleteLogNumber i = Entry::interpolateIntegerBetween(c.a, c.b, c.ratio);
        EXPECT_EQ(d, c.asDouble);
        EXPECT_EQ(i, c.asInteger);
        // A present result always has the kind of the method used, whatever the kinds of its
        // inputs.
        EXPECT_TRUE(!d || d.isFloating());
        EXPECT_TRUE(!i || i.isInteger());
    }

    // Arguments after the date are weight, resting, maximum heart rate and VO2max, going by the
    // checks below.
    Entry first(localDate(2024, 5, 1), 70.0, 50, 180, 50);
    first.setLactateThresholdPower(250.0);
    first.setMood(3.0);
    Entry second(localDate(2024, 5, 11), 80.0, 61, {}, 60);
    second.setLactateThresholdPower(300.0);
    second.setRecoveryHeartrate(90);
    // Halfway entries: weight 70–80 gives 75, resting 50–61 gives 55.5 truncated to 55, and VO2max
    // 50–60 gives 55. Maximum and recovery, known on one side only, are taken unchanged.
    const EntryRef middle = Entry::interpolatedHistoryItemWithDate(localDate(2024, 5, 6), first, second, 0.5);
    EXPECT_EQ(middle->weight(), AthleteLogNumber(75.0));
    EXPECT_EQ(middle->restingHeartrate(), AthleteLogNumber(55));
    EXPECT_EQ(middle->maximumHeartrate(), AthleteLogNumber(180));
    EXPECT_EQ(middle->VO2max(), AthleteLogNumber(55));
    EXPECT_EQ(middle->recoveryHeartrate(), AthleteLogNumber(90));
    // Lactate threshold power is expected to keep the first entry's 250 rather than the midpoint
    // 275, and mood is not carried into the result at all.
    EXPECT_EQ(middle->lactateThresholdPower(), AthleteLogNumber(250.0));
    EXPECT_FALSE(middle->mood());
}

// CSV text: numbers, booleans, strings, dates and the absence of a value each get their own fixed
// format.
TEST(AthleteLogEntryTest, TextFields)
{
    const QString separator = QStringLiteral(";");
    // Floating values are written with two decimals, and integers with none.
    EXPECT_EQ(Entry::CSVStringFromValue(72.5, separator), QStringLiteral("72.50"));
    EXPECT_EQ(Entry::CSVStringFromValue(QVariant(qint64(52)), separator), QStringLiteral("52"));
    EXPECT_EQ(Entry::CSVStringFromValue(true, separator), QStringLiteral("YES"));
    // The separator inside a string becomes a space and a newline becomes the two characters
    // backslash and n, so one entry stays on one line with its field count unchanged.
    EXPECT_EQ(Entry::CSVStringFromValue(QStringLiteral("a;b\nc"), separator), QStringLiteral("a b\\nc"));
    // The date at time value 0 is written as UTC in ISO form.
    EXPECT_EQ(Entry::CSVStringFromValue(QVariant::fromValue(platform::Date(0.0)), separator),
              QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(Entry::CSVStringFromValue(QVariant(), separator), QString());
    QLocale::setDefault(QLocale(QLocale::German));
    // 0.125 is rounded to 0.13 and written with a point even under a German default locale. The
    // default is reset right after so that later tests are not affected.
    EXPECT_EQ(Entry::CSVStringFromValue(0.125, separator), QStringLiteral("0.13")) << "a point in every locale";
    QLocale::setDefault(QLocale::c());

    // One field per CSV key, 42 in all, in the order of CSVKeys.
    EXPECT_EQ(Entry::CSVKeys().size(), 42);
    Entry entry(platform::Date(0.0), 72.5, {}, {}, {});
    entry.setNotes(QStringLiteral("hills; wind\nlegs"));
    const QStringList fields = entry.CSVLineWithKeys(Entry::CSVKeys(), separator).split(separator);
    ASSERT_EQ(fields.size(), 42);
    EXPECT_EQ(fields.at(0), QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_EQ(fields.at(1), QStringLiteral("72.50"));
    // The four flag fields are written as 0 even though no flag is set, unlike other absent
    // values, which are left empty.
    EXPECT_EQ(fields.mid(24, 4), (QStringList{"0", "0", "0", "0"})) << "flags, injured, sick, pain";
    // "; " inside the notes turns into two spaces and the newline is escaped, so splitting the
    // line on the separator still gives 42 fields.
    EXPECT_EQ(fields.at(29), QStringLiteral("hills  wind\\nlegs"));
    // Seven fields are filled: the date, the weight, the four flag fields and the notes; every
    // other field is empty.
    EXPECT_EQ(fields.count(QString()), 42 - 7);
}

// The pre-existing mark is not carried over by copy(), while the flags and flag notes are.
TEST(AthleteLogEntryTest, ACopyIsNeverPreExisting)
{
    Entry entry(localDate(2024, 5, 1), 70.0, {}, {}, {});
    entry.setIsPreExisting(true);
    entry.setPain(true);
    entry.setFlagNotes(QStringLiteral("back"));
    const EntryRef copy = entry.copy();
    EXPECT_FALSE(copy->isPreExisting());
    EXPECT_TRUE(copy->pain());
    EXPECT_EQ(copy->flagNotes(), QStringLiteral("back"));
}

// Writing an entry to a keyed archive and reading it back gives the same value, with the same
// kind, for every CSV key, and keeps the picture's size.
TEST(AthleteLogEntryTest, ArchiveRoundTripKeepsEveryValueAndItsKind)
{
    // Registers the library's classes before the archive is read back by its class name.
    registerLibraryClasses();
    const auto entry = std::make_shared<Entry>(localDate(2024, 5, 1), 70.25, 48, 185, 55);
    entry->setBloodPressureSystolic(120);
    entry->setBoneDensity(1.1);
    entry->setLactateThresholdSwimPace(1.3);
    entry->setThresholdSourceActivityTypeId(QStringLiteral("Swimming"));
    entry->setSick(true);
    entry->setFlagNotes(QStringLiteral("cold"));
    entry->setNotes(QStringLiteral("easy day"));
    entry->setPicture(filledImage(QSizeF(3, 2), Qt::green));
    // The archive uses its own key names, such as nweight and plainNotes, rather than the
    // key-value names.
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(entry));
    EXPECT_TRUE(data.contains("nweight"));
    EXPECT_TRUE(data.contains("plainNotes"));

    const auto read = platform::KeyedUnarchiver::unarchivedObjectOfClasses({entry->codingClassName()}, data)
                          .objectAs<Entry>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->date(), entry->date());
    // Comparing the QVariants also compares their type, so an integer read back as a double would
    // fail here.
    for (const QString& key : Entry::CSVKeys())
        EXPECT_EQ(read->valueForKey(key), entry->valueForKey(key)) << qPrintable(key);
    EXPECT_EQ(read->picture().size(), QSizeF(3, 2));
    // Reading an entry back from the archive never marks it as pre-existing.
    EXPECT_FALSE(read->isPreExisting());
}

} // namespace
