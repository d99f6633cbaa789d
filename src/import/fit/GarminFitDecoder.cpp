/*
 * Checks FIT data and decodes it message by message. Static helpers test the trailing CRC and the
 * ".FIT" header and describe why a CRC check failed. decodeData resets the shared stream decoder,
 * feeds it the whole buffer and passes each message to a per-message handler through `dispatch`
 * until the stream ends or fails. It also keeps the data size so that `recordsAheadBound` can
 * estimate the records still to come. The remaining static functions map raw FIT values (dates,
 * file types, sports, strokes, balance) to the values the delegate uses.
 */
#include "src/import/fit/GarminFitDecoder.h"

#include "src/import/fit/protocol/FitCrc.h"

#include "platform/core/Localization.h"
#include "platform/core/Log.h"

namespace {

// Seconds from 1970-01-01 to the FIT epoch, 1989-12-31 00:00 UTC.
constexpr double kFitEpochUnixTime = 631065600.0;

// The QByteArray buffer is viewed as unsigned bytes without copying. The pointer is valid only as
// long as `data` is.
const std::uint8_t* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const std::uint8_t*>(data.constData());
}

} // namespace

GarminFitDecoder::GarminFitDecoder() = default;

bool GarminFitDecoder::isValidFitData(const QByteArray& data)
{
    // The whole check is left to fit::fitFileCrcMatches over the full size.
    return fit::fitFileCrcMatches(bytesOf(data), static_cast<std::size_t>(data.size()));
}

bool GarminFitDecoder::hasFitFileHeader(const QByteArray& data)
{
    // Fewer than 12 bytes never count as a header. Otherwise bytes 8..11 must be exactly ".FIT".
    return data.size() >= 12 && QByteArrayView(data).sliced(8, 4) == QByteArrayView(".FIT");
}

QString GarminFitDecoder::invalidFitDataReason(const QByteArray& data)
{
    // Data shorter than 3 bytes cannot hold a CRC plus any content, so it is reported by size.
    if (data.size() < 3)
        return QStringLiteral("%1 bytes are too short for a FIT file").arg(data.size());
    const auto size = static_cast<std::size_t>(data.size());
    // The stored CRC is the last two bytes, low byte first. The computed one covers everything
    // before them.
    const std::uint16_t stored = static_cast<std::uint16_t>(bytesOf(data)[size - 2] | (bytesOf(data)[size - 1] << 8));
    const std::uint16_t computed = fit::fitCrc(0, bytesOf(data), size - 2);
    // When the two match, the empty string means there is nothing to report.
    if (stored == computed)
        return {};
    // Formats the value as four uppercase hex digits, so 0x1A is shown as "001A".
    const auto hex = [](std::uint16_t value) {
        return QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    };
    return QStringLiteral("file CRC stored 0x%1, computed 0x%2").arg(hex(stored), hex(computed));
}

bool GarminFitDecoder::decodeData(const QByteArray& data, bool crcChecked)
{
    // Empty data is refused before any state changes, so m_dataSize and the stream keep their
    // earlier values.
    if (data.isEmpty())
        return false;
    m_dataSize = data.size();
    // Resetting first lets one decoder decode several buffers in turn.
    m_stream.reset();
    // Passing the size tells the stream that the CRC of the whole data was already checked.
    if (crcChecked)
        m_stream.setWholeStreamCrcChecked(static_cast<std::uint64_t>(data.size()));
    m_stream.setInput(bytesOf(data), static_cast<std::size_t>(data.size()), true);
    fit::FitAnswer answer;
    // Every decoded message is dispatched in stream order. The loop ends on the first answer that
    // is not a message.
    while ((answer = m_stream.read()) == fit::FitAnswer::Message)
        dispatch(m_stream.message());
    // Only a clean end of file counts as success. Any other answer is logged with the error text.
    if (answer == fit::FitAnswer::EndOfFile)
        return true;
    platform::logLine(QStringLiteral("FIT: ") + lastErrorDescription());
    return false;
}

qint64 GarminFitDecoder::recordsAheadBound() const
{
    const fit::FitMessage& message = m_stream.message();
    // Returns 0 for a message with no size or an offset at or past the end, which also avoids
    // dividing by zero.
    if (message.byteSize == 0 || qint64(message.byteOffset) >= m_dataSize)
        return 0;
    // For example, 1000 bytes of data, a message at offset 400 and 30 bytes per record give (1000
    // - 400) / 30 = 20.
    return (m_dataSize - qint64(message.byteOffset)) / message.byteSize;
}

