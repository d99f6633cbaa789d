/*
 * Reads one FIT file into the import data set and turns what the decoder reports into activities
 * and athlete log items. importFitData checks for a FIT header and the whole-file CRC, resets the
 * per-file state and registers this object as the decoder's delegate. While decoding, lap, length
 * and session callbacks collect laps and totals in the data set's stored properties, and point and
 * gear callbacks write straight into the current track. Each session or activity message finishes
 * an activity through importGarminFitActivityWithStartTimestamp, which clears the collected state.
 * Weight-scale, blood-pressure and recovery heart-rate records become log items, and
 * unreadableFitDataReason explains data too short for its header.
 */
#include "src/import/GarminFitImport.h"

#include "platform/core/Log.h"
#include "src/core/library/TarvikAthlete.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/fit/GarminFitDecoder.h"
#include "src/import/fit/GarminFitImportValues.h"
#include "src/import/fit/GarminFitNames.h"

namespace {

// Sport value that, with pool lengths collected, sends an activity down the track-less path even
// when a current activity exists.
constexpr int kSwimmingSport = 7;

// File types whose mere presence marks the import as having log data, set before any record is
// read.
bool isLogFileType(unsigned fileType)
{
    return fileType == 9 || fileType == 13 || fileType == 14 || fileType == 16;
}

// The file-type name for the refusal line; the decoder reports codes, the names go by FIT value.
QString fileTypeName(unsigned fileType)
{
    if (fileType == 0)
        return QStringLiteral("no known file type");
    // Reverse lookup: the first FIT value 0–255 whose decoder code equals fileType names it; with
    // no match fitFileName gets -1.
    for (quint64 value = 0; value < 256; ++value)
        if (GarminFitDecoder::fileTypeCode(value) == fileType)
            return fitFileName(qint64(value));
    return fitFileName(-1);
}

} // namespace

bool importFitData(TarvikDataImport& import, const QByteArray& data)
{
    GarminFitImport reader(import);
    return reader.importFitData(data);
}

std::optional<QString> unreadableFitDataReason(const QByteArray& data)
{
    // Nothing for data without a FIT header, so other formats stay possible.
    if (!GarminFitDecoder::hasFitFileHeader(data))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const qint64 headerSize = bytes[0];
    // Little-endian 32-bit data size from bytes 4–7; bytes 10 27 00 00 (hex) give 10000.
    const qint64 dataSize = qint64(bytes[4]) | qint64(bytes[5]) << 8 | qint64(bytes[6]) << 16 | qint64(bytes[7]) << 24;
    // Header, records and the two bytes of the file's CRC; chained files may follow.
    const qint64 claimed = headerSize + dataSize + 2;
    // Example: a 14-byte header and 10000 data bytes claim 10016. A 9000-byte file gets the
    // reason, a longer one nothing.
    if (claimed <= data.size())
        return std::nullopt;
    return QStringLiteral("its FIT header claims %1 bytes, the file holds %2").arg(claimed).arg(data.size());
}

