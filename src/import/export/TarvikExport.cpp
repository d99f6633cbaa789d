#include "src/import/export/TarvikExport.h"

#include "framework/common/DateParsing.h"
#include "src/core/model/ActivityTypeInfo.h"
#include "src/core/model/TrackPoint.h"

#include <QBuffer>
#include <QSaveFile>

namespace TarvikExport {

namespace {

// Lines gathered into blocks so that a large track is not written one call per line.
class LineWriter {
public:
    explicit LineWriter(QIODevice& device) : m_device(device) {}
    ~LineWriter() { flush(); }
    LineWriter& line(int indent, const QString& text)
    {
        m_buffer.append(QByteArray(indent, ' ')).append(text.toUtf8()).append('\n');
        if (m_buffer.size() >= 64 * 1024)
            flush();
        return *this;
    }
    void flush()
    {
        if (!m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    bool failed() const { return m_failed; }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

QString number(const char* format, double value)
{
    return QString::asprintf(format, value);
}

QString timeText(const TrackPoint& point)
{
    return point.timeStamp() ? GPSTimeStamp(*point.timeStamp()) : QString();
}

QString encodedLocationAndActivityType(const Activity& activity)
{
    QString text = activity.location().value_or(QString());
    if (const auto type = activity.activityType())
        text += QStringLiteral(" ---- ") + type->localizedName();
    return text;
}

void writeGPX(LineWriter& out, const QList<std::shared_ptr<Activity>>& activities)
{
    out.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
    out.line(0, QStringLiteral("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "));
    out.line(4, QStringLiteral("version=\"1.1\" "));
    out.line(4, QStringLiteral("creator=\"%1\" ").arg(escapedXMLText(kGPXCreator)));
    out.line(4, QStringLiteral("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "));
    out.line(4, QStringLiteral("xmlns:gpxdata=\"http://www.cluetrust.com/XML/GPXDATA/1/0\" "));
    out.line(4, QStringLiteral("xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                               "http://www.topografix.com/GPX/1/1/gpx.xsd http://www.cluetrust.com/XML/GPXDATA/1/0 "
                               "http://www.cluetrust.com/Schemas/gpxdata10.xsd\">"));
    for (const auto& activity : activities) {
        out.line(4, QStringLiteral("<trk>"));
        if (activity->location())
            out.line(8, QStringLiteral("<name>%1</name>").arg(escapedXMLText(encodedLocationAndActivityType(*activity))));
        if (activity->notes())
            out.line(8, QStringLiteral("<desc>%1</desc>").arg(escapedXMLText(*activity->notes())));
        out.line(8, QStringLiteral("<trkseg>"));
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            if (!point.coordinate().isValid())
                continue;
            out.line(12, QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\">")
                             .arg(number("%.8f", point.coordinate().latitude()),
                                  number("%.8f", point.coordinate().longitude())));
            if (point.coordinate().altitudeRaw() != 0)
                out.line(16, QStringLiteral("<ele>%1</ele>").arg(number("%.1f", point.coordinate().altitudeRaw())));
            out.line(16, QStringLiteral("<time>%1</time>").arg(timeText(point)));
            out.line(16, QStringLiteral("<extensions>"));
            out.line(20, QStringLiteral("<gpxdata:hr>%1</gpxdata:hr>")
                             .arg(point.isHeartrateValid() ? point.heartrate().integerValue() : 0));
            out.line(20, QStringLiteral("<gpxdata:cadence>%1</gpxdata:cadence>")
                             .arg(point.isCadenceValid() ? point.cadence().integerValue() : 0));
            out.line(16, QStringLiteral("</extensions>"));
            out.line(12, QStringLiteral("</trkpt>"));
        }
        out.line(8, QStringLiteral("</trkseg>"));
        out.line(4, QStringLiteral("</trk>"));
    }
    out.line(4, QStringLiteral("<extensions>"));
    qint64 lapIndex = 0;
    for (const auto& activity : activities)
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            if (!point.isSplitPoint())
                continue;
            out.line(8, QStringLiteral("<gpxdata:lap xmlns=\"http://www.cluetrust.com/XML/GPXDATA/1/0\">"));
            out.line(12, QStringLiteral("<index>%1</index>").arg(lapIndex++));
            out.line(12, QStringLiteral("<startTime>%1</startTime>").arg(timeText(point)));
            out.line(8, QStringLiteral("</gpxdata:lap>"));
        }
    out.line(4, QStringLiteral("</extensions>"));
    out.line(0, QStringLiteral("</gpx>"));
}

void writeText(LineWriter& out, const QList<std::shared_ptr<Activity>>& activities)
{
    out.line(0, QStringLiteral("timestamp;time;lat;lon;alt;alt_c;dist;speed;heartrate;cadence;power;temperature;"
                               "vertosci;stancetime;lrbalance;gearinfo;split;stop"));
    for (const auto& activity : activities) {
        const TrackPoint* previous = nullptr;
        for (qint64 index = 0; index < activity->countOfTrack(); ++index) {
            const TrackPoint& point = *activity->trackPointWithIndex(index);
            QStringList fields;
            fields << timeText(point);
            fields << (previous && previous->timeStamp() && point.timeStamp()
                           ? number("%.1f", point.timeStamp()->timeIntervalSinceDate(*previous->timeStamp()))
                           : QString());
            const GeoCoordinate& place = point.coordinate();
            const bool valid = place.isValid();
            fields << (valid ? number("%.6f", place.latitude()) : QString())
                   << (valid ? number("%.6f", place.longitude()) : QString());
            const bool altitude = place.altitudeRaw() != 0;
            fields << (altitude ? number("%.2f", place.altitudeRaw()) : QString())
                   << (altitude ? number("%.2f", place.altitude()) : QString());
            fields << (point.isDistanceValid() ? number("%.1f", point.distance().doubleValue()) : QString());
            fields << (point.isSpeedValid() ? number("%.1f", point.speed().doubleValue()) : QString());
            fields << (point.isHeartrateValid() ? QString::number(point.heartrate().integerValue()) : QString());
            fields << (point.isCadenceValid() ? QString::number(point.cadence().integerValue()) : QString());
            fields << (point.isPowerValid() ? QString::number(point.power().integerValue()) : QString());
            fields << (point.isTemperatureValid() ? number("%.1f", point.temperature().doubleValue()) : QString());
            fields << (point.isVerticalOscillationValid()
                           ? number("%.0f", point.value(TrackPoint::Channel::VerticalOscillation).doubleValue() * 1000)
                           : QString());
            fields << (point.isStanceTimeValid()
                           ? number("%.0f", point.value(TrackPoint::Channel::StanceTime).doubleValue() * 1000)
                           : QString());
            fields << (point.isLeftRightBalanceValid()
                           ? QString::number(point.value(TrackPoint::Channel::LeftRightBalance).integerValue() - 50)
                           : QString());
            fields << (point.isGearInfoValid() ? QStringLiteral("%1-%2-%3-%4")
                                                     .arg(point.gearInfoFrontNumber())
                                                     .arg(point.gearInfoFrontToothCount())
                                                     .arg(point.gearInfoRearNumber())
                                                     .arg(point.gearInfoRearToothCount())
                                               : QString());
            fields << (point.isSplitPoint() ? QStringLiteral("1") : QString());
            fields << (point.isForcedStop() ? QStringLiteral("1") : QString());
            out.line(0, fields.join(QLatin1Char(';')));
            previous = &point;
        }
    }
}

bool write(QIODevice& device, const QList<std::shared_ptr<Activity>>& activities, int format)
{
    LineWriter out(device);
    if (format == FormatGPX)
        writeGPX(out, activities);
    else if (format == FormatText)
        writeText(out, activities);
    else
        return false;
    out.flush();
    return !out.failed();
}

} // namespace

QString escapedXMLText(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

QByteArray exportedBytes(const QList<std::shared_ptr<Activity>>& activities, int format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, activities, format);
    return bytes;
}

std::optional<QString> exportActivities(const QList<std::shared_ptr<Activity>>& activities, const QString& path,
                                        int format)
{
    QSaveFile file(path);
    // Unbuffered, so that a late write failure is seen before the target is replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return kExportWriteFailed;
    if (!write(file, activities, format)) {
        file.cancelWriting();
        return kExportWriteFailed;
    }
    if (!file.commit())
        return kExportWriteFailed;
    return std::nullopt;
}

} // namespace TarvikExport
