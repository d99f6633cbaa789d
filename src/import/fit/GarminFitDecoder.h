#pragma once

#include "src/import/fit/GarminFitDecoderDelegate.h"
#include "src/import/fit/protocol/FitStreamDecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Reads a FIT file message by message and reports the messages of interest to its delegate as
// plain values. It builds no model objects. One decoder serves one file on one thread; decoders
// share nothing, so many files decode at once.
class GarminFitDecoder {
public:
    GarminFitDecoder();

    GarminFitDecoderDelegate* delegate() const { return m_delegate; }
    void setDelegate(GarminFitDecoderDelegate* delegate) { m_delegate = delegate; }

    // At least 3 bytes whose last two (little-endian) are the FIT CRC of the rest.
    static bool isValidFitData(const QByteArray& data);
    // Whether the data starts with a FIT file header (".FIT" at byte 8); data without one is
    // refused by the decoder whatever its CRC.
    static bool hasFitFileHeader(const QByteArray& data);
    // Why isValidFitData answers NO, for the log ("file CRC stored … computed …").
    static QString invalidFitDataReason(const QByteArray& data);

    // Decodes all of the data, reporting to the delegate; YES when the last chained file ended
    // cleanly. On NO, what was decoded before has been reported and lastError() says why.
    // `crcChecked`: isValidFitData already answered YES for this data, so a single file is not
    // summed again.
    bool decodeData(const QByteArray& data, bool crcChecked = false);
    const fit::FitError& lastError() const { return m_stream.error(); }
    // The error as one line: "<reason> at byte n".
    QString lastErrorDescription() const;

    // FIT date_time (seconds since 1989-12-31 00:00 UTC) to a date; none for 0xFFFFFFFF.
    static std::optional<platform::Date> timestampForFitDateTime(quint64 value);
    static std::optional<platform::Date> localTimestampForFitDateTime(quint64 value);

    // While a message is reported: how many records of its size the rest of the data could hold,
    // this one included. The data's size bounds the points still to come, for a reserve.
    qint64 recordsAheadBound() const;

    std::optional<platform::Date> startTimestamp() const { return m_startTimestamp; }
    void setStartTimestamp(std::optional<platform::Date> value) { m_startTimestamp = value; }
    const std::optional<QByteArray>& RRData() const { return m_RRData; }
    void setRRData(std::optional<QByteArray> value) { m_RRData = std::move(value); }

    // Message handlers, one per message type.
    void dispatch(const fit::FitMessage& message);
    void processFileId(const fit::FitMessage& message);
    void processSession(const fit::FitMessage& message);
    void processLap(const fit::FitMessage& message);
    void processFitRecord(const fit::FitMessage& message);
    void processEvent(const fit::FitMessage& message);
    void processWeightScale(const fit::FitMessage& message);
    void processActivity(const fit::FitMessage& message);
    void processBloodPressure(const fit::FitMessage& message);
    void processHRVMessage(const fit::FitMessage& message);
    void processLength(const fit::FitMessage& message);

    // Code conventions towards the delegate.
    static unsigned fileTypeCode(quint64 fitFileType);
    static int sportCode(quint64 fitSport);
    static int subSportCode(quint64 fitSubSport);
    static QString swimStrokeName(quint64 fitSwimStroke);
    static qint64 leftShareOfBalance(quint64 fitBalance);

private:
    GarminFitDecoderDelegate* m_delegate = nullptr;
    fit::FitStreamDecoder m_stream;
    qint64 m_dataSize = 0;
    QList<platform::Date> m_lapTimestamps;
    bool m_currentlyStopped = false;
    bool m_markNextPointAsStop = false;
    std::optional<platform::Date> m_startTimestamp;
    std::optional<QByteArray> m_RRData;
    quint32 m_accumulatedDistance16 = 0;
    quint32 m_lastDistance16 = 0;
};
