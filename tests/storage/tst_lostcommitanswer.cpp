// TEST_TIMEOUT: 300
// A PostgreSQL commit whose answer never comes back: the server may have saved the
// change or not. A proxy of the test's own stands between the program and the server
// and cuts the connection at a COMMIT, after the server answered it (the change is
// saved) or before passing it on (the server ends the session without it). Once the
// connection is back the program asks the server how the transaction ended; while the
// server cannot be reached it says the change may have been saved, and a change made
// again meanwhile is never made twice.

#include "otherconnection.h"
#include "pgsessionproxy.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "storage/kychangefeed.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"

#include <QSignalSpy>

#include <memory>

namespace {

TaskListParams inbox()
{
    TaskListParams params;
    params.listUID = QStringLiteral("GLOBAL INBOX");
    params.protectionLevel = 5;
    return params;
}

int tasksNamed(const QSqlDatabase& db, const QString& name)
{
    return TestSql::value(db, QStringLiteral("select count(*) from nuitems where name = ?"), { name }).toInt();
}

int rowsNamed(const ActionModel& model, const QString& name)
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(); ++row)
        rows += model.index(row, KyTaskColumns::ColName).data().toString() == name ? 1 : 0;
    return rows;
}

// A new task in the Inbox, as Add Task makes it.
QString addTask(ActionModel& model, const QString& name)
{
    return model.appendRowAsSibling(0, QModelIndex(), 0, name, QString(), QString(), QString(), true);
}

bool publishedTask(const QSignalSpy& changed, const QString& uid)
{
    for (const QList<QVariant>& signal : changed) {
        if (signal.first().value<KyChangeBatch>().tasks().contains(uid))
            return true;
    }
    return false;
}

} // namespace

class TestLostCommitAnswer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PgSessionProxy> m_proxy;
    QByteArray m_serverHost;

private slots:
    void initTestCase()
    {
        m_serverHost = qgetenv("PGHOST");
        m_proxy = std::make_unique<PgSessionProxy>(QString::fromLocal8Bit(m_serverHost));
        QString error;
        QVERIFY2(m_proxy->start(&error), qPrintable(error));
        // TestDatabase and the program reach the server through the proxy.
        qputenv("PGHOST", m_proxy->socketDir().toLocal8Bit());
    }
    void cleanupTestCase()
    {
        qputenv("PGHOST", m_serverHost);
        m_proxy.reset();
    }
    void init()
    {
        TestEnvironment::clearSettings();
        m_proxy->setTakingSessions(true);
        m_proxy->cutNextCommit(PgSessionProxy::AtCommit::Pass);
    }

    // The server reached again at once tells the end: a saved change is a success (the
    // row stays in the list, the feed tells of it), one it never committed fails as a
    // lost connection does. Out of reach, the change may have been saved, and is said
    // so; the change made again once the server is back is made only when the first
    // was not saved, and the list shows the one saved.
    void commitWhoseAnswerIsLost_data()
    {
        QTest::addColumn<int>("atCommit");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("outcome");
        const int answerLost = int(PgSessionProxy::AtCommit::AnswerLost);
        const int neverArrives = int(PgSessionProxy::AtCommit::NeverArrives);
        QTest::newRow("answer lost after the commit") << answerLost << true << "saved";
        QTest::newRow("commit never arrives") << neverArrives << true << "failed";
        QTest::newRow("answer lost, server out of reach") << answerLost << false << "uncertain, saved";
        QTest::newRow("commit never arrives, server out of reach") << neverArrives << false << "uncertain, not saved";
    }
    void commitWhoseAnswerIsLost()
    {
        QFETCH(int, atCommit);
        QFETCH(bool, reachable);
        QFETCH(QString, outcome);
        MERIVON_TEST_DATABASE_ON(tdb, "postgres");
        OtherConnection other(tdb, QStringLiteral("beside"));
        QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
        ActionModel model(tdb.db(), inbox());
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy failed(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QSignalSpy uncertain(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeMayHaveSucceeded);
        QSignalSpy changed(KyChangeFeed::instance(), &KyChangeFeed::changed);
        const QString name = QStringLiteral("Call the plumber");

        const int cutBefore = m_proxy->commitsCut();
        m_proxy->setTakingSessions(reachable);
        m_proxy->cutNextCommit(PgSessionProxy::AtCommit(atCommit));
        const QString uid = addTask(model, name);
        QCOMPARE(m_proxy->commitsCut(), cutBefore + 1);
        m_proxy->setTakingSessions(true);

        if (outcome == QLatin1String("saved")) {
            QVERIFY(!uid.isEmpty());
            QCOMPARE(failed.count(), 0);
            QCOMPARE(uncertain.count(), 0);
            QVERIFY(model.indexForUID(uid).isValid());
            QVERIFY(publishedTask(changed, uid));
            QCOMPARE(tasksNamed(other.db(), name), 1);
            QCOMPARE(TestSql::changeLog(other.db()), QStringList({ TestSql::logEntry("INSERT", "nuitems", uid) }));
            return;
        }
        QVERIFY(uid.isEmpty());
        QCOMPARE(rowsNamed(model, name), 0);
        if (outcome == QLatin1String("failed")) {
            QCOMPARE(uncertain.count(), 0);
            QCOMPARE(failed.count(), 1);
            const QString text = failed.first().first().toString();
            QVERIFY2(text.contains(QStringLiteral("connection to the database server was lost")), qPrintable(text));
            QCOMPARE(tasksNamed(other.db(), name), 0);
            QCOMPARE(TestSql::changeLog(other.db()), QStringList());
            // Made again, it is saved once.
            const QString again = addTask(model, name);
            QVERIFY(!again.isEmpty());
            QCOMPARE(tasksNamed(other.db(), name), 1);
            QCOMPARE(failed.count(), 1);
            return;
        }

        // Out of reach: neither saved nor failed.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(uncertain.count(), 1);
        const QString text = uncertain.first().first().toString();
        QVERIFY2(text.contains(QStringLiteral("may have been saved")), qPrintable(text));
        const bool saved = outcome == QLatin1String("uncertain, saved");
        QCOMPARE(tasksNamed(other.db(), name), saved ? 1 : 0);

        // The server is back: the same change made again.
        const QString again = addTask(model, name);
        if (saved) {
            // Refused: the first one is there, and the list reads it.
            QVERIFY(again.isEmpty());
            QCOMPARE(failed.count(), 1);
            const QString refusal = failed.first().first().toString();
            QVERIFY2(refusal.contains(QStringLiteral("has been saved")), qPrintable(refusal));
            QTRY_COMPARE_WITH_TIMEOUT(rowsNamed(model, name), 1, 30000);
        } else {
            QVERIFY(!again.isEmpty());
            QCOMPARE(failed.count(), 0);
            QVERIFY(model.indexForUID(again).isValid());
        }
        QCOMPARE(tasksNamed(other.db(), name), 1);
        QCOMPARE(TestSql::value(other.db(), QStringLiteral("select count(*) from nusynclog")).toInt(), 1);
        QCOMPARE(uncertain.count(), 1);

        // And the next change is made as any other.
        QVERIFY(!addTask(model, QStringLiteral("Next")).isEmpty());
        QCOMPARE(tasksNamed(other.db(), QStringLiteral("Next")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rowsNamed(model, name) + rowsNamed(model, QStringLiteral("Next")), 2, 30000);
    }
};

MERIVON_TEST_MAIN(TestLostCommitAnswer)
#include "tst_lostcommitanswer.moc"
