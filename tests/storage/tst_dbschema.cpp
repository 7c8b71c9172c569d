/*
 * Checks what DBHandler puts into a database when it creates or reopens one, with KySchema as the
 * reference for tables, columns and indexes. Most tests have a data function that supplies the
 * driver, so the same checks run once per row against a fresh test database. The reopening tests
 * first alter that database with plain SQL, then open it through a DBHandler and compare what the
 * catalogue holds. The helpers in the anonymous namespace hide the differences between the SQLite
 * and PostgreSQL catalogues.
 */
#include "testenvironment.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kyschema.h"

#include <QSqlRecord>

namespace {

// Lists the indexes the program makes, sorted by name. SQLite's own automatic indexes, whose names
// start with "sqlite_", and PostgreSQL's primary key indexes, which end in "_pkey", are filtered
// out because the schema does not name them. Any driver other than "sqlite" is asked the
// PostgreSQL way.
QStringList indexNames(QSqlDatabase db, const QString& driver)
{
    if (driver == QLatin1String("sqlite")) {
        return TestSql::column(db, QStringLiteral("select name from sqlite_master where type = 'index' "
                                                  "and name not like 'sqlite_%' order by name"));
    }
    return TestSql::column(db, QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() "
                                              "and indexname not like '%_pkey' order by indexname"));
}

// Folds each row into its id and one text, so a whole row can be compared at once: the Inbox
// becomes -1 with "GLOBAL INBOX|Inbox|-1".
QList<QPair<int, QString>> projectRows(QSqlDatabase db)
{
    QList<QPair<int, QString>> rows;
    for (const QVariantList& row : TestSql::rows(db, QStringLiteral("select id, uid, name, colorder from nuprojects order by id"))) {
        rows << qMakePair(row.at(0).toInt(), row.at(1).toString() + QLatin1Char('|') + row.at(2).toString()
                                                 + QLatin1Char('|') + row.at(3).toString());
    }
    return rows;
}

