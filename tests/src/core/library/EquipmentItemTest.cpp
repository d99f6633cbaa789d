/*
 * Tests single Equipment items: the state a new item starts in, the derived name-and-brand and tag
 * text, toggling parts, sorting by name, section group values, and pictures and prices carried
 * through archives, including older archive forms. Items are either freestanding or added to the
 * fixture's store through act. Archives are written and read with archivedEquipment and
 * equipmentFromArchive, and a damaged fixture is expected to yield an error instead of a store.
 */
#include "EquipmentTestSupport.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

// A picture of the given size at scale 1.0 filled with one colour, so that sizes and a pixel can
// be compared after scaling or archiving.
platform::Image solidPicture(QSizeF size, Qt::GlobalColor color)
{
    return platform::Image::drawn(size, 1.0, [&](QPainter& p) { p.fillRect(QRectF(QPointF(), size), color); });
}

class EquipmentItemTest : public EquipmentTest {};

TEST_F(EquipmentItemTest, ANewItemHasAnIdNoChecksAndItsCreationDates)
{
    const auto item = std::make_shared<Equipment>();
    // Unique ids are expected in the uppercase hexadecimal 8-4-4-4-12 form, and each new item gets
    // a different one.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(item->uniqueId())
                    .hasMatch());
    EXPECT_NE(item->uniqueId(), std::make_shared<Equipment>()->uniqueId());
    EXPECT_TRUE(item->maintenanceChecks().isEmpty());
    // Both dates come from the fixture clock, so they equal its current time.
    EXPECT_EQ(item->date(), clock.now());
    EXPECT_EQ(item->purchasedOn(), clock.now());
    EXPECT_EQ(item->selectionOrderIndex(), TarvikOrderedSelectionObject::NSNotFound);
    for (const char* counter : {"distance", "duration", "usageCount", "ascent", "descent"})
        EXPECT_EQ(item->valueForKey(QString::fromLatin1(counter)).toDouble(), 0.0) << counter;
    EXPECT_FALSE(item->isRetired());
    EXPECT_FALSE(item->nameAndBrand());
    EXPECT_FALSE(item->valueForKey(QStringLiteral("subitems")).isValid());
    EXPECT_EQ(item->pictureOrPlaceHolder().size(), QSizeF(256, 256)) << "the placeholder \"pl_equipment\"";
}

