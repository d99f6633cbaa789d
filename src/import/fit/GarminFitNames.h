#pragma once

#include <QString>

// Names of values of FIT enumerations as upper-case constants, for log lines only; decoding
// never uses them. An unlisted value gives "**unknown FIT_… **".
QString fitConvertReturnName(qint64 value);
QString fitEventName(qint64 value);
QString fitEventTypeName(qint64 value);
QString fitManufacturerName(qint64 value);
QString fitGarminProductName(qint64 value);
QString fitAntplusDeviceTypeName(qint64 value);
QString fitFileName(qint64 value);
QString fitSportName(qint64 value);
QString fitSwimStrokeName(qint64 value);
