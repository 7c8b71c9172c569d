#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QSignalSpy>

namespace {

int count(QSqlDatabase db, const QString& sql)
{
    return TestSql::value(db, sql).toInt();
}

bool addTask(KySqlRunner& runner, const QString& uid)
{
    return runner.write(QStringLiteral("insert into nuitems (uid, name) values (?, ?)"), { uid, uid },
                        QStringLiteral("INSERT"), QStringLiteral("nuitems"), uid);
}

} // namespace

// Transactions that span several calls: open, the work of many operations, close.
class TestKySqlRunnerSpans : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void commitRollbackAndNesting_data() { TestDatabase::addDriverColumn(); }
    void commitRollbackAndNesting()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        KySqlRunner runner(db);

        // Committed: the rows and their log rows stay.
        {
            KyWriteBatch outer(db);
            QVERIFY(outer.isOpen());
            QVERIFY(runner.inTransaction());
            QVERIFY(addTask(runner, QStringLiteral("a")));
            // A nested batch (and a callback transaction) joins the outer one.
            KyWriteBatch inner(db);
            QVERIFY(runner.transaction([&] { return addTask(runner, QStringLiteral("b")); }));
            QVERIFY(inner.commit());
            QVERIFY(runner.inTransaction());
            QVERIFY(outer.commit());
            QVERIFY(!runner.inTransaction());
        }
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid in ('a', 'b')")), 2);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nusynclog")), 2);

        // Rolled back, or left without commit: nothing of it stays, nothing is announced.
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        {
            KyWriteBatch batch(db);
            QVERIFY(addTask(runner, QStringLiteral("c")));
            batch.rollback();
            QVERIFY(!runner.inTransaction());
        }
        {
            KyWriteBatch batch(db);
            QVERIFY(addTask(runner, QStringLiteral("c")));
        }
        QVERIFY(!runner.inTransaction());
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid='c'")), 0);
        QCOMPARE(failed.count(), 0);

        // A nested batch left without commit takes the whole group back, though the
        // outer one commits, and though nothing failed.
        {
            KyWriteBatch outer(db);
            QVERIFY(addTask(runner, QStringLiteral("e")));
            {
                KyWriteBatch inner(db);
                QVERIFY(addTask(runner, QStringLiteral("f")));
            }
            QVERIFY(runner.inTransaction());
            QVERIFY(!outer.commit());
        }
        // The same inside a callback transaction.
        QVERIFY(!runner.transaction([&] {
            KyWriteBatch inner(db);
            return addTask(runner, QStringLiteral("e"));
        }));
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid in ('e', 'f')")), 0);
        QCOMPARE(failed.count(), 0);

        // A failed statement inside: the commit still rolls back, announced once.
        {
            KyWriteBatch batch(db);
            QVERIFY(addTask(runner, QStringLiteral("d")));
            QVERIFY(!runner.write(QStringLiteral("update nuitems set name='x' where uid=?"), { QStringLiteral("gone") },
                                  QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("gone")));
            QVERIFY(!batch.commit());
            QVERIFY(!batch.errorText().isEmpty());
        }
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid='d'")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nusynclog")), 2);
        QCOMPARE(failed.count(), 1);

        // Ending a batch twice is no success the second time.
        KyWriteBatch once(db);
        QVERIFY(once.commit());
        QVERIFY(!once.commit());
        QVERIFY(!runner.inTransaction());
    }
};

MERIVON_TEST_MAIN(TestKySqlRunnerSpans)
#include "tst_kysqlrunnerspans.moc"
