/*
 * Runs each statement through a KySqlRunner of its own and keeps the error text in one string
 * shared by the whole program. Each result passes through remember(), so lastErrorText() speaks of
 * the latest call only and must be read before the next one.
 */
#include "kydbhelper.h"

#include "kysqlrunner.h"

namespace {
QString s_lastErrorText;

bool remember(const KySqlRunner& runner, bool ok)
{
    s_lastErrorText = ok ? QString() : runner.lastErrorText();
    return ok;
}
} // namespace

KyDBHelper::KyDBHelper(QObject* parent)
    : QObject(parent)
{
}

QString KyDBHelper::lastErrorText()
{
    return s_lastErrorText;
}

bool KyDBHelper::runSQLNoLog(const QString& sql, const QVariantList& values, const QString& changeType,
                             const QString& tableName, const QString& uid)
{
    KySqlRunner runner;
    return remember(runner, runner.writeUnlogged(sql, values, changeType, tableName, uid));
}

QVariant KyDBHelper::getValueFromSQL(const QString& sql, const QVariantList& values)
{
    KySqlRunner runner;
    bool ok = false;
    const QVariant value = runner.value(sql, values, &ok);
    remember(runner, ok);
    return value;
}

bool KyDBHelper::runSQLWithLog(const QString& sql, const QVariantList& values, const QString& changeType,
                               const QString& tableName, const QString& uid)
{
    // A log row needs all three, so a single empty one, such as the uid, sends the write down the
    // unlogged path.
    if (changeType.isEmpty() || tableName.isEmpty() || uid.isEmpty())
        return runSQLNoLog(sql, values, changeType, tableName, uid);
    KySqlRunner runner;
    return remember(runner, runner.writeIfAny(sql, values, changeType, tableName, uid));
}
