#ifndef KYWRITECHECK_H
#define KYWRITECHECK_H

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// Tells on open whether changes to a database could be saved at all, so that
// a read-only database is refused at once instead of every later write
// failing.
class KyWriteCheck
{
    Q_DECLARE_TR_FUNCTIONS(KyWriteCheck)
public:
    // Why db cannot be written; empty when it can. where names the database in
    // the message. Changes nothing.
    static QString problem(const QSqlDatabase& db, const QString& where);

private:
    static QString sqliteProblem(const QSqlDatabase& db, const QString& where);
    static QString postgresProblem(const QSqlDatabase& db, const QString& where);
};

#endif // KYWRITECHECK_H
