#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// Counts, flags, file lists and the user message of one import. Problems of an import are
// reported here, never as errors. Filled by one thread at a time; no locks.
class TarvikImportResult {
public:
    qint64 numberOfImportedActivities() const { return m_imported; }
    qint64 numberOfExistingActivities() const { return m_existing; }
    qint64 numberOfUpdatedActivities() const { return m_updated; }
    qint64 numberOfImportedAthleteLogEntries() const { return m_athleteLogEntries; }
    qint64 numberOfMatchingFileHashes() const { return m_matchingFileHashes; }

    void increaseNumberOfImportedActivitiesBy(qint64 amount) { m_imported += amount; }
    void increaseNumberOfExistingActivitiesBy(qint64 amount) { m_existing += amount; }
    void increaseNumberOfUpdatedActivitiesBy(qint64 amount) { m_updated += amount; }
    void increaseNumberOfImportedAthleteLogEntriesBy(qint64 amount) { m_athleteLogEntries += amount; }
    void increaseNumberOfMatchingFileHashesBy(qint64 amount) { m_matchingFileHashes += amount; }
    void resetNumberOfImportedAthleteLogEntries() { m_athleteLogEntries = 0; }

    bool GPSDeviceNotAvailable = false;
    bool dataInUnknownFormat = false;
    bool fileOpenErrors = false;
    bool noDataToImport = false;

    // Nil until the first add.
    const std::optional<QList<QUrl>>& urlsWithUnknownFormat() const { return m_unknownFormat; }
    const std::optional<QList<QUrl>>& urlsWithOpenErrors() const { return m_openErrors; }
    void addUnknownFormatURL(const QUrl& url);
    void addOpenErrorURL(const QUrl& url);

    // Sums the counters, ORs the flags and appends the lists; the message stays.
    void addResult(const TarvikImportResult& other);
    // Counters, flags and lists back to empty; the message stays.
    void reset();
    bool isEmpty() const;
    bool isEmptyRegardlessOfErrors() const;

    static std::optional<QString> filesListFromArray(const std::optional<QList<QUrl>>& urls);
    std::optional<QString> filesWithUnknownFormatDescription() const { return filesListFromArray(m_unknownFormat); }
    std::optional<QString> filesWithOpenErrorsDescription() const { return filesListFromArray(m_openErrors); }

    // The singular text for exactly 1, else the plural format filled with the count.
    static QString messageTextWithSingularString(const QString& singular, const QString& pluralFormat, qint64 count);
    static std::optional<QString> ignoredAndUpdatedMessageForImportResult(const TarvikImportResult& result);
    static std::optional<QString> errorDescriptionForImportResult(const TarvikImportResult& result,
                                                                  const std::optional<QString>& defaultText);
    void prepareImportResultMessage(bool showImportedCount, bool noActivitiesInDataDetails);

    std::optional<QString> messageTitle;
    std::optional<QString> messageDetails;
    bool messageIsWarning = false;

    bool operator==(const TarvikImportResult& other) const = default;

private:
    qint64 m_imported = 0;
    qint64 m_existing = 0;
    qint64 m_updated = 0;
    qint64 m_athleteLogEntries = 0;
    qint64 m_matchingFileHashes = 0;
    std::optional<QList<QUrl>> m_unknownFormat;
    std::optional<QList<QUrl>> m_openErrors;
};