// A table name cannot be bound as a query value, so it goes into the SQL text and is first checked
// against the schema. An unknown table or a failed query gives -1, which keeps both apart from an
// empty table's 0.
int countRows(QSqlDatabase db, const QString& table)
{
    if (!KySchema::isTable(table))
        return -1;
    const QVariant rows = TestSql::value(db, QStringLiteral("select count(*) from %1").arg(table));
    return rows.isValid() ? rows.toInt() : -1;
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
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(db.isOpen());

        QStringList tables = db.tables();
        // SQLite creates this table itself for autoincrement columns, so it is not part of the
        // expected schema.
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
            // Compares the lists as they are, without sorting, so the order of the columns counts
            // as well as their names.
            QCOMPARE(columns, KySchema::columnNames(table));
        }

        QStringList expectedIndexes;
        for (const QString& table : KySchema::tableNames()) {
            // Single-column indexes are named table_column, for example table "nuitems" with
            // column "uid" gives "nuitems_uid".
            for (const QString& column : KySchema::indexedColumns(table))
                expectedIndexes << table + QLatin1Char('_') + column;
        }
        // Counted before the lookup indexes are added, so 34 covers the single-column ones only. A
        // change to the indexed columns needs this number updated here and in
        // reopeningAddsNothing().
        QCOMPARE(expectedIndexes.size(), 34);
        expectedIndexes << KySchema::lookupIndexNames();
        expectedIndexes.sort();
        QCOMPARE(indexNames(db, driver), expectedIndexes);

        // projectRows() sorts by id, so the fixed rows come as -1, 65534, 65535. All other tables
        // must be empty in a new database.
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
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // Only uid is given, so the values read next are the column defaults: priority 1, flagged
        // 0 and no review date.
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid) values ('a')")));
        const QVariantList row = TestSql::row(db, QStringLiteral("select priority, flagged, review_dt from nuitems where uid = 'a'"));
        QCOMPARE(row.size(), 3);
        QCOMPARE(row.at(0).toInt(), 1);
        QCOMPARE(row.at(1).toInt(), 0);
        QVERIFY(row.at(2).isNull());
        // The columns take the program's own value texts unchanged.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuitems set duration = '0:0:90', "
                                                 "review_dt = '2026-01-02 10:00:00 +0000' where uid = 'a'")));
        // The bound is one second before the stored time, so the row must be found. Its duration
        // has to come back as 0:0:90, not carried over into 0:1:30.
        QCOMPARE(TestSql::column(db, QStringLiteral("select duration from nuitems where review_dt >= "
                                                    "'2026-01-02 09:59:59 +0000'")),
                 QStringList({ QStringLiteral("0:0:90") }));
    }

    void newProjectIdsStayClearOfFixedRows_data() { TestDatabase::addDriverColumn(); }
    void newProjectIdsStayClearOfFixedRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), "project P  uid=p");
        // 65536 is the first id above the highest fixed one, 65535.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select id from nuprojects where uid = 'p'")),
                 QStringList({ QStringLiteral("65536") }));
    }

    void reopeningAddsNothing_data() { TestDatabase::addDriverColumn(); }
    void reopeningAddsNothing()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        // Without the Inbox: an existing database is taken as it is.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("delete from nuprojects where id = -1")));
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        QSqlDatabase db = tdb.db();
        // Three fixed rows less the deleted Inbox leaves 2; a result of 3 would mean that opening
        // had put the row back.
        QCOMPARE(countRows(db, QStringLiteral("nuprojects")), 2);
        // The same total as in a new database: opening neither loses an index nor adds one.
        QCOMPARE(indexNames(db, driver).size(), 34 + KySchema::lookupIndexNames().size());
    }

    // Databases made before an index was added get it when they are opened.
    void openAddsMissingLookupIndexes_data() { TestDatabase::addDriverColumn(); }
    void openAddsMissingLookupIndexes()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        // Naming one known index makes sure the loops below have something to drop and look for;
        // with an empty list they would pass without testing anything.
        QVERIFY(KySchema::lookupIndexNames().contains(QStringLiteral("nuitems_super_uid_uid")));
        for (const QString& index : KySchema::lookupIndexNames())
            QVERIFY2(TestSql::exec(tdb.db(), QStringLiteral("drop index %1").arg(index)), qPrintable(index));
        // Confirms that the index is really gone before the handler opens the database, so its
        // return can only come from that opening.
        QVERIFY(!indexNames(tdb.db(), driver).contains(QStringLiteral("nuitems_super_uid_uid")));
        DBHandler handler;
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        const QStringList indexes = indexNames(tdb.db(), driver);
        for (const QString& index : KySchema::lookupIndexNames())
            QVERIFY2(indexes.contains(index), qPrintable(index));
    }

    // An index an earlier version made goes once the one that replaces it is made, and
    // stays where that cannot be made (here a table holds its name).
    void openDropsRetiredIndexes_data()
    {
        // The blocked case has a row for SQLite only: it relies on a table column without a type,
        // which SQLite accepts and PostgreSQL does not.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("replacementBlocked");
        QTest::newRow("sqlite") << QStringLiteral("sqlite") << false;
        QTest::newRow("sqlite, replacement refused") << QStringLiteral("sqlite") << true;
        QTest::newRow("postgres") << QStringLiteral("postgres") << false;
    }
    void openDropsRetiredIndexes()
    {
        QFETCH(QString, driver);
        QFETCH(bool, replacementBlocked);
        MERIVON_TEST_DATABASE(tdb);
        const QString retired = QStringLiteral("nuitemcontext_itemuid_contextuid");
        const QString replacement = QStringLiteral("nuitemcontext_itemuid_contextuid_type");
        QCOMPARE(KySchema::retiredIndexNames(), QStringList { retired });
        QVERIFY(KySchema::lookupIndexNames().contains(replacement));
        // Puts the database back into the older state, with the retired index present and its
        // replacement absent. The drop must also come before the blocking table is made, because
        // an index and a table cannot share a name.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("drop index %1").arg(replacement)));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create index %1 on nuitemcontext (itemuid, contextuid)").arg(retired)));
        if (replacementBlocked)
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("create table %1 (x)").arg(replacement)));
        DBHandler handler;
        // Opening must succeed even when the replacement index cannot be made.
        QVERIFY2(handler.createAndOpenMasterDBConnection(), qPrintable(handler.lastErrorText()));
        const QStringList indexes = indexNames(tdb.db(), driver);
        // Exactly one of the two indexes may remain. When blocked, the table bearing the
        // replacement's name is not counted, since indexNames() asks the catalogue for indexes
        // only.
        QCOMPARE(indexes.contains(replacement), !replacementBlocked);
        QCOMPARE(indexes.contains(retired), replacementBlocked);
    }
};

MERIVON_TEST_MAIN(TestDbSchema)
#include "tst_dbschema.moc"
