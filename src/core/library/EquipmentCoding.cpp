/*
 * Writes and reads an equipment item in the keyed archive under the class name "Equipment".
 * encodeWithCoder writes each field under its own key: absent optionals as nil values, the price
 * as a decimal number, uses and flags as number objects, tags and part ids as string arrays, and
 * maintenance checks as an array of check objects. decode builds the item through the private
 * archive constructor, not the public one that makes a new id. It falls back to older keys for the
 * activity type, the notes and the picture, points each decoded check back at the new item, and
 * ends by rebuilding the thumbnails.
 */
#include "src/core/library/Equipment.h"

#include "src/core/library/ArchivedPicture.h"
#include "src/core/model/ModelDecoding.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using platform::KeyedUnarchiver;

namespace {

// The class that every element of the checks array is decoded against.
const QString kCheckClass = QStringLiteral("MaintenanceCheck");
const QString kUniqueIdKey = QStringLiteral("uniqueId");
const QString kActivityTypeIdKey = QStringLiteral("activityTypeId");
// Read only when "activityTypeId" is absent, and never written, so an item saved again moves to
// the new key.
const QString kLegacyActivityTypeKey = QStringLiteral("activityType");
const QString kMaintenanceChecksKey = QStringLiteral("maintenanceChecks");
// Notes are written as plain text under "plainNotes"; the attributed text under "notes" is only
// read, as a fallback.
const QString kNotesKey = QStringLiteral("plainNotes");
const QString kLegacyNotesKey = QStringLiteral("notes");
const QString kIsUmbrellaItemKey = QStringLiteral("isUmbrellaItem");
const QString kPartIdsKey = QStringLiteral("partIds");
const QString kUserAssignedPictureKey = QStringLiteral("userAssignedPicture");

// Uses and flags: integer and boolean number objects.
template <class Number>
CodedValue codedNumber(const std::optional<Number>& number)
{
    // An absent value becomes a nil coded value, so the key reads back as nothing rather than 0 or
    // NO.
    return number ? CodedValue(*number) : CodedValue();
}

// An absent list encodes as nil and decodeTexts turns that back into nullopt, while an empty list
// stays an empty array, so "no tags" and "empty tags" survive a round trip apart.
CodedValue codedTexts(const std::optional<QStringList>& texts)
{
    if (!texts)
        return CodedValue();
    QList<CodedValue> items;
    for (const QString& text : *texts)
        items.append(CodedValue(text));
    return CodedValue::array(items);
}

// Counts go through the number reader and are truncated toward zero, so a stored 12.9 reads as 12;
// an absent key stays absent instead of becoming 0.
std::optional<qint64> decodeCount(KeyedUnarchiver& coder, const QString& key)
{
    const std::optional<double> number = decodeOptionalNumber(coder, key);
    return number ? std::optional(qint64(*number)) : std::nullopt;
}

// Any nonzero number reads as true and 0 as false, while an absent key stays nullopt, keeping
// "unset" apart from NO.
std::optional<bool> decodeFlag(KeyedUnarchiver& coder, const QString& key)
{
    const std::optional<double> number = decodeOptionalNumber(coder, key);
    return number ? std::optional(*number != 0.0) : std::nullopt;
}

// A nil array gives nullopt; otherwise each element is taken as a string, in archive order.
std::optional<QStringList> decodeTexts(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue texts = decodeArrayOfStringsForKey(coder, key);
    if (texts.isNil())
        return std::nullopt;
    QStringList list;
    for (const CodedValue& text : texts.items())
        list.append(text.toString());
    return list;
}

} // namespace

// std::call_once makes repeated calls harmless; the check class is registered in the same block,
// before the item class.
void Equipment::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        MaintenanceCheck::registerCoding();
        platform::registerCodingClass<Equipment>(QStringLiteral("Equipment"), platform::ArchiveClass::Object,
                                                 &Equipment::decode);
    });
}

