#include "src/import/TarvikImportResult.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"

namespace {

void appendTo(std::optional<QList<QUrl>>& list, const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    if (!list)
        list.emplace();
    list->append(urls);
}

bool isEmptyList(const std::optional<QList<QUrl>>& list) { return !list || list->isEmpty(); }

QString pluralText(const char* singularKey, const char* pluralKey, qint64 count)
{
    return TarvikImportResult::messageTextWithSingularString(platform::localized(QString::fromLatin1(singularKey)),
                                                             platform::localized(QString::fromLatin1(pluralKey)),
                                                             count);
}

} // namespace

void TarvikImportResult::addUnknownFormatURL(const QUrl& url)
{
    platform::logLine(QStringLiteral("Tarvik import warning: File with unknown format: \"%1\"").arg(url.path()));
    appendTo(m_unknownFormat, {url});
}

void TarvikImportResult::addOpenErrorURL(const QUrl& url) { appendTo(m_openErrors, {url}); }

void TarvikImportResult::addResult(const TarvikImportResult& other)
{
    m_imported += other.m_imported;
    m_existing += other.m_existing;
    m_updated += other.m_updated;
    m_athleteLogEntries += other.m_athleteLogEntries;
    m_matchingFileHashes += other.m_matchingFileHashes;
    GPSDeviceNotAvailable |= other.GPSDeviceNotAvailable;
    dataInUnknownFormat |= other.dataInUnknownFormat;
    fileOpenErrors |= other.fileOpenErrors;
    noDataToImport |= other.noDataToImport;
    if (other.m_unknownFormat)
        appendTo(m_unknownFormat, *other.m_unknownFormat);
    if (other.m_openErrors)
        appendTo(m_openErrors, *other.m_openErrors);
}

void TarvikImportResult::reset()
{
    m_imported = m_existing = m_updated = m_athleteLogEntries = m_matchingFileHashes = 0;
    GPSDeviceNotAvailable = dataInUnknownFormat = fileOpenErrors = noDataToImport = false;
    if (m_unknownFormat)
        m_unknownFormat->clear();
    if (m_openErrors)
        m_openErrors->clear();
}

bool TarvikImportResult::isEmptyRegardlessOfErrors() const
{
    return m_imported == 0 && m_existing == 0 && m_updated == 0 && m_athleteLogEntries == 0 &&
           m_matchingFileHashes == 0;
}

bool TarvikImportResult::isEmpty() const
{
    return isEmptyRegardlessOfErrors() && isEmptyList(m_unknownFormat) && isEmptyList(m_openErrors);
}

std::optional<QString> TarvikImportResult::filesListFromArray(const std::optional<QList<QUrl>>& urls)
{
    if (isEmptyList(urls))
        return std::nullopt;
    QStringList paths;
    for (const QUrl& url : *urls)
        paths.append(url.path());
    return paths.join(QLatin1Char('\n'));
}

QString TarvikImportResult::messageTextWithSingularString(const QString& singular, const QString& pluralFormat,
                                                          qint64 count)
{
    return count == 1 ? singular : platform::localizedStringWithFormat(pluralFormat, count);
}

std::optional<QString> TarvikImportResult::ignoredAndUpdatedMessageForImportResult(const TarvikImportResult& result)
{
    QStringList parts;
    if (result.m_updated < result.m_existing)
        parts.append(pluralText("UI:OSX:IMPORT:FEEDBACK:1-SKIPPED", "UI:OSX:IMPORT:FEEDBACK:N-SKIPPED",
                                result.m_existing - result.m_updated));
    if (result.m_updated >= 1)
        parts.append(
            pluralText("UI:OSX:IMPORT:FEEDBACK:1-UPDATED", "UI:OSX:IMPORT:FEEDBACK:N-UPDATED", result.m_updated));
    if (result.m_athleteLogEntries >= 1)
        parts.append(pluralText("1 athlete log entry has been imported.",
                                "%ld athlete log entries have been imported.", result.m_athleteLogEntries));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral("\n\n"));
}

std::optional<QString> TarvikImportResult::errorDescriptionForImportResult(const TarvikImportResult& result,
                                                                           const std::optional<QString>& defaultText)
{
    if (result.dataInUnknownFormat)
        return platform::localizedFormat(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:UNKNOWN-FORMAT"),
                                         result.filesWithUnknownFormatDescription().value_or(QString()));
    if (result.fileOpenErrors)
        return platform::localizedFormat(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:ERROR-OPENING-FILES"),
                                         result.filesWithOpenErrorsDescription().value_or(QString()));
    if (result.m_existing > 0 || result.m_athleteLogEntries > 0)
        return ignoredAndUpdatedMessageForImportResult(result);
    return defaultText;
}

void TarvikImportResult::prepareImportResultMessage(bool showImportedCount, bool noActivitiesInDataDetails)
{
    messageIsWarning = false;
    if (GPSDeviceNotAvailable) {
        messageTitle = platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NOGPS"));
        messageDetails = platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NOGPS:DETAILS"));
        messageIsWarning = true;
    } else if (noDataToImport) {
        messageTitle = platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NO-DATA-ON-DEVICE"));
        messageDetails = platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NO-DATA-ON-DEVICE:DETAILS"));
        messageIsWarning = true;
    } else if (m_athleteLogEntries >= 1 && m_imported == 0 && m_existing == 0 && m_updated == 0 &&
               m_matchingFileHashes == 0) {
        messageTitle = pluralText("1 athlete log entry has been imported.",
                                  "%ld athlete log entries have been imported.", m_athleteLogEntries);
        resetNumberOfImportedAthleteLogEntries();
        messageDetails = errorDescriptionForImportResult(*this, std::nullopt);
    } else if (m_imported == 0) {
        messageTitle = platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NOTHING-IMPORTED"));
        messageDetails = errorDescriptionForImportResult(
            *this, noActivitiesInDataDetails
                       ? std::optional(platform::localized(QStringLiteral("UI:OSX:IMPORT:FEEDBACK:NOTHING-IMPORTED:DETAILS")))
                       : std::nullopt);
    } else if (!dataInUnknownFormat && m_existing == 0 && m_matchingFileHashes == 0) {
        messageTitle = showImportedCount ? std::optional(pluralText("UI:OSX:IMPORT:FEEDBACK:1-IMPORTED",
                                                                    "UI:OSX:IMPORT:FEEDBACK:N-IMPORTED", m_imported))
                                         : std::nullopt;
        messageDetails = std::nullopt;
    } else {
        messageTitle = pluralText("UI:OSX:IMPORT:FEEDBACK:1-IMPORTED-OTHERS-SKIPPED",
                                  "UI:OSX:IMPORT:FEEDBACK:N-IMPORTED-OTHERS-SKIPPED", m_imported);
        messageDetails = errorDescriptionForImportResult(*this, std::nullopt);
    }
}
