#include "kyaddedcolumns.h"

#include "kydebug.h"
#include "kyerrortext.h"
#include "kyschema.h"
#include "kysqlrunner.h"

#include <QHash>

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

// Connection name -> why a column could not be added when it was opened.
QHash<QString, QString>& refusals()
{
    static QHash<QString, QString> map;
    return map;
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
    refusals().remove(db.connectionName());
    KySqlRunner runner(db);
    const bool postgres = runner.isPostgres();
    for (const Added& added : kAdded) {
        const QString table = QLatin1String(added.table);
        const QString column = QLatin1String(added.column);
        bool ok = false;
        if (hasColumn(runner, table, column, &ok) || !ok || !KySchema::isColumn(table, column))
            continue;
        // One statement, atomic by itself. Read calls: the refusal is kept, not announced.
        const QString statement = postgres
            ? QStringLiteral("alter table %1 add column if not exists %2 text").arg(table, column)
            : QStringLiteral("alter table %1 add column %2 %3")
                  .arg(table, column, KySchema::sqliteColumnType(table, column));
        KySqlRows done = runner.select(statement);
        // Another program may have added it a moment before (SQLite has no "if not exists" here).
        if (done.ok() || hasColumn(runner, table, column, &ok))
            continue;
        kyDebug() << "KyAddedColumns::ensure" << done.errorText();
        refusals().insert(db.connectionName(), done.errorText().simplified());
        kySetErrorText(errorText, done.errorText().simplified());
        return false;
    }
    return true;
}

QString KyAddedColumns::refusal(const QSqlDatabase& db)
{
    return refusals().value(db.connectionName());
}
