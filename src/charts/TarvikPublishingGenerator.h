#pragma once

#include "src/views/CollectionActivityController.h"

#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <optional>

class Activity;
class LapMetrics;
class TarvikActivityTypes;
class TarvikAthlete;
class TarvikDataMetrics;
class TarvikDocumentPreferences;

// Turns activities into static web pages: per activity an XHTML page with its figures and
// those of its laps, PNG tiles of the activity and its laps, a chart image and, when a maps
// service is configured, an interactive map; once per run the style sheet beside them.
//
// Qt draws widgets and the document's data only on the main thread, so one activity is
// published in two halves: prepareOutputForActivity (main thread) renders the images and
// composes the page, writeOutput (any thread) encodes and writes the files.
class TarvikPublishingGenerator {
public:
    using ActivityRef = platform::Ref<Activity>;
    // Draws an activity's chart at a size in points; the document's standard chart unless replaced.
    using ChartImageRenderer = std::function<platform::Image(const ActivityRef&, QSizeF)>;

    static constexpr const char* kStyleSheetName = "tarvik_activity.css";
    // The setting with the maps service's base address; empty (the default) means pages without maps.
    static constexpr const char* kMapsServiceSettingKey = "PublishingMapsServiceURL";

    // One file of an activity: a PNG from `image`, or `data` written as it is.
    struct PendingFile {
        QString path;
        QImage image;
        QByteArray data;
    };
    struct PreparedOutput {
        QList<PendingFile> files;
        // Names that would have left the output folder; counted as failures.
        int refused = 0;
    };

    TarvikPublishingGenerator(const platform::Ref<TarvikDocumentPreferences>& preferences,
                              const platform::Ref<TarvikAthlete>& athlete, TarvikActivityTypes* activityTypes);
    ~TarvikPublishingGenerator();
    TarvikPublishingGenerator(const TarvikPublishingGenerator&) = delete;
    TarvikPublishingGenerator& operator=(const TarvikPublishingGenerator&) = delete;

    const platform::Ref<TarvikDocumentPreferences>& preferences() const { return m_preferences; }
    void setChartImageRenderer(ChartImageRenderer renderer) { m_chartImageRenderer = std::move(renderer); }
    // Base address of the maps service whose script the pages include; none leaves maps out.
    const std::optional<QUrl>& mapsServiceURL() const { return m_mapsServiceURL; }
    void setMapsServiceURL(const std::optional<QUrl>& url) { m_mapsServiceURL = url; }

    // What prepareOutputForActivity makes, in order; callers that keep the main thread free
    // between them make them one at a time with prepareOutputPart.
    enum class OutputPart { Tiles, Chart, Page };
    static constexpr OutputPart kOutputParts[] = {OutputPart::Tiles, OutputPart::Chart, OutputPart::Page};

    // Both halves at once; the number of files that could not be written.
    int generateOutputForActivity(const ActivityRef& activity, const QString& folder);
    // Main thread: the images and the page of one activity, ready to be written into `folder`.
    PreparedOutput prepareOutputForActivity(const ActivityRef& activity, const QString& folder);
    void prepareOutputPart(OutputPart part, const ActivityRef& activity, const QString& folder, PreparedOutput& output);
    // Any thread: writes every file, logging each failure; the number of failures.
    static int writeOutput(const PreparedOutput& output);
    // Copies the style sheet at `styleSheetPath` into the folder; the number of failures (0 or 1).
    int concludeOutputForActivities(const QList<ActivityRef>& activities, const QString& folder,
                                    const std::optional<QString>& styleSheetPath);

    // The file name without extension: local start time, the location when asked for, the prefix.
    QString baseNameForActivity(const Activity& activity) const;
    static QString fileName(const QString& baseName, const QString& suffix, const QString& extension);
    static QString lapSuffix(qint64 lapNumber);

    QString generateHTMLForActivity(const ActivityRef& activity, const QString& baseName);
    static QString generateTrackJavaScriptForActivity(const Activity& activity);

    // Text for XHTML content and attribute values.
    static QString escapedText(const QString& text);
    // A text usable as part of a file name: no separators, control characters or leading dots, bounded.
    static QString safeNamePart(const QString& text);
    // The path of `name` in `folder`, or none when it would lie outside it.
    static std::optional<QString> pathInsideFolder(const QString& folder, const QString& name);

private:
    void addTileImage(PreparedOutput& output, const QString& folder, const QString& name, const ActivityRef& activity,
                      const platform::Ref<LapMetrics>& lap);
    static void addFile(PreparedOutput& output, const QString& folder, const QString& name, QImage image,
                        QByteArray data);
    QString mapScript(const Activity& activity) const;
    static void addMetrics(const TarvikDataMetrics& metrics, const QString& outerDiv, const QString& heading,
                           QString& html);

    platform::Ref<TarvikDocumentPreferences> m_preferences;
    platform::Ref<TarvikAthlete> m_athlete;
    CollectionActivityController m_activityController;
    ChartImageRenderer m_chartImageRenderer;
    std::optional<QUrl> m_mapsServiceURL;
};
