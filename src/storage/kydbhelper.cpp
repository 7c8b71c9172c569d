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

bool KyDBHelper::runSQLNoLog(const QString& sql)
{
    return runSQLNoLog(sql, QVariantList());
}

bool KyDBHelper::runSQLNoLog(const QString& sql, const QVariantList& values)
{
    KySqlRunner runner;
    return remember(runner, runner.run(sql, values));
}

QVariant KyDBHelper::getValueFromSQL(const QString& sql)
{
    return getValueFromSQL(sql, QVariantList());
}

QVariant KyDBHelper::getValueFromSQL(const QString& sql, const QVariantList& values)
{
    KySqlRunner runner;
    bool ok = false;
    const QVariant value = runner.value(sql, values, &ok);
    remember(runner, ok);
    return value;
}

bool KyDBHelper::runSQLWithLog(const QString& sql, const QString& changeType,
                               const QString& tableName, const QString& uid)
{
    return runSQLWithLog(sql, QVariantList(), changeType, tableName, uid);
}

bool KyDBHelper::runSQLWithLog(const QString& sql, const QVariantList& values,
                               const QString& changeType, const QString& tableName,
                               const QString& uid)
{
    KySqlRunner runner;
    // Nothing to log was asked for: the statement alone.
    if (changeType.isEmpty() || tableName.isEmpty() || uid.isEmpty())
        return remember(runner, runner.run(sql, values));
    return remember(runner, runner.writeIfAny(sql, values, changeType, tableName, uid));
}

bool KyDBHelper::writeChangeLog(QSqlDatabase db, const QString& changeType,
                                const QString& tableName, const QString& uid)
{
    KySqlRunner runner(db);
    return remember(runner, runner.logChange(changeType, tableName, uid));
}
