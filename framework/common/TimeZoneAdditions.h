#pragma once

#include <QTimeZone>

// The named zone whose current offset is nearest to `offset` seconds on the same
// side of GMT (0 counts as east); the first listed wins a tie. Invalid when none is.
QTimeZone bestTimeZoneWithOffset(double offset);
