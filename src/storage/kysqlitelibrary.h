#ifndef KYSQLITELIBRARY_H
#define KYSQLITELIBRARY_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The list reads step the statements of Qt's SQLite driver with the SQLite C library the
// program is linked with (KySqlRows), so the driver and the program must run on one
// library in the process: a driver built with a copy of SQLite of its own would have
// the program's code work on that copy's statements. An SQLite file is opened only
// where they are one.
class KySQLiteLibrary
{
    Q_DECLARE_TR_FUNCTIONS(KySQLiteLibrary)
public:
    // What an SQLite library says of itself.
    struct Build
    {
        QString version;    // sqlite_version()
        QString sourceId;   // sqlite_source_id(): the sources it was built from, to the commit
    };

    // The library the program steps statements with.
    static Build own();
    // The library the open SQLite connection db runs on, asked through Qt's driver alone;
    // empty when the driver does not answer.
    static Build ofDriver(const QSqlDatabase& db);

    // Empty when the open SQLite connection db runs on the program's own library;
    // otherwise why the file cannot be used, in words for the user.
    static QString mismatch(const QSqlDatabase& db);

    // The two checks mismatch() makes. Another build is told by what it says of itself
    // (empty: it said nothing); the same build may still be another copy, told by whether
    // the connection's file system layer is the program's own. handle must come from a
    // library of the program's build: only then is it safe to look into.
    static QString buildMismatch(const Build& driver, const Build& own);
    static bool opensWithOwnLibrary(sqlite3* handle);
};

#endif // KYSQLITELIBRARY_H
