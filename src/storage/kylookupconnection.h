#ifndef KYLOOKUPCONNECTION_H
#define KYLOOKUPCONNECTION_H

#include <QSqlDatabase>

// A second connection to the SQLite file of a given connection, for the look-ups that go
// with a list's rows (their links, attachments and projects' names, a review window's
// occurring tasks). Made on the list's own connection, those look-ups and the list's rows
// together touch more pages than its cache holds (2 MB), so that each load reads them
// again through system calls; beside it, in a cache of their own, they leave the list's
// pages in its cache. Its pages are read into that cache, not mapped: SQLite lets go of a
// connection's whole map whenever another connection has committed, and each page is then
// mapped in again, a fault each, on the first read after every change. Its cache keeps more
// pages than SQLite's default, so that the next load of a list finds them there. Opened at
// its first use and kept with the given connection (a child of its driver, on its thread);
// a connection opened anew under the same driver gets a new one.
class KyLookupConnection
{
public:
    // The connection to make db's look-ups on now: the one beside it where that sees
    // what db sees (KySideConnection::seesSameAs) and db is an SQLite file, db itself
    // otherwise.
    static QSqlDatabase of(const QSqlDatabase& db);

    // Closes the connection beside db, if one was opened, before db itself closes: of
    // the connections to an SQLite file, the last to close folds the write-ahead log into
    // the file and removes it, and one beside, which only reads, cannot. On db's thread,
    // outside Qt's removal of a connection.
    static void closeBeside(const QSqlDatabase& db);
};

#endif // KYLOOKUPCONNECTION_H