TEST_F(EquipmentItemTest, NameAndBrandTagsAndParts)
{
    const auto item = Equipment::equipmentNamed(QStringLiteral("Pegasus"));
    EXPECT_EQ(item->nameAndBrand(), QStringLiteral("Pegasus"));
    QStringList told;
    auto observation = item->observe(QStringLiteral("nameAndBrand"), platform::ObservingOptionNew,
                                     [&](const platform::KeyValueChange& c) { told << c.newValue.toString(); });
    item->setBrand(QStringLiteral("Nike"));
    // Setting the brand tells nameAndBrand observers the joined "name, brand" value once.
    EXPECT_EQ(told, QStringList{QStringLiteral("Pegasus, Nike")});
    item->setName(std::nullopt);
    EXPECT_EQ(item->nameAndBrand(), QStringLiteral("Nike"));

    // The tag text is split at commas and trimmed, and empty pieces are dropped; it is joined back
    // with ", ".
    item->setTagList(QStringLiteral(" a , , b , "));
    EXPECT_EQ(item->tags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(item->tagList(), QStringLiteral("a, b"));
    // An empty tag text leaves no tags at all, not an empty list.
    item->setTagList(QString());
    EXPECT_FALSE(item->tags());
    EXPECT_FALSE(item->tagList());

    // Toggling adds an absent id at the end and removes a present one.
    item->togglePartId(QStringLiteral("P1"));
    item->togglePartId(QStringLiteral("P2"));
    EXPECT_EQ(item->partIds(), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    item->togglePartId(QStringLiteral("P1"));
    item->togglePartId(QStringLiteral("P2"));
    EXPECT_FALSE(item->partIds()) << "none, not an empty list";
}

TEST_F(EquipmentItemTest, ItemsWithoutNameAndBrandSortFirst)
{
    const auto anonymous = std::make_shared<Equipment>();
    const auto zebra = Equipment::equipmentNamed(QStringLiteral("zebra"));
    const auto apple = std::make_shared<Equipment>();
    apple->setBrand(QStringLiteral("Apple"));
    for (const auto& item : {zebra, anonymous, apple})
        act([&] { store->addEquipment(item); });
    // An item with neither name nor brand sorts first. The others then sort by name and brand,
    // here the brand "Apple" before the name "zebra".
    EXPECT_EQ(store->itemsSortedByName(), (TarvikEquipment::ItemList{anonymous, apple, zebra}));
    EXPECT_EQ(anonymous->nameAndBrandSortComparator(*std::make_shared<Equipment>()), platform::OrderedSame);
}

TEST_F(EquipmentItemTest, GroupValuesForListSections)
{
    ScopedDistanceUnits kilometres(true);
    const auto item = std::make_shared<Equipment>();
    item->setDistance(450000.0);
    item->setDuration(50000.0);
    item->setUsageCount(30);
    EXPECT_EQ(item->distanceGroup(), 400000) << "scale 20: bands of 200 km from 400 km";
    // 50000 s is about 13.9 h, so it falls into the band starting at 12 h (43200 s).
    EXPECT_EQ(item->durationGroup(), 43200) << "equipment bands of 12 h above 12 h";
    EXPECT_EQ(item->usageCountGroup(), 2) << "26 to 50 uses";
}

TEST_F(EquipmentItemTest, PictureAndPriceRoundTrip)
{
    const auto item = Equipment::equipmentNamed(QStringLiteral("Bike"));
    item->setPicture(solidPicture(QSizeF(300, 150), Qt::red));
    // 300 × 150 scaled so its longer side is 144 gives 144 × 72, a factor of 0.48.
    EXPECT_EQ(item->scaledPicture().size(), QSizeF(144, 72)) << "the whole picture fitted into 144 points";
    EXPECT_EQ(item->scaledGrayscalePicture().size(), QSizeF(144, 72));
    item->setPrice(19.99);
    act([&] { store->addEquipment(item); });

    const auto read = equipmentFromArchive(archivedEquipment(store));
    ASSERT_TRUE(read);
    const auto back = read->items().first();
    EXPECT_EQ(back->price(), 19.99);
    ASSERT_FALSE(back->picture().isNull());
    EXPECT_EQ(back->picture().size(), QSizeF(300, 150));
    // The colour of a pixel survives the archive, not only the picture's size.
    EXPECT_EQ(back->picture().bitmap().pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(back->scaledPicture().size(), QSizeF(144, 72));
    // The selection order index is not carried through the archive; the read item starts
    // unselected again.
    EXPECT_EQ(back->selectionOrderIndex(), TarvikOrderedSelectionObject::NSNotFound);
}

TEST_F(EquipmentItemTest, OlderArchivesReadTheirLegacyKeys)
{
    // This fixture uses the older keys and forms, and each assertion below checks one of them.
    const auto read = equipmentFromArchive(libraryFixture(QStringLiteral("equipment-legacy-forms.archive")));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->items().size(), 2);
    const auto shoes = read->items()[0];
    EXPECT_EQ(shoes->nameAndBrand(), QStringLiteral("Pegasus, Nike"));
    EXPECT_EQ(shoes->activityTypeId(), QStringLiteral("Running")) << "from \"activityType\"";
    EXPECT_EQ(shoes->notes(), QStringLiteral("New laces\nin May")) << "the plain text of the rich notes";
    EXPECT_EQ(shoes->price(), 19.99);
    EXPECT_EQ(shoes->usageCount(), 57);
    EXPECT_EQ(shoes->initialDistance(), 12000.0);
    EXPECT_EQ(shoes->tags(), (QStringList{QStringLiteral("road"), QStringLiteral("race")}));
    // A missing date in the archive stays missing instead of being filled with the current time.
    EXPECT_FALSE(shoes->date()) << "a missing date is not replaced by now";
    EXPECT_EQ(shoes->maintenanceChecks().size(), 2);
    EXPECT_TRUE(shoes->maintenanceChecks()[1]->fired());
    EXPECT_EQ(shoes->picturePng(), QByteArray()) << "only the image object";
    EXPECT_EQ(shoes->picture().size(), QSizeF(6, 4));
    EXPECT_FALSE(shoes->scaledPicture().isNull());
    const auto bike = read->items()[1];
    EXPECT_TRUE(bike->isRetired());
    // The bike's part id points at the shoes read from the same archive.
    EXPECT_EQ(bike->partIds(), QStringList{shoes->uniqueId()});

    // The next save writes the PNG form.
    const auto saved = equipmentFromArchive(archivedEquipment(read));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->items()[0]->picturePng().isEmpty());
    EXPECT_EQ(saved->items()[0]->picture().size(), QSizeF(6, 4));
    EXPECT_EQ(saved->items()[0]->notes(), shoes->notes());
}

TEST_F(EquipmentItemTest, ADamagedPartIsAnErrorNotAStore)
{
    platform::Error error;
    // An archive holding an object of the wrong class is expected to yield no store and an error
    // with a description.
    EXPECT_FALSE(equipmentFromArchive(libraryFixture(QStringLiteral("equipment-wrong-class.archive")), &error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

} // namespace
