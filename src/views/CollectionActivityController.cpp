/*
 * Supplies the content of one collection tile, for either an activity or one of its laps, to the
 * collection item base. Setting an activity resolves the type's colour and takes the activity's
 * metric texts from a shared text cache. Setting a lap replaces those texts with the lap's own
 * metrics. The icon, text, badge and header accessors read from the current activity and the
 * activity types. Metric keys are filtered to non-empty texts, expanded when space allows and put
 * in a fixed order. setupMetrics reuses rows cached for the same layout bits. Weather icons are
 * kept in a bounded per-tile cache.
 */
#include "src/views/CollectionActivityController.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/BezierPathAdditions.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/model/Activity.h"
#include "src/core/model/LapMetrics.h"
#include "src/core/model/WeatherData.h"
#include "src/views/ActivityTrackDrawer.h"

#include <QPainter>
#include <cmath>

CollectionActivityController::CollectionActivityController(platform::View* host, TarvikActivityTypes* activityTypes,
                                                           bool condensedMode, int textSize)
    : CollectionItemController(host, condensedMode, textSize), m_activityTypes(activityTypes)
{
}

void CollectionActivityController::setActivity(const platform::Ref<Activity>& activity, bool updateMetrics)
{
    // Setting the same activity again is a no-op, so its metrics are not rebuilt.
    if (activity == m_activity)
        return;
    m_activity = activity;
    m_activityTypeColor = {};
    if (m_activity && m_activityTypes)
        m_activityTypeColor = m_activityTypes->colorForId(m_activity->activityTypeId().value_or(QString()));
    // When there is no activity, no types object or no colour for the type, the colour falls back
    // to opaque white.
    if (m_activityTypeColor.isNull())
        m_activityTypeColor = platform::Color::calibratedWhite(1.0, 1.0);
    // No track area for activities without coordinates: the metrics take the full width.
    setSupportsGraphs(displayMode() == 0 && !condensedMode() &&
                      (!m_activity || m_activity->hasTrackDataCoordinatesInformation()));
    // Lap tiles keep the lap's metrics, so the activity's cached texts are loaded only for
    // activity tiles.
    if (updateMetrics && m_activity && !m_lap) {
        m_cachedTexts = m_metricTextCache.textsFor(*m_activity, properties());
        m_metricTexts = m_cachedTexts->texts;
    }
}

void CollectionActivityController::setLap(const platform::Ref<LapMetrics>& lap)
{
    if (lap == m_lap)
        return;
    m_lap = lap;
    if (m_lap) {
        // The properties are refilled from the lap, and the cached texts are dropped so
        // setupMetrics does not reuse rows built for the activity. A null lap only clears the lap
        // and keeps the current texts.
        properties().updateForActivityOrLap(*m_lap);
        m_metricTexts = properties().metrics();
        m_cachedTexts.reset();
    }
}

std::optional<double> CollectionActivityController::rating() const
{
    return m_activity ? m_activity->rating() : std::nullopt;
}

void CollectionActivityController::setRating(double value)
{
    if (m_activity)
        m_activity->setRating(std::clamp(value, 0.0, 5.0));
}

QStringList CollectionActivityController::tags() const
{
    return m_activity ? m_activity->tags() : QStringList();
}

platform::Image CollectionActivityController::primaryIconWithColor(const platform::Color& color, QSizeF size) const
{
    platform::Image image;
    if (m_activity && m_activityTypes)
        image = m_activityTypes->imageForId(m_activity->activityTypeId().value_or(QString()), color, size);
    // When the type has no image, an empty image of the requested size is returned instead of a
    // null one.
    return image.isNull() ? platform::Image(size, 2.0) : image;
}

bool CollectionActivityController::usesNauticalUnits() const
{
    if (!m_activity || !m_activityTypes)
        return false;
    const auto type = m_activityTypes->activityTypeForId(m_activity->activityTypeId().value_or(QString()));
    return type && type->usesNauticalUnits();
}

platform::Image CollectionActivityController::windImage(std::optional<double> windAngle, const platform::Color& color,
                                                        QSizeF size)
{
    return platform::Image::drawn(size, 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double c = size.width() / 2;
        platform::BezierPath path;
        if (windAngle) {
            const double r = c - 2;
            // The angle in degrees is turned into a drawing angle. The arrow runs from one point
            // on a circle of radius c − 2 to the opposite point. For an angle of 0, theta is 450°,
            // which is 90°, so the arrow goes from (c, c + r) to (c, c − r). For an angle of 90,
            // theta is 0, so it goes from (c + r, c) to (c − r, c).
            const double theta = (360.0 - *windAngle + 90.0) * M_PI / 180.0;
            path = bezierPathWithArrowStartPoint(QPointF(c + std::cos(theta) * r, c + std::sin(theta) * r),
                                                 QPointF(c - std::cos(theta) * r, c - std::sin(theta) * r));
        } else {
            // Without an angle, a 6-unit circle is drawn at the centre.
            path.appendOvalInRect(QRectF(c - 3, c - 3, 6, 6));
        }
        path.setLineWidth(1.0);
        path.stroke(painter, color);
    });
}

