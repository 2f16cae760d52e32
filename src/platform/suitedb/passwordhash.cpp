/*
 * Derives and checks salted password hashes. Both create and matches send the UTF-8 password
 * through pbkdf2Sha256, which keys one HmacSha256 and calls it repeatedly. A check repeats the
 * derivation with the stored salt and iteration count, so those two must be kept along with the
 * hash.
 */
#include "passwordhash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <utility>

namespace voran::suitedb {

namespace {

constexpr int kBlock = 64; // SHA-256 block size
constexpr int kHashLength = 32;

// HMAC-SHA256 with the keyed pads hashed once; the PBKDF2 loop reuses them.
class HmacSha256
{
public:
    explicit HmacSha256(QByteArray key)
    {
        // A 65-byte key shrinks to its 32-byte digest, while a 64-byte key stays whole; either way
        // the padding below brings it to exactly one block.
        if (key.size() > kBlock)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.append(QByteArray(kBlock - key.size(), '\0'));
        QByteArray ipad(kBlock, '\0'), opad(kBlock, '\0');
        for (int i = 0; i < kBlock; ++i) {
            ipad[i] = char(key[i] ^ 0x36);
            opad[i] = char(key[i] ^ 0x5c);
        }
        m_ipad = std::move(ipad);
        m_opad = std::move(opad);
    }

    QByteArray mac(const QByteArray &message)
    {
        m_inner.reset();
        m_inner.addData(m_ipad);
        m_inner.addData(message);
        const QByteArray innerDigest = m_inner.result();
        m_outer.reset();
        m_outer.addData(m_opad);
        m_outer.addData(innerDigest);
        return m_outer.result();
    }

private:
    QByteArray m_ipad, m_opad;
    QCryptographicHash m_inner{QCryptographicHash::Sha256};
    QCryptographicHash m_outer{QCryptographicHash::Sha256};
};

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are OR-ed together without an early exit, so the time taken doesn't reveal where
    // the first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QByteArray PasswordHash::pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    HmacSha256 hmac(password);
    QByteArray out;
    // Each round adds 32 bytes: a length of 40 takes two rounds, and the 64 bytes are then cut to
    // 40.
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray message = salt;
        // PBKDF2 wants the block number big-endian and counted from 1, so the first suffix is 00
        // 00 00 01.
        message.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(char(block));
        QByteArray u = hmac.mac(message);
        QByteArray t = u;
        // Starts at 1 because the first mac is already in t.
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u);
            for (int k = 0; k < kHashLength; ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

PasswordHash PasswordHash::create(const QString &password, int iterations)
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
    PasswordHash h;
    h.m_salt = salt;
    h.m_iterations = iterations;
    h.m_hash = pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashLength);
    return h;
}

PasswordHash PasswordHash::fromStored(QByteArray salt, QByteArray hash, int iterations)
{
    PasswordHash h;
    h.m_salt = std::move(salt);
    h.m_hash = std::move(hash);
    h.m_iterations = iterations;
    return h;
}

bool PasswordHash::matches(const QString &password) const
{
    // A default-constructed object has zero iterations and an empty hash, so it matches no
    // password.
    if (m_iterations <= 0 || m_hash.isEmpty())
        return false;
    return constantTimeEqual(pbkdf2Sha256(password.toUtf8(), m_salt, m_iterations, int(m_hash.size())), m_hash);
}

} // namespace voran::suitedb
