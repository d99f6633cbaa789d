/*
 * Models one piece of equipment as an observable object. staticKeyTable maps key names to its
 * stored fields, to read-only derived values and to picture conversions, and declares which
 * derived keys are read from which stored ones. The maintenance-check list is edited through three
 * index methods, each of which brackets the edit with willChange and didChange. Values such as the
 * activity type are read through the linked equipment store, so they stay empty until an item has
 * one. Checks hold a back pointer to their item, which is set on add and cleared on removal and on
 * destruction.
 */
#include "src/core/library/Equipment.h"

#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikEquipment.h"
#include "src/core/model/ActivityGroupType.h"

#include "framework/common/AppPreferences.h"
#include "platform/core/Clock.h"
#include "platform/core/Localization.h"

#include <QUuid>
#include <algorithm>

using platform::Date;
using Item = Equipment;

namespace {

// A null image becomes an invalid QVariant, so the picture keys yield no value rather than an
// empty image.
QVariant imageValue(const platform::Image& image)
{
    return image.isNull() ? QVariant() : QVariant::fromValue(image);
}

// A missing text and an empty one count alike, so an empty name or brand is left out of
// nameAndBrand.
bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

} // namespace

// Extends the base Object table with this class's keys. Property keys get a getter and a setter,
// readOnly keys only a getter, and computed keys a lambda, with a setter only for picture. The
// dependsOn calls state which stored keys each derived key is read from, for example nameAndBrand
// from name and brand.
const platform::KeyTable& Item::staticKeyTable()
{
    using B = platform::KeyTableBuilder<Item>;
    // Built on the first call and shared by every item.
    static const platform::KeyTable table =
        B(&Object::staticKeyTable())
            .readOnly(QStringLiteral("uniqueId"), &Item::uniqueId)
            .property(QStringLiteral("selectionOrderIndex"), &Item::selectionOrderIndex, &Item::setSelectionOrderIndex)
            .property(QStringLiteral("name"), &Item::name, &Item::setName)
            .property(QStringLiteral("brand"), &Item::brand, &Item::setBrand)
            .property(QStringLiteral("kind"), &Item::kind, &Item::setKind)
            .readOnly(QStringLiteral("picture_png"), &Item::picturePng)
            .computed(QStringLiteral("picture"), [](const Item& item) { return imageValue(item.picture()); },
                      [](Item& item, const QVariant& value) { item.setPicture(value.value<platform::Image>()); })
            .computed(QStringLiteral("scaledPicture"), [](const Item& item) { return imageValue(item.scaledPicture()); })
            .computed(QStringLiteral("scaledGrayscalePicture"),
                      [](const Item& item) { return imageValue(item.scaledGrayscalePicture()); })
            .computed(QStringLiteral("pictureOrPlaceHolder"),
                      [](const Item& item) { return imageValue(item.pictureOrPlaceHolder()); })
            .property(QStringLiteral("activityTypeId"), &Item::activityTypeId, &Item::setActivityTypeId)
            .property(QStringLiteral("purchasedOn"), &Item::purchasedOn, &Item::setPurchasedOn)
            .property(QStringLiteral("store"), &Item::store, &Item::setStore)
            .property(QStringLiteral("price"), &Item::price, &Item::setPrice)
            .property(QStringLiteral("date"), &Item::date, &Item::setDate)
            .property(QStringLiteral("retired"), &Item::retired, &Item::setRetired)
            .property(QStringLiteral("autoAssign"), &Item::autoAssign, &Item::setAutoAssign)
            .property(QStringLiteral("duration"), &Item::duration, &Item::setDuration)
            .property(QStringLiteral("distance"), &Item::distance, &Item::setDistance)
            .property(QStringLiteral("usageCount"), &Item::usageCount, &Item::setUsageCount)
            .property(QStringLiteral("ascent"), &Item::ascent, &Item::setAscent)
            .property(QStringLiteral("descent"), &Item::descent, &Item::setDescent)
            .property(QStringLiteral("initialDuration"), &Item::initialDuration, &Item::setInitialDuration)
            .property(QStringLiteral("initialDistance"), &Item::initialDistance, &Item::setInitialDistance)
            .property(QStringLiteral("initialUsageCount"), &Item::initialUsageCount, &Item::setInitialUsageCount)
            .property(QStringLiteral("initialAscent"), &Item::initialAscent, &Item::setInitialAscent)
            .property(QStringLiteral("initialDescent"), &Item::initialDescent, &Item::setInitialDescent)
            .property(QStringLiteral("tags"), &Item::tags, &Item::setTags)
            .property(QStringLiteral("rating"), &Item::rating, &Item::setRating)
            .property(QStringLiteral("weight"), &Item::weight, &Item::setWeight)
            .readOnly(QStringLiteral("maintenanceChecks"), &Item::maintenanceChecks)
            .property(QStringLiteral("notes"), &Item::notes, &Item::setNotes)
            .property(QStringLiteral("editable"), &Item::editable, &Item::setEditable)
            .property(QStringLiteral("isUmbrellaItem"), &Item::isUmbrellaItem, &Item::setIsUmbrellaItem)
            .property(QStringLiteral("partIds"), &Item::partIds, &Item::setPartIds)
            .property(QStringLiteral("modifiedDate"), &Item::modifiedDate, &Item::setModifiedDate)
            .property(QStringLiteral("userAssignedPicture"), &Item::userAssignedPicture, &Item::setUserAssignedPicture)
            .readOnly(QStringLiteral("nameDependingOnSelectionOrderIndex"), &Item::nameDependingOnSelectionOrderIndex)
            .readOnly(QStringLiteral("nameAndBrand"), &Item::nameAndBrand)
            .property(QStringLiteral("tagList"), &Item::tagList, &Item::setTagList)
            .readOnly(QStringLiteral("localizedActivityType"), &Item::localizedActivityType)
            .readOnly(QStringLiteral("activityType"), &Item::activityType)
            .readOnly(QStringLiteral("usageCountGroup"), &Item::usageCountGroup)
            .readOnly(QStringLiteral("durationGroup"), &Item::durationGroup)
            .readOnly(QStringLiteral("distanceGroup"), &Item::distanceGroup)
            .computed(QStringLiteral("subitems"), [](const Item&) { return QVariant(); })
            .readOnly(QStringLiteral("plainNotes"), &Item::plainNotes)
            .readOnly(QStringLiteral("hasFiredChecks"), &Item::hasFiredChecks)
            .dependsOn(QStringLiteral("nameDependingOnSelectionOrderIndex"),
                       {QStringLiteral("name"), QStringLiteral("selectionOrderIndex")})
            .dependsOn(QStringLiteral("nameAndBrand"), {QStringLiteral("name"), QStringLiteral("brand")})
            .dependsOn(QStringLiteral("tagList"), {QStringLiteral("tags")})
            .dependsOn(QStringLiteral("plainNotes"), {QStringLiteral("notes")})
            .dependsOn(QStringLiteral("pictureOrPlaceHolder"), {QStringLiteral("picture")})
            .dependsOn(QStringLiteral("scaledPicture"), {QStringLiteral("picture")})
            .dependsOn(QStringLiteral("scaledGrayscalePicture"), {QStringLiteral("picture")})
            .build();
    return table;
}

