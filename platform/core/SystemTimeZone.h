#pragma once

#include <QByteArray>
#include <QTimeZone>

namespace platform {

// The system's time zone. Qt looks it up in the file system at every call, and calendars and
// formatted texts ask for it per drawn cell: a zone set through TZ is noticed at once, a change
// of the system's own zone within a second.
QByteArray systemTimeZoneIdSeenLately();
QTimeZone systemTimeZoneSeenLately();

} // namespace platform
