/*
 * Holds the weather of one activity as a set of optional values, each absent until known, plus a
 * forcing switch and a back pointer to the activity. Records come from the constructor, from
 * weatherDataWithDate, or from service texts through weatherDataDecodedWithDate, which converts
 * units and then calls weatherDataWithDate. Each setter stores its value through setAndNotify with
 * the property's name, and that name equals the key the value has in the archive. Saving and
 * loading go through encodeWithCoder and decode, and registerCoding must run before an archive
 * holding records is read.
 */
#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <QString>
#include <QStringList>
#include <optional>

// Only a raw pointer to Activity is held, so the forward declaration is enough here.
class Activity;

// The weather of one activity: observation time, temperature (°C), condition
// key, wind direction, speed and gusts (m/s), wind angle (degrees) and humidity
// (percent). Derives the felt temperature and compass names.
class TarvikWeatherData : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    // All values start absent, the forcing switch off and the back pointer null; decode starts
    // from this state.
    TarvikWeatherData() = default;
    // Wind speed and gust are given in km/h and stored in m/s.
    TarvikWeatherData(std::optional<platform::Date> date, std::optional<double> temperature,
                      std::optional<QString> condition, std::optional<QString> windDirection,
                      std::optional<double> windSpeed, std::optional<double> windAngle,
                      std::optional<double> windGust, std::optional<double> humidity);
    // Builds a shared record from the same eight values; weatherDataDecodedWithDate hands it
    // speeds already converted to km/h.
    static platform::Ref<TarvikWeatherData> weatherDataWithDate(
        std::optional<platform::Date> date, std::optional<double> temperature, std::optional<QString> condition,
        std::optional<QString> windDirection, std::optional<double> windSpeed, std::optional<double> windAngle,
        std::optional<double> windGust, std::optional<double> humidity);
    // A record from the texts of a weather service or file; empty texts give absent values.
    static platform::Ref<TarvikWeatherData> weatherDataDecodedWithDate(
        const QString& date, double timeZoneOffset, const QString& temperature, const QString& condition,
        const QString& windDirection, const QString& windSpeed, bool temperatureInFahrenheit, bool speedInMPH,
        const QString& windGust, const QString& humidity);

    // Archive class "TarvikWeatherData"; register before reading archives that hold records.
    // The forcing switch and the back pointer are not archived.
    static void registerCoding();
    // Registered as the reader for the class name; it writes the fields directly, so the setters
    // and their notifications are bypassed.
    static platform::Ref<TarvikWeatherData> decode(platform::KeyedUnarchiver& coder);
    // Must stay equal to the name registerCoding registers.
    QString codingClassName() const override { return QStringLiteral("TarvikWeatherData"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    // "N", "NNE", … "NNW".
    static const QStringList& circularWindDirections();
    static QString windDirectionForAngle(double angle);
    static QString defaultCondition() { return QStringLiteral("partly cloudy"); }

    const std::optional<platform::Date>& date() const { return m_date; }
    // Each setter passes setAndNotify the property's name, which is also the key this value has in
    // the archive.
    void setDate(std::optional<platform::Date> value) { setAndNotify(m_date, value, QStringLiteral("date")); }
    const std::optional<double>& temperature() const { return m_temperature; }
    void setTemperature(std::optional<double> value) { setAndNotify(m_temperature, value, QStringLiteral("temperature")); }
    const std::optional<QString>& condition() const { return m_condition; }
    void setCondition(std::optional<QString> value) { setAndNotify(m_condition, std::move(value), QStringLiteral("condition")); }
    const std::optional<QString>& windDirection() const { return m_windDirection; }
    void setWindDirection(std::optional<QString> value)
    {
        setAndNotify(m_windDirection, std::move(value), QStringLiteral("windDirection"));
    }
    const std::optional<double>& windSpeed() const { return m_windSpeed; }
    void setWindSpeed(std::optional<double> value) { setAndNotify(m_windSpeed, value, QStringLiteral("windSpeed")); }
    const std::optional<double>& windAngle() const { return m_windAngle; }
    void setWindAngle(std::optional<double> value) { setAndNotify(m_windAngle, value, QStringLiteral("windAngle")); }
    const std::optional<double>& windGust() const { return m_windGust; }
    void setWindGust(std::optional<double> value) { setAndNotify(m_windGust, value, QStringLiteral("windGust")); }
    const std::optional<double>& humidity() const { return m_humidity; }
    void setHumidity(std::optional<double> value) { setAndNotify(m_humidity, value, QStringLiteral("humidity")); }
    // A record read back from an archive always has this off, because decode starts from the
    // default.
    bool forceHasWeatherInformation() const { return m_forceHasWeatherInformation; }
    void setForceHasWeatherInformation(bool value)
    {
        setAndNotify(m_forceHasWeatherInformation, value, QStringLiteral("forceHasWeatherInformation"));
    }
    // Back pointer, set by the owning activity; not archived.
    Activity* activity() const { return m_activity; }
    // Plain assignment without setAndNotify, so setting the back pointer sends no notification.
    void setActivity(Activity* activity) { m_activity = activity; }

    void clear();
    void copyValuesFrom(const TarvikWeatherData* other);
    // Takes the other's values where this record has none, and with emptyOnly
    // off also replaces present values by present ones.
    void applyValuesSelectivelyFrom(const TarvikWeatherData* other, bool emptyOnly);
    void setDefaultValues();

    std::optional<QString> effectiveWindDirection() const;
    std::optional<double> displayWindAngle() const;
    void setDisplayWindAngle(std::optional<double> angle);
    std::optional<double> heatIndex() const;
    std::optional<double> windChill() const;
    std::optional<double> apparentTemperature() const;
    std::optional<QString> localizedCondition() const;
    std::optional<QString> localizedWindDirection() const;
    QString localizedDisplayWindDirection() const;

    // Presence only: a stored zero counts, so a calm reading with windSpeed 0 still gives
    // hasWindSpeed true.
    bool hasCondition() const { return m_condition.has_value(); }
    bool hasTemperature() const { return m_temperature.has_value(); }
    bool hasWindDirection() const { return m_windDirection.has_value(); }
    bool hasWindSpeed() const { return m_windSpeed.has_value(); }
    bool hasWindGust() const { return m_windGust.has_value(); }
    bool hasWindAngle() const { return m_windAngle.has_value(); }
    bool hasHumidity() const { return m_humidity.has_value(); }
    bool hasWeatherInformation() const;
    bool hasAnyWeatherInformation() const;
    bool isWindless() const;

    QString debugDescription() const;

private:
    // Absent means unknown and is kept apart from zero; decoding leaves a value absent for empty
    // text and, for speeds and humidity, also for negative numbers.
    std::optional<platform::Date> m_date;
    std::optional<double> m_temperature;
    std::optional<QString> m_condition;
    std::optional<QString> m_windDirection;
    // Held in m/s even though the factories take km/h.
    std::optional<double> m_windSpeed;
    std::optional<double> m_windAngle;
    std::optional<double> m_windGust;
    std::optional<double> m_humidity;
    // Changed only through its setter and never written to the archive.
    bool m_forceHasWeatherInformation = false;
    // Null for a freshly built or decoded record until setActivity runs.
    Activity* m_activity = nullptr;
};
