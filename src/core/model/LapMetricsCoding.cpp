/*
 * Archives a lap through a keyed archiver and rebuilds it in decode. archivedNumbers pairs archive
 * keys with member pointers, so encode and decode walk the same table. Encode writes the three
 * indexes, then each tabled number, then the exercise description and unit count. Decode reads the
 * same keys but leaves the activity null, and the owner must restore it with setActivity.
 * registerCoding maps the class name to decode.
 */
#include "src/core/model/LapMetrics.h"
#include "src/core/model/ModelDecoding.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace {

// These strings are the archive format that encode and decode share. Renaming one makes that field
// unreadable in existing archives.
const QString kStartIndexKey = QStringLiteral("trackStartIndex");
const QString kEndIndexKey = QStringLiteral("trackEndIndex");
const QString kLapNumberKey = QStringLiteral("lapNumber");
const QString kExerciseDescriptionKey = QStringLiteral("exerciseDescription");
const QString kExerciseUnitsKey = QStringLiteral("numberOfExerciseUnits");

} // namespace

const std::vector<LapMetrics::ArchivedNumber>& LapMetrics::archivedNumbers()
{
    // The archive keys are not the property names, since most carry an "n" prefix.
    // numberOfExerciseUnits is not in this table; it has its own key.
    static const std::vector<ArchivedNumber> numbers = {
        {"naverageHeartrate", &LapMetrics::m_averageHeartrate}, {"nminHeartrate", &LapMetrics::m_minHeartrate},
        {"nmaxHeartrate", &LapMetrics::m_maxHeartrate},         {"ncalories", &LapMetrics::m_calories},
        {"naverageCadence", &LapMetrics::m_averageCadence},     {"nminCadence", &LapMetrics::m_minCadence},
        {"nmaxCadence", &LapMetrics::m_maxCadence},             {"naveragePower", &LapMetrics::m_averagePower},
        {"nminPower", &LapMetrics::m_minPower},                 {"nmaxPower", &LapMetrics::m_maxPower},
        {"totalEnergy", &LapMetrics::m_totalEnergy},            {"effectivePower", &LapMetrics::m_effectivePower},
        {"nrawDuration", &LapMetrics::m_rawDuration},           {"nduration", &LapMetrics::m_duration},
        {"nrawDistance", &LapMetrics::m_rawDistance},           {"ndistance", &LapMetrics::m_distance},
        {"nminSpeed", &LapMetrics::m_minSpeed},                 {"nmaxSpeed", &LapMetrics::m_maxSpeed},
        {"naverageSpeed", &LapMetrics::m_averageSpeed},         {"nascent", &LapMetrics::m_ascent},
        {"ndescent", &LapMetrics::m_descent},                   {"exerciseGroup", &LapMetrics::m_exerciseGroup},
        {"isActiveExercise", &LapMetrics::m_isActiveExercise},
    };
    return numbers;
}

void LapMetrics::registerCoding()
{
    static std::once_flag once;
    // call_once makes repeated or concurrent registration run the registration only once.
    std::call_once(once, [] {
        platform::registerCodingClass<LapMetrics>(QStringLiteral("LapMetrics"), platform::ArchiveClass::Object,
                                                  &LapMetrics::decode);
    });
}

// Every key is written; absent numbers as nil references.
void LapMetrics::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_trackStartIndex, kStartIndexKey);
    coder.encodeInteger(m_trackEndIndex, kEndIndexKey);
    coder.encodeInteger(m_lapNumber, kLapNumberKey);
    // this->*number.field reads the member named by the table entry. An absent value is written as
    // a nil reference, so the key is still present.
    for (const ArchivedNumber& number : archivedNumbers())
        coder.encodeObject(codedOptional(this->*number.field), QString::fromLatin1(number.key));
    coder.encodeObject(codedOptional(m_exerciseDescription), kExerciseDescriptionKey);
    coder.encodeObject(codedOptional(m_numberOfExerciseUnits), kExerciseUnitsKey);
}

platform::Ref<LapMetrics> LapMetrics::decode(platform::KeyedUnarchiver& coder)
{
    // The lap starts with no activity, so until setActivity is called its forwarding getters
    // return empty values.
    auto lap = std::make_shared<LapMetrics>(nullptr, coder.decodeInteger(kStartIndexKey),
                                            coder.decodeInteger(kEndIndexKey), coder.decodeInteger(kLapNumberKey));
    // After this loop a stored positive descent is negated: a read 120.0 becomes -120.0, while 0
    // and negative values stay as they are.
    for (const ArchivedNumber& number : archivedNumbers())
        (*lap).*number.field = decodeOptionalNumber(coder, QString::fromLatin1(number.key));
    // Descents are negative; some old archives stored them positive.
    if (lap->m_descent && *lap->m_descent > 0.0)
        lap->m_descent = -*lap->m_descent;
    lap->m_exerciseDescription = decodeOptionalString(coder, kExerciseDescriptionKey);
    // Read separately because this number is outside archivedNumbers, matching how encode wrote
    // it.
    lap->m_numberOfExerciseUnits = decodeOptionalNumber(coder, kExerciseUnitsKey);
    return lap;
}
