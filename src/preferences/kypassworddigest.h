#ifndef KYPASSWORDDIGEST_H
#define KYPASSWORDDIGEST_H

#include <QByteArray>
#include <QString>

// A password kept as a salted, slow digest in one self-describing text:
//     pbkdf2-sha256$<iterations>$<salt, Base64>$<derived key, Base64>
// A new salt is drawn for every digest, so equal passwords give different texts.
class KyPasswordDigest
{
public:
    static QString scheme();            // "pbkdf2-sha256"

    // The digest text of password with a fresh random salt.
    static QString digestText(const QString& password);
    // The same with a given salt and iteration count.
    static QString digestText(const QString& password, const QByteArray& salt, int iterations);

    // True when password gives the derived key that digest names. An empty
    // password or a text that is not a digest of this form never matches.
    static bool matches(const QString& password, const QString& digest);
    static bool isDigestText(const QString& text);

    // Compares without stopping at the first difference, so the time taken
    // does not tell how much of a guess was right.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

private:
    struct Parts
    {
        int iterations = 0;
        QByteArray salt;
        QByteArray key;
    };
    static bool parse(const QString& text, Parts* parts);
    static QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations);
};

#endif // KYPASSWORDDIGEST_H
