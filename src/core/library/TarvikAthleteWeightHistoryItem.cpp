/*
 * One athlete log entry: a date, a fixed array of measures indexed by AthleteMeasure, flag bits
 * with notes, free notes and a picture. The key table exposes all of it by key name, which is how
 * the athlete observes entries, writes undo records and reads values for import and export.
 * setValue, setFlag and setPicture announce changes under those same keys. Dependent body-fat and
 * visceral-fat values are derived from the weight, and the picture is held either decoded or as
 * PNG bytes decoded on first read.
 */
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include "src/core/library/AthletePicture.h"

#include "platform/core/Calendar.h"

#include <QHash>

using platform::Date;
using WeightItem = TarvikAthleteWeightHistoryItem;

namespace {

const QStringList& measureKeys()
{
    // Keys in the order TARVIK_ATHLETE_LOG_MEASURES lists the measures, so a key's position equals
    // its AthleteMeasure value; the key table, keyOfMeasure and measureForKey all index by it.
    static const QStringList keys = {
#define TARVIK_MEASURE_KEY(name, Name) QStringLiteral(#name),
        TARVIK_ATHLETE_LOG_MEASURES(TARVIK_MEASURE_KEY)
#undef TARVIK_MEASURE_KEY
    };
    return keys;
}

QVariant textValue(const QString& text)
{
    // Empty text reads as an invalid QVariant, which itemWithValueForKey treats as no value.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant imageValue(const platform::Image& image)
{
    return image.isNull() ? QVariant() : QVariant::fromValue(image);
}

// Flags read as the numbers 0 and 1, which is also how the text form writes them.
QVariant flagValue(bool on)
{
    return QVariant(qint64(on ? 1 : 0));
}

// Hour and minute of one date on the calendar day of another; seconds dropped.
Date combinedDate(Date day, Date time)
{
    // Uses the current calendar. Example: day 3 March 09:15:40 and time 1 January 18:42:10 give 3
    // March 18:42.
    const platform::Calendar calendar = platform::Calendar::current();
    const platform::DateComponents dayParts = calendar.components(day);
    const platform::DateComponents timeParts = calendar.components(time);
    platform::DateComponents parts;
    parts.era = dayParts.era;
    parts.year = dayParts.year;
    parts.month = dayParts.month;
    parts.day = dayParts.day;
    parts.hour = timeParts.hour;
    parts.minute = timeParts.minute;
    return calendar.dateFromComponents(parts);
}

} // namespace

const platform::KeyTable& WeightItem::staticKeyTable()
{
    // Built once on first use, on top of the base Object table.
    static const platform::KeyTable table = [] {
        platform::KeyTableBuilder<WeightItem> builder(&Object::staticKeyTable());
        // dateOnly and time both read the full date but write only their part; dependsOn ties both
        // to date, so a date change reaches their observers.
        builder.property(QStringLiteral("date"), &WeightItem::date, &WeightItem::setDate)
            .computed(QStringLiteral("dateOnly"), [](const WeightItem& i) { return platform::kvc::toVariant(i.date()); },
                      [](WeightItem& i, const QVariant& v) { i.setDateOnly(platform::kvc::fromVariant<std::optional<Date>>(v)); })
            .computed(QStringLiteral("time"), [](const WeightItem& i) { return platform::kvc::toVariant(i.date()); },
                      [](WeightItem& i, const QVariant& v) { i.setTime(platform::kvc::fromVariant<std::optional<Date>>(v)); })
            .dependsOn(QStringLiteral("dateOnly"), {QStringLiteral("date")})
            .dependsOn(QStringLiteral("time"), {QStringLiteral("date")});
        // One property per measure under its key; writes go through fromVariant, so a value that
        // is not a number stores as absent.
        for (int index = 0; index < kAthleteMeasureCount; ++index) {
            const auto measure = AthleteMeasure(index);
            builder.computed(
                measureKeys().at(index), [measure](const WeightItem& i) { return i.value(measure).toVariant(); },
                [measure](WeightItem& i, const QVariant& v) { i.setValue(measure, AthleteLogNumber::fromVariant(v)); });
        }
        // flags has no setter here; injured, sick and pain read their bit as 0 or 1 and set it
        // from any value that converts to true.
        builder.computed(QStringLiteral("flags"), [](const WeightItem& i) { return QVariant(qint64(i.flags())); })
            .computed(QStringLiteral("injured"), [](const WeightItem& i) { return flagValue(i.injured()); },
                      [](WeightItem& i, const QVariant& v) { i.setInjured(v.toBool()); })
            .computed(QStringLiteral("sick"), [](const WeightItem& i) { return flagValue(i.sick()); },
                      [](WeightItem& i, const QVariant& v) { i.setSick(v.toBool()); })
            .computed(QStringLiteral("pain"), [](const WeightItem& i) { return flagValue(i.pain()); },
                      [](WeightItem& i, const QVariant& v) { i.setPain(v.toBool()); })
            .computed(QStringLiteral("flagNotes"), [](const WeightItem& i) { return textValue(i.flagNotes()); },
                      [](WeightItem& i, const QVariant& v) { i.setFlagNotes(v.toString()); })
            .computed(QStringLiteral("notes"), [](const WeightItem& i) { return textValue(i.notes()); },
                      [](WeightItem& i, const QVariant& v) { i.setNotes(v.toString()); })
            .computed(QStringLiteral("plainNotes"), [](const WeightItem& i) { return textValue(i.plainNotes()); })
            .computed(QStringLiteral("thresholdSourceActivityTypeId"),
                      [](const WeightItem& i) { return textValue(i.thresholdSourceActivityTypeId()); },
                      [](WeightItem& i, const QVariant& v) { i.setThresholdSourceActivityTypeId(v.toString()); })
            .computed(QStringLiteral("picture"), [](const WeightItem& i) { return imageValue(i.picture()); },
                      [](WeightItem& i, const QVariant& v) { i.setPicture(v.value<platform::Image>()); })
            .computed(QStringLiteral("pictureOrPlaceHolder"),
                      [](const WeightItem& i) { return imageValue(i.pictureOrPlaceHolder()); })
            .readOnly(QStringLiteral("isPreExisting"), &WeightItem::isPreExisting)
            .dependsOn(QStringLiteral("pictureOrPlaceHolder"), {QStringLiteral("picture")});
        // Also read-only: plainNotes, pictureOrPlaceHolder, which is reported changed along with
        // picture, and isPreExisting.
        return builder.build();
    }();
    return table;
}

// ---- creation ----

WeightItem::TarvikAthleteWeightHistoryItem() : m_date(Date::now()) {}

WeightItem::TarvikAthleteWeightHistoryItem(std::optional<Date> date) : m_date(date) {}

WeightItem::TarvikAthleteWeightHistoryItem(std::optional<Date> date, AthleteLogNumber weight,
                                     AthleteLogNumber restingHeartrate, AthleteLogNumber maximumHeartrate,
                                     AthleteLogNumber VO2max)
    : m_date(date)
{
    // Only these four measures are set; all others keep their default value.
    m_measures[size_t(AthleteMeasure::Weight)] = weight;
    m_measures[size_t(AthleteMeasure::RestingHeartrate)] = restingHeartrate;
    m_measures[size_t(AthleteMeasure::MaximumHeartrate)] = maximumHeartrate;
    m_measures[size_t(AthleteMeasure::VO2max)] = VO2max;
}

WeightItem::Ref WeightItem::copy() const
{
    // The copy is a new object outside the log, so the athlete's observers see none of its edits.
    auto item = std::make_shared<WeightItem>(m_date);
    item->m_measures = m_measures;
    item->m_flags = m_flags;
    item->m_flagNotes = m_flagNotes;
    item->m_notes = m_notes;
    item->m_thresholdSourceActivityTypeId = m_thresholdSourceActivityTypeId;
    item->m_picture = m_picture;
    item->m_picturePng = m_picturePng;
    return item;
}

// ---- values ----

void WeightItem::setDateOnly(std::optional<Date> date)
{
    // Keeps the current time of day; with no current date the new date's own time is used, and an
    // absent date clears the date.
    setDate(date ? std::optional(combinedDate(*date, m_date.value_or(*date))) : std::nullopt);
}

void WeightItem::setTime(std::optional<Date> date)
{
    // The reverse: keeps the current day and takes the new hour and minute.
    setDate(date ? std::optional(combinedDate(m_date.value_or(*date), *date)) : std::nullopt);
}

void WeightItem::setValue(AthleteMeasure measure, AthleteLogNumber value)
{
    setAndNotify(m_measures[size_t(measure)], value, keyOfMeasure(measure));
}

const QString& WeightItem::keyOfMeasure(AthleteMeasure measure)
{
    return measureKeys().at(int(measure));
}

std::optional<AthleteMeasure> WeightItem::measureForKey(const QString& key)
{
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> byKey;
        for (int index = 0; index < kAthleteMeasureCount; ++index)
            byKey.insert(measureKeys().at(index), index);
        return byKey;
    }();
    const auto found = indexes.constFind(key);
    return found != indexes.constEnd() ? std::optional(AthleteMeasure(*found)) : std::nullopt;
}

