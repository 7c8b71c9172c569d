#include "kyaddedcolumns.h"

#include "kydebug.h"
#include "kyerrortext.h"
#include "kyschema.h"
#include "kysqlrunner.h"

namespace {

struct Added
{
    const char* table;
    const char* column;
};

// nusynclog.syncpartner: the partner a received change came from (NULL for a
// change made here), so that it is never sent back to that partner.
const Added kAdded[] = { { "nusynclog", "syncpartner" } };

bool hasColumn(const KySqlRunner& runner, const QString& table, const QString& column, bool* ok)
{
    if (runner.isPostgres()) {
        // The relation unqualified names reach, as the schema check reads it.
        return runner.value(QStringLiteral("select count(*) from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                           "where c.relname = ? and pg_table_is_visible(c.oid) "
                                           "and c.relkind in ('r', 'p') and a.attname = ? "
                                           "and a.attnum > 0 and not a.attisdropped"),
                            { table, column }, ok)
                   .toInt()
            > 0;
    }
    return runner.value(QStringLiteral("select count(*) from pragma_table_info(?) where lower(name) = ?"),
                        { table, column }, ok)
               .toInt()
        > 0;
}

} // namespace

bool KyAddedColumns::isAdded(const QString& table, const QString& column)
{
    for (const Added& added : kAdded) {
        if (table == QLatin1String(added.table) && column == QLatin1String(added.column))
            return true;
    }
    return false;
}

bool KyAddedColumns::present(const QSqlDatabase& db)
{
    KySqlRunner runner(db);
    for (const Added& added : kAdded) {
        bool ok = false;
        if (!hasColumn(runner, QLatin1String(added.table), QLatin1String(added.column), &ok) || !ok)
            return false;
    }
    return true;
}

bool KyAddedColumns::ensure(const QSqlDatabase& db, QString* errorText)
{
    kySetErrorText(errorText, QString());
    if (present(db))
        return true;
    KySqlRunner runner(db);
    const bool postgres = runner.isPostgres();
    QString failure;
    // On SQLite the transaction takes the write lock at once: a second program
    // opening the file now finds the column added. On PostgreSQL "if not exists"
    // is decided under the table's lock.
    const bool ok = runner.transaction([&] {
        for (const Added& added : kAdded) {
            const QString table = QLatin1String(added.table);
            const QString column = QLatin1String(added.column);
            bool read = false;
            if (hasColumn(runner, table, column, &read))
                continue;
            if (!read || !KySchema::isColumn(table, column)) {
                failure = runner.lastErrorText();
                return false;
            }
            const QString statement = postgres
                ? QStringLiteral("alter table %1 add column if not exists %2 text").arg(table, column)
                : QStringLiteral("alter table %1 add column %2 %3")
                      .arg(table, column, KySchema::sqliteColumnType(table, column));
            KySqlRows done = runner.select(statement);
            if (!done.ok()) {
                failure = done.errorText();
                return false;
            }
        }
        return true;
    });
    if (!ok) {
        if (failure.isEmpty())
            failure = runner.lastErrorText();
        kyDebug() << "KyAddedColumns::ensure" << failure;
        kySetErrorText(errorText, failure);
    }
    return ok;
}