QString GarminFitDecoder::lastErrorDescription() const
{
    const fit::FitError& error = m_stream.error();
    const QString reason = QString::fromStdString(error.reason);
    // "truncated at byte n" names its place already.
    if (reason.contains(QStringLiteral(" byte ")))
        return reason;
    return QStringLiteral("%1 at byte %2").arg(reason).arg(error.byteOffset);
}

std::optional<platform::Date> GarminFitDecoder::timestampForFitDateTime(quint64 value)
{
    // 0xFFFFFFFF and anything larger give no date.
    if (value >= 0xFFFFFFFF)
        return std::nullopt;
    // The FIT seconds are shifted to Unix time, so a value of 0 is 1989-12-31 00:00 UTC and 86400
    // is 1990-01-01.
    return platform::Date::fromUnixTime(double(value) + kFitEpochUnixTime);
}

std::optional<platform::Date> GarminFitDecoder::localTimestampForFitDateTime(quint64 value)
{
    // Uses the same conversion as timestampForFitDateTime, with no time-zone offset applied.
    return timestampForFitDateTime(value);
}

void GarminFitDecoder::dispatch(const fit::FitMessage& message)
{
    // The protocol layer answers only the messages of its profile; the others (device settings,
    // sport, device info, course, file creator, monitoring, developer data) need nothing here.
    switch (message.globalNumber) {
    case fit::mesg::FileId: processFileId(message); break;
    case fit::mesg::Session: processSession(message); break;
    case fit::mesg::Lap: processLap(message); break;
    case fit::mesg::Record: processFitRecord(message); break;
    case fit::mesg::Event: processEvent(message); break;
    case fit::mesg::WeightScale: processWeightScale(message); break;
    case fit::mesg::Activity: processActivity(message); break;
    case fit::mesg::BloodPressure: processBloodPressure(message); break;
    case fit::mesg::Hrv: processHRVMessage(message); break;
    case fit::mesg::Length: processLength(message); break;
    default: break;
    }
}

unsigned GarminFitDecoder::fileTypeCode(quint64 fitFileType)
{
    // The mapping covers only the listed FIT file types. 255 maps to 1, and any value not listed
    // maps to 0. For example, 4 gives 5.
    switch (fitFileType) {
    case 255: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    case 7: return 8;
    case 9: return 9;
    case 10: return 10;
    case 11: return 11;
    case 14: return 12;
    case 15: return 13;
    case 32: return 14;
    case 20: return 15;
    case 28: return 16;
    default: return 0;
    }
}

int GarminFitDecoder::sportCode(quint64 fitSport)
{
    // FIT sports 0..48 are shifted by 2, so 1 gives 3. 255 gives 1, and any other value gives 0.
    if (fitSport <= 48)
        return int(fitSport) + 2;
    return fitSport == 255 ? 1 : 0;
}

int GarminFitDecoder::subSportCode(quint64 fitSubSport)
{
    // The same scheme as sportCode, with sub-sports 0..27 shifted by 2.
    if (fitSubSport <= 27)
        return int(fitSubSport) + 2;
    return fitSubSport == 255 ? 1 : 0;
}

QString GarminFitDecoder::swimStrokeName(quint64 fitSwimStroke)
{
    static const char* const kKeys[] = {"SWIM:Freestyle", "SWIM:Backstroke", "SWIM:Breaststroke",
                                        "SWIM:Butterfly", "SWIM:Drill",      "SWIM:Mixed"};
    // Values 0..5 select a localized stroke name by index, 255 gives the "none" name, and any
    // other value gives an empty string.
    if (fitSwimStroke < std::size(kKeys))
        return platform::localizedString(QString::fromLatin1(kKeys[fitSwimStroke]), QString());
    if (fitSwimStroke == 255)
        return platform::localizedString(QStringLiteral("SWIM:None"), QString());
    return {};
}

qint64 GarminFitDecoder::leftShareOfBalance(quint64 fitBalance)
{
    // 0xFF means no balance was recorded.
    if (fitBalance == 0xFF)
        return kGarminFitNoBalance;
    // The low seven bits hold the share as a percentage.
    const qint64 share = qint64(fitBalance & 0x7F);
    // With bit 7 set the share is the right leg's.
    const qint64 left = (fitBalance & 0x80) ? 100 - share : share;
    // Shares above 100 in the seven-bit field give results outside 0..100, and these are reported
    // as no balance: 0x7F gives 127 and 0xFF has already been handled.
    return left < 0 || left > 100 ? kGarminFitNoBalance : left;
}
