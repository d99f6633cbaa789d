#pragma once

#include "src/core/library/AthleteLogNumber.h"

#include "platform/archive/Coding.h"
#include "platform/core/Comparison.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/graphics/Image.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <optional>

// The optional measures of a log entry in their order; (name, Name). Whole-number
// measures (heart rates, VO2max, metabolic rates and age, physique rating) are whole
// wherever this system computes them, but every measure keeps the kind it was given.
#define TARVIK_ATHLETE_LOG_MEASURES(X)                                                                         \
    X(weight, Weight)                                                                                          \
    X(restingHeartrate, RestingHeartrate)                                                                      \
    X(maximumHeartrate, MaximumHeartrate)                                                                      \
    X(VO2max, VO2max)                                                                                          \
    X(bodyFatMass, BodyFatMass)                                                                                \
    X(bodyFatPercent, BodyFatPercent)                                                                          \
    X(totalBodyWater, TotalBodyWater)                                                                          \
    X(basalMetabolicRate, BasalMetabolicRate)                                                                  \
    X(activeMetabolicRate, ActiveMetabolicRate)                                                                \
    X(metabolicAge, MetabolicAge)                                                                              \
    X(boneMass, BoneMass)                                                                                      \
    X(muscleMass, MuscleMass)                                                                                  \
    X(visceralFatMass, VisceralFatMass)                                                                        \
    X(physiqueRating, PhysiqueRating)                                                                          \
    X(visceralFatRating, VisceralFatRating)                                                                    \
    X(skinfold, Skinfold)                                                                                      \
    X(bloodPressureSystolic, BloodPressureSystolic)                                                            \
    X(bloodPressureDiastolic, BloodPressureDiastolic)                                                          \
    X(sleepHours, SleepHours)                                                                                  \
    X(sleepQuality, SleepQuality)                                                                              \
    X(mood, Mood)                                                                                              \
    X(calorieIntake, CalorieIntake)                                                                            \
    X(recoveryHeartrate, RecoveryHeartrate)                                                                    \
    X(lactateThresholdPace, LactateThresholdPace)                                                              \
    X(lactateThresholdPower, LactateThresholdPower)                                                            \
    X(lactateThresholdTrimp, LactateThresholdTrimp)                                                            \
    X(lactateThresholdSwimPace, LactateThresholdSwimPace)                                                      \
    X(cholesterolLowDensity, CholesterolLowDensity)                                                            \
    X(cholesterolHighDensity, CholesterolHighDensity)                                                          \
    X(cholesterolTriglyceride, CholesterolTriglyceride)                                                        \
    X(bloodSugarFastening, BloodSugarFastening)                                                                \
    X(bloodSugarTolerance, BloodSugarTolerance)                                                                \
    X(hemoglobinA1c, HemoglobinA1c)                                                                            \
    X(boneDensity, BoneDensity)

enum class AthleteMeasure : int {
#define TARVIK_MEASURE_ENUM(name, Name) Name,
    TARVIK_ATHLETE_LOG_MEASURES(TARVIK_MEASURE_ENUM)
#undef TARVIK_MEASURE_ENUM
};
inline constexpr int kAthleteMeasureCount = int(AthleteMeasure::BoneDensity) + 1;
// The body measures end here; the thresholds and blood values follow.
inline constexpr int kAthleteBodyMeasureCount = int(AthleteMeasure::RecoveryHeartrate) + 1;

// One dated entry of the athlete log: a moment, any of 34 optional measures, three
// health flags, a note on them, free notes and a picture. The athlete keeps the log and
// observes every entry to record undo. Entries are the same only when they are the
// same object. Main thread while in a document's log; scratch copies anywhere.
class TarvikAthleteWeightHistoryItem : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikAthleteWeightHistoryItem>;
    using List = QList<Ref>;

    // Bits of `flags`; 1 is not used.
    enum Flag : quint64 { InjuredFlag = 2, SickFlag = 4, PainFlag = 8 };

    // Dated now, no values.
    TarvikAthleteWeightHistoryItem();
    explicit TarvikAthleteWeightHistoryItem(std::optional<platform::Date> date);
    TarvikAthleteWeightHistoryItem(std::optional<platform::Date> date, AthleteLogNumber weight,
                                   AthleteLogNumber restingHeartrate, AthleteLogNumber maximumHeartrate,
                                   AthleteLogNumber VO2max);
    // Every field and the flags; a copy is never pre-existing.
    Ref copy() const;

    const std::optional<platform::Date>& date() const { return m_date; }
    void setDate(std::optional<platform::Date> date) { setAndNotify(m_date, date, QStringLiteral("date")); }
    // Both read as `date`. Setting `dateOnly` takes the calendar day of the new date and keeps
    // the hour and minute; setting `time` keeps the day and takes the hour and minute. In the
    // user's calendar; seconds are dropped. Without a date so far, the new date is taken whole
    // (seconds dropped).
    void setDateOnly(std::optional<platform::Date> date);
    void setTime(std::optional<platform::Date> date);

    AthleteLogNumber value(AthleteMeasure measure) const { return m_measures[size_t(measure)]; }
    void setValue(AthleteMeasure measure, AthleteLogNumber value);
    static const QString& keyOfMeasure(AthleteMeasure measure);
    static std::optional<AthleteMeasure> measureForKey(const QString& key);

