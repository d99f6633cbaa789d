#pragma once

#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

class Activity;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikDataMetrics;
class TarvikDocumentPreferences;

// Renders an activity's chart or map into an image without any window, and composes the short
// texts with which activities are shared. Class operations only; main thread (the chart and map
// are real views, made and released within one call).
class TarvikUtilities {
public:
    using ActivityRef = platform::Ref<Activity>;

    TarvikUtilities() = delete;

    // The activity's standard chart as a printable chart; size in points.
    static platform::Image chartImageForActivity(const ActivityRef& activity,
                                                 const platform::Ref<TarvikAthlete>& athlete,
                                                 TarvikDocumentPreferences* preferences, QSizeF size);
    // The map with the activity's track. Tiles load on the calling thread for at most the tile
    // cache's request time-out; tiles that have not arrived by then keep their placeholders.
    static platform::Image mapImageForActivity(const ActivityRef& activity, const platform::Ref<TarvikAthlete>& athlete,
                                               TarvikDocumentPreferences* preferences, QSizeF size);
    // The seconds the map images wait for their tiles: the tile cache's request time-out unless
    // tests shorten it (none: the default).
    static void setMapImageRequestTimeout(std::optional<double> seconds);
    // The map with the places of the activities, no tracks.
    static platform::Image mapImageForActivities(const QList<ActivityRef>& activities,
                                                 const platform::Ref<TarvikActivityTypes>& activityTypes,
                                                 TarvikDocumentPreferences* preferences, QSizeF size);

    // One sentence; verbose puts each figure on its own line behind its display name.
    static QString composeSharingMessageForActivity(const Activity& activity, bool verbose,
                                                    const std::optional<QString>& hashTag);
    static QString composeSharingMessageWithStatus(const QString& status, const std::optional<QString>& hashTag);
    // Appends the metric's value (nothing when it has none) behind its connector, or on a new
    // line behind its display name when the connector is no word and the text is verbose.
    static void appendActivityMetricNamed(const QString& name, const TarvikDataMetrics& metrics,
                                          const QString& displayName, const std::optional<QString>& connector,
                                          bool connectorIsWord, bool verbose, QString& string);
};

// Writes the data atomically into "Tarvik-Debug" (and the sub-folder) of the home folder, only
// when that folder exists; nothing happens and nothing is reported otherwise.
void debugDumpToFilename(const QByteArray& data, const QString& filename,
                         const std::optional<QString>& subDir = std::nullopt);
