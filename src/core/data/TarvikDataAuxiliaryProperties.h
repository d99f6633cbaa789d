#pragma once

#include "src/core/library/PlainKeyedDecoding.h"

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QStringList>
#include <mutex>
#include <optional>

// Keys of the HealthKit download state; their texts equal their names.
inline const QString kTarvikAuxiliaryPropertiesHealthKitDownloadStateAnchorDataKey =
    QStringLiteral("kTarvikAuxiliaryPropertiesHealthKitDownloadStateAnchorDataKey");
inline const QString kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey =
    QStringLiteral("kTarvikAuxiliaryPropertiesHealthKitDownloadStatePendingWorkoutIdsKey");
inline const QString kTarvikAuxiliaryPropertiesHealthKitDownloadStateLatestLogDateKey =
    QStringLiteral("kTarvikAuxiliaryPropertiesHealthKitDownloadStateLatestLogDateKey");

// (key, Key) in archive order.
#define TARVIK_AUXILIARY_DOWNLOAD_STATES(X)                                                                   \
    X(runKeeperDownloadState, RunKeeperDownloadState)                                                         \
    X(garminConnectDownloadState, GarminConnectDownloadState)                                                 \
    X(suuntoMovescountDownloadState, SuuntoMovescountDownloadState)                                           \
    X(stravaDownloadState, StravaDownloadState)                                                               \
    X(mapMyFitnessDownloadState, MapMyFitnessDownloadState)                                                   \
    X(healthKitDownloadState, HealthKitDownloadState)                                                         \
    X(suuntoAppDownloadState, SuuntoAppDownloadState)                                                         \
    X(polarDownloadState, PolarDownloadState)

// Per online service, the download state its access controller continues from; stored in
// the document's "core" archive. Each state is a dictionary (nil when absent) that this
// object keeps as it was given; the services own its contents. Every state is replaced as
// a whole, under a lock, since download threads read them.
class TarvikDataAuxiliaryProperties : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<TarvikDataAuxiliaryProperties>;

    TarvikDataAuxiliaryProperties() = default;

#define TARVIK_AUXILIARY_ACCESSORS(key, Key)                                                                  \
    platform::CodedValue key() const { return state(m_##key); }                                               \
    void set##Key(const platform::CodedValue& value) { setState(m_##key, value, QStringLiteral(#key)); }
    TARVIK_AUXILIARY_DOWNLOAD_STATES(TARVIK_AUXILIARY_ACCESSORS)
#undef TARVIK_AUXILIARY_ACCESSORS

    // HealthKit bookkeeping: new pending workouts with the anchor (nil removes it), one
    // workout done (nothing stored when it was not pending), the latest log date (none removes it).
    void updateHealthKitDownloadStateWithNewWorkoutIds(const QStringList& workoutIds,
                                                       const std::optional<QByteArray>& anchorData);
    void removeWorkoutIdFromHealthKitDownloadState(const QString& workoutId);
    void updateHealthKitDownloadStateWithLatestLogDate(std::optional<platform::Date> date);

    // Archive class "TarvikDataAuxiliaryProperties"; a state holding a class outside its
    // admitted list fails the decode.
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TarvikDataAuxiliaryProperties"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    platform::CodedValue state(const platform::CodedValue& field) const;
    void setState(platform::CodedValue& field, const platform::CodedValue& value, const QString& key);

    mutable std::mutex m_lock;
#define TARVIK_AUXILIARY_FIELD(key, Key) platform::CodedValue m_##key;
    TARVIK_AUXILIARY_DOWNLOAD_STATES(TARVIK_AUXILIARY_FIELD)
#undef TARVIK_AUXILIARY_FIELD
};
