#include "kyhelper.h"

#include "kydebug.h"

KyHelper::KyHelper(QObject* parent)
    : QObject(parent)
{
}

// ---- identifiers and escaping ----

#include "kyclock.h"

#include <QHostInfo>
#include <QMutex>
#include <QSet>

namespace {

// Instants already handed out, per form, so that no text repeats in this run.
QString makeUniqueUID(QSet<qint64>& issued, qint64 step, const QString& pattern)
{
    static QMutex mutex;
    const QDateTime now = KyClock::currentDateTimeUtc();
    qint64 instant = now.toMSecsSinceEpoch();
    instant -= instant % step;
    QMutexLocker locker(&mutex);
    while (issued.contains(instant))
        instant += step;
    issued.insert(instant);
    locker.unlock();
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC).toString(pattern)
        + QHostInfo::localHostName();
}

} // namespace

QString KyHelper::createNewUID()
{
    static QSet<qint64> issued;
    return makeUniqueUID(issued, 1, QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'"));
}

QString KyHelper::createNewUIDWithoutMilliseconds()
{
    static QSet<qint64> issued;
    return makeUniqueUID(issued, 1000, QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'"));
}

QString KyHelper::dbescapeString(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

// ---- end identifiers and escaping ----


// ---- pills, protection levels, context tokens ----

// ---- end pills, protection levels, context tokens ----


// ---- stored dates, durations, repeat rules ----

// ---- end stored dates, durations, repeat rules ----
