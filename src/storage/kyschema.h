#ifndef KYSCHEMA_H
#define KYSCHEMA_H

#include <QString>
#include <QStringList>

// The one list of the database's tables and columns. Every statement that
// composes a table or column name checks it here first (case-sensitive).
class KySchema
{
public:
    // The eleven tables in creation order.
    static const QStringList& tableNames();
    // The columns of a table in declaration order; empty for an unknown table.
    static QStringList columnNames(const QString& tableName);
    static bool isTable(const QString& tableName);
    static bool isColumn(const QString& tableName, const QString& columnName);
    // Columns that carry an index (each index is named table_column).
    static QStringList indexedColumns(const QString& tableName);
    // The SQLite declaration of one column ("varchar(200)", "datetime default null", ...).
    static QString sqliteColumnType(const QString& tableName, const QString& columnName);

    // The statements that create the SQLite schema: per table its create
    // statement followed by those of its indexes (45 in all), then the lookup indexes.
    static QStringList sqliteCreateStatements();

    // Indexes beyond the per-column ones: links by task and context, tasks by
    // parent. They change no stored data, so an existing database gets them on
    // open as well.
    static QStringList lookupIndexNames();
    // The condition of nuitems_list_order, which a statement states to read through it.
    static QString listOrderCondition();
    // The condition beside "completed_dt is null" of nuitems_open_by_uid, which a statement
    // states to read through it; table names the table (or its alias) where a join needs it.
    static QString openByUidCondition(const QString& table = QString());
    static QStringList lookupIndexStatements();
    // Lookup indexes of earlier versions that one of the above replaces: dropped once the
    // replacement is there.
    static QStringList retiredIndexNames();
    // On PostgreSQL a b-tree entry holds at most about 2.7 KB, so a b-tree on the
    // context names would refuse a long name that SQLite stores, as both store
    // task and project names of any length: there nucontexts_subject is a hash
    // index. The statement turns an earlier b-tree into one, in one step, and
    // does nothing where it is one already.
    static QString postgresContextNameIndexStatement();
    // Change-log vocabulary.
    static const QStringList& changeTypes();        // INSERT, UPDATE, DELETE
    static bool isChangeType(const QString& changeType);

    // What nusync's success column holds for a paired WiFi partner (a completed
    // sync holds "YES").
    static QString pairedMark() { return QStringLiteral("PAIRED"); }
};

#endif // KYSCHEMA_H
