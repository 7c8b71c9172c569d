#ifndef KYLOSTCONNECTIONS_H
#define KYLOSTCONNECTIONS_H

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// PostgreSQL connections the server dropped (a restart), kept per thread by
// connection name: each is opened again once before its next statement outside
// a transaction, and while the server stays away each statement says why.
class KyLostConnections
{
public:
    // Before a statement outside a transaction: a connection known to be lost, or
    // one that still holds its libpq handle without being open, is opened again.
    // False, with the words for the user, when that fails or when the loss was
    // found by a read that could not tell it itself. Inside a transaction (its
    // commit included) a lost connection is not opened again: the transaction went
    // with the session, and the statement fails.
    static bool reopenIfLost(QSqlDatabase& db, bool inTransaction, QString* failure);
    // The server ended the session during a statement.
    static void markLost(const QSqlDatabase& db);
    // Opens a lost connection again at once (for a statement that may run once
    // more); false with the words for the user.
    static bool reopen(QSqlDatabase& db, QString* failure);
    // A read that bypasses the error path met the loss: the next statement names it.
    static void noteLossFoundAside(const QSqlDatabase& db, const QSqlError& error);
    static void forget(const QString& connectionName);
};

#endif // KYLOSTCONNECTIONS_H
