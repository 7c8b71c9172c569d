/*
 * Turns a password into a storable text and checks a typed password against it. Creation draws a
 * salt, derives a key with PBKDF2 over SHA-256 and joins both with the iteration count; checking
 * parses those fields, repeats the derivation with them and compares the keys.
 */
#include "preferences/kypassworddigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
// Both derive and parse use this length, so changing it makes parse reject the texts already
// stored.
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;
// About a fifth of a second per digest here; unlocking tries at most seven.
constexpr int kDefaultIterations = 100000;
// A stored text is read from a file the user can edit: an absurd count must not
// freeze the window.
constexpr int kMaximumIterations = 5000000;
}

QString KyPasswordDigest::scheme()
{
    return QStringLiteral("pbkdf2-sha256");
}

QString KyPasswordDigest::digestText(const QString& password)
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    // Overwrites all 16 bytes, which is why the array may start uninitialized.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return digestText(password, salt, kDefaultIterations);
}

QString KyPasswordDigest::digestText(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray key = derive(password.toUtf8(), salt, iterations);
    return scheme() + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool KyPasswordDigest::matches(const QString& password, const QString& digest)
{
    Parts parts;
    if (password.isEmpty() || !parse(digest, &parts))
        return false;
    // The count and salt come from the stored text, not from the constants above, so older texts
    // still match after kDefaultIterations changes.
    return constantTimeEquals(derive(password.toUtf8(), parts.salt, parts.iterations), parts.key);
}

bool KyPasswordDigest::isDigestText(const QString& text)
{
    Parts parts;
    return parse(text, &parts);
}

bool KyPasswordDigest::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    // One differing bit anywhere stays set: 0x41 against 0x43 leaves 0x02, and no later equal byte
    // clears it.
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

bool KyPasswordDigest::parse(const QString& text, Parts* parts)
{
    // Base64 has no dollar sign, so a well-formed text splits into exactly four fields.
    const QStringList fields = text.split(QLatin1Char('$'));
    if (fields.size() != 4 || fields.at(0) != scheme())
        return false;
    bool ok = false;
    const int iterations = fields.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaximumIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(fields.at(2).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(fields.at(3).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyLength)
        return false;
    // Written only after the checks above have passed, so a rejected text leaves parts untouched.
    parts->iterations = iterations;
    parts->salt = salt.decoded;
    parts->key = key.decoded;
    return true;
}

QByteArray KyPasswordDigest::derive(const QByteArray& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              kKeyLength);
}