platform::Image CollectionActivityController::secondaryIconWithColor(const platform::Color& color, QSizeF size) const
{
    if (isLapTile() || m_suppressWeatherButton || !m_activity)
        return {};
    const auto& weather = m_activity->weatherData();
    // Nautical tiles always show the wind, even without weather data.
    if (usesNauticalUnits())
        return windImage(weather ? weather->displayWindAngle() : std::nullopt, color, size);
    if (!weather)
        return {};
    // Each tile asks for its icon several times per draw, and the image cache finds the
    // condition's file on disk at every call.
    const QString condition = weather->condition().value_or(QString());
    const WeatherIconKey key{condition, color.toQColor().rgba64(), size};
    if (const auto found = m_weatherIcons.constFind(key); found != m_weatherIcons.cend())
        return *found;
    // Once 256 icons are stored, the whole cache is emptied rather than evicting single entries.
    if (m_weatherIcons.size() >= 256)
        m_weatherIcons.clear();
    const auto image = QZImageCache::sharedCache().imageForWeatherCondition(condition, color, size);
    // A missing image is stored as an empty image, so a condition with no file is not looked up
    // again.
    return *m_weatherIcons.insert(key, image ? *image : platform::Image());
}

QString CollectionActivityController::metricText(const QString& key) const
{
    return m_metricTexts.value(key);
}

QString CollectionActivityController::secondaryIconText() const
{
    if (isLapTile() || m_suppressWeatherButton || !m_activity || !m_activity->weatherData())
        return {};
    const auto& weather = m_activity->weatherData();
    // Nautical types show the wind speed text, and the others show the temperature. Either is
    // empty when the weather lacks that value.
    if (usesNauticalUnits())
        return weather->hasWindSpeed() ? metricText(QStringLiteral("windSpeed")) : QString();
    return weather->hasTemperature() ? metricText(QStringLiteral("temperature")) : QString();
}

QString CollectionActivityController::textForButton(int button) const
{
    if (!m_activity)
        return {};
    if (button == FirstTextButton) {
        const qint64 laps = m_activity->laps().size();
        // The lap count is shown only when there is at least one lap.
        return laps > 0 ? platform::localizedFormat(QStringLiteral("COLLECTION-LAPS:\\U21BB %ld"), laps) : QString();
    }
    if (button == SecondTextButton) {
        const qint64 items = m_activity->equipmentIds().size();
        // The equipment button always has text: the item count, or a fixed no-equipment text when
        // the activity has no items.
        return items > 0 ? platform::localizedFormat(QStringLiteral("COLLECTION-EQUIPMENT:\\U25A2 %ld"), items)
                         : platform::localized(QStringLiteral("COLLECTION-NOEQUIPMENT:\\U25A2 -"));
    }
    return {};
}

QString CollectionActivityController::badgeText() const
{
    if (isLapTile() || !m_activity || m_activity->selectionOrderIndex() == Activity::kNotSelected)
        return {};
    // The selection order is zero-based but displayed one-based, so index 0 shows "1".
    return platform::localizedStringWithFormat(QStringLiteral("%ld"), m_activity->selectionOrderIndex() + 1);
}

platform::Color CollectionActivityController::badgeColor() const
{
    if (isLapTile() || !m_activity)
        return {};
    const qint64 index = m_activity->selectionOrderIndex();
    // Only selections that fit in the chart get a series colour. For example, with a maximum of 5,
    // indexes 0 to 4 are coloured and index 5 gets none.
    if (index == Activity::kNotSelected ||
        index >= AppPreferences::sharedPreferences().maximumNumberOfActivitiesInChartAndTrack())
        return {};
    return colorForMultiSeriesChartSeriesWithIndex(index);
}

QString CollectionActivityController::headerText() const
{
    return isLapTile() ? QString() : metricText(QStringLiteral("location"));
}

QString CollectionActivityController::topItemLabelText() const
{
    if (isLapTile() || !m_activity)
        return {};
    if (m_activity->hasRegionInformation()) {
        return m_activity
            ->regionPathWithSeparator(platform::localized(QStringLiteral("UI:OSX:Label:Region-Path:Formal:>")), true,
                                      false, false, false, false)
            .value_or(QString());
    }
    return platform::localized(QStringLiteral("GRP:Place unknown"));
}

