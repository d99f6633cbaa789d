/*
 * Decides whether a URL may be loaded over a secure or loopback connection, and turns response
 * bodies into text. decodedResponseText reads the charset parameter from Content-Type, tries Qt's
 * decoders first and falls back to ICU for names Qt lacks. Without a charset, or when neither
 * library knows the name, it decodes as UTF-8; a decoding error gives no value.
 */
#include "framework/common/WebRequest.h"

#include <QHostAddress>
#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <memory>

namespace {

// Returns the first Content-Type parameter whose name is "charset", any case, with quotes
// stripped: `text/html; Charset="utf-8"` gives `utf-8`; empty when absent.
QByteArray charsetOf(const URLResponse& response)
{
    for (const QByteArray& part : response.valueForHTTPHeaderField("Content-Type").split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            return trimmed.mid(8).replace('"', "").trimmed();
    }
    return QByteArray();
}

// ICU knows the IANA names and aliases that QStringDecoder lacks (windows-1252, Shift_JIS, ...).
std::optional<QString> decodedWithICU(const QByteArray& body, const QByteArray& charset, bool* known)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(charset.constData(), &status),
                                                                       &ucnv_close);
    *known = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
    if (!*known)
        return std::nullopt;
    // STOP makes any illegal or unmapped byte a failure instead of a substitution.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Two UTF-16 units per input byte plus one for the terminator ucnv_toUChars writes when room
    // is left; the text is cut to the returned length afterwards.
    QString text(body.size() * 2 + 1, Qt::Uninitialized);
    // Reset so a warning from the earlier calls does not carry into the conversion.
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         int32_t(text.size()), body.constData(), int32_t(body.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

std::optional<QString> decodedWithQt(const QByteArray& body, QStringDecoder::Encoding encoding)
{
    // Stateless: nothing carries over between calls; hasError reports any invalid byte.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSecureOrLoopbackURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

std::optional<QString> decodedResponseText(const QByteArray& body, const URLResponse& response)
{
    const QByteArray charset = charsetOf(response);
    if (!charset.isEmpty()) {
        if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(charset))
            return decodedWithQt(body, *encoding);
        bool known = false;
        std::optional<QString> text = decodedWithICU(body, charset, &known);
        // When ICU knows the name its result is final, no value included; only an unknown name
        // falls through to UTF-8.
        if (known)
            return text;
    }
    return decodedWithQt(body, QStringDecoder::Utf8);
}
