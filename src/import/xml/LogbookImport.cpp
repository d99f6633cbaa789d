/*
 * Reads logbook entries from a parsed XML history element into the athlete's weight history.
 * importLogBookHistory walks the history's direct "Entry" children and passes each one to
 * importLogBookEntry. That function builds an item from the entry's attributes: first a date that
 * must parse, then a fixed table of measures, then the sick and injured flags, the joined flag
 * notes and the diary notes. Entries without a readable date are dropped, and nothing at all is
 * imported when the data has no athlete.
 */
#include "framework/common/QZXMLNode.h"
#include "platform/core/NumberParsing.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/xml/XMLImport.h"
#include "src/import/xml/XMLValues.h"

#include <QStringList>
#include <cstring>
#include <pugixml.hpp>

namespace XMLImport {

namespace {

// An entry attribute's text; null when absent.
const char* logbookAttribute(const pugi::xml_node& entry, const char* name)
{
    const pugi::xml_attribute attribute = entry.attribute(name);
    return attribute ? attribute.value() : nullptr;
}

// An absent attribute gives a default AthleteLogNumber. Text that is present is read by
// numberOrZero, so a present but unreadable text is not the same as an absent one.
AthleteLogNumber logbookNumber(const char* text)
{
    return text ? AthleteLogNumber(numberOrZero(text)) : AthleteLogNumber();
}

// Same as logbookNumber, but the text is read as a whole number and stored as a qint64.
AthleteLogNumber logbookWholeNumber(const char* text)
{
    return text ? AthleteLogNumber(qint64(wholeNumberOrZero(text))) : AthleteLogNumber();
}

// The values of one entry, as they stand in the file; none without a readable date.
TarvikAthleteWeightHistoryItem::Ref importLogBookEntry(const pugi::xml_node& entry)
{
    const char* dateText = logbookAttribute(entry, "date");
    const std::optional<platform::Date> date = dateText ? dateFromGPSText(dateText) : std::nullopt;
    if (!date)
        return nullptr;
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(date));
    // Each row maps an attribute to the measure it sets. `whole` selects whole-number reading,
    // which applies to the heart rates, mood and sleep quality. A measure whose attribute is
    // absent is never set, rather than being set to an empty number.
    static constexpr struct {
        const char* attribute;
        AthleteMeasure measure;
        bool whole;
    } measures[] = {
        {"weight", AthleteMeasure::Weight, false},
        {"bodyFatPct", AthleteMeasure::BodyFatPercent, false},
        {"skinFold", AthleteMeasure::Skinfold, false},
        {"minHR", AthleteMeasure::RestingHeartrate, true},
        {"maxHR", AthleteMeasure::MaximumHeartrate, true},
        {"systolicBP", AthleteMeasure::BloodPressureSystolic, false},
        {"diastolicBP", AthleteMeasure::BloodPressureDiastolic, false},
        {"calories", AthleteMeasure::CalorieIntake, false},
        {"mood", AthleteMeasure::Mood, true},
        {"sleepHours", AthleteMeasure::SleepHours, false},
        {"sleepQuality", AthleteMeasure::SleepQuality, true},
    };
    for (const auto& measure : measures)
        if (const char* text = logbookAttribute(entry, measure.attribute))
            item->setValue(measure.measure, measure.whole ? logbookWholeNumber(text) : logbookNumber(text));
    if (const char* sick = logbookAttribute(entry, "sick"))
        item->setSick(platform::NumberParsing::boolValue(QString::fromUtf8(sick)));
    if (const char* injured = logbookAttribute(entry, "injured"))
        item->setInjured(platform::NumberParsing::boolValue(QString::fromUtf8(injured)));
    // Only non-empty texts are kept, joined in the order missed, sick, injured. For example,
    // missedText "", sickText "cold" and injuredText "knee" give "cold; knee".
    QStringList flagTexts;
    for (const char* name : {"missedText", "sickText", "injuredText"})
        if (const char* text = logbookAttribute(entry, name); text && *text)
            flagTexts.append(QString::fromUtf8(text));
    if (!flagTexts.isEmpty())
        item->setFlagNotes(flagTexts.join(QStringLiteral("; ")));
    // Unlike the flag texts, an empty but present diaryText still sets empty notes.
    if (const char* diary = logbookAttribute(entry, "diaryText"))
        item->setNotes(QString::fromUtf8(diary));
    return item;
}

} // namespace

void importLogBookHistory(TarvikDataImport& data, const QZXMLElement& history)
{
    // Without an athlete the whole history is skipped.
    TarvikAthlete* athlete = data.data().athlete();
    if (!athlete)
        return;
    // Only direct element children named exactly "Entry" are read; text, comments and other
    // elements are skipped.
    for (pugi::xml_node entry = pugi::xml_node(history.parsedElement()).first_child(); entry;
         entry = entry.next_sibling())
        if (entry.type() == pugi::node_element && std::strcmp(entry.name(), "Entry") == 0)
            if (const TarvikAthleteWeightHistoryItem::Ref item = importLogBookEntry(entry))
                athlete->appendToWeightHistory(item);
}

} // namespace XMLImport
