#include "src/core/library/Equipment.h"

#include "src/core/library/ArchivedPicture.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

using platform::CodedValue;
using platform::Date;
using platform::KeyedUnarchiver;

namespace {

const QString kCheckClass = QStringLiteral("MaintenanceCheck");
const QString kUniqueIdKey = QStringLiteral("uniqueId");
const QString kActivityTypeIdKey = QStringLiteral("activityTypeId");
const QString kLegacyActivityTypeKey = QStringLiteral("activityType");
const QString kMaintenanceChecksKey = QStringLiteral("maintenanceChecks");
const QString kNotesKey = QStringLiteral("plainNotes");
const QString kLegacyNotesKey = QStringLiteral("notes");
const QString kIsUmbrellaItemKey = QStringLiteral("isUmbrellaItem");
const QString kPartIdsKey = QStringLiteral("partIds");
const QString kUserAssignedPictureKey = QStringLiteral("userAssignedPicture");

CodedValue coded(const std::optional<QString>& text)
{
    return text ? CodedValue(*text) : CodedValue();
}

CodedValue coded(const std::optional<Date>& date)
{
    return date ? CodedValue(*date) : CodedValue();
}

template <class Number>
CodedValue coded(const std::optional<Number>& number)
{
    return number ? CodedValue(*number) : CodedValue();
}

CodedValue coded(const std::optional<QStringList>& texts)
{
    if (!texts)
        return CodedValue();
    QList<CodedValue> items;
    for (const QString& text : *texts)
        items.append(CodedValue(text));
    return CodedValue::array(items);
}

std::optional<QString> decodeText(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue text = decodeStringForKey(coder, key);
    return text.isNil() ? std::nullopt : std::optional(text.toString());
}

std::optional<Date> decodeDate(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue date = decodeDateForKey(coder, key);
    return date.isNil() ? std::nullopt : std::optional(date.toDate());
}

template <class Number>
std::optional<Number> decodeNumber(KeyedUnarchiver& coder, const QString& key)
{
    const CodedValue number = decodeNumberForKey(coder, key);
    if (number.isNil())
        return std::nullopt;
    if constexpr (std::is_same_v<Number, bool>)
        return number.toBool();
    else if constexpr (std::is_integral_v<Number>)
        return Number(number.toInteger());
    else
        return number.toDouble();
}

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
    coder.encodeObject(coded(m_name), QStringLiteral("name"));
    coder.encodeObject(coded(m_brand), QStringLiteral("brand"));
    coder.encodeObject(coded(m_kind), QStringLiteral("kind"));
    encodePicture(coder, m_picture, m_picturePng);
    coder.encodeObject(coded(m_activityTypeId), kActivityTypeIdKey);
    coder.encodeObject(coded(m_purchasedOn), QStringLiteral("purchasedOn"));
    coder.encodeObject(coded(m_store), QStringLiteral("store"));
    coder.encodeObject(m_price ? CodedValue::decimalNumber(*m_price) : CodedValue(), QStringLiteral("price"));
    coder.encodeObject(coded(m_date), QStringLiteral("date"));
    coder.encodeObject(coded(m_retired), QStringLiteral("retired"));
    coder.encodeObject(coded(m_autoAssign), QStringLiteral("autoAssign"));
    coder.encodeObject(coded(m_distance), QStringLiteral("distance"));
    coder.encodeObject(coded(m_duration), QStringLiteral("duration"));
    coder.encodeObject(coded(m_usageCount), QStringLiteral("usageCount"));
    coder.encodeObject(coded(m_ascent), QStringLiteral("ascent"));
    coder.encodeObject(coded(m_descent), QStringLiteral("descent"));
    coder.encodeObject(coded(m_initialDuration), QStringLiteral("initialDuration"));
    coder.encodeObject(coded(m_initialDistance), QStringLiteral("initialDistance"));
    coder.encodeObject(coded(m_initialUsageCount), QStringLiteral("initialUsageCount"));
    coder.encodeObject(coded(m_initialAscent), QStringLiteral("initialAscent"));
    coder.encodeObject(coded(m_initialDescent), QStringLiteral("initialDescent"));
    coder.encodeObject(coded(m_tags), QStringLiteral("tags"));
    coder.encodeObject(coded(m_rating), QStringLiteral("rating"));
    coder.encodeObject(coded(m_weight), QStringLiteral("weight"));
    QList<CodedValue> checks;
    for (const MaintenanceCheck::Ref& check : m_maintenanceChecks)
        checks.append(CodedValue(check));
    coder.encodeObject(CodedValue::array(checks, true), kMaintenanceChecksKey);
    coder.encodeObject(coded(m_notes), kNotesKey);
    coder.encodeBool(m_isUmbrellaItem, kIsUmbrellaItemKey);
    coder.encodeObject(coded(m_partIds), kPartIdsKey);
    coder.encodeObject(coded(m_modifiedDate), QStringLiteral("modifiedDate"));
    coder.encodeBool(m_userAssignedPicture, kUserAssignedPictureKey);
}

