/*
 * Tests a single TarvikActivityType: creation defaults, the colour falling back to the category,
 * observable usage counters, and localized name overrides that take effect through flag bits. It
 * also covers copying, template images tinted from resource names or user images, and keyed
 * archiving with the rules applied when reading. misc() builds an ownerless Misc type, and
 * roundTrip() archives one type alone and reads it back. Types taken from a store's
 * activityTypeForId are edited directly or copied first when the store must stay untouched.
 */
#include "LibraryTestSupport.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "support/LogCapture.h"

#include <QPainter>
#include <gtest/gtest.h>

using platform::Color;
using platform::Image;

namespace {

// Passes the id as both of the first two text arguments, with the atb_other image and a null
// colour so the category colour applies. The numeric and flag arguments are 0 and false.
TarvikActivityType::Ref misc(const QString& id = QStringLiteral("Thing"))
{
    return TarvikActivityType::activityTypeWithOwner(nullptr, id, id, QStringLiteral("atb_other"), Color(),
                                                     ActivityCategory::Misc, 0, false, false);
}

// A type archived alone and read back.
TarvikActivityType::Ref roundTrip(const TarvikActivityType::Ref& type)
{
    registerLibraryClasses();
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(type));
    return platform::KeyedUnarchiver::unarchivedObjectOfClasses({QStringLiteral("TarvikActivityType")}, data)
        .objectAs<TarvikActivityType>();
}

TEST(ActivityTypeTest, CreationDefaultsAndTheEmptyType)
{
    // An empty id makes the type generate a fresh 36-character upper-case id, which differs at
    // each creation.
    const auto type = misc(QString());
    EXPECT_EQ(type->uniqueId().size(), 36);
    EXPECT_EQ(type->uniqueId(), type->uniqueId().toUpper());
    EXPECT_NE(type->uniqueId(), misc(QString())->uniqueId());
    EXPECT_TRUE(type->isActive());
    EXPECT_EQ(type->activityUsageCounter(), 0);
    EXPECT_FALSE(type->importCounter());
    EXPECT_TRUE(type->image().isNull());
    // isDefault needs an owner, so an ownerless type is never default here.
    EXPECT_FALSE(type->isDefault()); // no owner
    EXPECT_FALSE(type->isRunningActivity());
    EXPECT_TRUE(type->deriveTimezoneFromData());

    // A default-constructed type has an empty id, is inactive and has intensity 0.
    const TarvikActivityType empty;
    EXPECT_TRUE(empty.uniqueId().isEmpty());
    EXPECT_FALSE(empty.isActive());
    EXPECT_EQ(empty.intensityAssignment(), 0);

    // The second factory takes the category first.
    const auto other = TarvikActivityType::activityTypeWithOwner(nullptr, QStringLiteral("X"), QStringLiteral("X"),
                                                                 QString(), ActivityCategory::Biking,
                                                                 Color::white(), 2, true, true);
    EXPECT_EQ(other->category(), ActivityCategory::Biking);
    EXPECT_EQ(other->color(), Color::white());
    // In this factory the last two flags set nautical units and then the local timezone.
    EXPECT_TRUE(other->usesNauticalUnits());
    EXPECT_TRUE(other->alwaysUsesLocalTimezone());
    // The hash is the qHash of the unique id.
    EXPECT_EQ(other->hash(), qHash(QStringLiteral("X")));
}

TEST(ActivityTypeTest, ColourFallsBackToTheCategoryDefault)
{
    const auto type = misc();
    EXPECT_EQ(type->color(), QZColors::brownColor());
    EXPECT_TRUE(type->storedColor().isNull());
    // Only a colour that has been set is stored and reported through valueForKey. The category
    // default is used only by color().
    EXPECT_FALSE(type->valueForKey(QStringLiteral("color")).isValid());
    type->setCategory(ActivityCategory::Biking);
    EXPECT_EQ(type->color(), QZColors::redColor());
    // An unknown category, or an empty one, has no default, so the colour becomes null.
    type->setCategory(QStringLiteral("AC:Unknown"));
    EXPECT_TRUE(type->color().isNull());
    type->setCategory(QString());
    EXPECT_TRUE(type->color().isNull());
    type->setColor(Color::calibratedRGB(0.1, 0.2, 0.3));
    EXPECT_EQ(type->color(), Color::calibratedRGB(0.1, 0.2, 0.3));
}

