/*
 * Reads one Moveslink2 XML file through a Moveslink2Reader: a header, samples in an older or a
 * newer form, a lap list and RR data. The header sets the sample interval, totals, start date and
 * activity type. New-form samples carry pause, lap, activity-change and swimming events, and are
 * read without the lap list. Old-form samples are read together with the lap list in one of its
 * two forms. Each activity change closes the current segment as its own activity, and swimming
 * turns build length laps that form an activity without track data. RR data go into the info and,
 * when no sample had a heart rate, into a heart rate track. The stored lap info and DateTime text
 * are cleared at the end.
 */
#include "framework/common/DateParsing.h"
#include "framework/common/QZXMLNode.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "src/core/calc/HeartrateVariability.h"
#include "src/import/TarvikDataImport.h"
#include "src/import/suunto/SuuntoImport.h"
#include "src/import/xml/XMLValues.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <pugixml.hpp>

namespace SuuntoImport {

namespace {

std::string_view view(const char* text)
{
    // A null pointer gives an empty view, so absent content parses as an empty text.
    return text ? std::string_view(text) : std::string_view();
}

std::optional<double> numberOf(const char* text)
{
    // Only an absent text gives none; present but unreadable text gives 0.
    return text ? std::optional(XMLImport::numberOrZero(text)) : std::nullopt;
}

qint64 roundedInteger(double value)
{
    // Rounds to the nearest integer; values outside the qint64 range and NaN, for which both
    // comparisons fail, give 0.
    const double rounded = std::round(value);
    return rounded > -9.2233720368547758e18 && rounded < 9.2233720368547758e18 ? qint64(rounded) : 0;
}

// A UTC time stamp; the time parser knows only the capital zone designator.
std::optional<platform::Date> utcDateFromText(std::string_view text)
{
    // Empty text and text not ending in a lower-case 'z' go to the parser as they are; otherwise a
    // copy with that last letter made 'Z' is parsed.
    if (text.empty() || text.back() != 'z')
        return XMLImport::dateFromGPSText(text);
    std::string upper(text);
    upper.back() = 'Z';
    return XMLImport::dateFromGPSText(upper);
}

bool hasName(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

QString lowerText(const char* text)
{
    // Callers pass only non-null text.
    return QString::fromUtf8(text).toLower();
}

// The localised name of the stroke of a finished length; none without a stroke text.
std::optional<QString> swimStrokeName(const std::optional<QString>& stroke)
{
    if (!stroke)
        return std::nullopt;
    static const QHash<QString, QString> keys = {
        {QStringLiteral("butterfly"), QStringLiteral("SWIM:Butterfly")},
        {QStringLiteral("backstroke"), QStringLiteral("SWIM:Backstroke")},
        // Both spellings: watches have been seen to write the misspelt one.
        {QStringLiteral("breaststoke"), QStringLiteral("SWIM:Breaststroke")},
        {QStringLiteral("breaststroke"), QStringLiteral("SWIM:Breaststroke")},
        {QStringLiteral("freestyle"), QStringLiteral("SWIM:Freestyle")},
        {QStringLiteral("drill"), QStringLiteral("SWIM:Drill")},
    };
    // The lookup is case-insensitive, and an unknown stroke falls back to the none key, so any
    // present stroke text yields a name.
    return platform::localizedString(keys.value(stroke->toLower(), QStringLiteral("SWIM:None")), QString());
}

// The flags decoded from one sample's Events element; all stay false for a sample without one.
struct SampleEvents {
    bool isLap = false;
    bool isStop = false;
    bool isStart = false;
    bool isActivityChange = false;
    bool isSwimmingTurn = false;
    bool isSwimmingStrokeMarker = false;
};

// The texts of one sample that the reader uses.
struct SampleTexts {
    // The enumerators index `names` and `nodes`, so both lists must keep the same order, with
    // Count last as the size.
    enum { UTC, Time, Latitude, Longitude, GPSAltitude, Altitude, Distance, Speed, BikeCadence, Cadence, HR,
           Temperature, BikePower, Events, Count };
    explicit SampleTexts(const pugi::xml_node& sample)
    {
        static constexpr const char* names[Count] = {"UTC",      "Time",  "Latitude",    "Longitude", "GPSAltitude",
                                                     "Altitude", "Distance", "Speed",    "BikeCadence", "Cadence",
                                                     "HR",       "Temperature", "BikePower", "Events"};
        XMLImport::firstChildElements(sample, names, nodes);
    }
    // The callers treat a null text as an absent value.
    const char* text(int which) const { return XMLImport::contentOf(nodes[which]); }
    std::optional<double> number(int which) const { return numberOf(text(which)); }
    pugi::xml_node nodes[Count];
};

// One file's read: the running values between its reset and its release.
class Moveslink2Reader {
public:
    explicit Moveslink2Reader(TarvikDataImport& data) : m_data(data) {}

    bool read(const pugi::xml_node& header, const pugi::xml_node& samples, const pugi::xml_node& laps,
              const pugi::xml_node& samplesNew, const pugi::xml_node& rrData);

private:
    void readHeader(const pugi::xml_node& header, std::optional<QVariantMap>& info);
    bool importSamples(const pugi::xml_node& samples, bool withEvents);
    SampleEvents decodeEvents(const pugi::xml_node& events);
    void decodeLapEvent(const pugi::xml_node& lap, SampleEvents& events);
    bool importSample(const SampleTexts& sample, bool isLap, bool isStop);
    void addLap(double absoluteTime, double absoluteDistance);
    std::optional<QVariantMap> swimmingLengthLap(const SampleTexts& sample);
    void addSwimmingActivity();
    std::optional<platform::Date> sampleTime(const SampleTexts& sample);
    QVariantList importLaps(const pugi::xml_node& laps);
    QVariantList importNewFormLaps(const pugi::xml_node& first);
    QVariantList importOldFormLaps(const pugi::xml_node& first);

    // The target of the whole read.
    TarvikDataImport& m_data;
    LocalZone m_zone;
    std::optional<platform::Date> m_startDate;
    // The header's DateTime as the samples' texts are compared with it.
    std::optional<QByteArray> m_dateTimeText;
    // The header's PeriodicInterval, passed on when the records are fed.
    double m_interval = 0;
    double m_poolLength = 0;
    // The absolute time and distance at which the last lap ended; addLap makes each lap the
    // difference from these.
    double m_lapInfoLastAbsoluteDuration = 0;
    double m_lapInfoLastAbsoluteDistance = 0;
    // The time and distance of the last sample with a distance, used by a lap event that brings no
    // values of its own.
    double m_lastDuration = 0;
    double m_lastDistance = 0;
    // Seconds since the reference date of the last resume point; earlier samples are dropped.
    double m_lastStopTimestamp = 0;
    // The time and distance at the previous swimming length. Unlike the other running values,
    // these are not reset between segments.
    double m_swimLengthTimeOffset = 0;
    double m_swimDistanceOffset = 0;
    // Set by any sample with a heart rate, which rules out the heart rate track from RR data.
    bool m_hasHeartrate = false;
    std::optional<QString> m_stroke;
    QVariantList m_swimmingLaps;
    SampleRecords m_records;
};

bool Moveslink2Reader::read(const pugi::xml_node& header, const pugi::xml_node& samples, const pugi::xml_node& laps,
                            const pugi::xml_node& samplesNew, const pugi::xml_node& rrData)
{
    // The lap info map exists only for new-form samples. decodeLapEvent dereferences it and runs
    // only with events, which only new-form samples have.
    m_data.resetTCXStoredProperties();
    if (samplesNew)
        m_data.stored().suuntoMovescount2LapInfo = QVariantMap();
    // The info stays none unless a known activity type or RR data fill it.
    std::optional<QVariantMap> info;
    readHeader(header, info);
    bool trackToClose = false;
    QVariantList splits;
    // New-form samples take precedence: old samples and the lap list are then ignored.
    if (samplesNew) {
        trackToClose = importSamples(samplesNew, true);
    } else {
        if (samples)
            trackToClose = importSamples(samples, false);
        if (laps)
            splits = importLaps(laps);
    }
    QByteArray rr;
    if (const char* text = XMLImport::childContent(rrData, "Data")) {
        rr = rrDataFromNumbersInSource(QString::fromUtf8(text));
        if (!info)
            info = QVariantMap();
        info->insert(QStringLiteral("RRData"), rr);
    }
    // Set only when the last segment was fed as a track; swimming activities and empty segments
    // leave it false.
    if (trackToClose) {
        QList<QVariant> heartrates;
        // A heart rate track from RR data is used only when no sample carried a heart rate.
        if (!rr.isEmpty() && !m_hasHeartrate)
            if (const auto track = heartRateTrackWithRRData(rr))
                for (const qint64 bpm : *track)
                    heartrates.append(bpm);
        m_data.addImportedActivityWithSplits(splits, {}, info.value_or(QVariantMap()), heartrates);
    }
    // Both are per-file values and are cleared so the next read starts without them.
    m_data.stored().suuntoMovescount2LapInfo.reset();
    m_data.stored().suuntoMovescount2DateTimeString.reset();
    return true;
}

void Moveslink2Reader::readHeader(const pugi::xml_node& header, std::optional<QVariantMap>& info)
{
    // The indexes used below follow this order.
    static constexpr const char* names[] = {"PeriodicInterval", "Distance", "Energy",     "Duration",
                                            "DateTime",         "ActivityType", "PoolLength"};
    pugi::xml_node values[7];
    XMLImport::firstChildElements(header, names, values);
    const auto number = [&](int which) { return XMLImport::numberOrZero(view(XMLImport::contentOf(values[which]))); };
    auto& stored = m_data.stored();
    m_interval = number(0);
    stored.TCXDistanceMeters = number(1);
    const double calories = number(2) * 0.000239005736;
    // The scaled energy is truncated to whole calories; e.g. 2,000,000 gives 478. Values outside
    // the qint64 range give 0.
    stored.TCXCalories = calories > -9.2233720368547758e18 && calories < 9.2233720368547758e18 ? qint64(calories) : 0;
    stored.TCXTotalTimeSeconds = number(3);
    // DateTime is kept three ways: as the start date, as the stored string, and as raw bytes for
    // comparing with the samples' UTC texts.
    if (const char* dateTime = XMLImport::contentOf(values[4])) {
        m_startDate = m_zone.dateFromLocalText(std::string_view(dateTime));
        stored.suuntoMovescount2DateTimeString = QString::fromUtf8(dateTime);
        m_dateTimeText = QByteArray(dateTime);
    }
    if (const char* type = XMLImport::contentOf(values[5]))
        if (const auto typeId = suuntoMovescountActivityTypeIdForActivityID(qint64(XMLImport::wholeNumberOrZero(type)))) {
            info = QVariantMap();
            info->insert(QStringLiteral("activityType"), *typeId);
        }
    m_poolLength = number(6);
}

bool Moveslink2Reader::importSamples(const pugi::xml_node& samples, bool withEvents)
{
    // Every running value of a segment is reset, since one file is read only once.
    m_lapInfoLastAbsoluteDuration = 0;
    m_lapInfoLastAbsoluteDistance = 0;
    m_lastDuration = 0;
    m_lastDistance = 0;
    m_lastStopTimestamp = 0;
    m_swimmingLaps.clear();
    m_records.clear();
    // Reserved for every child element, which may be more than become records.
    m_records.reserve(size_t(XMLImport::countChildElements(samples)));
    m_stroke.reset();
    bool paused = false;
    bool swimming = false;
    // The newer form names its children "Sample", the older "sample".
    const char* childName = withEvents ? "Sample" : "sample";
    pugi::xml_node sample = XMLImport::childElement(samples, childName);
    for (; sample; sample = sample.next_sibling()) {
        if (sample.type() != pugi::node_element)
            continue;
        // The first element with another name ends the sample list.
        if (std::strcmp(sample.name(), childName) != 0)
            break;
        const SampleTexts texts(sample);
        SampleEvents events;
        if (withEvents && texts.nodes[SampleTexts::Events]) {
            events = decodeEvents(texts.nodes[SampleTexts::Events]);
            // Once a stroke style or stroke marker is seen, the segment counts as swimming until
            // the next activity change.
            swimming = swimming || m_stroke || events.isSwimmingStrokeMarker;
            // A turn ends a length, and so does an activity change while swimming, which closes
            // the last length.
            if (events.isSwimmingTurn || (events.isActivityChange && swimming))
                if (auto lap = swimmingLengthLap(texts))
                    m_swimmingLaps.append(*lap);
            // An activity change closes the segment: lengths form a swimming activity, or at least
            // 2 records form a tracked one without laps. Everything is then cleared for the next
            // segment.
            if (events.isActivityChange) {
                if (!m_swimmingLaps.isEmpty()) {
                    addSwimmingActivity();
                } else if (m_records.size() >= 2) {
                    m_data.stored().TCXLapData.clear();
                    if (importMovescount2Samples(m_data, m_records, m_interval, true, true))
                        m_data.addImportedActivityWithSplits({}, {}, {});
                }
                m_swimmingLaps.clear();
                m_records.clear();
                m_data.stored().TCXLapData.clear();
                m_stroke.reset();
                swimming = false;
            }
        }
        // While paused, samples are skipped until one with a start event; that sample is imported
        // as the resume point.
        if (paused && !events.isStart)
            continue;
        importSample(texts, events.isLap, events.isStart && paused);
        if (events.isStart)
            paused = false;
        else if (events.isStop)
            paused = true;
    }
    // The closing lap runs from the last lap end to the header totals; e.g. with laps ending at
    // 600 s and a total of 900 s it lasts 300 s.
    if (withEvents)
        addLap(m_data.stored().TCXTotalTimeSeconds, m_data.stored().TCXDistanceMeters);
    // A segment with lengths becomes a swimming activity instead of a track, and false keeps read
    // from adding a track.
    if (!m_swimmingLaps.isEmpty()) {
        addSwimmingActivity();
        return false;
    }
    if (m_records.empty())
        return false;
    return importMovescount2Samples(m_data, m_records, m_interval, withEvents, false);
}

void Moveslink2Reader::addSwimmingActivity()
{
    // The lengths become the laps of an activity without track data, marked as Suunto swimming.
    m_data.addTrackDataLessActivityForDate(m_startDate, {{kTarvikDataImportActivityInfoIsSuuntoSwimmingKey, true}},
                                           true, m_swimmingLaps);
}

SampleEvents Moveslink2Reader::decodeEvents(const pugi::xml_node& events)
{
    SampleEvents decoded;
    static constexpr const char* names[] = {"Pause", "Lap", "Activity", "Swimming"};
    pugi::xml_node parts[4];
    XMLImport::firstChildElements(events, names, parts);
    if (const pugi::xml_node pause = parts[0]) {
        const char* type = XMLImport::childContent(pause, "Type");
        const char* state = XMLImport::childContent(pause, "State");
        // A missing Type gives -1, so then only State decides.
        const double typeNumber = type ? XMLImport::wholeNumberOrZero(type) : -1;
        // Start is tested first: Type 31 or State "False" mean a start, Type 30 or State "True" a
        // stop. So Type 30 with State "False" counts as a start.
        if (typeNumber == 31 || (state && std::strcmp(state, "False") == 0))
            decoded.isStart = true;
        else if (typeNumber == 30 || (state && std::strcmp(state, "True") == 0))
            decoded.isStop = true;
    }
    if (parts[1])
        decodeLapEvent(parts[1], decoded);
    // Any Activity element with a Type text, whatever its value, marks an activity change.
    if (parts[2] && XMLImport::childContent(parts[2], "Type"))
        decoded.isActivityChange = true;
    if (const pugi::xml_node swimming = parts[3]) {
        if (const char* type = XMLImport::childContent(swimming, "Type")) {
            const QString lower = lowerText(type);
            // Both compare case-insensitively; any other type sets neither flag.
            decoded.isSwimmingTurn = lower == QLatin1String("turn");
            decoded.isSwimmingStrokeMarker = lower == QLatin1String("stroke");
        }
        // The style stays in m_stroke for later lengths until the segment is reset.
        if (const char* style = XMLImport::childContent(swimming, "PrevPoolLengthStyle"))
            m_stroke = QString::fromUtf8(style);
    }
    return decoded;
}

void Moveslink2Reader::decodeLapEvent(const pugi::xml_node& lap, SampleEvents& events)
{
    const char* type = XMLImport::childContent(lap, "Type");
    const char* durationText = XMLImport::childContent(lap, "Duration");
    const char* distanceText = XMLImport::childContent(lap, "Distance");
    // A lap event needs all three of Type, Duration and Distance.
    if (!type || !durationText || !distanceText)
        return;
    const QString lower = lowerText(type);
    // Distance laps are used only when the import options allow automatic laps.
    if (lower == QLatin1String("distance") && !m_data.options().importAutoLaps)
        return;
    // Interval laps of either name share one running entry.
    const QString key = lower == QLatin1String("interval") ? QStringLiteral("High Interval") : QString::fromUtf8(type);
    double duration = XMLImport::numberOrZero(durationText);
    double distance = XMLImport::numberOrZero(distanceText);
    QVariantMap& lapInfo = *m_data.stored().suuntoMovescount2LapInfo;
    // Events of one key carry increments: adding the key's last totals gives the absolute end;
    // e.g. 300 s after a stored 600 s gives 900 s.
    if (const auto found = lapInfo.constFind(key); found != lapInfo.constEnd()) {
        const QVariantMap last = found->toMap();
        duration += last.value(QStringLiteral("totalTime")).toDouble();
        distance += last.value(QStringLiteral("distance")).toDouble();
    } else if (duration == 0 && distance == 0) {
        duration = m_lastDuration;
        distance = m_lastDistance;
    }
    // Ends below 1 s, and NaN, form no lap and leave the sample unmarked.
    if (!(duration >= 1))
        return;
    lapInfo.insert(key, QVariantMap{{QStringLiteral("totalTime"), duration}, {QStringLiteral("distance"), distance}});
    addLap(duration, distance);
    events.isLap = true;
}

void Moveslink2Reader::addLap(double absoluteTime, double absoluteDistance)
{
    const auto& stored = m_data.stored();
    // The lap spans from the previous lap end to this one; negative or NaN spans are clamped to 0.
    double lapTime = absoluteTime - m_lapInfoLastAbsoluteDuration;
    double lapDistance = absoluteDistance - m_lapInfoLastAbsoluteDistance;
    if (!(lapTime >= 0))
        lapTime = 0;
    if (!(lapDistance >= 0))
        lapDistance = 0;
    QVariantMap lap{{QStringLiteral("totalTime"), lapTime}, {QStringLiteral("distance"), lapDistance}};
    if (stored.TCXTotalTimeSeconds > 0 && stored.TCXCalories > 0) {
        // Calories are shared out by time; e.g. 720 over 3600 s gives a 900 s lap 180. A share
        // that rounds below 1 is left out.
        const qint64 calories = roundedInteger(lapTime * double(stored.TCXCalories) / stored.TCXTotalTimeSeconds);
        if (calories >= 1)
            lap.insert(QStringLiteral("calories"), calories);
    }
    m_data.stored().TCXLapData.append(lap);
    // Kept as the start of the next lap.
    m_lapInfoLastAbsoluteDuration = absoluteTime;
    m_lapInfoLastAbsoluteDistance = absoluteDistance;
}

std::optional<platform::Date> Moveslink2Reader::sampleTime(const SampleTexts& sample)
{
    std::optional<platform::Date> time;
    const char* utc = sample.text(SampleTexts::UTC);
    const char* seconds = sample.text(SampleTexts::Time);
    // A UTC text identical to the header's DateTime is passed over, so such samples are placed by
    // their offset from the start.
    if (utc && !(m_dateTimeText && *m_dateTimeText == utc)) {
        const std::string_view text(utc);
        // A UTC text with a zone letter is read as UTC. One without is read as local time, but
        // only when no Time offset is present.
        if (text.back() == 'Z' || text.back() == 'z')
            time = utcDateFromText(text);
        else if (!seconds)
            time = m_zone.dateFromLocalText(text);
    }
    // The fallback is the start plus the sample's Time in seconds.
    if (!time && seconds && m_startDate)
        time = m_startDate->addingTimeInterval(XMLImport::numberOrZero(seconds));
    return time;
}

bool Moveslink2Reader::importSample(const SampleTexts& sample, bool isLap, bool isStop)
{
    const std::optional<platform::Date> time = sampleTime(sample);
    if (!time)
        return false;
    // Samples timed before the last resume point are dropped and logged.
    if (time->timeIntervalSinceReferenceDate() < m_lastStopTimestamp) {
        platform::logLine(QStringLiteral("Suunto Movescount: Ignoring non-continous point after stop with timestamp %1")
                              .arg(GPSTimeStamp(*time)));
        return false;
    }
    SampleRecord record;
    record.time = *time;
    const auto latitude = sample.number(SampleTexts::Latitude);
    const auto longitude = sample.number(SampleTexts::Longitude);
    if (latitude && longitude) {
        record.hasPosition = true;
        // The file holds coordinates in radians and they are converted to degrees; e.g. 1.0 gives
        // about 57.2958.
        record.latitude = *latitude * 180 / std::numbers::pi;
        record.longitude = *longitude * 180 / std::numbers::pi;
    }
    record.gpsAltitude = sample.number(SampleTexts::GPSAltitude);
    record.pressureAltitude = sample.number(SampleTexts::Altitude);
    // The distance is remembered with the sample's Time for lap events without values of their
    // own.
    if (const auto distance = sample.number(SampleTexts::Distance)) {
        record.distance = *distance;
        m_lastDistance = *distance;
        m_lastDuration = sample.number(SampleTexts::Time).value_or(0);
    }
    record.speed = sample.number(SampleTexts::Speed);
    // Cadence and heart rate are per second and become per minute; e.g. 1.5 gives 90. Bike cadence
    // is preferred over plain cadence.
    if (const auto cadence = sample.number(SampleTexts::BikeCadence))
        record.cadence = roundedInteger(*cadence * 60);
    else if (const auto cadence = sample.number(SampleTexts::Cadence))
        record.cadence = roundedInteger(*cadence * 60);
    if (const auto heartrate = sample.number(SampleTexts::HR)) {
        record.heartrate = roundedInteger(*heartrate * 60);
        m_hasHeartrate = true;
    }
    // From kelvin to degrees Celsius; e.g. 293.15 gives 20.
    if (const auto kelvin = sample.number(SampleTexts::Temperature))
        record.temperature = *kelvin - 273.15;
    if (const char* power = sample.text(SampleTexts::BikePower))
        record.power = qint64(XMLImport::wholeNumberOrZero(power));
    record.isLap = isLap;
    // Set for the sample that ends a pause; earlier-timed samples are refused from now on.
    if (isStop) {
        record.isStop = true;
        m_lastStopTimestamp = time->timeIntervalSinceReferenceDate();
    }
    m_records.push_back(record);
    return true;
}

std::optional<QVariantMap> Moveslink2Reader::swimmingLengthLap(const SampleTexts& sample)
{
    std::optional<platform::Date> timestamp;
    const auto time = sample.number(SampleTexts::Time);
    // Unlike sampleTime, a present UTC text is always read as UTC here, and start plus Time is
    // used only without one.
    if (const char* utc = sample.text(SampleTexts::UTC))
        timestamp = utcDateFromText(utc);
    else if (time && m_startDate)
        timestamp = m_startDate->addingTimeInterval(*time);
    std::optional<double> lengthTime;
    if (time) {
        // A length's time is the Time since the previous length; e.g. Times of 40 and 82 give 42
        // for the second.
        lengthTime = *time - m_swimLengthTimeOffset;
        m_swimLengthTimeOffset = *time;
    }
    // Without a Distance, the length counts as one pool length.
    double lengthDistance = m_poolLength;
    if (const auto distance = sample.number(SampleTexts::Distance)) {
        lengthDistance = *distance - m_swimDistanceOffset;
        m_swimDistanceOffset = *distance;
    }
    QVariantMap lap;
    if (timestamp)
        lap.insert(QStringLiteral("timestamp"), QVariant::fromValue(*timestamp));
    // A negative time is left out.
    if (lengthTime && *lengthTime >= 0)
        lap.insert(QStringLiteral("totalTime"), *lengthTime);
    // Only a length with a distance is marked as active exercise.
    if (lengthDistance >= 0) {
        lap.insert(QStringLiteral("distance"), lengthDistance);
        lap.insert(QStringLiteral("isActiveExercise"), true);
    }
    if (const auto name = swimStrokeName(m_stroke))
        lap.insert(QStringLiteral("exerciseDescription"), *name);
    return lap.isEmpty() ? std::nullopt : std::optional(lap);
}

// ---- the older lap list ----

struct LapEntry {
    // Present only when the lap has a duration or a distance.
    std::optional<QVariantMap> record;
    std::optional<double> time;
    // The lap's duration, or 0 without one, for the cumulative splits.
    double splitTime = 0;
    bool isStop = false;
    bool isStart = false;
};

LapEntry lapEntry(const pugi::xml_node& lap)
{
    LapEntry entry;
    if (const char* type = XMLImport::childContent(lap, "Type")) {
        const QString lower = lowerText(type);
        // Compared in lower case; a missing Type leaves both flags false.
        entry.isStop = lower == QLatin1String("stop lap");
        entry.isStart = lower == QLatin1String("start lap");
    }
    const auto duration = numberOf(XMLImport::childContent(lap, "Duration"));
    const auto distance = numberOf(XMLImport::childContent(lap, "Distance"));
    if (duration || distance) {
        entry.record = QVariantMap();
        if (duration)
            entry.record->insert(QStringLiteral("totalTime"), *duration);
        if (distance)
            entry.record->insert(QStringLiteral("distance"), *distance);
    }
    entry.time = numberOf(XMLImport::childContent(lap, "Time"));
    entry.splitTime = duration.value_or(0);
    return entry;
}

// Several laps as one: their durations and distances summed, each kept when above 0.
std::optional<QVariantMap> buildLapDataFromAccumulatedLapsAndStops(const QList<QVariantMap>& laps)
{
    // A single lap is returned unchanged, zero values included.
    if (laps.size() == 1)
        return laps.first();
    double totalTime = 0;
    double distance = 0;
    for (const QVariantMap& lap : laps) {
        totalTime += lap.value(QStringLiteral("totalTime")).toDouble();
        distance += lap.value(QStringLiteral("distance")).toDouble();
    }
    QVariantMap merged;
    if (totalTime > 0)
        merged.insert(QStringLiteral("totalTime"), totalTime);
    if (distance > 0)
        merged.insert(QStringLiteral("distance"), distance);
    // Merged values are kept only when positive, so laps with no positive total give none; an
    // empty list also gives none.
    return merged.isEmpty() ? std::nullopt : std::optional(merged);
}

QVariantList Moveslink2Reader::importLaps(const pugi::xml_node& laps)
{
    const pugi::xml_node first = XMLImport::childElement(laps, "Lap");
    if (!first)
        return {};
    // The form is chosen by whether the first Lap has a Time child.
    return XMLImport::childElement(first, "Time") ? importNewFormLaps(first) : importOldFormLaps(first);
}

// The next element sibling, and whether the list goes on with another "Lap".
pugi::xml_node nextElement(const pugi::xml_node& node)
{
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

QVariantList Moveslink2Reader::importNewFormLaps(const pugi::xml_node& first)
{
    auto& stored = m_data.stored();
    // What the laps do not cover of the header totals ends up in a final lap.
    double remainingTime = stored.TCXTotalTimeSeconds;
    double remainingDistance = stored.TCXDistanceMeters;
    QVariantList splits;
    for (pugi::xml_node lap = first; lap && hasName(lap, "Lap"); lap = nextElement(lap)) {
        const LapEntry entry = lapEntry(lap);
        // An entry without duration and distance is no lap and ends none.
        if (entry.isStart || entry.isStop || !entry.record)
            continue;
        stored.TCXLapData.append(*entry.record);
        remainingTime -= entry.record->value(QStringLiteral("totalTime")).toDouble();
        remainingDistance -= entry.record->value(QStringLiteral("distance")).toDouble();
        // Splits are the laps' own Time values, taken as they are.
        if (entry.time)
            splits.append(*entry.time);
    }
    // E.g. a total of 1000 s with laps of 400 s and 400 s adds a final lap of 200 s.
    if (remainingTime > 0 && remainingDistance >= 0)
        stored.TCXLapData.append(QVariantMap{{QStringLiteral("distance"), remainingDistance},
                                             {QStringLiteral("totalTime"), remainingTime}});
    return splits;
}

QVariantList Moveslink2Reader::importOldFormLaps(const pugi::xml_node& first)
{
    auto& stored = m_data.stored();
    QList<QVariantMap> accumulated;
    double splitSum = 0;
    QVariantList splits;
    bool lastWasStop = false;
    pugi::xml_node lap = first;
    for (; lap && hasName(lap, "Lap"); lap = nextElement(lap)) {
        const LapEntry entry = lapEntry(lap);
        // Stop laps are collected and merged into the next lap that is not a stop; e.g. a 100 s
        // stop and a 200 s lap form one lap of 300 s.
        if (entry.record)
            accumulated.append(*entry.record);
        lastWasStop = entry.isStop;
        // A stop lap closes no lap and adds no split.
        if (entry.isStop)
            continue;
        if (const auto merged = buildLapDataFromAccumulatedLapsAndStops(accumulated))
            stored.TCXLapData.append(*merged);
        accumulated.clear();
        // Only the closing lap's own duration is added to the splits; in the example above the
        // split grows by 200, not 300.
        if (entry.splitTime > 0) {
            splitSum += entry.splitTime;
            splits.append(splitSum);
        }
    }
    // A stop lap that ends the whole list still counts.
    if (!lap && lastWasStop && !splits.isEmpty() && !accumulated.isEmpty())
        if (const auto merged = buildLapDataFromAccumulatedLapsAndStops(accumulated))
            stored.TCXLapData.append(*merged);
    return splits;
}

} // namespace

// Wraps the parsed elements as pugixml nodes for one reader; read returns true in every case.
bool importSuuntoMovescount2XML(TarvikDataImport& data, const QZXMLElement& header, const QZXMLElement& samples,
                                const QZXMLElement& laps, const QZXMLElement& samplesNew, const QZXMLElement& rrData)
{
    Moveslink2Reader reader(data);
    return reader.read(pugi::xml_node(header.parsedElement()), pugi::xml_node(samples.parsedElement()),
                       pugi::xml_node(laps.parsedElement()), pugi::xml_node(samplesNew.parsedElement()),
                       pugi::xml_node(rrData.parsedElement()));
}

} // namespace SuuntoImport
