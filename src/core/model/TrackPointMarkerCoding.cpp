/*
 * Writes and reads a marker in a keyed archive: the index as an integer, the title as an optional
 * object, and each switch as a bool under its switchKey name. registerCoding ties the archive
 * class name to decode, and the registration runs only once however often registerCoding is
 * called.
 */
#include "src/core/model/ModelDecoding.h"
#include "src/core/model/TrackPointMarker.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <mutex>

namespace {

const QString kIndexKey = QStringLiteral("index");
const QString kTitleKey = QStringLiteral("title");

} // namespace

void TrackPointMarker::registerCoding()
{
    static std::once_flag once;
    // call_once keeps repeated or concurrent calls from registering the class twice.
    std::call_once(once, [] {
        platform::registerCodingClass<TrackPointMarker>(QStringLiteral("TrackPointMarker"),
                                                        platform::ArchiveClass::Object, &TrackPointMarker::decode);
    });
}

void TrackPointMarker::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeInteger(m_index, kIndexKey);
    coder.encodeObject(codedOptional(m_title), kTitleKey);
    for (int which = 0; which < kSwitchCount; ++which)
        coder.encodeBool(switchValue(Switch(which)), switchKey(Switch(which)));
}

// A missing switch reads as NO, also where a new marker would say YES.
platform::Ref<TrackPointMarker> TrackPointMarker::decode(platform::KeyedUnarchiver& coder)
{
    auto marker = std::make_shared<TrackPointMarker>(coder.decodeInteger(kIndexKey));
    marker->m_title = decodeOptionalString(coder, kTitleKey);
    // Clears the constructor's defaults; the loop then sets all thirteen bits from the archive,
    // each through the notifying setter.
    marker->m_switches = 0;
    for (int which = 0; which < kSwitchCount; ++which)
        marker->setSwitchValue(Switch(which), coder.decodeBool(switchKey(Switch(which))));
    return marker;
}
