#pragma once

#include <array>
#include <cstdint>

// The part of the public FIT profile that the decoder reads: for each message of interest its
// global number and the fields taken from it. A field's value lands in a slot of the message.
namespace fit {

inline constexpr std::uint16_t kMaxSlots = 18;
inline constexpr std::uint8_t kTimestampFieldNumber = 253;
inline constexpr std::uint8_t kNoSlot = 0xFF;

namespace mesg {
inline constexpr std::uint16_t FileId = 0, DeviceSettings = 2, Sport = 12, Session = 18, Lap = 19,
                               Record = 20, Event = 21, DeviceInfo = 23, WeightScale = 30,
                               Course = 31, Activity = 34, FileCreator = 49, BloodPressure = 51,
                               Monitoring = 55, Hrv = 78, Length = 101, FieldDescription = 206,
                               DeveloperDataId = 207;
} // namespace mesg

// Slots, in the order of each message's field table in FitProfile.cpp.
namespace file_id { enum Slot : std::uint8_t { Type, SlotCount }; }
namespace session {
enum Slot : std::uint8_t { StartTime, Sport, SubSport, TotalTimerTime, TotalDistance, TotalCalories, SlotCount };
}
namespace lap {
enum Slot : std::uint8_t {
    Timestamp, StartTime, TotalElapsedTime, TotalTimerTime, TotalDistance, TotalCalories, AvgSpeed,
    MaxSpeed, AvgHeartRate, MaxHeartRate, AvgCadence, MaxCadence, AvgPower, MaxPower, TotalAscent,
    TotalDescent, LapTrigger, SwimStroke, SlotCount
};
}
namespace record {
enum Slot : std::uint8_t {
    Timestamp, PositionLat, PositionLong, Altitude, HeartRate, Cadence, Distance, Speed, Power,
    CompressedSpeedDistance, Temperature, LeftRightBalance, VerticalOscillation, StanceTime,
    EnhancedSpeed, EnhancedAltitude, SlotCount
};
}
namespace event { enum Slot : std::uint8_t { Timestamp, Event, EventType, Data16, Data, SlotCount }; }
namespace weight_scale {
enum Slot : std::uint8_t {
    Timestamp, Weight, PercentFat, PercentHydration, VisceralFatMass, BoneMass, MuscleMass, BasalMet,
    PhysiqueRating, ActiveMet, MetabolicAge, VisceralFatRating, SlotCount
};
}
namespace activity { enum Slot : std::uint8_t { Timestamp, SlotCount }; }
namespace blood_pressure {
enum Slot : std::uint8_t { Timestamp, SystolicPressure, DiastolicPressure, HeartRate, HeartRateType, SlotCount };
}
namespace hrv { enum Slot : std::uint8_t { Time, SlotCount }; }
namespace length {
enum Slot : std::uint8_t {
    Timestamp, StartTime, TotalTimerTime, TotalStrokes, AvgSpeed, SwimStroke, AvgSwimmingCadence,
    TotalCalories, LengthType, SlotCount
};
}

// How a slot takes its field: one value, the 3 raw bytes of compressed_speed_distance, or an
// array of values (the hrv times).
enum class FitSlotKind : std::uint8_t { Scalar, Bytes3, Array };

struct FitProfileField {
    std::uint8_t fieldNumber;
    std::uint8_t baseType; // a number of fit::base
    FitSlotKind kind = FitSlotKind::Scalar;
};

struct FitMessageProfile {
    std::uint16_t globalNumber = 0;
    std::uint8_t slotCount = 0;
    std::uint8_t timestampSlot = kNoSlot;
    std::array<FitProfileField, kMaxSlots> fields{};
    std::array<std::uint64_t, kMaxSlots> invalid{}; // each slot's "none"
    std::array<std::uint8_t, 256> slotOfField{};   // field number -> slot, kNoSlot when not read
};

// The profile of a global message number, or null for a message the decoder skips.
const FitMessageProfile* fitMessageProfile(std::uint16_t globalNumber);

} // namespace fit