QStringList CollectionActivityController::metricKeys(const QMap<QString, QString>& texts) const
{
    QSet<QString> keys;
    auto collect = [&](const QString& key) {
        // A key is kept only when its text is non-empty, so metrics without values take no row.
        if (!texts.value(key).isEmpty())
            keys.insert(key);
    };
    // For a lap, the lap's activity decides the type, falling back to the tile's activity.
    const Activity* activity = m_lap && m_lap->activity() ? m_lap->activity() : m_activity.get();
    const QString typeId = activity ? activity->activityTypeId().value_or(QString()) : QString();
    if (isLapTile())
        collect(QStringLiteral("laps"));
    if (!condensedMode())
        collect(supportsHeader() ? QStringLiteral("date-inline") : QStringLiteral("date"));
    collect(QStringLiteral("duration"));
    collect(QStringLiteral("distance"));
    collect(m_activityTypes && m_activityTypes->usesPaceForActivityType(typeId) ? QStringLiteral("avgPace")
                                                                                : QStringLiteral("avgSpeed"));
    for (const char* key : {"elevation", "vitals", "power_effective", "powerAndEnergy"})
        collect(QString::fromLatin1(key));
    if (isLapTile() && activity && activity->activityType() && activity->activityType()->isSwimmingActivity()) {
        collect(QStringLiteral("swimStrokes"));
        collect(QStringLiteral("swimStrokeType"));
    }
    // While the row count is at most 6, each combined row splits into its two parts. Vitals are
    // tried first, then power and energy, then elevation. Each split adds one to n. For example,
    // with 6 rows including vitals and powerAndEnergy, vitals splits, n becomes 7, and
    // powerAndEnergy stays combined.
    if (!condensedMode() && displayMode() != 2) {
        qsizetype n = keys.size();
        auto expand = [&](const char* combined, const char* first, const char* second) {
            if (keys.contains(QString::fromLatin1(combined)) && n <= 6) {
                keys.remove(QString::fromLatin1(combined));
                collect(QString::fromLatin1(first));
                collect(QString::fromLatin1(second));
                ++n;
            }
        };
        expand("vitals", "heartrate", "calories");
        expand("powerAndEnergy", "power", "energy");
        expand("elevation", "ascent", "descent");
    }
    // Every key that can be collected appears here, so this list alone fixes the row order.
    static const QStringList order{
        "laps",    "date-inline", "date",     "duration",        "distance",       "avgPace", "avgSpeed",
        "elevation", "ascent",    "descent",  "vitals",          "heartrate",      "calories", "power_effective",
        "powerAndEnergy", "power", "energy",  "swimStrokes",     "swimStrokeType"};
    QStringList rows;
    for (const QString& key : order) {
        if (keys.contains(key))
            rows.append(key);
    }
    return rows;
}

qint64 CollectionActivityController::metricRowsLayout() const
{
    const QString typeId = m_activity ? m_activity->activityTypeId().value_or(QString()) : QString();
    const bool pace = m_activityTypes && m_activityTypes->usesPaceForActivityType(typeId);
    // Each layout input takes its own bits: condensed is bit 0, header is bit 1, pace is bit 2,
    // and the display mode starts at bit 3. For example, a non-condensed tile with a header, pace
    // and mode 1 gives 0 + 2 + 4 + 8 = 14.
    return qint64(condensedMode()) | qint64(supportsHeader()) << 1 | qint64(pace) << 2 | qint64(displayMode()) << 3;
}

void CollectionActivityController::setupMetrics()
{
    // Rows made from the same texts for the same layout are the same rows.
    const bool reusable = m_cachedTexts && !isLapTile();
    // Lap tiles never reuse rows, because their texts come from the lap rather than the cached
    // entry.
    const qint64 layout = reusable ? metricRowsLayout() : -1;
    if (reusable && m_cachedTexts->rowsLayout == layout) {
        addMetrics(m_cachedTexts->rows);
        return;
    }
    // New rows are appended after the existing ones. Slicing from the earlier count stores only
    // the rows added here.
    const qsizetype before = metrics().size();
    for (const QString& key : metricKeys(m_metricTexts))
        addMetric(key, m_metricTexts.value(key));
    if (reusable) {
        m_cachedTexts->rows = metrics().mid(before);
        m_cachedTexts->rowsLayout = layout;
    }
}

void CollectionActivityController::drawGraphs(QPainter& painter, const QRectF& rect)
{
    if (!m_activity)
        return;
    const TrackRef track = m_activity->track();
    if (!track)
        return;
    // The thumbnail granularity preference is raised to at least 1.
    const qint64 granularity =
        std::max<qint64>(1, AppPreferences::sharedPreferences().trackThumbnailGranularity());
    ActivityTrackDrawer::drawActivity(painter, m_lap.get(), *track, rect, m_activity->extents(),
                                      QZColors::thumbnailTrackColor(), granularity, 1.0);
}