bool GarminFitImport::importFitData(const QByteArray& data)
{
    // Per-file state is reset so a reused reader does not carry its flags, the file type or the
    // first length time over.
    fitActivityAdded = fitAthleteLogAdded = fitRecordsDidHaveLaps = false;
    m_fileType = 0;
    m_firstLengthTime.reset();
    m_trackPointsExpected = false;
    // Data without a FIT header is never decoded whatever its CRC: other formats are tried next
    // without a line and without the whole-file CRC.
    if (!GarminFitDecoder::hasFitFileHeader(data))
        return false;
    GarminFitDecoder decoder;
    // A failed whole-file check logs one line with the decoder's reason and adds nothing.
    if (!GarminFitDecoder::isValidFitData(data)) {
        platform::logLine(QStringLiteral("FIT: ") + GarminFitDecoder::invalidFitDataReason(data));
        return false;
    }
    // Stored properties are cleared before the first callback so leftovers of an earlier import
    // are not merged into this file's first activity.
    m_import.resetTCXStoredProperties();
    // Set only now, after the checks, so callbacks run only for data that passed them.
    decoder.setDelegate(this);
    // The decoder logs its own refusal line; the data set's roll-back takes back what it added.
    // The whole-file CRC matched above: the decoder need not sum a single file again.
    if (!decoder.decodeData(data, true))
        return false;
    // Points or laps not closed by a session message are finished here with the sport the last
    // session left in the stored properties.
    if (m_import.currentImportActivity() || !m_import.stored().TCXLapData.isEmpty())
        importGarminFitActivityWithStartTimestamp(decoder.startTimestamp(), m_import.stored().garminFitSport,
                                                  m_import.stored().garminFitSubSport, decoder.RRData());
    // Success needs an added activity or log data; a valid FIT file with neither is refused with
    // its file type named.
    if (fitActivityAdded || fitAthleteLogAdded)
        return true;
    platform::logLine(QStringLiteral("FIT: the file holds no activity or athlete log data (%1)")
                          .arg(fileTypeName(m_fileType)));
    return false;
}

void GarminFitImport::importGarminFitActivityWithStartTimestamp(std::optional<platform::Date> startTimestamp,
                                                                int sport, int subSport,
                                                                const std::optional<QByteArray>& rrData)
{
    TarvikDataImport::StoredProperties& stored = m_import.stored();
    QVariantMap info;
    // Only known values go into the info map; empty R-R data is left out like absent data.
    if (startTimestamp)
        info.insert(QStringLiteral("startTimestamp"), QVariant::fromValue(*startTimestamp));
    if (rrData && !rrData->isEmpty())
        info.insert(QStringLiteral("RRData"), *rrData);
    info.insert(QStringLiteral("garminFitSport"), sport);
    // The activity type is set only when the sport and sub-sport map to one.
    if (const auto type = activityTypeIdFromGarminFitSport(sport, subSport))
        info.insert(QStringLiteral("activityType"), *type);

    // Track-less path: there is no current activity, or this is a swim with pool lengths. With no
    // laps collected it returns with the stored properties untouched.
    if (!m_import.currentImportActivity() || (sport == kSwimmingSport && stored.TCXLapDataHasSwimLengths)) {
        if (stored.TCXLapData.isEmpty())
            return;
        // A swim without a start time is dated by its first length rather than lost.
        const std::optional<platform::Date> date = startTimestamp ? startTimestamp : m_firstLengthTime;
        // Counts as added only when a non-null activity comes back; the OR below keeps success
        // from an earlier session.
        const bool added = m_import.addTrackDataLessActivityForDate(date, info, true) != nullptr;
        m_import.resetTCXStoredProperties();
        m_firstLengthTime.reset();
        m_trackPointsExpected = false;
        fitActivityAdded = fitActivityAdded || added;
        return;
    }
    QVariantList splits;
    // Lap message times become splits only when no point carried a lap start, so laps are not
    // split twice.
    if (stored.garminFitLapTimestamps && !fitRecordsDidHaveLaps)
        for (const platform::Date& time : *stored.garminFitLapTimestamps)
            splits.append(QVariant::fromValue(time));
    m_import.addImportedActivityWithSplits(splits, {}, info);
    m_import.resetTCXStoredProperties();
    m_firstLengthTime.reset();
    m_trackPointsExpected = false;
    // Set on this path whatever addImportedActivityWithSplits did, unlike the track-less path.
    fitActivityAdded = true;
}

void GarminFitImport::garminFitDecoderWillProcessFile(GarminFitDecoder&, unsigned fileType)
{
    // With chained files the last type reported is the one named in the refusal line.
    m_fileType = fileType;
    if (isLogFileType(fileType))
        fitAthleteLogAdded = true;
}

