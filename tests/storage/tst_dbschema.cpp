#include "testenvironment.h"
#include "testdatabase.h"

#include "storage/dbhandler.h"
#include "storage/kyschema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QStringList indexNames(QSqlDatabase db, const QString& driver)
{
    QSqlQuery query(db);
    if (driver == QLatin1String("sqlite")) {
        query.exec(QStringLiteral("select name from sqlite_master where type = 'index' "
                                  "and name not like 'sqlite_%' order by name"));
    } else {
        query.exec(QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() "
                                  "and indexname not like '%_pkey' order by indexname"));
    }
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QList<QPair<int, QString>> projectRows(QSqlDatabase db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("select id, uid, name, colorder from nuprojects order by id"));
    QList<QPair<int, QString>> rows;
    while (query.next()) {
        rows << qMakePair(query.value(0).toInt(),
                          query.value(1).toString() + QLatin1Char('|') + query.value(2).toString()
                              + QLatin1Char('|') + query.value(3).toString());
    }
    return rows;
}

int countRows(QSqlDatabase db, const QString& table)
{
    QSqlQuery query(db);
    if (!KySchema::isTable(table) || !query.exec(QStringLiteral("select count(*) from %1").arg(table))
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class TestDbSchema : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    void newDatabaseHoldsSchemaAndFixedRows_data() { TestDatabase::addDriverColumn(); }
    void newDatabaseHoldsSchemaAndFixedRows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlDatabase db = tdb.db();
        QVERIFY(db.isOpen());

        QStringList tables = db.tables();
        tables.removeAll(QStringLiteral("sqlite_sequence"));
        tables.sort();
        QStringList expected = KySchema::tableNames();
        expected.sort();
        QCOMPARE(tables, expected);

        for (const QString& table : KySchema::tableNames()) {
            const QSqlRecord record = db.record(table);
            QStringList columns;
            for (int i = 0; i < record.count(); ++i)
                columns << record.fieldName(i);
            QCOMPARE(columns, KySchema::columnNames(table));
        }

        QStringList expectedIndexes;
        for (const QString& table : KySchema::tableNames()) {
            for (const QString& column : KySchema::indexedColumns(table))
                expectedIndexes << table + QLatin1Char('_') + column;
        }
        QCOMPARE(expectedIndexes.size(), 34);
        expectedIndexes << KySchema::lookupIndexNames();
        expectedIndexes.sort();
        QCOMPARE(indexNames(db, driver), expectedIndexes);

        const QList<QPair<int, QString>> rows = projectRows(db);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), qMakePair(-1, QStringLiteral("GLOBAL INBOX|Inbox|-1")));
        QCOMPARE(rows.at(1), qMakePair(65534, QStringLiteral("GLOBAL COMPLETED|Completed|65534")));
        QCOMPARE(rows.at(2), qMakePair(65535, QStringLiteral("GLOBAL DELETED|Trash|65535")));
        for (const QString& table : KySchema::tableNames()) {
            if (table != QLatin1String("nuprojects"))
                QCOMPARE(countRows(db, table), 0);
        }
    }

    void columnDefaults_data() { TestDatabase::addDriverColumn(); }
    void columnDefaults()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlQuery query(tdb.db());
        QVERIFY2(query.exec(QStringLiteral("insert into nuitems (uid) values ('a')")),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("select priority, flagged, review_dt from nuitems where uid = 'a'")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 0);
        QVERIFY(query.value(2).isNull());
        // The columns take the program's own value texts unchanged.
        QVERIFY(query.exec(QStringLiteral("update nuitems set duration = '0:0:90', "
                                          "review_dt = '2026-01-02 10:00:00 +0000' where uid = 'a'")));
        QVERIFY(query.exec(QStringLiteral("select duration from nuitems where review_dt >= "
                                          "'2026-01-02 09:59:59 +0000'")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("0:0:90"));
    }

    void newProjectIdsStayClearOfFixedRows_data() { TestDatabase::addDriverColumn(); }
    void newProjectIdsStayClearOfFixedRows()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QSqlQuery query(tdb.db());
        QVERIFY2(query.exec(QStringLiteral("insert into nuprojects (uid, name) values ('p', 'P')")),
                 qPrintable(query.lastError().text()));
        QVERIFY(query.exec(QStringLiteral("select id from nuprojects where uid = 'p'")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 65536);
    }

    void reopeningAddsNothing_data() { TestDatabase::addDriverColumn(); }
    void reopeningAddsNothing()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        {
            QSqlQuery query(tdb.db());
            // Without the Inbox: an existing database is taken as it is.
            QVERIFY(query.exec(QStringLiteral("delete from nuprojects where id = -1")));
        }
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QSqlDatabase db = tdb.db();
        QCOMPARE(countRows(db, QStringLiteral("nuprojects")), 2);
        QCOMPARE(indexNames(db, driver).size(), 34 + KySchema::lookupIndexNames().size());
    }

    // Databases made before an index was added get it when they are opened.
    void openAddsMissingLookupIndexes_data() { TestDatabase::addDriverColumn(); }
    void openAddsMissingLookupIndexes()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QVERIFY(KySchema::lookupIndexNames().contains(QStringLiteral("nuitems_super_uid_uid")));
        {
            QSqlQuery query(tdb.db());
            for (const QString& index : KySchema::lookupIndexNames())
                QVERIFY2(query.exec(QStringLiteral("drop index %1").arg(index)), qPrintable(query.lastError().text()));
        }
        QVERIFY(!indexNames(tdb.db(), driver).contains(QStringLiteral("nuitems_super_uid_uid")));
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        const QStringList indexes = indexNames(tdb.db(), driver);
        for (const QString& index : KySchema::lookupIndexNames())
            QVERIFY2(indexes.contains(index), qPrintable(index));
    }
};

MERIVON_TEST_MAIN(TestDbSchema)
#include "tst_dbschema.moc"
