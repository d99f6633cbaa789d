/*
 * Composes the texts for sharing an activity. A TarvikDataMetrics is filled from the activity,
 * plus its localized type and weather, and supplies values by name. Fixed row tables give the
 * order, the display-name keys and the connector keys. Each row goes through
 * appendActivityMetricNamed, which skips names that have no value, so absent figures leave no
 * trace. Verbose mode uses long units, puts figures on their own lines and adds more rows after
 * the hash tag.
 */
#include "src/charts/TarvikUtilities.h"

#include "platform/core/Localization.h"
#include "src/core/calc/TarvikDataMetrics.h"
#include "src/core/model/Activity.h"
#include "src/core/model/WeatherData.h"

namespace {

// One figure of the text: its metric name, the localization keys of its display name and
// connector, and whether the connector is a word that needs a space before it.
struct SharedMetricRow {
    const char* name;
    const char* displayName;
    const char* connector; // null: none
    bool connectorIsWord;
};

// The sentence: type, place, date, time, weather, temperature, then the figures.
constexpr SharedMetricRow kSharedSentenceRows[] = {
    {"activityType", "", nullptr, true},
    {"locationOnly", "Location", "twfb-in", true},
    {"date", "Date", "twfb-on", true},
    {"time", "Time", "twfb-at-time", true},
    {"weathercondition", "Weather Conditions", "twfb-hyphen", true},
    {"temperature", "Temperature", "twfb-at-temp", true},
    {"distance", "Active Distance", "twfb-comma", false},
    {"duration", "Active Duration", "twfb-comma", false},
    {"heartrate", "Average Heart Rate", "twfb-comma", false},
    {"calories", "Calories", "twfb-comma", false},
};

// Only the verbose text has these, after the hash tag.
constexpr SharedMetricRow kSharedVerboseRows[] = {
    {"ascent", "Ascent", "twfb-comma", false},
    {"descent", "Descent", "twfb-comma", false},
    {"avgSpeed", "Average Speed", "twfb-comma", false},
    {"maxSpeed", "Maximum Speed", "twfb-comma", false},
    {"avgPace", "Average Pace", "twfb-comma", false},
    {"maxPace", "Maximum Pace", "twfb-comma", false},
};

// An empty key is returned as is rather than looked up, so the activity type row gets an empty
// display name.
QString sharingLocalizedKey(const char* key)
{
    const QString text = QString::fromLatin1(key);
    return text.isEmpty() ? text : platform::localized(text);
}

void appendSharedRow(const SharedMetricRow& row, const TarvikDataMetrics& metrics, bool verbose, QString& string)
{
    const std::optional<QString> connector =
        row.connector ? std::optional<QString>(sharingLocalizedKey(row.connector)) : std::nullopt;
    TarvikUtilities::appendActivityMetricNamed(QString::fromLatin1(row.name), metrics, sharingLocalizedKey(row.displayName),
                                               connector, row.connectorIsWord, verbose, string);
}

// With no hash tag nothing is added; otherwise one space and the tag follow the text.
void appendSharingHashTag(const std::optional<QString>& hashTag, QString& string)
{
    if (hashTag)
        string += QStringLiteral(" %1").arg(*hashTag);
}

} // namespace

QString TarvikUtilities::composeSharingMessageForActivity(const Activity& activity, bool verbose,
                                                          const std::optional<QString>& hashTag)
{
    TarvikDataMetrics metrics;
    metrics.setUseLongUnits(verbose);
    metrics.updateForActivityOrLap(activity);
    metrics.addPropertyNamed(QStringLiteral("activityType"), activity.localizedActivityType());
    const auto& weather = activity.weatherData();
    metrics.addPropertyNamed(QStringLiteral("weathercondition"),
                             weather ? weather->localizedCondition() : std::nullopt);

    QString string;
    for (const SharedMetricRow& row : kSharedSentenceRows)
        appendSharedRow(row, metrics, verbose, string);
    appendSharingHashTag(hashTag, string);
    // The verbose rows come after the hash tag, so in the short text the tag ends the sentence.
    if (verbose)
        for (const SharedMetricRow& row : kSharedVerboseRows)
            appendSharedRow(row, metrics, verbose, string);
    return string;
}

QString TarvikUtilities::composeSharingMessageWithStatus(const QString& status, const std::optional<QString>& hashTag)
{
    QString string = status;
    appendSharingHashTag(hashTag, string);
    return string;
}

void TarvikUtilities::appendActivityMetricNamed(const QString& name, const TarvikDataMetrics& metrics,
                                                const QString& displayName, const std::optional<QString>& connector,
                                                bool connectorIsWord, bool verbose, QString& string)
{
    const QMap<QString, QString> values = metrics.metrics();
    const auto value = values.constFind(name);
    if (value == values.constEnd())
        return;
    // In verbose text a figure with a non-word connector starts a new line with its display name.
    // Otherwise a non-empty connector is added, with a space before it only if it is a word and
    // the text is not empty. Example with word connector W: "Run" becomes "Run W Oslo". With
    // non-word connector C: "Run" becomes "RunC 5 km".
    if (!connectorIsWord && verbose) {
        if (!string.isEmpty())
            string += QLatin1Char('\n');
        string += displayName;
    } else if (connector && !connector->isEmpty()) {
        if (connectorIsWord && !string.isEmpty())
            string += QLatin1Char(' ');
        string += *connector;
    }
    // A space separates the value from whatever precedes it; a value that starts an empty text
    // gets none.
    if (!string.isEmpty())
        string += QLatin1Char(' ');
    string += *value;
}