void Equipment::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(CodedValue(m_uniqueId), kUniqueIdKey);
    coder.encodeObject(codedOptional(m_name), QStringLiteral("name"));
    coder.encodeObject(codedOptional(m_brand), QStringLiteral("brand"));
    coder.encodeObject(codedOptional(m_kind), QStringLiteral("kind"));
    // Gets both the image and the cached PNG bytes; the PNG member is mutable so that this const
    // method can fill it in from the picture when it is empty.
    encodePicture(coder, m_picture, m_picturePng);
    coder.encodeObject(codedOptional(m_activityTypeId), kActivityTypeIdKey);
    coder.encodeObject(codedOptional(m_purchasedOn), QStringLiteral("purchasedOn"));
    coder.encodeObject(codedOptional(m_store), QStringLiteral("store"));
    coder.encodeObject(m_price ? CodedValue::decimalNumber(*m_price) : CodedValue(), QStringLiteral("price"));
    coder.encodeObject(codedOptional(m_date), QStringLiteral("date"));
    coder.encodeObject(codedNumber(m_retired), QStringLiteral("retired"));
    coder.encodeObject(codedNumber(m_autoAssign), QStringLiteral("autoAssign"));
    coder.encodeObject(codedOptional(m_distance), QStringLiteral("distance"));
    coder.encodeObject(codedOptional(m_duration), QStringLiteral("duration"));
    coder.encodeObject(codedNumber(m_usageCount), QStringLiteral("usageCount"));
    coder.encodeObject(codedOptional(m_ascent), QStringLiteral("ascent"));
    coder.encodeObject(codedOptional(m_descent), QStringLiteral("descent"));
    coder.encodeObject(codedOptional(m_initialDuration), QStringLiteral("initialDuration"));
    coder.encodeObject(codedOptional(m_initialDistance), QStringLiteral("initialDistance"));
    coder.encodeObject(codedNumber(m_initialUsageCount), QStringLiteral("initialUsageCount"));
    coder.encodeObject(codedOptional(m_initialAscent), QStringLiteral("initialAscent"));
    coder.encodeObject(codedOptional(m_initialDescent), QStringLiteral("initialDescent"));
    coder.encodeObject(codedTexts(m_tags), QStringLiteral("tags"));
    coder.encodeObject(codedOptional(m_rating), QStringLiteral("rating"));
    coder.encodeObject(codedOptional(m_weight), QStringLiteral("weight"));
    QList<CodedValue> checks;
    for (const MaintenanceCheck::Ref& check : m_maintenanceChecks)
        checks.append(CodedValue(check));
    // Each check goes in as a coded object, so it archives itself through its own coding class.
    coder.encodeObject(CodedValue::array(checks, true), kMaintenanceChecksKey);
    coder.encodeObject(codedOptional(m_notes), kNotesKey);
    // The umbrella flag and the picture flag are plain bools, written with encodeBool rather than
    // as optional number objects.
    coder.encodeBool(m_isUmbrellaItem, kIsUmbrellaItemKey);
    coder.encodeObject(codedTexts(m_partIds), kPartIdsKey);
    coder.encodeObject(codedOptional(m_modifiedDate), QStringLiteral("modifiedDate"));
    coder.encodeBool(m_userAssignedPicture, kUserAssignedPictureKey);
}

