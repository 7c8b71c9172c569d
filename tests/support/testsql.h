#ifndef TESTSQL_H
#define TESTSQL_H

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Statements the tests run straight on a database, around the code under test:
// fixture rows in, stored values back out.
class TestSql
{
public:
    // Without values the statement runs unprepared (PostgreSQL cannot prepare DDL).
    static bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // The first column of the first row; invalid when there is none.
    static QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // A typed NULL text, as the program binds it.
    static QVariant nullText();
};

#endif // TESTSQL_H
