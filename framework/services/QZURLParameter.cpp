/*
 * Turns name-value pairs into query text, URL-encoded or raw, and signs text with HMAC-SHA1 for
 * OAuth requests.
 */
#include "framework/services/QZURLParameter.h"

#include "framework/common/StringAdditions.h"

#include <QMessageAuthenticationCode>

QString QZURLParameter::URLName() const
{
    return URLEncodedString(name);
}

QString QZURLParameter::URLValue() const
{
    return URLEncodedString(value);
}

QString QZURLParameter::URLParameter() const
{
    return URLName() + QLatin1Char('=') + URLValue();
}

QString QZURLParameter::parameter() const
{
    // Neither part is encoded here, unlike URLParameter.
    return name + QLatin1Char('=') + value;
}

QString QZHMAC_SHA1SignatureProvider::signClearText(const QString& text, const QString& secret) const
{
    // Both text and secret are hashed as UTF-8 bytes; Base64 output is pure ASCII, so Latin-1
    // decoding loses nothing.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), secret.toUtf8(), QCryptographicHash::Sha1).toBase64());
}
