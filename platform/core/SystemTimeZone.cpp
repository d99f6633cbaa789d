/*
 * Caches, per thread, the system zone id and the QTimeZone built from it, so repeated calls skip
 * Qt's lookup. The id is read again when TZ appears, disappears or changes, or, without TZ, after
 * more than a second. The zone object is rebuilt only when that id differs or the cached zone is
 * invalid.
 */
#include "platform/core/SystemTimeZone.h"

#include <chrono>

namespace platform {

QByteArray systemTimeZoneIdSeenLately()
{
    struct Seen {
        bool valid = false;
        bool hadVariable = false;
        QByteArray variable;
        QByteArray zone;
        std::chrono::steady_clock::time_point read;
    };
    thread_local Seen seen;
    const bool hasVariable = qEnvironmentVariableIsSet("TZ");
    const QByteArray variable = hasVariable ? qgetenv("TZ") : QByteArray();
    const auto now = std::chrono::steady_clock::now();
    // A thread's first call always reads, since valid starts false; with TZ set, time alone never
    // forces a new read.
    if (!seen.valid || seen.hadVariable != hasVariable || seen.variable != variable
        || (!hasVariable && now - seen.read > std::chrono::seconds(1)))
        seen = {true, hasVariable, variable, QTimeZone::systemTimeZoneId(), now};
    return seen.zone;
}

QTimeZone systemTimeZoneSeenLately()
{
    struct Made {
        QByteArray id;
        QTimeZone zone;
    };
    thread_local Made made;
    const QByteArray id = systemTimeZoneIdSeenLately();
    if (made.id != id || !made.zone.isValid())
        made = {id, QTimeZone::systemTimeZone()};
    return made.zone;
}

} // namespace platform
