#ifndef KYLEVELPASSWORDS_H
#define KYLEVELPASSWORDS_H

#include <QList>
#include <QString>

// The passwords of the protection levels 0 to 5 and the universal password
// (level 99), each kept as a digest text (KyPasswordDigest) under "PWLevel<n>"
// in the settings store. A level without that key has no password. The older
// stored form, the 20 raw bytes of the SHA-1 digest, is still accepted and
// replaced by the salted form at its first match.
class KyLevelPasswords
{
public:
    static constexpr int universalLevel = 99;

    static QString settingsKey(int level);
    static bool isLevel(int level);   // 0 to 5 or 99
    // The order in which a typed password is tried: 99, then 5 down to 0.
    static QList<int> unlockOrder();

    static bool hasPassword(int level);
    // Stores the digest of password; an empty password removes the key.
    static void setPassword(int level, const QString& password);
    static void removePassword(int level);
    static bool matches(int level, const QString& password);
};

#endif // KYLEVELPASSWORDS_H