// Fields are assigned straight to the members, not through the setters, so no change announcements
// fire while the item is still being built.
Equipment::Ref Equipment::decode(KeyedUnarchiver& coder)
{
    // A value of the wrong class raises out of here: the item goes with the whole part,
    // never half read.
    auto item = Ref(new Equipment(FromArchive{}));
    item->m_uniqueId = decodeStringForKey(coder, kUniqueIdKey).toString();
    item->m_name = decodeOptionalString(coder, QStringLiteral("name"));
    item->m_brand = decodeOptionalString(coder, QStringLiteral("brand"));
    item->m_kind = decodeOptionalString(coder, QStringLiteral("kind"));
    // Newer archives carry PNG bytes, which are kept as they are and turned into an image only on
    // the first call to picture(); older archives have the image decoded at once, leaving the PNG
    // empty so it is made at the next archiving.
    if (std::optional<QByteArray> png = decodePicturePng(coder))
        item->m_picturePng = *png;
    else
        item->m_picture = decodeLegacyPicture(coder);
    item->m_activityTypeId = decodeOptionalString(coder, kActivityTypeIdKey);
    if (!item->m_activityTypeId)
        item->m_activityTypeId = decodeOptionalString(coder, kLegacyActivityTypeKey);
    item->m_purchasedOn = decodeOptionalDate(coder, QStringLiteral("purchasedOn"));
    item->m_store = decodeOptionalString(coder, QStringLiteral("store"));
    // The price comes from the decimal form it was written in; a nil value leaves the price
    // absent.
    const CodedValue price = decodeDecimalNumberForKey(coder, QStringLiteral("price"));
    if (!price.isNil())
        item->m_price = price.toDouble();
    item->m_date = decodeOptionalDate(coder, QStringLiteral("date"));
    item->m_retired = decodeFlag(coder, QStringLiteral("retired"));
    item->m_autoAssign = decodeFlag(coder, QStringLiteral("autoAssign"));
    item->m_distance = decodeOptionalNumber(coder, QStringLiteral("distance"));
    item->m_duration = decodeOptionalNumber(coder, QStringLiteral("duration"));
    item->m_usageCount = decodeCount(coder, QStringLiteral("usageCount"));
    item->m_ascent = decodeOptionalNumber(coder, QStringLiteral("ascent"));
    item->m_descent = decodeOptionalNumber(coder, QStringLiteral("descent"));
    item->m_initialDuration = decodeOptionalNumber(coder, QStringLiteral("initialDuration"));
    item->m_initialDistance = decodeOptionalNumber(coder, QStringLiteral("initialDistance"));
    item->m_initialUsageCount = decodeCount(coder, QStringLiteral("initialUsageCount"));
    item->m_initialAscent = decodeOptionalNumber(coder, QStringLiteral("initialAscent"));
    item->m_initialDescent = decodeOptionalNumber(coder, QStringLiteral("initialDescent"));
    item->m_tags = decodeTexts(coder, QStringLiteral("tags"));
    item->m_rating = decodeOptionalNumber(coder, QStringLiteral("rating"));
    item->m_weight = decodeOptionalNumber(coder, QStringLiteral("weight"));
    // Each check is handed the raw pointer of the new item as its owner before being appended, so
    // it points back to the item that holds it.
    const CodedValue checks = decodeMutableArrayOfObjectsOfClass(coder, kCheckClass, kMaintenanceChecksKey);
    for (const CodedValue& check : checks.items()) {
        const MaintenanceCheck::Ref decoded = check.objectAs<MaintenanceCheck>();
        decoded->setOwner(item.get());
        item->m_maintenanceChecks.append(decoded);
    }
    // When "plainNotes" is present it wins even if it decodes to nothing, and the legacy
    // attributed notes are then ignored; only its absence brings in their plain string.
    if (coder.containsValueForKey(kNotesKey))
        item->m_notes = decodeOptionalString(coder, kNotesKey);
    else if (const CodedValue richNotes = decodeAttributedStringForKey(coder, kLegacyNotesKey); !richNotes.isNil())
        item->m_notes = richNotes.toString();
    item->m_isUmbrellaItem = coder.decodeBool(kIsUmbrellaItemKey);
    item->m_partIds = decodeTexts(coder, kPartIdsKey);
    item->m_modifiedDate = decodeOptionalDate(coder, QStringLiteral("modifiedDate"));
    item->m_userAssignedPicture = coder.decodeBool(kUserAssignedPictureKey);
    // The thumbnail and its grey copy are not archived, so they are rebuilt here from the decoded
    // picture or PNG.
    item->updateScaledPictures();
    return item;
}
