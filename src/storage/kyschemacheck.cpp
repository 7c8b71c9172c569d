/*
 * Sorts a database into one of the states by reading its catalogue. check() picks the reader for
 * the driver; the reader fills m_present with table and column names, which hasTable() and
 * hasColumn() then compare with KySchema. What is lacking gathers in m_missing, from which
 * refusalText() later words its message, so check() has to run first. hasIndexes() stands apart
 * and uses none of this state.
 */
#include "kyschemacheck.h"

#include "kyaddedcolumns.h"
#include "kyschema.h"
#include "kysqlinlist.h"
#include "kysqlrunner.h"

#include <QHash>

namespace {
const char* const kTaskTable = "nuitems";
}

KySchemaCheck::State KySchemaCheck::check(const QSqlDatabase& db)
{
    m_state = Failed;
    m_errorText.clear();
    m_missing.clear();
    m_present.clear();

    // Any driver other than QPSQL is read as SQLite.
    const bool postgres = db.driverName() == QLatin1String("QPSQL");
    // SQLite finds its names in any case; PostgreSQL only the lower-case ones
    // that unquoted names fold to.
    m_caseInsensitive = !postgres;
    bool empty = false;
    if (!(postgres ? readPostgres(db, &empty) : readSQLite(db, &empty)))
        return m_state = Failed;
    // Asked before the task table: a new database lacks nuitems too and would otherwise count as
    // Foreign.
    if (empty)
        return m_state = NoTables;
    if (!hasTable(QLatin1String(kTaskTable)))
        return m_state = Foreign;

    for (const QString& table : KySchema::tableNames()) {
        if (!hasTable(table)) {
            m_missing << table;
            continue;
        }
        // A column is noted as "table.column" and a table by its bare name; refusalText() tells
        // them apart by the dot.
        for (const QString& column : KySchema::columnNames(table)) {
            // Added on open: a file of an earlier version is complete without them.
            if (!hasColumn(table, column) && !KyAddedColumns::isAdded(table, column))
                m_missing << table + QLatin1Char('.') + column;
        }
    }
    return m_state = m_missing.isEmpty() ? Complete : Incomplete;
}

bool KySchemaCheck::readSQLite(const QSqlDatabase& db, bool* empty)
{
    KySqlRunner runner(db);
    // Indexes, views and triggers count too: a file holding any of them is not new.
    KySqlRows objects = runner.select(QStringLiteral(
        "select name, type from sqlite_master where name not like 'sqlite\\_%' escape '\\'"));
    if (!objects.ok()) {
        m_errorText = objects.errorText();
        return false;
    }
    QStringList tables;
    *empty = true;
    while (objects.next()) {
        *empty = false;
        // Only real tables go on: a file whose nuitems is a view is not empty, yet has no task
        // table and ends as Foreign.
        if (objects.value(1).toString() == QLatin1String("table"))
            tables << objects.value(0).toString().toLower();
    }
    for (const QString& table : KySchema::tableNames()) {
        if (!tables.contains(table))
            continue;
        bool ok = false;
        const QVariantList columns =
            runner.column(QStringLiteral("select name from pragma_table_info(?)"), { table }, &ok);
        // Fails the whole check, since a table noted without its columns would be reported as
        // Incomplete.
        if (!ok) {
            m_errorText = runner.lastErrorText();
            return false;
        }
        QStringList names;
        for (const QVariant& column : columns)
            names << column.toString().toLower();
        m_present.insert(table, names);
    }
    // Tables of another program are only noted, never read.
    for (const QString& table : tables) {
        // Without this test the insert would replace the columns read above with an empty list.
        if (!m_present.contains(table))
            m_present.insert(table, QStringList());
    }
    return true;
}

bool KySchemaCheck::readPostgres(const QSqlDatabase& db, bool* empty)
{
    KySqlRunner runner(db);
    // The relations that unqualified names reach through the search path.
    // pg_attribute, not information_schema: the latter hides columns the user
    // holds no privilege on.
    KySqlRows rows = runner.select(QStringLiteral(
        "select c.relname, a.attname from pg_class c "
        "left join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped "
        "where c.relkind in ('r', 'p', 'v', 'm', 'f') and pg_table_is_visible(c.oid) "
        "and c.relnamespace not in (select oid from pg_namespace "
        "where nspname in ('pg_catalog', 'information_schema'))"));
    if (!rows.ok()) {
        m_errorText = rows.errorText();
        return false;
    }
    *empty = true;
    while (rows.next()) {
        *empty = false;
        // The first row of a relation creates its entry. The left join gives a relation without
        // columns one row with a null attname, so it still counts as present.
        QStringList& columns = m_present[rows.value(0).toString()];
        if (!rows.value(1).isNull())
            columns << rows.value(1).toString();
    }
    return true;
}

bool KySchemaCheck::hasTable(const QString& table) const
{
    return m_present.contains(table);
}

bool KySchemaCheck::hasColumn(const QString& table, const QString& column) const
{
    const QStringList columns = m_present.value(table);
    // The SQLite reader stored lower-case names, so only the asked name needs folding. An unknown
    // table gives an empty list and thus false.
    return columns.contains(m_caseInsensitive ? column.toLower() : column);
}

QString KySchemaCheck::refusalText(const QString& where) const
{
    if (m_state == Foreign) {
        return tr("%1 holds another program's database, not Merivon's: it has no task table "
                  "(nuitems). Merivon leaves it as it is; choose another file or database.")
            .arg(where);
    }
    if (m_state == Incomplete) {
        QStringList named;
        for (const QString& item : m_missing) {
            named << (item.contains(QLatin1Char('.')) ? tr("column %1").arg(item)
                                                      : tr("table %1").arg(item));
        }
        // Both markers are filled in one pass, so a path that itself contains "%2" stays intact.
        return tr("%1 is an incomplete Merivon database and was not changed. It lacks: %2.")
            .arg(where, named.join(QStringLiteral(", ")));
    }
    return QString();
}

bool KySchemaCheck::hasIndexes(const KySqlRunner& runner, const QStringList& names)
{
    bool ok = false;
    const QVariantList present =
        KySqlInList(runner, QStringLiteral("select name from sqlite_master where type = 'index' and name in (%1)"))
            .column(names, &ok);
    // Index names are unique within an SQLite file, so for distinct names equal counts mean that
    // each was found.
    return ok && present.size() == names.size();
}