void WeightItem::setFlag(Flag flag, bool on, const QString& key)
{
    const QString flagsKey = QStringLiteral("flags");
    willChangeValueForKey(key);
    willChangeValueForKey(flagsKey);
    // Sets or clears the bit; observers of both the flag's own key and flags are told, with the
    // did calls in reverse order.
    m_flags = on ? (m_flags | flag) : (m_flags & ~quint64(flag));
    didChangeValueForKey(flagsKey);
    didChangeValueForKey(key);
}

// ---- picture ----

const platform::Image& WeightItem::picture() const
{
    // Decoded lazily into the cached image; if the result is null, the next read decodes the bytes
    // again.
    if (m_picture.isNull() && !m_picturePng.isEmpty())
        m_picture = platform::Image::fromData(m_picturePng);
    return m_picture;
}

void WeightItem::setPicture(const platform::Image& image)
{
    const QString key = QStringLiteral("picture");
    willChangeValueForKey(key);
    m_picture = shrinkedAthletePicture(image);
    // Dropping the bytes keeps picture() from decoding the old image back when the new one is
    // null.
    m_picturePng.clear();
    didChangeValueForKey(key);
}

platform::Image WeightItem::pictureOrPlaceHolder() const
{
    const platform::Image& image = picture();
    return image.isNull() ? athletePlaceholderImage() : image;
}

