#pragma once

#include "src/import/TarvikDataImport.h"

// First point time (seconds since 2001) of the test tracks that tests write.
constexpr double kTestTrackStart = 700000000;

// A test track of `points` points 10 s apart from `start`: the latitude tells the track (by its
// start) and the point; with heart rates each point carries 100 + its index.
inline QByteArray testTrackText(double start, int points, bool withHeartRates, const char* tail = "END")
{
    QByteArray text = "TESTTRACK\n";
    for (int index = 0; index < points; ++index) {
        text += QByteArray::number(start + index * 10, 'f', 0) + "," +
                QByteArray::number(10 + (start - kTestTrackStart) / 1e5 + index * 0.001, 'f', 6) + ",8";
        if (withHeartRates)
            text += "," + QByteArray::number(100 + index);
        text += "\n";
    }
    return text + tail + "\n";
}

// A trivial text format the tests plug into the dispatch:
//   "TESTTRACK" on the first line, then per activity any number of "<seconds since 2001>,<lat>,<lon>[,<hr>]"
//   lines and an "END" line that finishes it; "FAIL" makes the reader answer no where it stands.
inline bool readTestTrackLines(TarvikDataImport& data, const QStringList& lines, const std::optional<QUrl>&)
{
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String("TESTTRACK"))
        return false;
    bool any = false;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("FAIL"))
            return false;
        if (line == QLatin1String("END")) {
            data.stored().TCXCalories = 100;
            data.addImportedActivityWithSplits({}, {}, {});
            any = true;
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3)
            return false;
        TrackPointNumber heartrate = fields.size() > 3 ? TrackPointNumber(fields[3].toLongLong()) : TrackPointNumber();
        data.importTrackPointWithTimestamp(platform::Date(fields[0].toDouble()), 0, fields[1].toDouble(),
                                           fields[2].toDouble(), 0, {}, {}, {}, heartrate, {}, {}, false, false);
    }
    return any;
}

inline ImportReaders testReaders()
{
    ImportReaders readers;
    readers.csv = readTestTrackLines;
    return readers;
}
