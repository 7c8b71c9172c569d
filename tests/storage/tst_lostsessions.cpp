// A PostgreSQL session the server ends while a transaction is open (a restart, an
// administrator, a network cut) takes the transaction with it: the commit fails and
// says so, nothing of the change is in the database, and the next change goes to a
// new session. The session is ended from a second connection, as pg_terminate_backend
// does it for an administrator.

#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

namespace {

// Ends db's session from other and waits until the server has let it go.
bool endSession(const QSqlDatabase& db, const QSqlDatabase& other)
{
    const QVariant pid = TestSql::value(db, QStringLiteral("select pg_backend_pid()"));
    if (!pid.isValid()
        || !TestSql::value(other, QStringLiteral("select pg_terminate_backend(?)"), { pid }).toBool())
        return false;
    const QDeadlineTimer deadline(30000);
    while (TestSql::value(other, QStringLiteral("select count(*) from pg_stat_activity where pid = ?"), { pid })
               .toInt()
           > 0) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

int tasksNamed(const QSqlDatabase& db, const QString& uid)
{
    return TestSql::value(db, QStringLiteral("select count(*) from nuitems where uid = ?"), { uid }).toInt();
}

} // namespace

class TestLostSessions : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    // The session ends after the change's statements and before its commit, which a
    // new session would take for a commit of nothing, and succeed.
    void sessionEndedBeforeTheCommitFailsTheChange_data()
    {
        QTest::addColumn<QString>("grouping");
        QTest::newRow("a transaction") << "transaction";
        QTest::newRow("a write batch") << "batch";
    }
    void sessionEndedBeforeTheCommitFailsTheChange()
    {
        QFETCH(QString, grouping);
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        QSqlDatabase db = tdb.db();
        OtherConnection other(tdb, QStringLiteral("administrator"));
        QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
        KySqlRunner runner(db);
        const auto add = [&runner](const QString& uid) {
            return runner.write(QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) values (?, ?, ?)"),
                                { uid, uid, QString(KyListIds::Inbox) }, QStringLiteral("INSERT"),
                                QStringLiteral("nuitems"), uid);
        };
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        bool saved = true;
        QString error;
        if (grouping == QLatin1String("transaction")) {
            bool added = false;
            bool ended = false;
            saved = runner.transaction([&] {
                added = add(QStringLiteral("lost"));
                ended = added && endSession(db, other.db());
                return added;
            });
            QVERIFY(added);
            QVERIFY(ended);
            error = runner.lastErrorText();
        } else {
            KyWriteBatch batch(db);
            QVERIFY(batch.isOpen());
            QVERIFY(add(QStringLiteral("lost")));
            QVERIFY(endSession(db, other.db()));
            saved = batch.commit();
            error = batch.errorText();
        }

        // Not saved, and told once, in words of the lost connection.
        QVERIFY(!saved);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), error);
        QVERIFY2(error.contains(QStringLiteral("connection to the database server was lost")), qPrintable(error));
        QCOMPARE(tasksNamed(other.db(), QStringLiteral("lost")), 0);
        QCOMPARE(TestSql::changeLog(other.db()), QStringList());

        // The next change goes to a new session, whole.
        QVERIFY(runner.transaction([&] { return add(QStringLiteral("next")); }));
        QCOMPARE(tasksNamed(other.db(), QStringLiteral("next")), 1);
        QCOMPARE(TestSql::changeLog(other.db()), QStringList({ TestSql::logEntry("INSERT", "nuitems", "next") }));
        QCOMPARE(failed.count(), 1);
    }
};

MERIVON_TEST_MAIN(TestLostSessions)
#include "tst_lostsessions.moc"
