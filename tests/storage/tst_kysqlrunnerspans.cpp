#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"

#include <QScopeGuard>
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
        auto closeAll = qScopeGuard([&] {
            while (runner.inTransaction())
                runner.closeTransaction(false);
        });

        // Closed with commit: the rows and their log rows stay.
        QVERIFY(runner.openTransaction());
        QVERIFY(runner.inTransaction());
        QVERIFY(addTask(runner, QStringLiteral("a")));
        // A nested span (and a callback transaction) joins the outer one.
        QVERIFY(runner.openTransaction());
        QVERIFY(runner.transaction([&] { return addTask(runner, QStringLiteral("b")); }));
        QVERIFY(runner.closeTransaction(true));
        QVERIFY(runner.inTransaction());
        QVERIFY(runner.closeTransaction(true));
        QVERIFY(!runner.inTransaction());
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid in ('a', 'b')")), 2);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nusynclog")), 2);

        // Closed without commit: nothing of it stays, nothing is announced.
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QVERIFY(runner.openTransaction());
        QVERIFY(addTask(runner, QStringLiteral("c")));
        QVERIFY(!runner.closeTransaction(false));
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid='c'")), 0);
        QCOMPARE(failed.count(), 0);

        // A failed statement inside: closing with commit still rolls back, announced once.
        QVERIFY(runner.openTransaction());
        QVERIFY(addTask(runner, QStringLiteral("d")));
        QVERIFY(!runner.write(QStringLiteral("update nuitems set name='x' where uid=?"), { QStringLiteral("gone") },
                              QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("gone")));
        QVERIFY(!runner.closeTransaction(true));
        QCOMPARE(count(db, QStringLiteral("select count(*) from nuitems where uid='d'")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from nusynclog")), 2);
        QCOMPARE(failed.count(), 1);

        // Closing what was never opened is no success.
        QVERIFY(!runner.closeTransaction(true));
        closeAll.dismiss();
    }
};

MERIVON_TEST_MAIN(TestKySqlRunnerSpans)
#include "tst_kysqlrunnerspans.moc"
