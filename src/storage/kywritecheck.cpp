/*
 * Finds out whether a database accepts writes without changing a row, and answers with a message
 * for the user or an empty text. SQLite is tried by taking the write lock and giving it back;
 * PostgreSQL is asked for its read-only setting and then for the user's rights on each table of
 * the schema.
 */
#include "kywritecheck.h"

#include "kyschema.h"
#include "kysqlrunner.h"

#include <QStringList>

QString KyWriteCheck::problem(const QSqlDatabase& db, const QString& where)
{
    // Any driver other than QPSQL is treated as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? postgresProblem(db, where)
                                                     : sqliteProblem(db, where);
}

QString KyWriteCheck::sqliteProblem(const QSqlDatabase& db, const QString& where)
{
    // Taking the write lock is refused on a database SQLite could only open
    // read-only. Read calls: a refusal here is the open's failure, not a
    // failed write to announce.
    KySqlRunner runner(db);
    KySqlRows begin = runner.select(QStringLiteral("begin immediate"));
    if (!begin.ok())
        return tr("%1 cannot be written: %2.").arg(where, begin.errorText());
    // Gives the lock back at once; left open, the transaction would keep other writers out.
    runner.select(QStringLiteral("rollback"));
    return QString();
}

QString KyWriteCheck::postgresProblem(const QSqlDatabase& db, const QString& where)
{
    KySqlRunner runner(db);
    bool ok = false;
    const QString readOnly =
        runner.value(QStringLiteral("select current_setting('transaction_read_only')"), {}, &ok).toString();
    if (!ok)
        return tr("%1 cannot be read: %2.").arg(where, runner.lastErrorText());
    if (readOnly == QLatin1String("on"))
        return tr("%1 is read-only (the server or database is set to read-only transactions).").arg(where);

    QStringList denied;
    for (const QString& table : KySchema::tableNames()) {
        // Three separate calls, because has_table_privilege with a list such as 'INSERT, UPDATE'
        // is true when just one of them is held.
        const bool allowed = runner.value(QStringLiteral("select has_table_privilege(?, 'INSERT') "
                                                         "and has_table_privilege(?, 'UPDATE') "
                                                         "and has_table_privilege(?, 'DELETE')"),
                                          { table, table, table }, &ok)
                                 .toBool();
        if (!ok)
            return tr("%1 cannot be read: %2.").arg(where, runner.lastErrorText());
        // Goes on to the next table, so that the message names all the refused ones together.
        if (!allowed)
            denied << table;
    }
    if (!denied.isEmpty()) {
        return tr("%1 is read-only for this user: it may not insert, change or delete rows in %2.")
            .arg(where, denied.join(QStringLiteral(", ")));
    }
    return QString();
}
