#include "preferences/kylevelpasswords.h"

#include "preferences/kypassworddigest.h"

#include <QCryptographicHash>
#include <QSettings>

QString KyLevelPasswords::settingsKey(int level)
{
    return QStringLiteral("PWLevel") + QString::number(level);
}

bool KyLevelPasswords::isLevel(int level)
{
    return (level >= 0 && level <= 5) || level == universalLevel;
}

QList<int> KyLevelPasswords::unlockOrder()
{
    return { universalLevel, 5, 4, 3, 2, 1, 0 };
}

bool KyLevelPasswords::hasPassword(int level)
{
    return isLevel(level) && QSettings().contains(settingsKey(level));
}

void KyLevelPasswords::setPassword(int level, const QString& password)
{
    if (!isLevel(level))
        return;
    if (password.isEmpty()) {
        removePassword(level);
        return;
    }
    QSettings settings;
    settings.setValue(settingsKey(level), KyPasswordDigest::digestText(password));
    settings.sync();
}

void KyLevelPasswords::removePassword(int level)
{
    if (!isLevel(level))
        return;
    QSettings settings;
    settings.remove(settingsKey(level));
    settings.sync();
}

bool KyLevelPasswords::matches(int level, const QString& password)
{
    if (!isLevel(level))
        return false;
    const QVariant stored = QSettings().value(settingsKey(level));
    if (stored.typeId() == QMetaType::QByteArray) {
        // An older settings file keeps the 20 raw bytes of the password's SHA-1
        // digest; a match replaces them by the salted form at once.
        const QByteArray old = stored.toByteArray();
        if (password.isEmpty() || old.size() != 20
            || !KyPasswordDigest::constantTimeEquals(
                QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1), old))
            return false;
        setPassword(level, password);
        return true;
    }
    // Anything but a digest text (a value written by hand, say) matches nothing.
    if (stored.typeId() != QMetaType::QString)
        return false;
    return KyPasswordDigest::matches(password, stored.toString());
}
