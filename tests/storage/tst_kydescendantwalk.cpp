#include <QtTest>

#include "storage/kydescendantwalk.h"
#include "storage/kysqlrunner.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

QSqlDatabase master()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

// Rows as "uid>parent" ("uid>" for no parent) into a table with uid and super_uid.
bool addRows(const QString& table, const QStringList& links)
{
    QSqlDatabase db = master();
    db.transaction();
    for (const QString& link : links) {
        const QString uid = link.section(QLatin1Char('>'), 0, 0);
        const QString parent = link.section(QLatin1Char('>'), 1);
        const QVariant parentValue = parent.isEmpty() ? TestSql::nullText() : QVariant(parent);
        if (!TestSql::exec(db, QStringLiteral("insert into %1 (uid, super_uid) values (?, ?)").arg(table),
                           { uid, parentValue })) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace

class TestKyDescendantWalk : public QObject
{
    Q_OBJECT
private slots:
    void walksEachTable_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("table");
        for (const char* driver : { "sqlite", "postgres" }) {
            for (const char* table : { "nuprojects", "nucontexts", "nuitems" })
                QTest::addRow("%s %s", driver, table) << QString::fromLatin1(driver) << QString::fromLatin1(table);
        }
    }

    // Depth first, each row once, siblings in uid order, the root not listed;
    // rows elsewhere in the table stay out.
    void walksEachTable()
    {
        QFETCH(QString, table);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(addRows(table, { "r>", "b>r", "a>r", "a2>a", "a1>a", "b1>b", "a11>a1", "x>", "x1>x", "y>" }));
        KyDescendantWalk walk(table);
        QVERIFY(walk.isWalkable());
        bool ok = false;
        QCOMPARE(walk.descendants(QStringLiteral("r"), &ok),
                 QStringList({ "a", "a1", "a11", "a2", "b", "b1" }));
        QVERIFY(ok);
        QCOMPARE(walk.descendants(QStringLiteral("a1"), &ok), QStringList({ "a11" }));
        QCOMPARE(walk.descendants(QStringLiteral("a11"), &ok), QStringList());
        QVERIFY(ok);
        QCOMPARE(walk.descendants(QStringLiteral("missing"), &ok), QStringList());
        QVERIFY(ok);
        // Several roots at once, one of them below another: nothing twice.
        QCOMPARE(walk.descendants(QStringList({ "x", "a", "a1" }), &ok),
                 QStringList({ "x1", "a2", "a11" }));
        QVERIFY(walk.isBelow(QStringLiteral("a11"), QStringLiteral("r")));
        QVERIFY(!walk.isBelow(QStringLiteral("r"), QStringLiteral("a11")));
        QVERIFY(!walk.isBelow(QStringLiteral("x1"), QStringLiteral("r")));
    }

    void survivesCycles_data()
    {
        TestDatabase::addDriverColumn();
    }

    // Cycles as a sync may leave them: through the root, below the root, a
    // row that is its own parent, and an empty uid that must not pull in
    // the top-level rows.
    void survivesCycles()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(addRows(QStringLiteral("nuprojects"),
                        { "a>c", "b>a", "c>b", "c1>c", "r>", "s>r", "t>s", "u>t", "s2>u", "self>self",
                          "self1>self", "top>", "e>" }));
        QVERIFY(TestSql::exec(master(), QStringLiteral("update nuprojects set super_uid='' where uid='top'")));
        QVERIFY(TestSql::exec(master(), QStringLiteral("insert into nuprojects (uid, super_uid) values ('', 'e')")));
        QVERIFY(TestSql::exec(master(), QStringLiteral("update nuprojects set super_uid='t' where uid='s'")));
        KyDescendantWalk walk(QStringLiteral("nuprojects"));
        bool ok = false;
        QCOMPARE(walk.descendants(QStringLiteral("a"), &ok), QStringList({ "b", "c", "c1" }));
        QVERIFY(ok);
        QCOMPARE(walk.descendants(QStringLiteral("r"), &ok), QStringList());
        QCOMPARE(walk.descendants(QStringLiteral("s"), &ok), QStringList({ "t", "u", "s2" }));
        QCOMPARE(walk.descendants(QStringLiteral("self"), &ok), QStringList({ "self1" }));
        QCOMPARE(walk.descendants(QStringLiteral("e"), &ok), QStringList());
        QVERIFY(ok);
        QVERIFY(walk.isBelow(QStringLiteral("a"), QStringLiteral("c")));
        QVERIFY(walk.isBelow(QStringLiteral("c"), QStringLiteral("a")));
        QVERIFY(!walk.isBelow(QStringLiteral("a"), QStringLiteral("a1")));
    }

    void walksDeepChain_data()
    {
        TestDatabase::addDriverColumn();
    }

    void walksDeepChain()
    {
        MERIVON_TEST_DATABASE(tdb);
        const int depth = 6000;
        QStringList links { QStringLiteral("n0>") };
        QStringList expected;
        for (int i = 1; i <= depth; ++i) {
            links << QStringLiteral("n%1>n%2").arg(i).arg(i - 1);
            expected << QStringLiteral("n%1").arg(i);
        }
        // The last row closes a cycle back to the first.
        QVERIFY(addRows(QStringLiteral("nuitems"), links));
        QVERIFY(TestSql::exec(master(), QStringLiteral("update nuitems set super_uid=? where uid='n0'"),
                              { QStringLiteral("n%1").arg(depth) }));
        KyDescendantWalk walk(QStringLiteral("nuitems"));
        bool ok = false;
        QCOMPARE(walk.descendants(QStringLiteral("n0"), &ok), expected);
        QVERIFY(ok);
        QCOMPARE(walk.descendants(QStringLiteral("n%1").arg(depth - 1), &ok).size(), depth);
    }

    void walksByAnotherParentColumn_data()
    {
        TestDatabase::addDriverColumn();
    }

    // Tasks hang below a project by nuprojects_uid; a task that names another
    // task there hangs below that task.
    void walksByAnotherParentColumn()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        for (const QStringList& row : { QStringList { "t2", "p" }, QStringList { "t1", "p" }, QStringList { "t3", "t1" },
                                        QStringList { "x", "q" } })
            QVERIFY(TestSql::exec(master(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, super_uid) values (?, ?, 'p')"),
                                  { row.at(0), row.at(1) }));
        KyDescendantWalk walk(QStringLiteral("nuitems"), KySqlRunner(), QStringLiteral("nuprojects_uid"));
        QVERIFY(walk.isWalkable());
        bool ok = false;
        QCOMPARE(walk.descendants(QStringLiteral("p"), &ok), QStringList({ "t1", "t3", "t2" }));
        QVERIFY(ok);
        QVERIFY(!KyDescendantWalk::isWalkable(QStringLiteral("nuitems"), QStringLiteral("uid")));
        QVERIFY(!KyDescendantWalk::isWalkable(QStringLiteral("nuitems"), QStringLiteral("nothere")));
    }

    void refusesTablesWithoutParentLinks_data()
    {
        TestDatabase::addDriverColumn();
    }

    void refusesTablesWithoutParentLinks()
    {
        MERIVON_TEST_DATABASE(tdb);
        for (const QString& table : { QStringLiteral("nuitemcontext"), QStringLiteral("nothere"),
                                      QStringLiteral("NUPROJECTS") }) {
            KyDescendantWalk walk(table);
            QVERIFY(!walk.isWalkable());
            bool ok = true;
            QCOMPARE(walk.descendants(QStringLiteral("a"), &ok), QStringList());
            QVERIFY(!ok);
        }
    }

    void reportsFailedStatement()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(TestSql::exec(master(), QStringLiteral("drop table nucontexts")));
        KyDescendantWalk walk(QStringLiteral("nucontexts"));
        bool ok = true;
        QCOMPARE(walk.descendants(QStringLiteral("a"), &ok), QStringList());
        QVERIFY(!ok);
    }
};

MERIVON_TEST_MAIN(TestKyDescendantWalk)
#include "tst_kydescendantwalk.moc"
