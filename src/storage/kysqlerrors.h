#ifndef KYSQLERRORS_H
#define KYSQLERRORS_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What the statement path reads from a statement's error: the words to show,
// and whether another program holds a lock or the server ended the session.
class KySqlErrors
{
    Q_DECLARE_TR_FUNCTIONS(KySqlErrors)
public:
    // The database's own words first ("database is locked", "file is not a
    // database"), the driver's only when the database said nothing.
    // PostgreSQL's words lose their severity, where in the server they arose and their
    // SQLSTATE.
    static QString userText(const QSqlError& error);
    // SQLite's busy and locked, PostgreSQL's lock timeout and deadlock.
    static bool isLock(const QSqlError& error);
    // The server ended the session (a restart, a shutdown, a broken network)
    // rather than refusing the statement: libpq's own errors carry no SQLSTATE,
    // the server's say class 08 or 57P01..57P03.
    static bool isConnectionLoss(const QSqlError& error);
    // A PostgreSQL connection that still holds its libpq handle but is no longer
    // open was lost; one closed on purpose has no handle left.
    static bool hasLiveHandle(const QSqlDatabase& db);
    // The server ended the session: what happened and what to do, in a sentence of
    // our own (libpq's words run over several lines, indented with tabs).
    static QString lostText();
    // The driver's words on one line: whitespace runs joined, empty brackets dropped.
    static QString oneLine(const QString& text);
    // SQLite met a page that is not what it should be.
    static bool isDamage(const QSqlError& error);
    // No room left for what the database must write: SQLite's SQLITE_FULL, PostgreSQL's
    // disk_full.
    static bool isDiskFull(const QSqlError& error);
    // The disk is full: the file (or the server and database) of db, and to free space.
    static QString diskFullText(const QSqlDatabase& db);
    // libpq's words, which run over several lines without ending their sentences, as
    // sentences on one line, without the server's severity labels.
    static QString sentences(const QString& text);
};

#endif // KYSQLERRORS_H
