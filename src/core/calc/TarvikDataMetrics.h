#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <mutex>
#include <optional>

class Activity;
class Equipment;
class LapMetrics;
struct MetricSource;

namespace platform {
class DateFormatter;
} // namespace platform

// The named display texts of one activity, lap or equipment item ("distance",
// "avgSpeed", "vitals", …) for tiles, chart markers, sharing texts and published
// pages. A name whose value is unknown is absent. Main thread.
class TarvikDataMetrics {
public:
    // The names the caller wants; none means every name.
    explicit TarvikDataMetrics(std::optional<QSet<QString>> configuration = std::nullopt);

    bool isSupportedMetric(const QString& name) const;
    // A missing value stores nothing.
    void addPropertyNamed(const QString& name, const std::optional<QString>& value);

    void updateForActivityOrLap(const Activity& activity);
    void updateForActivityOrLap(const LapMetrics& lap);
    void updateForEquipment(const Equipment& item);

    // Set only during an update.
    const Activity* currentActivity() const;
    const LapMetrics* currentLap() const { return m_currentLap; }

    // Shared by every instance; each update sets their zone, locale and date style first.
    static platform::DateFormatter& dateFormatter();
    static platform::DateFormatter& timeFormatter();

    QMap<QString, QString> metrics() const;
    bool useLongUnits() const { return m_useLongUnits; }
    void setUseLongUnits(bool value) { m_useLongUnits = value; }
    bool useShortDateStyle() const { return m_useShortDateStyle; }
    void setUseShortDateStyle(bool value) { m_useShortDateStyle = value; }
    bool skipCombinedMetrics() const { return m_skipCombinedMetrics; }
    void setSkipCombinedMetrics(bool value) { m_skipCombinedMetrics = value; }

private:
    void updateProperties(const MetricSource& source);
    void addPlaceAndDate(const MetricSource& source);
    void addDurations(const MetricSource& source);
    void addDistances(const MetricSource& source);
    // Equipment texts ignore the configuration (`gated` false).
    void addElevation(std::optional<double> ascent, std::optional<double> descent, bool combined, bool gated);
    void addSpeeds(const MetricSource& source);
    void addVitals(const MetricSource& source);
    void addPower(const MetricSource& source);
    void addWeather(const MetricSource& source);
    void addSwimming(const MetricSource& source);
    void addEquipmentStore(const Equipment& item);
    void resetMetrics();

    std::optional<QSet<QString>> m_configuration;
    mutable std::mutex m_metricsLock;
    QMap<QString, QString> m_metrics;
    bool m_useLongUnits = false;
    bool m_useShortDateStyle = false;
    bool m_skipCombinedMetrics = false;
    const Activity* m_currentActivity = nullptr;
    const LapMetrics* m_currentLap = nullptr;
};
