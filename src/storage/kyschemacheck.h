#ifndef KYSCHEMACHECK_H
#define KYSCHEMACHECK_H

#include <QCoreApplication>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class KySqlRunner;

// Compares what a database holds with the tables and columns the program
// reads (KySchema). Reads only; extra tables and columns are fine.
class KySchemaCheck
{
    Q_DECLARE_TR_FUNCTIONS(KySchemaCheck)
public:
    enum State {
        Failed,       // the database could not be read: errorText()
        NoTables,     // nothing in it yet: a new database
        Foreign,      // another program's tables, no task table
        Incomplete,   // Merivon's task table, but something is missing (the refusal names it)
        Complete,
    };

    State check(const QSqlDatabase& db);

    // The database's own words when it could not be read.
    QString errorText() const { return m_errorText; }

    // Why a database in the state Foreign or Incomplete is not used, naming
    // where it is; empty for the other states.
    QString refusalText(const QString& where) const;

    // Whether an SQLite file has all these indexes (a user who may not create indexes
    // has a file without them); false when the question fails.
    static bool hasIndexes(const KySqlRunner& runner, const QStringList& names);

private:
    bool readSQLite(const QSqlDatabase& db, bool* empty);
    bool readPostgres(const QSqlDatabase& db, bool* empty);
    bool hasTable(const QString& table) const;
    bool hasColumn(const QString& table, const QString& column) const;

    State m_state = Failed;
    QString m_errorText;
    QStringList m_missing;
    bool m_caseInsensitive = false;
    // Table name, then its column names.
    QHash<QString, QStringList> m_present;
};

#endif // KYSCHEMACHECK_H
