/*
 * Produces the CSV text form of entries: the fixed column order, one line per entry and the text
 * of a single value. A line is built by looking up each requested key with valueForKey and
 * formatting it with CSVStringFromValue.
 */
#include "src/core/library/TarvikAthleteWeightHistoryItem.h"

#include "framework/common/DateParsing.h"
#include "platform/core/VariantNumbers.h"

using WeightItem = TarvikAthleteWeightHistoryItem;

const QStringList& WeightItem::CSVKeys()
{
    // Built once on first use. Gives 42 columns: date, 23 body measures, flags, three flag
    // booleans, two note texts, 4 thresholds, threshold source and 7 more measures.
    static const QStringList keys = [] {
        QStringList list{QStringLiteral("date")};
        for (int index = 0; index < kAthleteBodyMeasureCount; ++index)
            list.append(keyOfMeasure(AthleteMeasure(index)));
        list += {QStringLiteral("flags"), QStringLiteral("injured"), QStringLiteral("sick"), QStringLiteral("pain"),
                 QStringLiteral("flagNotes"), QStringLiteral("plainNotes")};
        for (int index = kAthleteBodyMeasureCount; index < kAthleteBodyMeasureCount + 4; ++index)
            list.append(keyOfMeasure(AthleteMeasure(index)));
        list.append(QStringLiteral("thresholdSourceActivityTypeId"));
        for (int index = kAthleteBodyMeasureCount + 4; index < kAthleteMeasureCount; ++index)
            list.append(keyOfMeasure(AthleteMeasure(index)));
        return list;
    }();
    return keys;
}

QString WeightItem::CSVLineWithKeys(const QStringList& keys, const QString& separator) const
{
    QString line;
    for (qsizetype index = 0; index < keys.size(); ++index) {
        // A separator goes only between fields, never after the last.
        if (index > 0)
            line += separator;
        line += CSVStringFromValue(valueForKey(keys.at(index)), separator);
    }
    return line;
}

QString WeightItem::CSVStringFromValue(const QVariant& value, const QString& separator)
{
    // Floating values get two decimals, e.g. 72.456 gives "72.46".
    if (platform::isFloatingVariant(value))
        return QString::number(value.toDouble(), 'f', 2);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    // Flags come as an unsigned 64-bit value and are printed as signed; InjuredFlag with PainFlag
    // gives "10".
    if (value.typeId() == QMetaType::ULongLong)
        return QString::number(qint64(value.toULongLong()));
    if (platform::isIntegerVariant(value))
        return QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        // Replacing an empty string would put a space between every character, so an empty
        // separator is skipped.
        if (!separator.isEmpty())
            text.replace(separator, QStringLiteral(" "));
        // With ";" as separator, "a;b" and a new line then "c" become "a b\nc" with a literal
        // backslash, keeping each entry on one line.
        return text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    }
    if (value.metaType() == QMetaType::fromType<platform::Date>())
        return GPSTimeStamp(value.value<platform::Date>());
    return {};
}