void GarminFitImport::garminFitDecoderFoundActivityWithTimestamp(GarminFitDecoder&, std::optional<platform::Date>,
                                                                 std::optional<platform::Date> startTimestamp,
                                                                 const std::optional<QByteArray>& rrData)
{
    // The callback carries no sport, so 0 is passed for both sport and sub-sport.
    importGarminFitActivityWithStartTimestamp(startTimestamp, 0, 0, rrData);
}

void GarminFitImport::garminFitDecoderFoundSessionWithTimestamp(GarminFitDecoder& decoder,
                                                                std::optional<platform::Date>, double totalDistance,
                                                                double totalTime, qint64 totalCalories,
                                                                std::optional<platform::Date>, int sport,
                                                                int subSport, const std::optional<QByteArray>& rrData)
{
    TarvikDataImport::StoredProperties& stored = m_import.stored();
    // Totals overwrite stored values only when positive; calories are taken from zero up, so a
    // negative value keeps what was stored.
    if (totalDistance > 0)
        stored.TCXDistanceMeters = totalDistance;
    if (totalTime > 0)
        stored.TCXTotalTimeSeconds = totalTime;
    if (totalCalories >= 0)
        stored.TCXCalories = totalCalories;
    // Dated by the decoder's start timestamp; the session's own two timestamps are ignored.
    importGarminFitActivityWithStartTimestamp(decoder.startTimestamp(), sport, subSport, rrData);
    // Data after the last session is finished with that session's sport.
    m_import.stored().garminFitSport = sport;
    m_import.stored().garminFitSubSport = subSport;
}

bool GarminFitImport::garminFitDecoderShouldImmportLapWithTimestamp(GarminFitDecoder&, platform::Date, double,
                                                                    double, double, bool)
{
    return true;
}

void GarminFitImport::garminFitDecoderFoundLapWithTimestamp(GarminFitDecoder&, const GarminFitLap& lap)
{
    TarvikDataImport::StoredProperties& stored = m_import.stored();
    // Once pool lengths were seen, a lap message only advances the swim interval: lengths before
    // it carry interval n, those after it n + 1.
    if (stored.TCXLapDataHasSwimLengths) {
        ++stored.TCXSwimInterval;
        return;
    }
    stored.TCXLapData.append(lapDictionaryFromGarminFitLap(lap));
    // Created on the first lap, so an absent list means the file had no lap messages.
    if (!stored.garminFitLapTimestamps)
        stored.garminFitLapTimestamps.emplace();
    stored.garminFitLapTimestamps->append(lap.timestamp);
}

void GarminFitImport::garminFitDecoderFoundLengthWithTimestamp(GarminFitDecoder&, const GarminFitLength& length)
{
    TarvikDataImport::StoredProperties& stored = m_import.stored();
    stored.TCXLapDataHasSwimLengths = true;
    // The first length's time dates a swim whose session has no start time.
    if (!m_firstLengthTime)
        m_firstLengthTime = length.timestamp;
    stored.TCXLapData.append(lapDictionaryFromGarminFitLength(length, stored.TCXSwimInterval));
}

void GarminFitImport::garminFitDecoderFoundCoordinateWithTimestamp(GarminFitDecoder& decoder,
                                                                   const GarminFitCoordinate& point)
{
    // Points are skipped once pool lengths were seen.
    if (m_import.stored().TCXLapDataHasSwimLengths)
        return;
    if (!m_trackPointsExpected) {
        // Any record still to come may be a point: room for them all, made once.
        m_import.expectTrackPoints(decoder.recordsAheadBound());
        // Reset after each finished activity, so the next activity's track is sized afresh.
        m_trackPointsExpected = true;
    }
    const GarminFitImportedPoint values = importedValuesOfGarminFitPoint(point);
    m_import.importTrackPointWithTimestamp(point.timestamp, point.offset, point.latitude, point.longitude,
                                           point.altitude, values.distance, values.speed, values.temperature,
                                           values.heartrate, values.cadence, values.power, point.isLapStart,
                                           point.forcedStop);
    // Running dynamics go onto the point just imported, so this must follow
    // importTrackPointWithTimestamp.
    m_import.updateCurrentTrackpointWithVerticalOscillation(point.verticalOscillation, point.stanceTime,
                                                            point.leftRightBalance);
    // Front tooth count is the second pending value.
    if (m_import.kept().pendingGears[1] > 0)
        m_import.updateCurrentTrackpointWithPendingGearInfo();
    // A single lap start in the records turns off the splits taken from lap messages.
    if (point.isLapStart)
        fitRecordsDidHaveLaps = true;
}

