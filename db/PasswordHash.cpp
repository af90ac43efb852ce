/*
 * Makes and checks password texts of the form scheme$iterations$salt$hash. HashPassword draws a
 * random salt, derives with the fixed count and joins the parts. VerifyPassword and IsPasswordHash
 * both go through Parse, which refuses any other shape. Verification re-derives with the stored
 * salt and count, so stored texts that carry other counts still check.
 */
#include "db/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace orkal::db {

namespace {

constexpr const char* kScheme = "pbkdf2-sha256";
// One check takes about 65 ms on a current desk PC: slow for guessing, quick for a cashier.
constexpr int kIterations = 300000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10000000; // refuse absurd stored counts rather than hang the login

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations, int length) {
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt, hash;
};

bool Parse(const QString& stored, Parsed& p) {
    // Surrounding whitespace in the stored text is tolerated. A '$' inside any part would change
    // the part count and fail the check.
    const QStringList parts = stored.trimmed().split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > kMaxIterations)
        return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A stored hash shorter than 16 bytes, or an empty salt, is refused, so a truncated text
    // cannot match after only a cheap comparison.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() < 16)
        return false;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return true;
}

} // namespace

QString HashPassword(const QString& password) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const QByteArray hash = Derive(password, salt, kIterations, kHashBytes);
    // A 16-byte salt takes 24 base64 characters and a 32-byte hash takes 44, so the text is 90
    // characters long.
    return QString("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool VerifyPassword(const QString& password, const QString& stored) {
    Parsed p;
    if (!Parse(stored, p))
        return false;
    // The derived length follows the stored hash, so both buffers are the same size for the
    // comparison below.
    const QByteArray actual = Derive(password, p.salt, p.iterations, int(p.hash.size()));
    // CRYPTO_memcmp reads every byte whatever the first difference is.
    return CRYPTO_memcmp(actual.constData(), p.hash.constData(), size_t(actual.size())) == 0;
}

bool IsPasswordHash(const QString& stored) {
    Parsed p;
    return Parse(stored, p);
}

} // namespace orkal::db