TEST(ActivityTypeTest, UsageCountersAnnounceTheirChangesAndTheirTotal)
{
    const auto type = misc();
    // The total is optional: it has no value when it is zero.
    EXPECT_FALSE(type->usageCounterTotal()); // none, not 0
    QStringList changed;
    auto total = type->observe(QStringLiteral("usageCounterTotal"), platform::ObservingOptionNew,
                               [&](const platform::KeyValueChange& change) { changed << change.newValue.toString(); });
    type->increaseActivityUsageCounterBy(2);
    type->increaseEquipmentUsageCounterBy(1);
    EXPECT_EQ(type->usageCounterTotal(), 3);
    // The total is the sum of the activity and equipment counters, and the observer hears each new
    // total. The drop to zero is reported as no value, which converts to an empty string.
    type->increaseActivityUsageCounterBy(-3);
    EXPECT_FALSE(type->usageCounterTotal());
    EXPECT_EQ(changed, (QStringList{QStringLiteral("2"), QStringLiteral("3"), QString()}));
}

TEST(ActivityTypeTest, PartNameOverridesWinOnceTheirBitIsSet)
{
    const auto type = misc();
    // The five keys here give a part name and an exercise counted-units name, with no exercise
    // key.
    type->setPartNameKeys(QStringLiteral("AT:PN:GOLF:Hole"), QString(), QString(), QStringLiteral("AT:NU:GOLF:Shots"),
                          QString());
    EXPECT_EQ(type->localizedActivityPartName(), QStringLiteral("Hole"));
    EXPECT_TRUE(type->hasParts());
    EXPECT_FALSE(type->hasExercise());
    EXPECT_TRUE(type->hasPartDetails());

    // An empty override still wins: the key is there, but the type has no parts.
    type->setLocalizedActivityPartName(QString());
    // Setting an override sets its flag bit even when the text is empty. The empty name then wins
    // over the key and hasParts turns false.
    EXPECT_TRUE(type->hasLocalizedNameFlagSet(TarvikActivityTypeLocalizedActivityPartNameFlag));
    EXPECT_FALSE(type->hasParts());
    type->setLocalizedExerciseName(QStringLiteral("Club"));
    EXPECT_EQ(type->localizedExerciseName(), QStringLiteral("Club"));
    // The part-name bit is 1 and the exercise bit is 2, so together they make 3.
    EXPECT_EQ(type->localizedNamesFlags(), quint64(3));
    EXPECT_TRUE(type->hasLocalizedNameFlagSet(3));
    // Every bit of the mask must be set: 5 asks for bit 4 as well, which is missing.
    EXPECT_FALSE(type->hasLocalizedNameFlagSet(5));
    EXPECT_EQ(type->localizedExerciseCountedUnitsName(), QStringLiteral("Shots"));
}

TEST(ActivityTypeTest, CopyKeepsEveryFieldButOwnerAndImage)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    const auto type = store->activityTypeForId(QStringLiteral("Golfing"));
    type->setImage(Image(QSizeF(4, 4)));
    type->setImportCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(2, 10.0, 20.0));
    type->setPendingAchievements({kTarvikActivityTypeAchievementDistanceKey});
    type->setLocalizedExerciseName(QStringLiteral("Club"));
    type->increaseActivityUsageCounterBy(4);

    // The copy is a separate object with the same id. It has no owner and no image, and its import
    // counter is a new object with the same values.
    const auto copy = type->copy();
    EXPECT_NE(copy, type);
    EXPECT_EQ(copy->uniqueId(), type->uniqueId());
    EXPECT_EQ(copy->owner(), nullptr);
    EXPECT_TRUE(copy->image().isNull());
    EXPECT_EQ(copy->storedColor(), type->storedColor());
    EXPECT_EQ(copy->activityPartName(), type->activityPartName());
    EXPECT_EQ(copy->localizedExerciseName(), QStringLiteral("Club"));
    EXPECT_EQ(copy->activityUsageCounter(), 4);
    ASSERT_TRUE(copy->importCounter());
    EXPECT_NE(copy->importCounter(), type->importCounter());
    EXPECT_EQ(copy->importCounter()->sumDuration(), 20.0);
    EXPECT_EQ(copy->pendingAchievements(), type->pendingAchievements());
}

