#ifndef KYDATABASEFILE_H
#define KYDATABASEFILE_H

#include <QCoreApplication>
#include <QString>

class QSqlDatabase;

// Looks at the path of an SQLite database before the driver touches it.
// Only a missing file or a regular one is ever opened: SQLite would block for
// ever on a FIFO and has no business with devices, sockets or folders. An SQLite
// file is opened only by SQLite: closing a descriptor of a file drops every lock the
// process holds on it.
class KyDatabaseFile
{
    Q_DECLARE_TR_FUNCTIONS(KyDatabaseFile)
public:
    enum Kind {
        Missing,      // nothing at the path (its folder may be missing too)
        Empty,        // a regular file of zero length: becomes a new database
        SQLite,       // a regular file that carries the SQLite header
        NotSQLite,    // a regular file with other content
        NotRegular,   // a folder, FIFO, device or socket
        Unreadable,   // present but cannot be read
    };

    // Classifies path; reason gets a text fit to show for the last three kinds.
    // Decided on the path before anything is opened; the header of a regular file
    // is read through SQLite, so that a file open as a database keeps its locks.
    static Kind inspect(const QString& path, QString* reason);

    // Whether the file at path (whatever its name or link) is one of db's SQLite files:
    // the database, its write-ahead log, shared memory or journal. Only SQLite may open
    // those while db is open. False for a server database or a closed connection.
    static bool isFileOf(const QString& path, const QSqlDatabase& db);

    // Creates a new empty file readable by its owner only; false with reason
    // when it exists already or cannot be made.
    static bool createPrivate(const QString& path, QString* reason);
    // Removes the file with the journal, WAL and shared-memory files beside it.
    static void removeWithCompanions(const QString& path);

    // Why neither the file nor the folder beside it may be written (SQLite
    // writes its journal or WAL files there); empty when both can be written.
    static QString writeProblem(const QString& path);
};

#endif // KYDATABASEFILE_H