void GarminFitImport::garminFitDecoderGearChangedToFrontToothCount(GarminFitDecoder&, qint64 frontToothCount,
                                                                   qint64 rearToothCount, qint64 frontNumber,
                                                                   qint64 rearNumber, std::optional<platform::Date>)
{
    // The order is front number, front teeth, rear number, rear teeth; index 1 is what the point
    // callback tests.
    qint64* gears = m_import.kept().pendingGears;
    gears[0] = frontNumber;
    gears[1] = frontToothCount;
    gears[2] = rearNumber;
    gears[3] = rearToothCount;
}

void GarminFitImport::addLogItem(const TarvikAthleteWeightHistoryItem::Ref& item)
{
    // The flag is set even without an athlete, so a log-only file still counts as imported.
    if (TarvikAthlete* athlete = m_import.data().athlete())
        athlete->appendToWeightHistory(item);
    fitAthleteLogAdded = true;
}

void GarminFitImport::garminFitDecoderFoundWeightScaleRecordWithDate(GarminFitDecoder&,
                                                                     const GarminFitWeightScale& values)
{
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(values.date));
    // Negative values mean absent; zero is kept as a value.
    const auto present = [](double value) { return value >= 0 ? AthleteLogNumber(value) : AthleteLogNumber(); };
    const auto presentInteger = [](qint64 value) { return value >= 0 ? AthleteLogNumber(value) : AthleteLogNumber(); };
    item->setWeight(present(values.weight));
    item->setBodyFatPercent(present(values.fatpercent));
    item->setTotalBodyWater(present(values.waterpercent));
    item->setVisceralFatMass(present(values.visceralfatmass));
    item->setBoneMass(present(values.bonemass));
    item->setMuscleMass(present(values.musclemass));
    // Metabolic rates are truncated to whole numbers: 1650.7 becomes 1650.
    item->setBasalMetabolicRate(values.bmr >= 0 ? AthleteLogNumber(qint64(values.bmr)) : AthleteLogNumber());
    item->setActiveMetabolicRate(values.amr >= 0 ? AthleteLogNumber(qint64(values.amr)) : AthleteLogNumber());
    item->setPhysiqueRating(presentInteger(values.physique));
    item->setMetabolicAge(presentInteger(values.metabolicage));
    item->adjustDependendKeys();
    addLogItem(item);
}

void GarminFitImport::garminFitDecoderFoundBloodPressureRecordWithDate(GarminFitDecoder&, platform::Date date,
                                                                       qint64 heartrate, qint64 systolicPressure,
                                                                       qint64 diastolicPressure)
{
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(date));
    // Resting heart rates of 19 or less are dropped; pressures are kept from zero up.
    if (heartrate > 19)
        item->setRestingHeartrate(heartrate);
    if (systolicPressure >= 0)
        item->setBloodPressureSystolic(systolicPressure);
    if (diastolicPressure >= 0)
        item->setBloodPressureDiastolic(diastolicPressure);
    addLogItem(item);
}

void GarminFitImport::garminFitDecoderFoundRecoveryHeartrate(GarminFitDecoder&, qint64 heartrate,
                                                             platform::Date timestamp)
{
    // Too-low readings add no item and do not set the log flag.
    if (heartrate < kGarminFitLowestHeartRate)
        return;
    TarvikAthleteWeightHistoryItem::Ref item(new TarvikAthleteWeightHistoryItem(timestamp));
    item->setRecoveryHeartrate(heartrate);
    addLogItem(item);
}