// Each new item gets a fresh upper-case UUID without braces as its id, and the clock's current
// time as its purchase date.
Item::Equipment()
    : m_uniqueId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_purchasedOn(platform::Clock::current().now())
    , m_date(m_purchasedOn)
{
}

// Writes the name field directly rather than through setName, while the new item is still held
// only here.
Item::Ref Item::equipmentNamed(const QString& name)
{
    auto item = std::make_shared<Item>();
    item->m_name = name;
    return item;
}

// Only checks whose owner is still this item are cleared; a check that already has another owner
// keeps it.
Item::~Equipment()
{
    // Checks outlive the item in undo records: they must not point back.
    for (const MaintenanceCheck::Ref& check : std::as_const(m_maintenanceChecks))
        if (check->owner() == this)
            check->setOwner(nullptr);
}

void Item::setSelectionOrderIndex(qint64 index)
{
    setAndNotify(m_selectionOrderIndex, index, QStringLiteral("selectionOrderIndex"));
}

QString Item::debugDescription() const
{
    // Shows "(null)" after the id when the item has neither a name nor a brand.
    return QStringLiteral("{%1; %2}").arg(m_uniqueId, nameAndBrand().value_or(QStringLiteral("(null)")));
}

// ---- derived ----

std::optional<QString> Item::nameAndBrand() const
{
    // Four cases: neither present gives none, only a name gives the name, only a brand gives the
    // brand, and both give the localised "METR-EQUIP:N%@, B%@" format with the name first and the
    // brand second.
    if (isEmpty(m_brand))
        return isEmpty(m_name) ? std::nullopt : m_name;
    if (isEmpty(m_name))
        return m_brand;
    return platform::localizedFormat(QStringLiteral("METR-EQUIP:N%@, B%@"), *m_name, *m_brand);
}

