/*
 * Renders a finished import as one block of text that tests can compare. It writes each activity's
 * description minus the lines that differ between runs, then its lap data and import hash, and
 * then one line per track point with every channel. It ends with the import result's message
 * title, its details and the unknown-format flag.
 */
#pragma once

#include "src/core/model/Activity.h"
#include "src/import/TarvikDataImport.h"

#include <QDebug>
#include <QStringList>

namespace tarvik::test {

// Everything an import leaves behind, as text: each activity's description (without its
// random identity), its laps and every value of every point, then the result's counts.
inline QString importDump(TarvikDataImport& data)
{
    // Activities are dumped in the order the imported data lists them, so the text also captures
    // that order.
    QString text;
    for (const auto& activity : data.data().activities()) {
        const QStringList lines = activity->debugDescriptionFull().split(QLatin1Char('\n'));
        // Index 0 is the first line of the description, and it is left out.
        for (qsizetype index = 1; index < lines.size(); ++index)
            // The identity is random; the weather's date prints an address.
            if (!lines.at(index).contains(QLatin1String("uniqueId:")) && !lines.at(index).startsWith(QLatin1String("    Date:")))
                text += lines.at(index) + QLatin1Char('\n');
        // QDebug writes into text through the pointer, separating its items with spaces. It
        // flushes when this temporary is destroyed at the end of the statement. An activity with
        // no import hash prints "-".
        QDebug(&text) << activity->originalLapData() << activity->importHashFromTrack().value_or(QStringLiteral("-"))
                       << '\n';
        const TrackRef track = activity->track();
        // An activity without a track still contributes its description, laps and hash.
        if (!track)
            continue;
        for (const TrackPoint& point : *track) {
            const std::optional<platform::Date> time = point.timeStamp();
            // Doubles are printed with 'g' and 17 significant digits, enough to read back the same
            // value, so a change in the last bit shows up in the dump. A point with no time stamp
            // prints "-". The stop, forced-stop and split flags follow the letters s, f and p.
            text += QStringLiteral("%1 %2 %3 %4 %5 s%6f%7p%8")
                        .arg(time ? QString::number(time->timeIntervalSinceReferenceDate(), 'g', 17)
                                  : QStringLiteral("-"))
                        .arg(point.coordinate().latitude(), 0, 'g', 17)
                        .arg(point.coordinate().longitude(), 0, 'g', 17)
                        .arg(point.coordinate().altitude(), 0, 'g', 17)
                        .arg(point.timeStampOffset(), 0, 'g', 17)
                        .arg(point.isStop())
                        .arg(point.isForcedStop())
                        .arg(point.isSplitPoint());
            // Channels are printed in index order up to kChannelCount. An absent value prints "
            // -", and an integer-valued one gets a trailing "i", e.g. " 140i" next to " 3.1".
            for (int channel = 0; channel < TrackPoint::kChannelCount; ++channel) {
                const TrackPointNumber number = point.value(TrackPoint::Channel(channel));
                text += number ? QStringLiteral(" %1%2").arg(number.doubleValue(), 0, 'g', 17)
                                     .arg(number.isInteger() ? QStringLiteral("i") : QString())
                               : QStringLiteral(" -");
            }
            text += QLatin1Char('\n');
        }
    }
    const TarvikImportResult& result = data.importResult();
    QDebug(&text) << result.messageTitle.value_or(QStringLiteral("-")) << result.messageDetails.value_or(QStringLiteral("-"))
                   << result.dataInUnknownFormat;
    return text;
}

} // namespace tarvik::test
