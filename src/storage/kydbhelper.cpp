#include "kydbhelper.h"

#include "dbhandler.h"
#include "kyclock.h"
#include "kydebug.h"
#include "kyschema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
QString s_lastErrorText;

QSqlDatabase master()
{
    return QSqlDatabase::database(DBHandler::masterConnectionName());
}

// A statement without values runs as it stands: PostgreSQL prepares only
// data statements, not DDL or vacuum.
bool execute(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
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

bool KyDBHelper::run(const QString& sql, const QVariantList& values, bool* changedRows)
{
    kyDebug() << "SQL: " << sql;
    s_lastErrorText.clear();
    QSqlQuery query(master());
    const bool ok = execute(query, sql, values);
    if (!ok) {
        s_lastErrorText = query.lastError().text();
        kyDebug() << query.lastError();
        return false;
    }
    if (changedRows) {
        // -1: the driver cannot tell, so count it as a change.
        *changedRows = query.isSelect() || query.numRowsAffected() != 0;
    }
    return true;
}

bool KyDBHelper::runSQLNoLog(const QString& sql)
{
    return run(sql, QVariantList(), nullptr);
}

bool KyDBHelper::runSQLNoLog(const QString& sql, const QVariantList& values)
{
    return run(sql, values, nullptr);
}

QVariant KyDBHelper::getValueFromSQL(const QString& sql)
{
    return getValueFromSQL(sql, QVariantList());
}

QVariant KyDBHelper::getValueFromSQL(const QString& sql, const QVariantList& values)
{
    kyDebug() << "SQL: " << sql;
    s_lastErrorText.clear();
    QSqlQuery query(master());
    query.setForwardOnly(true);
    if (!execute(query, sql, values)) {
        s_lastErrorText = query.lastError().text();
        kyDebug() << query.lastError();
        return QVariant();
    }
    if (!query.next())
        return QVariant();
    return query.value(0);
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
    bool changed = false;
    if (!run(sql, values, &changed))
        return false;
    if (changed && !changeType.isEmpty() && !tableName.isEmpty() && !uid.isEmpty())
        writeChangeLog(master(), changeType, tableName, uid);
    return true;
}

bool KyDBHelper::writeChangeLog(QSqlDatabase db, const QString& changeType,
                                const QString& tableName, const QString& uid)
{
    if (uid.isEmpty())
        return false;
    // The sync engines read these names back to address rows: only the schema's own.
    if (!KySchema::isChangeType(changeType) || !KySchema::isTable(tableName)) {
        kyDebug() << "KyDBHelper::writeChangeLog: refused" << changeType << tableName;
        return false;
    }
    const QString dts = KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"));
    query.addBindValue(changeType);
    query.addBindValue(tableName);
    query.addBindValue(uid);
    query.addBindValue(dts);
    if (!query.exec()) {
        kyDebug() << query.lastError();
        return false;
    }
    return true;
}