std::optional<QString> Item::tagList() const
{
    // None for a missing list and for an empty one; a single tag comes back as it is.
    if (!m_tags || m_tags->isEmpty())
        return std::nullopt;
    QString text = m_tags->first();
    // Each further tag goes through the localised "TAGLIST:, %@" format, so for ["road", "race"]
    // the text is "road" followed by that format applied to "race".
    for (qsizetype i = 1; i < m_tags->size(); ++i)
        text += platform::localizedFormat(QStringLiteral("TAGLIST:, %@"), m_tags->at(i));
    return text;
}

void Item::setTagList(const std::optional<QString>& text)
{
    // Splits on commas, trims each piece and drops empty pieces: " road, ,race " gives ["road",
    // "race"].
    QStringList tags;
    if (text)
        for (const QString& piece : text->split(QLatin1Char(',')))
            if (const QString tag = piece.trimmed(); !tag.isEmpty())
                tags.append(tag);
    // A text with no tags, or no text at all, sets the tags to none instead of storing an empty
    // list.
    setTags(tags.isEmpty() ? std::nullopt : std::optional(tags));
}

std::optional<QString> Item::localizedActivityType() const
{
    // Empty when the item has no type id, is not linked to an equipment store, or that store has
    // no activity types; otherwise the store resolves the id.
    if (!m_activityTypeId || !m_tarvikEquipment || !m_tarvikEquipment->activityTypes())
        return std::nullopt;
    return m_tarvikEquipment->activityTypes()->localizedNameForId(*m_activityTypeId);
}

platform::Ref<TarvikActivityType> Item::activityType() const
{
    if (!m_activityTypeId || !m_tarvikEquipment || !m_tarvikEquipment->activityTypes())
        return nullptr;
    return m_tarvikEquipment->activityTypes()->activityTypeForId(*m_activityTypeId);
}

qint64 Item::usageCountGroup() const
{
    // A missing count counts as 0; the band bounds written to lower and upper are not used, only
    // the returned value.
    long lower = 0;
    long upper = 0;
    return TarvikUsageCountGroupBand(long(m_usageCount.value_or(0)), &lower, &upper);
}

qint64 Item::durationGroup() const
{
    double width = 0.0;
    long step = 0;
    QString format;
    // A missing duration counts as 0; the result is the band index times the band width,
    // truncated, so an index of 3 with a width of 600 gives 1800.
    const long index = TarvikDurationGroupBand(&width, &step, &format, m_duration.value_or(0.0), 10.0);
    return qint64(double(index) * width);
}