Equipment::Ref Equipment::decode(KeyedUnarchiver& coder)
{
    // A value of the wrong class raises out of here: the item goes with the whole part,
    // never half read.
    auto item = Ref(new Equipment(FromArchive{}));
    item->m_uniqueId = decodeStringForKey(coder, kUniqueIdKey).toString();
    item->m_name = decodeText(coder, QStringLiteral("name"));
    item->m_brand = decodeText(coder, QStringLiteral("brand"));
    item->m_kind = decodeText(coder, QStringLiteral("kind"));
    if (std::optional<QByteArray> png = decodePicturePng(coder))
        item->m_picturePng = *png;
    else
        item->m_picture = decodeLegacyPicture(coder);
    item->m_activityTypeId = decodeText(coder, kActivityTypeIdKey);
    if (!item->m_activityTypeId)
        item->m_activityTypeId = decodeText(coder, kLegacyActivityTypeKey);
    item->m_purchasedOn = decodeDate(coder, QStringLiteral("purchasedOn"));
    item->m_store = decodeText(coder, QStringLiteral("store"));
    const CodedValue price = decodeDecimalNumberForKey(coder, QStringLiteral("price"));
    if (!price.isNil())
        item->m_price = price.toDouble();
    item->m_date = decodeDate(coder, QStringLiteral("date"));
    item->m_retired = decodeNumber<bool>(coder, QStringLiteral("retired"));
    item->m_autoAssign = decodeNumber<bool>(coder, QStringLiteral("autoAssign"));
    item->m_distance = decodeNumber<double>(coder, QStringLiteral("distance"));
    item->m_duration = decodeNumber<double>(coder, QStringLiteral("duration"));
    item->m_usageCount = decodeNumber<qint64>(coder, QStringLiteral("usageCount"));
    item->m_ascent = decodeNumber<double>(coder, QStringLiteral("ascent"));
    item->m_descent = decodeNumber<double>(coder, QStringLiteral("descent"));
    item->m_initialDuration = decodeNumber<double>(coder, QStringLiteral("initialDuration"));
    item->m_initialDistance = decodeNumber<double>(coder, QStringLiteral("initialDistance"));
    item->m_initialUsageCount = decodeNumber<qint64>(coder, QStringLiteral("initialUsageCount"));
    item->m_initialAscent = decodeNumber<double>(coder, QStringLiteral("initialAscent"));
    item->m_initialDescent = decodeNumber<double>(coder, QStringLiteral("initialDescent"));
    item->m_tags = decodeTexts(coder, QStringLiteral("tags"));
    item->m_rating = decodeNumber<double>(coder, QStringLiteral("rating"));
    item->m_weight = decodeNumber<double>(coder, QStringLiteral("weight"));
    const CodedValue checks = decodeMutableArrayOfObjectsOfClass(coder, kCheckClass, kMaintenanceChecksKey);
    for (const CodedValue& check : checks.items()) {
        const MaintenanceCheck::Ref decoded = check.objectAs<MaintenanceCheck>();
        decoded->setOwner(item.get());
        item->m_maintenanceChecks.append(decoded);
    }
    if (coder.containsValueForKey(kNotesKey))
        item->m_notes = decodeText(coder, kNotesKey);
    else if (const CodedValue richNotes = decodeAttributedStringForKey(coder, kLegacyNotesKey); !richNotes.isNil())
        item->m_notes = richNotes.toString();
    item->m_isUmbrellaItem = coder.decodeBool(kIsUmbrellaItemKey);
    item->m_partIds = decodeTexts(coder, kPartIdsKey);
    item->m_modifiedDate = decodeDate(coder, QStringLiteral("modifiedDate"));
    item->m_userAssignedPicture = coder.decodeBool(kUserAssignedPictureKey);
    item->updateScaledPictures();
    return item;
}
