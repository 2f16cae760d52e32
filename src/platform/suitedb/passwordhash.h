#pragma once

#include <QByteArray>
#include <QString>

namespace voran::suitedb {

// A salted password hash: PBKDF2-HMAC-SHA256 over the UTF-8 password.
class PasswordHash
{
public:
    static constexpr int kDefaultIterations = 4096;

    // A new random 16-byte salt.
    static PasswordHash create(const QString &password, int iterations = kDefaultIterations);
    static PasswordHash fromStored(QByteArray salt, QByteArray hash, int iterations);

    bool matches(const QString &password) const;

    const QByteArray &salt() const { return m_salt; }
    const QByteArray &hash() const { return m_hash; }
    int iterations() const { return m_iterations; }

    static QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

private:
    QByteArray m_salt;
    QByteArray m_hash;
    int m_iterations = 0;
};

} // namespace voran::suitedb
