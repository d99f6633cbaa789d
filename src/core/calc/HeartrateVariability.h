#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class Activity;

// Beat-to-beat (RR) intervals: 16-bit unsigned little-endian milliseconds, one per beat,
// stored gzip-compressed with the activity.

// Appends the low 16 bits of the value.
void appendRRValue(qint64 milliseconds, QByteArray& data);
// The numbers of a text separated by single spaces; empty when it holds at most one part.
QByteArray rrDataFromNumbersInSource(const QString& source);
// One heart rate per second (20–200 bpm, else −1); none for empty data.
std::optional<QList<qint64>> heartRateTrackWithRRData(const QByteArray& data);

// The standard deviation of the beat rates of the activity's RR data, beats of at most
// 1,000 ms; none without data, when the data do not inflate or when there is no spread.
std::optional<double> heartrateVariabilityFromCompressedRRData(const Activity& activity);
// Stores it as "heartrateVariability".
void calculateHeartrateVariability(Activity& activity);
