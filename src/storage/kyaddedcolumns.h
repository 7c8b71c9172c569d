#ifndef KYADDEDCOLUMNS_H
#define KYADDEDCOLUMNS_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// Columns that a database of an earlier version of the program lacks. The
// schema check does not ask for them, so such a file still opens; the program
// adds them when it opens the database (no row is touched, none is lost) and
// where a feature needs them. Nullable and without a default: rows written
// before, and rows another program writes, hold NULL.
class KyAddedColumns
{
    Q_DECLARE_TR_FUNCTIONS(KyAddedColumns)
public:
    static bool isAdded(const QString& table, const QString& column);

    // Whether the database has them all; false also when the question fails.
    static bool present(const QSqlDatabase& db);
    // Adds the missing ones, each once however many programs open the database
    // at the same moment; false with the database's reason when one could not
    // be added (a PostgreSQL user who does not own the table). Called while the
    // database is opened: a refusal is kept for whoever needs the column, not
    // announced.
    static bool ensure(const QSqlDatabase& db, QString* errorText = nullptr);
    // Why the last ensure on this connection could not add a column; empty when it could.
    static QString refusal(const QSqlDatabase& db);
};

#endif // KYADDEDCOLUMNS_H
