#ifndef TESTSQL_H
#define TESTSQL_H

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Statements the tests run straight on a database, around the code under test:
// fixture rows in, stored values back out. Values are always bound.
class TestSql
{
public:
    // Without values the statement runs unprepared (PostgreSQL cannot prepare DDL).
    static bool exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // The first column of the first row; invalid when there is none.
    static QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // Every column of the first row; empty when there is none.
    static QVariantList row(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // Every column of every row; empty when the statement fails.
    static QList<QVariantList> rows(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // The first column of every row as text, "<null>" for NULL; empty when the statement fails.
    static QStringList column(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
    // One row; table and columns must be the schema's own.
    static bool insertRow(QSqlDatabase db, const QString& table, const QVariantMap& values);
    // A typed NULL text, as the program binds it.
    static QVariant nullText();

    // Pieces of statements whose rows the database makes itself, alike on either driver:
    // binding a long table row by row takes seconds of round trips on a busy machine.
    // The numbers 0 up to the value bound in its place, as column i of table n; it
    // opens the statement.
    static QString numbersUpTo();
    // number (an SQL expression, not below zero) as text, padded with zeros to at least
    // width digits, as QString::arg pads it.
    static QString padded(QSqlDatabase db, const QString& number, int width);
    // A time as stored, seconds (an SQL expression) after the moment bound in its place
    // as momentValue() gives it.
    static QString storedTimeAfter(QSqlDatabase db, const QString& seconds);
    static QVariant momentValue(const QDateTime& at);

    // Change-log rows as "CHANGETYPE table uid", oldest first.
    static QStringList changeLog(QSqlDatabase db);
    static QString logEntry(const QString& type, const QString& table, const QString& uid);
    static bool clearChangeLog(QSqlDatabase db);

    // Makes the database refuse every insert, update and delete on a table,
    // as a full disk or a read-only server would.
    static bool refuseWrites(QSqlDatabase db, const QString& table);
    // Takes back refuseWrites.
    static bool allowWrites(QSqlDatabase db, const QString& table);
};

#endif // TESTSQL_H
