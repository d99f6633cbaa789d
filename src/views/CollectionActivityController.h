#pragma once

#include "src/views/ActivityMetricTextCache.h"
#include "src/views/CollectionItemController.h"

#include "platform/core/Object.h"

class Activity;
class LapMetrics;
class TarvikActivityTypes;

// Fills a tile with one activity, or with one lap of it (a lap tile whenever a lap is set).
class CollectionActivityController : public CollectionItemController {
public:
    static constexpr QSizeF kStandardActivityItemSize{226, 170};
    static constexpr QSizeF kCompactActivityItemSize{128, 170};
    static constexpr QSizeF kEssentialActivityItemSize{128, 92};
    static constexpr QSizeF kStandardLapItemSize{180, 98};

    CollectionActivityController(platform::View* host, TarvikActivityTypes* activityTypes, bool condensedMode,
                                 int textSize);

    Activity* activity() const { return m_activity.get(); }
    void setActivity(const platform::Ref<Activity>& activity, bool updateMetrics = true);
    LapMetrics* lap() const { return m_lap.get(); }
    void setLap(const platform::Ref<LapMetrics>& lap);
    bool suppressWeatherButton() const { return m_suppressWeatherButton; }
    void setSuppressWeatherButton(bool on) { m_suppressWeatherButton = on; }
    const platform::Color& activityTypeColor() const { return m_activityTypeColor; }

    std::optional<double> rating() const override;
    void setRating(double value) override;
    QStringList tags() const override;
    platform::Image primaryIconWithColor(const platform::Color& color, QSizeF size) const override;
    platform::Color primaryIconFlapColor() const override { return m_activityTypeColor; }
    platform::Image secondaryIconWithColor(const platform::Color& color, QSizeF size) const override;
    QString secondaryIconText() const override;
    QString textForButton(int button) const override;
    QString badgeText() const override;
    platform::Color badgeColor() const override;
    bool displaysButtons() const override { return true; }
    bool hasContent() const override { return m_activity || m_lap; }
    QString headerText() const override;
    bool supportsTopItemLabelText() const override { return !m_lap; }
    QString topItemLabelText() const override;
    bool supportsExtendedFeatures() const override { return !m_lap; }
    void setupMetrics() override;
    void drawGraphs(QPainter& painter, const QRectF& rect) override;

    // The base flag, and only for activities with coordinates.
    bool tileSupportsGraphs() const;
    // The metric keys chosen for the tile, in row order, from the texts at hand.
    QStringList metricKeys(const QMap<QString, QString>& texts) const;
    // An arrow along the wind angle, or a small circle without one.
    static platform::Image windImage(std::optional<double> windAngle, const platform::Color& color, QSizeF size);

private:
    bool usesNauticalUnits() const;
    bool isLapTile() const { return bool(m_lap); }
    QString metricText(const QString& key) const;
    // What decides the rows chosen from the texts, besides the texts themselves.
    qint64 metricRowsLayout() const;

    TarvikActivityTypes* m_activityTypes = nullptr;
    platform::Ref<Activity> m_activity;
    platform::Ref<LapMetrics> m_lap;
    bool m_suppressWeatherButton = false;
    platform::Color m_activityTypeColor;
    // The texts of the current activity or lap; activities' come from the cache.
    QMap<QString, QString> m_metricTexts;
    std::shared_ptr<const ActivityMetricTextCache::Texts> m_cachedTexts;
    ActivityMetricTextCache m_metricTextCache;
    struct WeatherIconKey {
        QString condition;
        quint64 color = 0;
        QSizeF size;
        bool operator==(const WeatherIconKey& other) const
        {
            return condition == other.condition && color == other.color && size == other.size;
        }
        friend size_t qHash(const WeatherIconKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.condition, key.color, key.size.width(), key.size.height());
        }
    };
    mutable QHash<WeatherIconKey, platform::Image> m_weatherIcons;
};
