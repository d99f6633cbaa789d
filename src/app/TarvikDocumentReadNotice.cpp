/*
 * Turns the data's package read report into one user-facing error that names the document and
 * gives one line per kind of loss. The lines are a count of unlisted activities, the unread
 * activity ids, activities without a track shown by place or date, and the emptied parts. Long
 * name lists are cut by listed(). An empty report yields no error, so a notice appears only when
 * something was lost.
 */
#include "src/app/TarvikDocumentReadNotice.h"

#include "platform/core/Localization.h"

#include <QDateTime>

namespace {

// At most this many names in one line; the rest are counted.
constexpr qsizetype kNamesShown = 10;

// Joins at most kNamesShown names and appends a localized count of the rest. For example, 13 names
// give the first 10 joined with ", " followed by the "More" entry with 3. An empty list gives an
// empty string.
QString listed(const QStringList& names)
{
    // mid() returns the whole list when it is shorter than the limit, so no bounds check is
    // needed.
    QStringList shown = names.mid(0, kNamesShown);
    if (names.size() > kNamesShown)
        shown << platform::localizedFormat(QStringLiteral("DOCUMENT:READ:More %ld"), qint64(names.size() - kNamesShown));
    return shown.join(QStringLiteral(", "));
}

// The activity as the user knows it: its place and route, else its date.
QString activityLabel(const TarvikData& data, const QString& id)
{
    // Falls back to the raw id when the activity is gone from the data or has neither a place nor
    // a date.
    const auto activity = data.activityWithId(id);
    if (!activity)
        return id;
    // A place that is present but empty after trimming counts as no place, so the date is tried
    // next.
    if (const std::optional<QString> place = activity->trimmedLocationAndRoute(); place && !place->isEmpty())
        return *place;
    if (activity->date())
        return QLocale().toString(activity->date()->toDateTime(), QLocale::ShortFormat);
    return id;
}

} // namespace

std::optional<platform::Error> packageReadNotice(const TarvikData& data, const QString& documentName)
{
    const PackageReadReport& report = data.packageReadReport();
    if (report.isEmpty())
        return std::nullopt;
    QStringList lines;
    if (!report.unlistedActivityIds.isEmpty())
        lines << platform::localizedFormat(QStringLiteral("DOCUMENT:READ:Unlisted %ld"), qint64(report.unlistedActivityIds.size()));
    if (!report.unreadActivityIds.isEmpty())
        lines << platform::localizedFormat(QStringLiteral("DOCUMENT:READ:Unread %@"), listed(report.unreadActivityIds));
    if (!report.activityIdsWithoutTrack.isEmpty()) {
        QStringList labels;
        for (const QString& id : report.activityIdsWithoutTrack)
            labels << activityLabel(data, id);
        lines << platform::localizedFormat(QStringLiteral("DOCUMENT:READ:NoTrack %@"), listed(labels));
    }
    if (!report.emptiedParts.isEmpty()) {
        QStringList parts;
        for (const QString& part : report.emptiedParts)
            parts << platform::localized(QStringLiteral("DOCUMENT:READ:Part:") + part);
        lines << platform::localizedFormat(QStringLiteral("DOCUMENT:READ:Emptied %@"), parts.join(QStringLiteral(", ")));
    }
    // Reported as a corrupt-file read error. The document name goes in the description and the
    // joined lines go in the failure reason.
    return platform::Error(platform::CocoaErrorDomain, platform::FileReadCorruptFileError,
                           QVariantMap{{platform::LocalizedDescriptionKey,
                                        platform::localizedFormat(QStringLiteral("DOCUMENT:READ:Notice %@"), documentName)},
                                       {platform::LocalizedFailureReasonKey, lines.join(QLatin1Char('\n'))}});
}
