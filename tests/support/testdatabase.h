#ifndef TESTDATABASE_H
#define TESTDATABASE_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtTest/QtTest>

class QTemporaryDir;

// A fresh database with schema and fixed rows, opened as MASTER through the
// program's own DBHandler: an SQLite file in a temporary folder, or a new
// database on the PostgreSQL server named by PGHOST/PGUSER.
//     void foo_data() { TestDatabase::addDriverColumn(); }
//     void foo() { MERIVON_TEST_DATABASE(tdb); ... tdb.db() ... }
// or, for one driver only, MERIVON_TEST_DATABASE_ON(tdb, "sqlite").
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();   // closes and removes MASTER, drops the PostgreSQL database

    // QTest::addColumn<QString>("driver") with the rows "sqlite" and "postgres".
    static void addDriverColumn();
    // "sqlite" and "postgres", for data tables with more columns.
    static QStringList drivers();
    // The "driver" column of the current data row.
    static QString currentDriver();

    bool open(const QString& driver);
    QSqlDatabase db() const;
    QString errorText() const;
    QString driver() const;

    // PostgreSQL only: the name of the database made for this test.
    QString postgresDatabaseName() const;
    // SQLite only: the database file.
    QString sqliteFilePath() const;
    // PostgreSQL only: drops what a role made for the test owns in this
    // database, its grants, and the role itself.
    void dropRole(const QString& role) const;

    // The statements of an SQL script, split on ';' outside quotes and comments.
    static QStringList splitSqlScript(const QString& script);

private:
    bool openSQLite();
    bool openPostgres();
    bool openMaster();
    void close();

    QString m_driver;
    QString m_error;
    QString m_pgDatabase;
    QString m_adminConnection;
    QTemporaryDir* m_dir = nullptr;
    QString m_sqlitePath;
};

// Declares TestDatabase `name` and opens it on the driver of the current data
// row; the test stops with the reason when that fails.
#define MERIVON_TEST_DATABASE(name)                                                    \
    TestDatabase name;                                                                  \
    QVERIFY2(name.open(TestDatabase::currentDriver()), qPrintable(name.errorText()))

// The same on a named driver.
#define MERIVON_TEST_DATABASE_ON(name, driverName)                                     \
    TestDatabase name;                                                                  \
    QVERIFY2(name.open(QStringLiteral(driverName)), qPrintable(name.errorText()))

#endif // TESTDATABASE_H