qint64 Item::distanceGroup() const
{
    // 1.609344 is the number of kilometres in a mile and is used when the shared preference is not
    // metric, so the result depends on that preference as well as on the stored distance.
    const double unitLength = AppPreferences::sharedPreferences().metricUnitsForDistance() ? 1.0 : 1.609344;
    double width = 0.0;
    long step = 0;
    const long index = TarvikDistanceGroupBand(&width, &step, m_distance.value_or(0.0), unitLength, 20.0);
    return qint64(double(index) * width);
}

bool Item::hasFiredChecks() const
{
    // False for an item with no checks.
    return std::any_of(m_maintenanceChecks.cbegin(), m_maintenanceChecks.cend(),
                       [](const MaintenanceCheck::Ref& check) { return check->fired(); });
}

platform::ComparisonResult Item::nameAndBrandSortComparator(const Equipment& other) const
{
    const std::optional<QString> mine = nameAndBrand();
    const std::optional<QString> theirs = other.nameAndBrand();
    // Two present values compare in the current locale; a missing value sorts before any present
    // one, and two missing values are equal.
    if (mine && theirs) {
        const int result = QString::localeAwareCompare(*mine, *theirs);
        return result < 0 ? platform::OrderedAscending : result > 0 ? platform::OrderedDescending : platform::OrderedSame;
    }
    if (mine)
        return platform::OrderedDescending;
    return theirs ? platform::OrderedAscending : platform::OrderedSame;
}

void Item::togglePartId(const QString& partId)
{
    QStringList ids = m_partIds.value_or(QStringList());
    // removeAll drops every copy of the id, and only an id that was absent is appended: toggling
    // "a" on ["a"] gives none, and on ["b"] gives ["b", "a"].
    if (ids.removeAll(partId) == 0)
        ids.append(partId);
    setPartIds(ids.isEmpty() ? std::nullopt : std::optional(ids));
}

// ---- maintenance checks ----

void Item::insertObjectInMaintenanceChecksAtIndex(const MaintenanceCheck::Ref& check, qsizetype index)
{
    // The change is announced for exactly this one index, before and after the edit, so observers
    // see the check's position; index must lie between 0 and the list size.
    const platform::IndexSet at{index};
    const QString key = QStringLiteral("maintenanceChecks");
    willChange(platform::ChangeKind::Insertion, at, key);
    m_maintenanceChecks.insert(index, check);
    didChange(platform::ChangeKind::Insertion, at, key);
}

void Item::removeObjectFromMaintenanceChecksAtIndex(qsizetype index)
{
    const platform::IndexSet at{index};
    const QString key = QStringLiteral("maintenanceChecks");
    willChange(platform::ChangeKind::Removal, at, key);
    m_maintenanceChecks.removeAt(index);
    didChange(platform::ChangeKind::Removal, at, key);
}

void Item::replaceObjectInMaintenanceChecksAtIndex(qsizetype index, const MaintenanceCheck::Ref& check)
{
    const platform::IndexSet at{index};
    const QString key = QStringLiteral("maintenanceChecks");
    willChange(platform::ChangeKind::Replacement, at, key);
    m_maintenanceChecks[index] = check;
    didChange(platform::ChangeKind::Replacement, at, key);
}

void Item::undoableAddMaintenanceCheck(const MaintenanceCheck::Ref& check)
{
    // The owner is set before the insertion is announced, so observers already find the check
    // linked; the check goes at the end.
    check->setOwner(this);
    insertObjectInMaintenanceChecksAtIndex(check, m_maintenanceChecks.size());
}

void Item::undoableRemoveMaintenanceCheck(const MaintenanceCheck::Ref& check)
{
    // Only the first occurrence is removed; a check that is not in the list is ignored and no
    // change is announced.
    const qsizetype index = m_maintenanceChecks.indexOf(check);
    if (index < 0)
        return;
    check->setOwner(nullptr);
    removeObjectFromMaintenanceChecksAtIndex(index);
}