// ---- dependent body-composition values ----

void WeightItem::adjustDependendKeysForKey(const QString& key)
{
    const double weight = this->weight().toDouble();
    // A missing, zero, negative or NaN weight skips all adjustment.
    if (!(weight > 0.0))
        return;
    // The edited key picks the direction: editing fat mass recomputes the percent, editing the
    // percent or the weight recomputes the mass. Example: 80 kg at 25 % gives 20 kg of fat mass.
    if (bodyFatMass().toDouble() > 0.0 && key == u"bodyFatMass")
        setValue(AthleteMeasure::BodyFatPercent, bodyFatMass().toDouble() / weight * 100.0);
    if (bodyFatPercent().toDouble() > 0.0 && (key == u"bodyFatPercent" || key == u"weight"))
        setValue(AthleteMeasure::BodyFatMass, bodyFatPercent().toDouble() / 100.0 * weight);
    // Visceral values follow the same rule: 2 kg at 80 kg gives a rating of 2.5, and a weight edit
    // recomputes the mass from the rating.
    if (visceralFatMass().toDouble() > 0.0 && key == u"visceralFatMass")
        setValue(AthleteMeasure::VisceralFatRating, visceralFatMass().toDouble() / weight * 100.0);
    if (visceralFatRating().toDouble() > 0.0 && (key == u"visceralFatRating" || key == u"weight"))
        setValue(AthleteMeasure::VisceralFatMass, weight * (visceralFatRating().toDouble() / 100.0));
}

void WeightItem::adjustDependendKeys()
{
    const double weight = this->weight().toDouble();
    if (!(weight > 0.0))
        return;
    const double fatMass = bodyFatMass().toDouble();
    const double fatPercent = bodyFatPercent().toDouble();
    // Fills only the missing half of each pair; when both or neither are set nothing changes.
    if (fatMass > 0.0 && fatPercent == 0.0)
        setValue(AthleteMeasure::BodyFatPercent, fatMass / weight * 100.0);
    else if (fatMass == 0.0 && fatPercent > 0.0)
        setValue(AthleteMeasure::BodyFatMass, fatPercent / 100.0 * weight);
    const double visceralMass = visceralFatMass().toDouble();
    const double visceralRating = visceralFatRating().toDouble();
    if (visceralMass > 0.0 && visceralRating == 0.0)
        setValue(AthleteMeasure::VisceralFatRating, visceralMass / weight * 100.0);
    else if (visceralMass == 0.0 && visceralRating > 0.0)
        setValue(AthleteMeasure::VisceralFatMass, weight * (visceralRating / 100.0));
}

const QStringList& WeightItem::observableKeys()
{
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("date")};
        // Every measure key appears once: the body measures, then after the flag, note and picture
        // keys the next four, the threshold source and the rest; flags itself is not listed, its
        // bits arrive as injured, sick or pain.
        list += measureKeys().mid(0, kAthleteBodyMeasureCount);
        list += {QStringLiteral("injured"), QStringLiteral("sick"),  QStringLiteral("pain"),
                 QStringLiteral("flagNotes"), QStringLiteral("notes"), QStringLiteral("picture")};
        list += measureKeys().mid(kAthleteBodyMeasureCount, 4);
        list += QStringLiteral("thresholdSourceActivityTypeId");
        list += measureKeys().mid(kAthleteBodyMeasureCount + 4);
        return list;
    }();
    return keys;
}
