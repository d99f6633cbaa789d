#pragma once

#include <QByteArray>
#include <QString>

class QSslCertificate;

namespace platform {

// A long-lived key pair and a self-signed certificate that name this computer on the
// phone-sync link; both in PEM. The certificate is public; the key is a secret.
struct PeerCredentials {
    QByteArray privateKeyPem;
    QByteArray certificatePem;

    bool isEmpty() const { return privateKeyPem.isEmpty() || certificatePem.isEmpty(); }
    // True when both parse and the certificate is the key's.
    bool isUsable() const;
    // The certificate's SHA-256 fingerprint (of its DER form); empty when it does not parse.
    QByteArray fingerprint() const;
};

// A new P-256 key and a certificate for `commonName`, valid for 30 years; empty on failure.
PeerCredentials makePeerCredentials(const QString& commonName);

QByteArray certificateFingerprint(const QSslCertificate& certificate);

} // namespace platform
