#pragma once

#include "src/core/library/TarvikAthleteWeightHistoryItem.h"
#include "src/import/fit/GarminFitDecoderDelegate.h"

#include <QByteArray>
#include <QString>
#include <optional>

class TarvikDataImport;

// The FIT reader of the import data set: decodes the data and turns the reported values into
// activities (points, laps, pool lengths, R-R data, gears, running dynamics) and athlete log
// items. YES only for a FIT file that decoded to its end and gave an activity or log data; on
// NO it logs one line naming the file's problem.
bool importFitData(TarvikDataImport& import, const QByteArray& data);
// Why data with a FIT header cannot be a FIT file at all (its header claims more bytes than there
// are), found from the header alone; nothing for any other data.
std::optional<QString> unreadableFitDataReason(const QByteArray& data);

// The decoder's delegate for one file.
class GarminFitImport : public GarminFitDecoderDelegate {
public:
    explicit GarminFitImport(TarvikDataImport& import) : m_import(import) {}

    bool importFitData(const QByteArray& data);
    void importGarminFitActivityWithStartTimestamp(std::optional<platform::Date> startTimestamp, int sport,
                                                   int subSport, const std::optional<QByteArray>& rrData);

    bool fitActivityAdded = false;
    bool fitAthleteLogAdded = false;
    bool fitRecordsDidHaveLaps = false;

    void garminFitDecoderWillProcessFile(GarminFitDecoder& decoder, unsigned fileType) override;
    void garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder& decoder, std::optional<platform::Date> timestamp,
                                                   std::optional<platform::Date> startTimestamp,
                                                   const std::optional<QByteArray>& rrData) override;
    void garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder& decoder, std::optional<platform::Date> timestamp,
                                                  double totalDistance, double totalTime, qint64 totalCalories,
                                                  std::optional<platform::Date> startTimestamp, int sport,
                                                  int subSport, const std::optional<QByteArray>& rrData) override;
    bool garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder& decoder, platform::Date timestamp,
                                                      double totalTime, double elapsedTime, double distance,
                                                      bool isAutoLap) override;
    void garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder& decoder, const GarminFitLap& lap) override;
    void garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder& decoder, const GarminFitLength& length) override;
    void garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder& decoder,
                                                     const GarminFitCoordinate& point) override;
    void garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder& decoder,
                                                       const GarminFitWeightScale& values) override;
    void garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder& decoder, platform::Date date,
                                                         qint64 heartrate, qint64 systolicPressure,
                                                         qint64 diastolicPressure) override;
    void garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder& decoder, qint64 heartrate,
                                               platform::Date timestamp) override;
    void garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder& decoder, qint64 frontToothCount,
                                                     qint64 rearToothCount, qint64 frontNumber, qint64 rearNumber,
                                                     std::optional<platform::Date> timestamp) override;

private:
    void addLogItem(const TarvikAthleteWeightHistoryItem::Ref& item);

    TarvikDataImport& m_import;
    unsigned m_fileType = 0;
    std::optional<platform::Date> m_firstLengthTime;
    // Whether the current activity's track was told the points to expect.
    bool m_trackPointsExpected = false;
};
