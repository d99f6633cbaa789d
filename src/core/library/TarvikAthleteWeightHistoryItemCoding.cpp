/*
 * Writes an entry to a keyed archive and reads it back. Encoding goes in a fixed order: date, body
 * measures, flags, flag notes, notes, picture, the four thresholds, threshold source, then the
 * other measures. Absent measures and empty texts are left out, and decoding reads every key by
 * name. Weight and notes each have a current key and a legacy key that decoding falls back to.
 * registerCoding must have run before an archive holding this class is decoded.
 */
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include "src/core/library/ArchivedPicture.h"

#include "framework/common/CoderAdditions.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/graphics/ArchivedImage.h"

#include <mutex>

using platform::CodedValue;
using WeightItem = TarvikAthleteWeightHistoryItem;

namespace {

const QString kDateKey = QStringLiteral("date");
// Weight gets its own archive key so the legacy key below can keep its older meaning.
const QString kWeightKey = QStringLiteral("nweight");
const QString kLegacyWeightKey = QStringLiteral("weight");
const QString kFlagsKey = QStringLiteral("flags");
const QString kFlagNotesKey = QStringLiteral("flagNotes");
// The current notes key holds plain text; the legacy key holds formatted text.
const QString kNotesKey = QStringLiteral("plainNotes");
const QString kLegacyNotesKey = QStringLiteral("notes");
const QString kThresholdSourceKey = QStringLiteral("thresholdSourceActivityTypeId");

QString archiveKey(AthleteMeasure measure)
{
    // Weight is the only measure whose archive key differs from its measure key.
    return measure == AthleteMeasure::Weight ? kWeightKey : WeightItem::keyOfMeasure(measure);
}

// Keeps the kind of number: an integer stays an integer and a floating value becomes a double;
// anything else is coded as nil.
CodedValue codedNumber(const AthleteLogNumber& number)
{
    if (number.isInteger())
        return CodedValue(number.toInteger());
    return number.isFloating() ? CodedValue(number.toDouble()) : CodedValue();
}

// Covers the measures in the half-open index range [from, to).
void encodeMeasures(platform::KeyedArchiver& coder, const WeightItem& item, int from, int to)
{
    for (int index = from; index < to; ++index) {
        const auto measure = AthleteMeasure(index);
        // A measure that tests false is not written, so its key is missing on decode.
        if (item.value(measure))
            coder.encodeObject(codedNumber(item.value(measure)), archiveKey(measure));
    }
}

void encodeText(platform::KeyedArchiver& coder, const QString& text, const QString& key)
{
    if (!text.isEmpty())
        coder.encodeObject(CodedValue(text), key);
}

AthleteLogNumber decodeMeasure(platform::KeyedUnarchiver& coder, AthleteMeasure measure)
{
    return AthleteLogNumber::fromVariant(decodeNumberForKey(coder, archiveKey(measure)).scalar());
}

AthleteLogNumber decodeWeight(platform::KeyedUnarchiver& coder)
{
    const AthleteLogNumber weight = decodeMeasure(coder, AthleteMeasure::Weight);
    // If the current key exists at all, its result stands, even when empty; the legacy key is read
    // only when the current key is missing.
    if (weight || coder.containsValueForKey(kWeightKey))
        return weight;
    // Older archives stored 0 for "no weight".
    const double legacy = coder.decodeDouble(kLegacyWeightKey);
    // The legacy 0 (or any value not above 0) becomes no weight; 72.5 becomes a floating 72.5.
    return legacy > 0.0 ? AthleteLogNumber(legacy) : AthleteLogNumber();
}

QString decodeNotes(platform::KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(kNotesKey))
        return decodeStringForKey(coder, kNotesKey).toString();
    // Older archives held formatted text; only its characters remain.
    return decodeAttributedStringForKey(coder, kLegacyNotesKey).toString();
}

} // namespace

// Runs its body only once, even for repeated or concurrent calls; archived-image coding is
// registered alongside this class.
void WeightItem::registerCoding()
{
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerArchivedImageCoding();
        platform::registerCodingClass<WeightItem>(QStringLiteral("TarvikAthleteWeightHistoryItem"),
                                            platform::ArchiveClass::Object, &WeightItem::decode);
    });
}

void WeightItem::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(m_date ? CodedValue(*m_date) : CodedValue(), kDateKey);
    encodeMeasures(coder, *this, 0, kAthleteBodyMeasureCount);
    // Written as signed and read back through a cast to quint64, so the flag bits survive the
    // round trip.
    coder.encodeInteger(qint64(m_flags), kFlagsKey);
    encodeText(coder, m_flagNotes, kFlagNotesKey);
    encodeText(coder, m_notes, kNotesKey);
    encodePicture(coder, m_picture, m_picturePng);
    // Indexes from kAthleteBodyMeasureCount up to 4 past it are the four lactate thresholds.
    encodeMeasures(coder, *this, kAthleteBodyMeasureCount, kAthleteBodyMeasureCount + 4);
    encodeText(coder, m_thresholdSourceActivityTypeId, kThresholdSourceKey);
    encodeMeasures(coder, *this, kAthleteBodyMeasureCount + 4, kAthleteMeasureCount);
}

WeightItem::Ref WeightItem::decode(platform::KeyedUnarchiver& coder)
{
    const CodedValue date = decodeDateForKey(coder, kDateKey);
    // A nil date gives an entry with no date.
    auto item = std::make_shared<WeightItem>(date.isNil() ? std::nullopt : std::optional(date.toDate()));
    // Fields are filled directly rather than through the setters that announce changes.
    item->m_measures[size_t(AthleteMeasure::Weight)] = decodeWeight(coder);
    for (int index = int(AthleteMeasure::Weight) + 1; index < kAthleteMeasureCount; ++index)
        item->m_measures[size_t(index)] = decodeMeasure(coder, AthleteMeasure(index));
    item->m_flags = quint64(coder.decodeInteger(kFlagsKey));
    item->m_flagNotes = decodeStringForKey(coder, kFlagNotesKey).toString();
    item->m_thresholdSourceActivityTypeId = decodeStringForKey(coder, kThresholdSourceKey).toString();
    item->m_notes = decodeNotes(coder);
    // A PNG is kept undecoded as the cache that picture() turns into an image on first use;
    // without one, an older picture form is decoded straight into the image.
    if (std::optional<QByteArray> png = decodePicturePng(coder))
        item->m_picturePng = *png;
    else
        item->m_picture = decodeLegacyPicture(coder);
    return item;
}
