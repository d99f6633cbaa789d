/*
 * Creates a self-signed certificate for a new P-256 elliptic-curve key and returns both as PEM
 * text. isUsable parses both texts back and checks that the key belongs to the certificate.
 * OpenSSL objects sit in unique_ptr handles that free them on every return path.
 */
#include "platform/ui/PeerCredentials.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslCertificate>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace platform {
namespace {
template <class T, void (*Free)(T*)>
struct OpenSslDeleter {
    void operator()(T* object) const { Free(object); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificateHandle = std::unique_ptr<X509, OpenSslDeleter<X509, X509_free>>;
using BioHandle = std::unique_ptr<BIO, OpenSslDeleter<BIO, BIO_free_all>>;

// Thirty years of 365 days, ignoring leap days: 946,080,000 seconds.
constexpr long kCertificateLifetimeSeconds = 30L * 365 * 24 * 3600;

QByteArray bioContents(BIO* bio)
{
    // The pointer aims into the BIO's own buffer, so the bytes are copied before the BIO is freed.
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? QByteArray(data, qsizetype(length)) : QByteArray();
}

bool fillCertificate(X509* certificate, EVP_PKEY* key, const QString& commonName)
{
    QByteArray serial(16, Qt::Uninitialized);
    for (char& byte : serial)
        byte = char(QRandomGenerator::system()->generate());
    // Clearing the top bit keeps the serial below 2^127, so its DER integer needs no leading zero
    // octet and stays within 16 octets.
    serial[0] = char(serial[0] & 0x7f);
    BIGNUM* number = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()), int(serial.size()), nullptr);
    const bool serialSet = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    // The name is cut to 64 UTF-16 units, the upper bound X.509 sets for a common name.
    const QByteArray name = commonName.left(64).toUtf8();
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Version 2 means X.509 v3, counted from zero. Validity starts an hour in the past and runs
    // thirty years. The issuer equals the subject and the certificate's own key signs it. The
    // chain stops at the first failing step.
    return serialSet && X509_set_version(certificate, 2) && X509_gmtime_adj(X509_getm_notBefore(certificate), -3600)
           && X509_gmtime_adj(X509_getm_notAfter(certificate), kCertificateLifetimeSeconds)
           && X509_set_pubkey(certificate, key)
           && X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(name.constData()), int(name.size()), -1, 0)
           && X509_set_issuer_name(certificate, subject) && X509_sign(certificate, key, EVP_sha256()) > 0;
}
} // namespace

PeerCredentials makePeerCredentials(const QString& commonName)
{
    KeyHandle key(EVP_EC_gen("P-256"));
    CertificateHandle certificate(X509_new());
    // Any failure gives an empty PeerCredentials.
    if (!key || !certificate || !fillCertificate(certificate.get(), key.get(), commonName))
        return {};
    BioHandle keyBio(BIO_new(BIO_s_mem()));
    BioHandle certificateBio(BIO_new(BIO_s_mem()));
    // The key is written with no cipher, so its PEM is unencrypted.
    if (!keyBio || !certificateBio
        || !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)
        || !PEM_write_bio_X509(certificateBio.get(), certificate.get()))
        return {};
    return PeerCredentials{bioContents(keyBio.get()), bioContents(certificateBio.get())};
}

QByteArray certificateFingerprint(const QSslCertificate& certificate)
{
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

QByteArray PeerCredentials::fingerprint() const
{
    return certificateFingerprint(QSslCertificate(certificatePem, QSsl::Pem));
}

bool PeerCredentials::isUsable() const
{
    BioHandle keyBio(BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size())));
    BioHandle certificateBio(BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size())));
    if (isEmpty() || !keyBio || !certificateBio)
        return false;
    KeyHandle key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    CertificateHandle certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    // X509_check_private_key returns 1 only when the key matches the certificate's public key.
    return key && certificate && X509_check_private_key(certificate.get(), key.get()) == 1;
}

} // namespace platform
