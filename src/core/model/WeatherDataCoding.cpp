/*
 * Writes the eight weather values to a keyed archive and reads them back, and registers the class
 * under its archive name. encodeWithCoder and decode take their key strings from one shared
 * WeatherKeys instance, so renaming a key changes both sides at once. Values stored under the old
 * name would then no longer be found on reading.
 */
#include "src/core/model/ModelDecoding.h"
#include "src/core/model/WeatherData.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace {

// Key names equal the property names the setters report.
struct WeatherKeys {
    const QString date = QStringLiteral("date");
    const QString temperature = QStringLiteral("temperature");
    const QString condition = QStringLiteral("condition");
    const QString windDirection = QStringLiteral("windDirection");
    const QString windSpeed = QStringLiteral("windSpeed");
    const QString windAngle = QStringLiteral("windAngle");
    const QString windGust = QStringLiteral("windGust");
    const QString humidity = QStringLiteral("humidity");
};

// Function-local static: built on first use, with its initialisation guarded by the language, and
// shared by all later calls.
const WeatherKeys& weatherKeys()
{
    static const WeatherKeys instance;
    return instance;
}

} // namespace

void TarvikWeatherData::registerCoding()
{
    // call_once makes repeated or concurrent calls register the class a single time.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::registerCodingClass<TarvikWeatherData>(QStringLiteral("TarvikWeatherData"),
                                                         platform::ArchiveClass::Object, &TarvikWeatherData::decode);
    });
}

void TarvikWeatherData::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    const WeatherKeys& k = weatherKeys();
    coder.encodeObject(codedOptional(m_date), k.date);
    coder.encodeObject(codedOptional(m_temperature), k.temperature);
    coder.encodeObject(codedOptional(m_condition), k.condition);
    coder.encodeObject(codedOptional(m_windDirection), k.windDirection);
    coder.encodeObject(codedOptional(m_windSpeed), k.windSpeed);
    coder.encodeObject(codedOptional(m_windAngle), k.windAngle);
    coder.encodeObject(codedOptional(m_windGust), k.windGust);
    coder.encodeObject(codedOptional(m_humidity), k.humidity);
}

platform::Ref<TarvikWeatherData> TarvikWeatherData::decode(platform::KeyedUnarchiver& coder)
{
    const WeatherKeys& k = weatherKeys();
    auto record = std::make_shared<TarvikWeatherData>();
    // Members are assigned directly rather than through setters, so loading sends no change
    // notifications.
    record->m_date = decodeOptionalDate(coder, k.date);
    record->m_temperature = decodeOptionalNumber(coder, k.temperature);
    record->m_condition = decodeOptionalString(coder, k.condition);
    record->m_windDirection = decodeOptionalString(coder, k.windDirection);
    record->m_windSpeed = decodeOptionalNumber(coder, k.windSpeed);
    record->m_windAngle = decodeOptionalNumber(coder, k.windAngle);
    record->m_windGust = decodeOptionalNumber(coder, k.windGust);
    record->m_humidity = decodeOptionalNumber(coder, k.humidity);
    return record;
}
