#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One row of the country table: ISO 3166 codes, English short name and the
// GeoNames country columns. Read-only after construction except the cached display name.
class QZMapCountryCode {
public:
    QZMapCountryCode(QString isoCode, QString iso3Code, QString name, QString continent,
                     std::optional<QString> currencyCode, std::optional<QStringList> languages,
                     std::int64_t geonameId, std::optional<QStringList> neighbors);

    // Languages and neighbours as comma-separated texts; every part is kept.
    static std::shared_ptr<QZMapCountryCode> countryWithISOCode(
        const QString& isoCode, const QString& iso3Code, const QString& name, const QString& continent,
        const char* currencyCode, const char* languages, std::int64_t geonameId, const char* neighbors);
    // The same, with further English names.
    static std::shared_ptr<QZMapCountryCode> countryWithISOCode(
        const QString& isoCode, const QString& iso3Code, const QString& name, const QStringList& otherNames,
        const QString& continent, const char* currencyCode, const char* languages, std::int64_t geonameId,
        const char* neighbors);

    const QString& ISOCode() const { return m_isoCode; }
    const QString& ISO3Code() const { return m_iso3Code; }
    const QString& name() const { return m_name; }
    const QString& continent() const { return m_continent; }
    const std::optional<QString>& currencyCode() const { return m_currencyCode; }
    const std::optional<QStringList>& languages() const { return m_languages; }
    std::int64_t geonameId() const { return m_geonameId; }
    const std::optional<QStringList>& neighbors() const { return m_neighbors; }
    std::optional<QStringList> otherNames() const;
    void setOtherNames(std::optional<QStringList> names);

    // The "Countries" string table's name for the three-letter code, else `name`.
    QString localizedName() const;
    void setLocalizedName(const QString& name);

private:
    QString m_isoCode;
    QString m_iso3Code;
    QString m_name;
    QString m_continent;
    std::optional<QString> m_currencyCode;
    std::optional<QStringList> m_languages;
    std::int64_t m_geonameId;
    std::optional<QStringList> m_neighbors;

    // The cached name may be stored by any thread on first use.
    mutable std::mutex m_mutex;
    mutable std::optional<QString> m_localizedName;
    std::optional<QStringList> m_otherNames;
};

using QZMapCountryCodeRef = std::shared_ptr<QZMapCountryCode>;
using QZMapCountryCodes = std::vector<QZMapCountryCodeRef>;
using QZMapCountryISOIndex = QHash<QString, QZMapCountryCodeRef>;
