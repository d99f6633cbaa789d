/*
 * Builds the slot tables for each message the decoder reads, once, in a function-local static, and
 * maps a global message number to one of them. makeProfile gives slots in listing order, so each
 * initializer list must follow the order of the matching Slot enum in FitProfile.h. It also
 * records each slot's invalid value, the reverse map from field number to slot, and where the
 * timestamp lands. The decoder consults slotOfField while compiling a definition, and FitMessage
 * compares values against invalid.
 */
#include "src/import/fit/protocol/FitProfile.h"

#include "src/import/fit/protocol/FitBaseType.h"

#include <initializer_list>

namespace fit {

namespace {

using K = FitSlotKind;

// The list may hold at most kMaxSlots fields; lap uses all 18. Field numbers must be distinct,
// because a repeated number would point slotOfField at the later slot only.
FitMessageProfile makeProfile(std::uint16_t globalNumber, std::initializer_list<FitProfileField> fields)
{
    FitMessageProfile profile;
    profile.globalNumber = globalNumber;
    // Field numbers that are never listed keep kNoSlot, which the decoder reads as "skip this
    // field".
    profile.slotOfField.fill(kNoSlot);
    std::uint8_t slot = 0;
    for (const FitProfileField& field : fields) {
        profile.fields[slot] = field;
        // A Bytes3 slot holds three raw bytes packed into 24 bits, so its "none" is all three
        // bytes set rather than the base type's invalid value.
        profile.invalid[slot] = field.kind == K::Bytes3 ? 0xFFFFFF : fitBaseType(field.baseType)->invalid;
        profile.slotOfField[field.fieldNumber] = slot;
        // Only profiles that list field 253 get a timestampSlot. fileId, session and hrv keep
        // kNoSlot, so compressed times are never written into them.
        if (field.fieldNumber == kTimestampFieldNumber)
            profile.timestampSlot = slot;
        ++slot;
    }
    profile.slotCount = slot;
    return profile;
}

// Members are built in declaration order when profiles() first runs. Each one is a full
// FitMessageProfile, including a 256-byte slot map.
struct Profiles {
    FitMessageProfile fileId = makeProfile(mesg::FileId, {{0, base::Enum}});
    FitMessageProfile session = makeProfile(mesg::Session, {
        {2, base::Uint32}, {5, base::Enum}, {6, base::Enum}, {8, base::Uint32}, {9, base::Uint32},
        {11, base::Uint16}});
    FitMessageProfile lap = makeProfile(mesg::Lap, {
        {253, base::Uint32}, {2, base::Uint32}, {7, base::Uint32}, {8, base::Uint32}, {9, base::Uint32},
        {11, base::Uint16}, {13, base::Uint16}, {14, base::Uint16}, {15, base::Uint8}, {16, base::Uint8},
        {17, base::Uint8}, {18, base::Uint8}, {19, base::Uint16}, {20, base::Uint16}, {21, base::Uint16},
        {22, base::Uint16}, {24, base::Enum}, {38, base::Enum}});
    // Field 8 is taken as three raw bytes (Bytes3) into the CompressedSpeedDistance slot, not as a
    // number of its base type.
    FitMessageProfile record = makeProfile(mesg::Record, {
        {253, base::Uint32}, {0, base::Sint32}, {1, base::Sint32}, {2, base::Uint16}, {3, base::Uint8},
        {4, base::Uint8}, {5, base::Uint32}, {6, base::Uint16}, {7, base::Uint16},
        {8, base::Byte, K::Bytes3}, {13, base::Sint8}, {30, base::Uint8}, {39, base::Uint16},
        {41, base::Uint16}, {73, base::Uint32}, {78, base::Uint32}});
    FitMessageProfile event = makeProfile(mesg::Event, {
        {253, base::Uint32}, {0, base::Enum}, {1, base::Enum}, {2, base::Uint16}, {3, base::Uint32}});
    FitMessageProfile weightScale = makeProfile(mesg::WeightScale, {
        {253, base::Uint32}, {0, base::Uint16}, {1, base::Uint16}, {2, base::Uint16}, {3, base::Uint16},
        {4, base::Uint16}, {5, base::Uint16}, {7, base::Uint16}, {8, base::Uint8}, {9, base::Uint16},
        {10, base::Uint8}, {11, base::Uint8}});
    FitMessageProfile activity = makeProfile(mesg::Activity, {{253, base::Uint32}});
    FitMessageProfile bloodPressure = makeProfile(mesg::BloodPressure, {
        {253, base::Uint32}, {0, base::Uint16}, {1, base::Uint16}, {6, base::Uint8}, {7, base::Enum}});
    // The single hrv field is an array. The decoder puts its elements in FitMessage::array and the
    // first of them in the slot.
    FitMessageProfile hrv = makeProfile(mesg::Hrv, {{0, base::Uint16, K::Array}});
    FitMessageProfile length = makeProfile(mesg::Length, {
        {253, base::Uint32}, {2, base::Uint32}, {4, base::Uint32}, {5, base::Uint16}, {6, base::Uint16},
        {7, base::Enum}, {9, base::Uint8}, {11, base::Uint16}, {12, base::Enum}});
};

const Profiles& profiles()
{
    // A function-local static is initialized on first use, and C++ makes that initialization
    // thread-safe.
    static const Profiles instance;
    return instance;
}

} // namespace

// The returned pointers refer to the static and stay valid for the program's lifetime. Numbers in
// mesg without a profile here, such as DeviceInfo, give null, and the decoder only steps over
// those messages.
const FitMessageProfile* fitMessageProfile(std::uint16_t globalNumber)
{
    const Profiles& p = profiles();
    switch (globalNumber) {
    case mesg::FileId: return &p.fileId;
    case mesg::Session: return &p.session;
    case mesg::Lap: return &p.lap;
    case mesg::Record: return &p.record;
    case mesg::Event: return &p.event;
    case mesg::WeightScale: return &p.weightScale;
    case mesg::Activity: return &p.activity;
    case mesg::BloodPressure: return &p.bloodPressure;
    case mesg::Hrv: return &p.hrv;
    case mesg::Length: return &p.length;
    default: return nullptr;
    }
}

} // namespace fit
