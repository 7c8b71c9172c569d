#ifndef TESTDATABASE_H
#define TESTDATABASE_H

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QTemporaryDir;

// A fresh database with schema and fixed rows, opened as MASTER through the
// program's own DBHandler: an SQLite file in a temporary folder, or a new
// database on the PostgreSQL server named by PGHOST/PGUSER.
//     void foo_data() { TestDatabase::addDriverColumn(); }
//     void foo() { QFETCH(QString, driver); TestDatabase tdb;
//                  QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText())); ... }
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();   // closes and removes MASTER, drops the PostgreSQL database

    // QTest::addColumn<QString>("driver") with the rows "sqlite" and "postgres".
    static void addDriverColumn();

    bool open(const QString& driver);
    QSqlDatabase db() const;
    QString errorText() const;
    QString driver() const;

    // PostgreSQL only: the name of the database made for this test.
    QString postgresDatabaseName() const;
    // SQLite only: the database file.
    QString sqliteFilePath() const;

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

#endif // TESTDATABASE_H
