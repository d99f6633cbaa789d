/*
 * Builds the city index from GeoNames tab-separated tables. loadGeonamesTable reads the whole
 * file, trims each line and passes every line that is not blank to addCityWithGeonameTableRecord.
 * That method parses the row, keeps it only for accepted feature codes and a known country,
 * applies any name correction, and files the city both by GeoNames id and under its country's
 * three-letter code. Timezone names are registered with the country index as each row is read.
 * setCityCountryCodes later reattaches the shared country code objects to every group whose key
 * the ISO index knows.
 */
#include "framework/map/QZMapCityIndex.h"

#include "framework/map/QZMapCity.h"
#include "framework/map/QZMapCountryIndex.h"

#include "platform/core/NumberParsing.h"

#include <QFile>
#include <QStringList>

namespace {

// Strips spaces, tabs, CR and LF from both ends, so CRLF files leave no stray \r in the last
// field; a line that is all blanks becomes empty.
QString trimmedLine(QStringView line)
{
    qsizetype start = 0, end = line.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (start < end && blank(line[start]))
        ++start;
    while (end > start && blank(line[end - 1]))
        --end;
    return line.mid(start, end - start).toString();
}

} // namespace

int QZMapCityIndex::loadGeonamesTable(const QString& path, const Corrections* corrections,
                                      Corrections* correctionsUsed, QZMapCountryIndex& mapCountryIndex)
{
    QFile file(path);
    // A file that cannot be opened adds no cities and returns 0.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Fewer than two pieces also returns 0, so a single row with no newline after it is not read.
    if (lines.size() < 2)
        return 0;
    const QZMapCountryISOIndex& isoIndex = QZMapCountryIndex::countryISOIndex();
    int added = 0;
    for (const QString& line : lines) {
        const QString record = trimmedLine(line);
        if (!record.isEmpty()
            && addCityWithGeonameTableRecord(record, isoIndex, corrections, correctionsUsed, mapCountryIndex))
            ++added;
    }
    return added;
}

bool QZMapCityIndex::addCityWithGeonameTableRecord(const QString& record, const QZMapCountryISOIndex& isoIndex,
                                                   const Corrections* corrections, Corrections* correctionsUsed,
                                                   QZMapCountryIndex& mapCountryIndex)
{
    const QStringList fields = record.split(QLatin1Char('\t'));
    // Column 8, the country code, is the last one the row needs, so shorter rows are dropped.
    if (fields.size() < 9)
        return false;
    // toLongLong gives 0 for text that is not a number.
    const std::int64_t identifier = fields[0].toLongLong();
    QString name = fields[1];
    // GeoNames writes "." whatever the locale the builder runs in.
    const double latitude = platform::NumberParsing::doubleValue(fields[4]);
    const double longitude = platform::NumberParsing::doubleValue(fields[5]);
    // Null when the ISO index has no entry for the code; the row is then rejected below.
    const QZMapCountryCodeRef country = isoIndex.value(fields[8]);
    // Zones of rejected rows are listed too, as the rows are read.
    const std::int64_t timezoneIndex = fields.size() >= 18 ? mapCountryIndex.addTimezoneName(fields[17])
                                                           : QZMapCity::kNoTimezone;
    if (!importGeonamePlaceWithCode(fields[6], fields[7]) || !country)
        return false;

    // Corrections are keyed by the id as decimal text.
    const QString identifierText = QString::number(identifier);
    if (corrections) {
        const QString corrected = corrections->value(identifierText);
        // An empty correction, or one equal to the name read, changes nothing and is not recorded.
        // Example: id 123 read as "Foo" with correction "Bar" records "123 / Foo" → "Bar" and
        // stores the city as "Bar".
        if (!corrected.isEmpty() && corrected != name) {
            if (correctionsUsed)
                correctionsUsed->insert(identifierText + QStringLiteral(" / ") + name, corrected);
            name = corrected;
        }
    }
    auto city = QZMapCity::cityWithName(name, country, QZMapCoordinate::mapCoordinateWithLatitude(latitude, longitude),
                                        identifier, timezoneIndex);
    // A second row with the same id replaces the first in the id table, while addCityToIndex
    // appends both to the country list.
    m_geoIDIndex.insert(identifier, city);
    addCityToIndex(city);
    return true;
}

bool QZMapCityIndex::importGeonamePlaceWithCode(const QString& featureClass, const QString& featureCode)
{
    // Class P accepts any code that starts with PPLA, so PPLA, PPLA2 and PPLAX all pass.
    if (featureClass == QLatin1String("P"))
        return featureCode.startsWith(QLatin1String("PPLA"));
    if (featureClass == QLatin1String("A")) {
        // Class A needs exactly four characters: ADM1 to ADM9 and ADMD pass, while ADM0 and ADM10
        // fail.
        if (!featureCode.startsWith(QLatin1String("ADM")) || featureCode.size() != 4)
            return false;
        const QChar fourth = featureCode[3];
        return (fourth >= QLatin1Char('1') && fourth <= QLatin1Char('9')) || fourth == QLatin1Char('D');
    }
    return false;
}

void QZMapCityIndex::addCityToIndex(std::shared_ptr<QZMapCity> city)
{
    // Cities without a country code are left out of the country groups.
    if (!city->countryCode())
        return;
    m_countryIndex[city->countryCode()->ISO3Code()].push_back(std::move(city));
}

void QZMapCityIndex::setCityCountryCodes()
{
    const QZMapCountryISOIndex& isoIndex = QZMapCountryIndex::countryISOIndex();
    // Groups whose key the ISO index does not know keep the country codes their cities already
    // have.
    for (auto it = m_countryIndex.begin(); it != m_countryIndex.end(); ++it) {
        const QZMapCountryCodeRef country = isoIndex.value(it.key());
        if (!country)
            continue;
        for (auto& city : it.value())
            city->setCountryCode(country);
    }
}
