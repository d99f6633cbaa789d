/*
 * Turns the built-in country rows into country-code objects and serves them through tables that
 * are built once, on first use, for the whole process. makeCountryCodes converts each row,
 * countryCodes keeps that list in a function-local static, and countryISOIndex keys the same
 * objects by both their two- and three-letter codes. countryCodesSortedByLocalizedName reorders a
 * copy by translated name, and isKnownCountryCode checks a candidate against the ISO index.
 */
#include "framework/map/QZMapCountryIndex.h"
#include "framework/map/QZMapCountryTableRows.h"

#include <algorithm>

QZMapCountryCodes QZMapCountryIndex::makeCountryCodes()
{
    QZMapCountryCodes codes;
    codes.reserve(QZMapCountryTable::rows.size());
    for (const auto& row : QZMapCountryTable::rows) {
        const QString isoCode = QString::fromLatin1(row.isoCode);
        const QString iso3Code = QString::fromLatin1(row.iso3Code);
        const QString name = QString::fromLatin1(row.name);
        const QString continent = QString::fromLatin1(row.continent);
        // The only row with further names.
        if (isoCode == QLatin1String("US"))
            codes.push_back(QZMapCountryCode::countryWithISOCode(
                isoCode, iso3Code, name, QStringList{QStringLiteral("United States of America")}, continent,
                row.currencyCode, row.languages, row.geonameId, row.neighbors));
        else
            codes.push_back(QZMapCountryCode::countryWithISOCode(isoCode, iso3Code, name, continent, row.currencyCode,
                                                                 row.languages, row.geonameId, row.neighbors));
    }
    return codes;
}

const QZMapCountryCodes& QZMapCountryIndex::countryCodes()
{
    // Built on the first call; C++ initializes a function-local static once even when several
    // threads call at the same time.
    static const QZMapCountryCodes codes = makeCountryCodes();
    return codes;
}

QZMapCountryCodes QZMapCountryIndex::countryCodesSortedByLocalizedName()
{
    QZMapCountryCodes sorted = countryCodes();
    // Each translated name is fetched once up front rather than inside the comparator, and
    // stable_sort keeps table order for names that compare equal.
    std::vector<std::pair<QString, QZMapCountryCodeRef>> named;
    named.reserve(sorted.size());
    for (const auto& code : sorted)
        named.emplace_back(code->localizedName(), code);
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (size_t i = 0; i < named.size(); ++i)
        sorted[i] = named[i].second;
    return sorted;
}

const QZMapCountryISOIndex& QZMapCountryIndex::countryISOIndex()
{
    static const QZMapCountryISOIndex index = [] {
        QZMapCountryISOIndex result;
        for (const auto& code : countryCodes()) {
            result.insert(code->ISOCode(), code);
            // Both codes point at the same object, so either spelling finds one shared entry.
            result.insert(code->ISO3Code(), code);
        }
        return result;
    }();
    return index;
}

bool QZMapCountryIndex::isKnownCountryCode(const QString& code)
{
    // Length and A to Z checks come first, so lower-case or padded codes fail without a lookup.
    if (code.size() != 3)
        return false;
    for (QChar c : code)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    auto found = countryISOIndex().constFind(code);
    // Two-letter codes are keys too, so the found entry must also have this exact text as its
    // three-letter code.
    return found != countryISOIndex().constEnd() && found.value()->ISO3Code() == code;
}
