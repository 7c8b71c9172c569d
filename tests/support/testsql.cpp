/*
 * Runs SQL on the handle each caller passes in and hands results back as plain Qt values, keeping
 * no state between calls. The readers value(), row(), rows() and column() go through run(), which
 * prepares, binds from left to right and executes; they answer a failed statement with an empty
 * result and no message, while exec() logs the statement and the driver's error. Table and column
 * names cannot be bound, so insertRow() and the trigger helpers check them against KySchema before
 * they go into the text. Where SQLite and PostgreSQL need different wording, the driver name
 * decides.
 */
#include "testsql.h"

#include "storage/kyschema.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
bool run(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec();
}
} // namespace

bool TestSql::exec(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    const bool ok = values.isEmpty() ? query.exec(sql) : run(query, sql, values);
    if (!ok)
        qWarning() << "statement failed:" << sql << query.lastError().text();
    return ok;
}

QVariant TestSql::value(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    // next() has to step onto the first row before value() can be read. A query without rows and a
    // failed one both give an invalid QVariant.
    if (!run(query, sql, values) || !query.next())
        return QVariant();
    return query.value(0);
}

QVariantList TestSql::row(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    const QList<QVariantList> all = rows(db, sql, values);
    return all.isEmpty() ? QVariantList() : all.first();
}

QList<QVariantList> TestSql::rows(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QList<QVariantList> result;
    QSqlQuery query(db);
    if (!run(query, sql, values))
        return result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QStringList TestSql::column(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QStringList result;
    QSqlQuery query(db);
    if (!run(query, sql, values))
        return result;
    while (query.next())
        result << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
    return result;
}

bool TestSql::insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values)
{
    if (!KySchema::isTable(table)) {
        qWarning() << "insertRow: no table" << table;
        return false;
    }
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!KySchema::isColumn(table, it.key())) {
            qWarning() << "insertRow: no column" << it.key() << "in" << table;
            return false;
        }
        marks << QStringLiteral("?");
    }
    // QVariantMap keeps its keys sorted, so keys() and values() run in the same order: uid and
    // super_uid become "(super_uid, uid) values (?, ?)" with the values bound to match.
    return exec(db,
                QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, values.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values.values());
}

QVariant TestSql::nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

QString TestSql::numbersUpTo()
{
    // The recursion adds 1 while i is below the bound value, so the bound itself is included: 3
    // gives the four rows 0 to 3, and 0 still gives the single row 0.
    return QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < cast(? as integer)) ");
}

QString TestSql::padded(QSqlDatabase db, const QString& number, int width)
{
    // For width 5 and a number of 42 SQLite runs printf('%05d', ...) and PostgreSQL puts 5 - 2
    // zeros in front; both give 00042. With a number longer than width, repeat gets a negative
    // count and adds nothing.
    const QString digits = QString::number(width);
    if (db.driverName() == QLatin1String("QSQLITE"))
        return QStringLiteral("printf('%0") + digits + QStringLiteral("d', ") + number + QLatin1Char(')');
    // lpad would cut a longer number.
    return QStringLiteral("(repeat('0', ") + digits + QStringLiteral(" - length((") + number + QStringLiteral(")::text)) || (")
        + number + QStringLiteral("))");
}

// Both wordings turn a bound 2026-01-05 09:30:00 and 90 seconds into "2026-01-05 09:31:30 +0000".
// In the SQLite text arg() replaces only %1; the strftime codes such as %Y are no place markers
// and stay.
QString TestSql::storedTimeAfter(QSqlDatabase db, const QString& seconds)
{
    // Worked out without a zone, from the moment in UTC.
    if (db.driverName() == QLatin1String("QSQLITE"))
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%S +0000', ?, (%1) || ' seconds')").arg(seconds);
    return QStringLiteral("(to_char(cast(? as timestamp) + make_interval(secs => %1), 'YYYY-MM-DD HH24:MI:SS') "
                          "|| ' +0000')")
        .arg(seconds);
}

QVariant TestSql::momentValue(const QDateTime& at)
{
    // The text carries no zone, so the time must be turned into UTC first: 10:00 at +01:00 is
    // bound as 09:00:00.
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QStringList TestSql::changeLog(QSqlDatabase db)
{
    QStringList rows;
    QSqlQuery query(db);
    // After a failed query next() returns false, so the list comes back empty and only the warning
    // tells it from an empty log.
    if (!query.exec(QStringLiteral("select changetype, tablename, uid from nusynclog order by id")))
        qWarning() << "change log cannot be read:" << query.lastError().text();
    while (query.next())
        rows << logEntry(query.value(0).toString(), query.value(1).toString(), query.value(2).toString());
    return rows;
}

QString TestSql::logEntry(const QString& type, const QString& table, const QString& uid)
{
    return QStringLiteral("%1 %2 %3").arg(type, table, uid);
}

bool TestSql::clearChangeLog(QSqlDatabase db)
{
    return exec(db, QStringLiteral("delete from nusynclog"));
}

bool TestSql::refuseWrites(QSqlDatabase db, const QString& table)
{
    if (!KySchema::isTable(table))
        return false;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        // A SQLite trigger answers to one kind of statement, so each table gets three, such as
        // refuse_insert_nuitems. allowWrites() has to build the same names to drop them.
        for (const char* action : { "insert", "update", "delete" }) {
            if (!exec(db, QStringLiteral("create trigger refuse_%1_%2 before %1 on %2 begin select raise(abort, "
                                         "'refused'); end")
                              .arg(QLatin1String(action), table)))
                return false;
        }
        return true;
    }
    // The function is shared by the refused tables, hence "or replace" for the second one. The
    // triggers fire per row, so an update or delete that matches no row still succeeds.
    return exec(db, QStringLiteral("create or replace function refuse_write() returns trigger as $$ begin raise "
                                   "exception 'refused'; end $$ language plpgsql"))
        && exec(db, QStringLiteral("create trigger refuse_%1 before insert or update or delete on %1 for each row "
                                   "execute function refuse_write()")
                        .arg(table));
}

bool TestSql::allowWrites(QSqlDatabase db, const QString& table)
{
    if (!KySchema::isTable(table))
        return false;
    if (db.driverName() == QLatin1String("QSQLITE")) {
        for (const char* action : { "insert", "update", "delete" }) {
            if (!exec(db, QStringLiteral("drop trigger refuse_%1_%2").arg(QLatin1String(action), table)))
                return false;
        }
        return true;
    }
    // Only the table's trigger goes; refuse_write() stays, as triggers on other tables may still
    // use it.
    return exec(db, QStringLiteral("drop trigger refuse_%1 on %1").arg(table));
}