#define TARVIK_MEASURE_ACCESSORS(name, Name)                                                                    \
    AthleteLogNumber name() const { return value(AthleteMeasure::Name); }                                      \
    void set##Name(AthleteLogNumber value) { setValue(AthleteMeasure::Name, value); }
    TARVIK_ATHLETE_LOG_MEASURES(TARVIK_MEASURE_ACCESSORS)
#undef TARVIK_MEASURE_ACCESSORS

    // Health flags. Each flag property also announces a change of `flags`.
    quint64 flags() const { return m_flags; }
    bool injured() const { return m_flags & InjuredFlag; }
    bool sick() const { return m_flags & SickFlag; }
    bool pain() const { return m_flags & PainFlag; }
    void setInjured(bool on) { setFlag(InjuredFlag, on, QStringLiteral("injured")); }
    void setSick(bool on) { setFlag(SickFlag, on, QStringLiteral("sick")); }
    void setPain(bool on) { setFlag(PainFlag, on, QStringLiteral("pain")); }

    // Texts; empty means none.
    const QString& flagNotes() const { return m_flagNotes; }
    void setFlagNotes(const QString& text) { setAndNotify(m_flagNotes, text, QStringLiteral("flagNotes")); }
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& text) { setAndNotify(m_notes, text, QStringLiteral("notes")); }
    const QString& plainNotes() const { return m_notes; }
    const QString& thresholdSourceActivityTypeId() const { return m_thresholdSourceActivityTypeId; }
    void setThresholdSourceActivityTypeId(const QString& typeId)
    {
        setAndNotify(m_thresholdSourceActivityTypeId, typeId, QStringLiteral("thresholdSourceActivityTypeId"));
    }

    // The picture, made from the PNG cache on first use; null when there is none.
    const platform::Image& picture() const;
    // Kept scaled down to fit 1024 by 1024; the PNG cache is made again when archived.
    void setPicture(const platform::Image& image);
    const QByteArray& picturePng() const { return m_picturePng; }
    bool hasPicture() const { return !m_picture.isNull() || !m_picturePng.isEmpty(); }
    // The picture, else the placeholder image "pl_athlete".
    platform::Image pictureOrPlaceHolder() const;

    // A copy of a document entry in import scratch data, or an entry the load-time clean-up drops.
    bool isPreExisting() const { return m_isPreExisting; }
    void setIsPreExisting(bool preExisting) { m_isPreExisting = preExisting; }

    // Body composition: after an edit of `key`, the values that depend on it (weight above 0 only).
    void adjustDependendKeysForKey(const QString& key);
    // After an import: fills a missing fat percent or mass (and visceral rating or mass) from the other.
    void adjustDependendKeys();

    // The 36 keys that cloning, counting and comparing go over: the date, the measures and
    // the threshold source, in order; flags, texts and picture are not among them.
    static const QStringList& clonableKeys();
    // Takes the other's value for the key when this entry has none.
    void cloneKey(const QString& key, const TarvikAthleteWeightHistoryItem& other);
    void cloneNonNilValuesFromItem(const TarvikAthleteWeightHistoryItem& other);
    int numberOfClonableNonNilValues() const;

    // Chains on `previous` when it is not the same. Present values sort before absent ones;
    // with `treatNilAsEqual` a value here and none there counts as the same.
    platform::ComparisonResult compare(const TarvikAthleteWeightHistoryItem& other, const QString& key,
                                       platform::ComparisonResult previous, bool treatNilAsEqual) const;
    platform::ComparisonResult cleanupCompare(const TarvikAthleteWeightHistoryItem& other, bool treatNilAsEqual) const;

    // Interpolation; ratio 0 is the first, 1 the second. A value on one side only is taken.
    static AthleteLogNumber interpolateDoubleBetween(AthleteLogNumber a, AthleteLogNumber b, double ratio);
    // Computed in floating point and truncated toward zero.
    static AthleteLogNumber interpolateIntegerBetween(AthleteLogNumber a, AthleteLogNumber b, double ratio);
    // Weight, the heart rates and VO2max interpolated; the thresholds of the first entry.
    static Ref interpolatedHistoryItemWithDate(std::optional<platform::Date> date,
                                               const TarvikAthleteWeightHistoryItem& item,
                                               const TarvikAthleteWeightHistoryItem& otherItem, double ratio);

    // Text form: the 42 column keys, one line of fields, and one field.
    static const QStringList& CSVKeys();
    QString CSVLineWithKeys(const QStringList& keys, const QString& separator) const;
    static QString CSVStringFromValue(const QVariant& value, const QString& separator);

    // The 42 keys the athlete observes.
    static const QStringList& observableKeys();

    // Archive class "TarvikAthleteWeightHistoryItem".
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikAthleteWeightHistoryItem"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    void setFlag(Flag flag, bool on, const QString& key);

    std::optional<platform::Date> m_date;
    std::array<AthleteLogNumber, kAthleteMeasureCount> m_measures{};
    quint64 m_flags = 0;
    QString m_flagNotes;
    QString m_notes;
    QString m_thresholdSourceActivityTypeId;
    mutable platform::Image m_picture;
    // Archiving fills it; a const operation.
    mutable QByteArray m_picturePng;
    bool m_isPreExisting = false;
};
