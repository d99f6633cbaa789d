/*
 * Builds country table rows from raw C strings and serves their fields. Codes, names and GeoNames
 * columns are fixed at construction. The other-names list and the cached localized name can change
 * later, so they are read and written under one mutex and any thread may call the accessors.
 */
#include "framework/map/QZMapCountryCode.h"

#include "framework/map/QZMapCountryNames.h"

namespace {

std::optional<QStringList> splitList(const char* text)
{
    // A null pointer means the column is absent. Otherwise the text is split at every comma with
    // empty parts kept, so "de,,fr" gives three entries.
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text).split(QLatin1Char(','));
}

} // namespace

QZMapCountryCode::QZMapCountryCode(QString isoCode, QString iso3Code, QString name, QString continent,
                                   std::optional<QString> currencyCode, std::optional<QStringList> languages,
                                   std::int64_t geonameId, std::optional<QStringList> neighbors)
    : m_isoCode(std::move(isoCode))
    , m_iso3Code(std::move(iso3Code))
    , m_name(std::move(name))
    , m_continent(std::move(continent))
    , m_currencyCode(std::move(currencyCode))
    , m_languages(std::move(languages))
    , m_geonameId(geonameId)
    , m_neighbors(std::move(neighbors))
{
}

std::shared_ptr<QZMapCountryCode> QZMapCountryCode::countryWithISOCode(
    const QString& isoCode, const QString& iso3Code, const QString& name, const QString& continent,
    const char* currencyCode, const char* languages, std::int64_t geonameId, const char* neighbors)
{
    std::optional<QString> currency;
    // A null currency pointer leaves the currency absent.
    if (currencyCode)
        currency = QString::fromUtf8(currencyCode);
    return std::make_shared<QZMapCountryCode>(isoCode, iso3Code, name, continent, currency,
                                              splitList(languages), geonameId, splitList(neighbors));
}

std::shared_ptr<QZMapCountryCode> QZMapCountryCode::countryWithISOCode(
    const QString& isoCode, const QString& iso3Code, const QString& name, const QStringList& otherNames,
    const QString& continent, const char* currencyCode, const char* languages, std::int64_t geonameId,
    const char* neighbors)
{
    auto country = countryWithISOCode(isoCode, iso3Code, name, continent, currencyCode, languages, geonameId,
                                      neighbors);
    // The other names are set after construction through the locked setter.
    country->setOtherNames(otherNames);
    return country;
}

std::optional<QStringList> QZMapCountryCode::otherNames() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so a later setOtherNames does not change the caller's list.
    return m_otherNames;
}

void QZMapCountryCode::setOtherNames(std::optional<QStringList> names)
{
    std::lock_guard lock(m_mutex);
    m_otherNames = std::move(names);
}

QString QZMapCountryCode::localizedName() const
{
    std::lock_guard lock(m_mutex);
    // Only a translation that is found gets cached. When none is found, `name` is returned
    // uncached and every later call repeats the lookup. The lookup runs while the mutex is held.
    if (m_localizedName)
        return *m_localizedName;
    if (auto translated = QZMapLocalizedCountryName(m_iso3Code)) {
        m_localizedName = *translated;
        return *translated;
    }
    return m_name;
}

void QZMapCountryCode::setLocalizedName(const QString& name)
{
    std::lock_guard lock(m_mutex);
    // Overrides the cache, so later calls return this name without a lookup.
    m_localizedName = name;
}
