/*
 * Builds identifiers from the current UTC time and the host name. Each form keeps its own set of
 * issued instants until the process ends, and one mutex guards both sets, so that two threads
 * asking at once get different instants.
 */
#include "kyrecordids.h"

#include "kyclock.h"

#include <QMutex>
#include <QSet>
#include <QSysInfo>

namespace {

// Instants already handed out, per form, so that no text repeats in this run.
QString makeUniqueUid(QSet<qint64>& issued, qint64 step, const QString& pattern)
{
    static QMutex mutex;
    const QDateTime now = KyClock::currentDateTimeUtc();
    qint64 instant = now.toMSecsSinceEpoch();
    // With step 1000, 5250 becomes 5000; if that was handed out already, the loop below moves on
    // to 6000.
    instant -= instant % step;
    QMutexLocker locker(&mutex);
    while (issued.contains(instant))
        instant += step;
    issued.insert(instant);
    locker.unlock();
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toString(pattern)
        + QSysInfo::machineHostName();
}

} // namespace

QString KyRecordIds::newUid()
{
    static QSet<qint64> issued;
    return makeUniqueUid(issued, 1, QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'"));
}

QString KyRecordIds::newUidWithoutMilliseconds()
{
    static QSet<qint64> issued;
    return makeUniqueUid(issued, 1000, QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'"));
}