TEST(ActivityTypeTest, ImagesAreTintedTemplatesOfPlainResourceNames)
{
    const auto type = misc();
    // An empty size gives the natural 64×64 image, and a given size scales it.
    const Image natural = type->imageWithColor(Color::black(), QSizeF());
    ASSERT_FALSE(natural.isNull());
    EXPECT_EQ(natural.size(), QSizeF(64, 64));
    const Image small = type->imageWithColor(QZColors::redColor(), QSizeF(16, 16));
    EXPECT_EQ(small.size(), QSizeF(16, 16));

    // Image names come from documents: anything but a plain resource name gives no image.
    for (const QString& name : {QStringLiteral("../images/atb_other"), QStringLiteral("images/atb_other"),
                                QStringLiteral("atb_nothing"), QString()}) {
        type->setImageName(name);
        EXPECT_TRUE(type->imageWithColor(Color::black(), QSizeF(16, 16)).isNull()) << qPrintable(name);
    }

    // A user image is drawn as a template in the colour.
    const Image user = Image::drawn(QSizeF(8, 8), 1.0, [](QPainter& painter) { painter.fillRect(0, 0, 8, 8, Qt::black); });
    type->setImage(user);
    const Image tinted = type->imageWithColor(Color::calibratedRGB(1, 0, 0), QSizeF(8, 8));
    ASSERT_FALSE(tinted.isNull());
    // The black user pixels act as a template mask, so they come out in the given colour.
    EXPECT_EQ(tinted.bitmap().pixelColor(4, 4), QColor(255, 0, 0));
    type->resetImage();
    EXPECT_TRUE(type->image().isNull());
}

TEST(ActivityTypeTest, ArchiveKeepsTheFieldsAndAppliesTheReadingRules)
{
    const auto store = std::make_shared<TarvikActivityTypes>();
    // A copy has no owner, so changes to it leave the store's type untouched.
    const auto type = store->activityTypeForId(QStringLiteral("Swimming"))->copy();
    type->setActive(false);
    type->setColor(Color::calibratedRGB(0.25, 0.5, 0.75));
    type->setLocalizedExerciseGroupName(QStringLiteral("Set"));
    type->setImportCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(3, 1500.0, 900.0));
    type->setTotalsCounter(std::make_shared<TarvikActivityTypeAchievementCounter>(9, 1.0, 1.0));
    type->setNumberOfAchievements(5);
    type->setPendingAchievements({kTarvikActivityTypeAchievementDurationKey});
    type->increaseActivityUsageCounterBy(3);
    type->setImage(Image::drawn(QSizeF(6, 4), 1.0, [](QPainter& painter) { painter.fillRect(0, 0, 6, 4, Qt::blue); }));

    const auto read = roundTrip(type);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->uniqueId(), QStringLiteral("Swimming"));
    EXPECT_FALSE(read->isActive());
    EXPECT_EQ(read->storedColor(), Color::calibratedRGB(0.25, 0.5, 0.75));
    EXPECT_EQ(read->category(), ActivityCategory::WaterSports);
    EXPECT_EQ(read->intensityAssignment(), 3);
    EXPECT_EQ(read->imageName(), QStringLiteral("atb_swimming"));
    EXPECT_EQ(read->exerciseGroupName(), QStringLiteral("AT:IN:SWIMMING:Interval"));
    EXPECT_EQ(read->localizedExerciseGroupName(), QStringLiteral("Set"));
    EXPECT_EQ(read->localizedNamesFlags(), type->localizedNamesFlags());
    ASSERT_TRUE(read->importCounter());
    EXPECT_EQ(read->importCounter()->numberOfActivities(), 3);
    EXPECT_EQ(read->importCounter()->sumDistance(), 1500.0);
    EXPECT_EQ(read->numberOfAchievements(), 5);
    EXPECT_EQ(read->pendingAchievements(), type->pendingAchievements());
    EXPECT_EQ(read->image().size(), QSizeF(6, 4));
    // Not archived.
    EXPECT_FALSE(read->totalsCounter());
    EXPECT_EQ(read->activityUsageCounter(), 0);
    EXPECT_EQ(read->owner(), nullptr);

    // Damaged PNG data gives no image and a log line; the type is still read.
    tarvik::test::LogCapture log;
    const QByteArray data = platform::KeyedArchiver::archivedData(platform::CodedValue(type));
    QByteArray damaged = data;
    // A 16-byte run from inside the image's PNG bytes is checked to appear in the archive. It is
    // then overwritten so that only the image data is damaged.
    const QByteArray png = PNGDataRepresentation(type->image());
    ASSERT_TRUE(damaged.contains(png.mid(16, 16)));
    damaged.replace(png.mid(16, 16), QByteArray(16, 'x'));
    const auto withoutImage = platform::KeyedUnarchiver::unarchivedObjectOfClasses(
                                  {QStringLiteral("TarvikActivityType")}, damaged)
                                  .objectAs<TarvikActivityType>();
    ASSERT_TRUE(withoutImage);
    EXPECT_TRUE(withoutImage->image().isNull());
    // Exactly one log line names the type whose image failed.
    EXPECT_EQ(log.lines.filter(QStringLiteral("Activity type \"Swimming\"")).size(), 1);
}

} // namespace
