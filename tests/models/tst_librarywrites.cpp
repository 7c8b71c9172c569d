/*
 * Drives ProjectModel and ContextModel against a real test database, once per driver row, and
 * checks what a write leaves behind in three places: the model, the tables and the nusynclog
 * change log. Each test opens its own TestDatabase, and the helpers below run raw SQL on the
 * connection named MASTER, so they set up or inspect rows without going through the models. Failed
 * writes are counted through the writeFailed signal of the shared KyDBErrorNotifier instance. The
 * fixed clock is also shared state, which is why it is handed a null date-time after every test.
 */
#include <QAbstractItemModelTester>
#include <QHostInfo>
#include <QSignalSpy>
#include <QtTest>

#include "models/contextmodel.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "storage/kydberrornotifier.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

// Looks the connection up by name on each call instead of keeping a handle, so a TestDatabase must
// be open before any helper here is used.
QSqlDatabase master()
{
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

bool exec(const QString& sql, const QVariantList& values = {})
{
    return TestSql::exec(master(), sql, values);
}

// Returns qint64 because QCOMPARE needs both sides to have the same type; expected values are
// therefore written as qint64(0), not 0.
qint64 count(const QString& sql, const QVariantList& values = {})
{
    return TestSql::value(master(), sql, values).toLongLong();
}

// Gives the top-level index that the tests pass as parent, so header(model, 2) stands for the
// third top-level row.
QModelIndex header(const QAbstractItemModel& model, int row)
{
    return model.index(row, 0);
}

} // namespace

class TestLibraryWrites : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }
    // Done here and not at the end of a test, because a failing QVERIFY or QCOMPARE returns from
    // the test function early, while cleanup still runs.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void writesThatChangeNothingAreReported_data() { TestDatabase::addDriverColumn(); }

    // Rows another program removed meanwhile: the write finds nothing to
    // change, which is a failure the user hears about, and the tree stays.
    void writesThatChangeNothingAreReported()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QVERIFY(exec(QStringLiteral("insert into nuprojects (uid, name) values ('p', 'Plan')")));
        QVERIFY(exec(QStringLiteral("insert into nucontexts (uid, subject) values ('c', 'Desk')")));
        // Both models must be built before the deletes below, so that they still show rows the
        // tables no longer have.
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ContextModel contexts(tdb.db(), QStringLiteral("task"), QString(), nullptr, ContextModel::ItemContexts);
        QAbstractItemModelTester contextTester(&contexts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(exec(QStringLiteral("delete from nuprojects where uid='p'")));
        QVERIFY(exec(QStringLiteral("delete from nucontexts where uid='c'")));

        // The spy is never cleared, so the expected count rises by one with each refused write,
        // from 1 to 5; a write reported twice would break the next comparison.
        QSignalSpy reported(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        // The same project is listed under the headers at rows 1 and 2: the rename goes through
        // the first, the removal through the second.
        const QModelIndex plan = model.index(0, 0, header(model, 1));
        QVERIFY(!model.setData(plan, QStringLiteral("Renamed")));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(plan.data().toString(), QStringLiteral("Plan"));
        QVERIFY(!model.removeRows(0, 1, header(model, 2)));
        QCOMPARE(reported.count(), 2);
        QCOMPARE(model.rowCount(header(model, 2)), 1);
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("p")));
        QCOMPARE(reported.count(), 3);
        QVERIFY(!contexts.setData(contexts.index(0, 0), QStringLiteral("Renamed")));
        QCOMPARE(reported.count(), 4);
        QCOMPARE(contexts.index(0, 0).data().toString(), QStringLiteral("Desk"));
        QVERIFY(!contexts.removeRows(0, 1));
        QCOMPARE(reported.count(), 5);
        QCOMPARE(contexts.rowCount(), 1);
        // The raw inserts and deletes above log nothing themselves, so any row here would come
        // from one of the refused writes.
        QCOMPARE(count(QStringLiteral("select count(*) from nusynclog")), qint64(0));
    }

    void rowAndLogCommitTogether_data() { TestDatabase::addDriverColumn(); }

    // When the change-log row cannot be written, the new row is not kept either.
    void rowAndLogCommitTogether()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ContextModel contexts(tdb.db(), QString(), QString(), nullptr, ContextModel::ItemContexts);
        // Only the log table refuses writes; nuprojects and nucontexts still accept them, so an
        // insert not tied to its log row would show up in the counts below.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nusynclog")));
        QSignalSpy reported(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

        QVERIFY(!model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("New"), QString(), QStringLiteral("P")));
        QVERIFY(model.appendRowAsChildReturningUID(1, header(model, 2), QStringLiteral("New"), QString(),
                                                   QStringLiteral("C")).isEmpty());
        QVERIFY(contexts.appendRowAsChild(0, QModelIndex(), QStringLiteral("Typed")).isEmpty());
        QCOMPARE(reported.count(), 3);
        QCOMPARE(model.rowCount(header(model, 1)), 0);
        QCOMPARE(model.rowCount(header(model, 2)), 0);
        QCOMPARE(contexts.rowCount(), 0);
        // Projects whose uid starts with GLOBAL are left out of the count, so only a project added
        // by this test could raise it.
        QCOMPARE(count(QStringLiteral("select count(*) from nuprojects where uid not like 'GLOBAL%'")), qint64(0));
        QCOMPARE(count(QStringLiteral("select count(*) from nucontexts")), qint64(0));
    }

    void newUidsSkipThoseInUse_data() { TestDatabase::addDriverColumn(); }

    // Another program may have used the identifier the clock gives: new rows
    // take the next free one, contexts in their seconds form.
    void newUidsSkipThoseInUse()
    {
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        // A different instant per driver row, so that this run has not issued it yet.
        const QDateTime now(QDate(2026, 5, driver == QLatin1String("sqlite") ? 6 : 7), QTime(7, 8, 9, 500), Qt::UTC);
        KyClock::setFixedDateTime(now);
        const QString host = QHostInfo::localHostName();
        // For sqlite this gives "2026-05-06 07:08:09 +0000/" plus the host name: the 500
        // milliseconds are dropped, whereas the project form below keeps them as "07:08:09 500".
        const QString takenContext = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'")) + host;
        const QString takenProject = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'")) + host;
        QVERIFY(exec(QStringLiteral("insert into nucontexts (uid, subject) values (?, 'Taken')"), { takenContext }));
        QVERIFY(exec(QStringLiteral("insert into nuprojects (uid, name) values (?, 'Taken')"), { takenProject }));

        ContextModel contexts(tdb.db(), QString(), QString(), nullptr, ContextModel::ItemContexts);
        const QString contextUid = contexts.appendRowAsChild(0, QModelIndex(), QStringLiteral("New"));
        // With no milliseconds in the identifier, the next free one is a whole second on: 07:08:09
        // is taken, so 07:08:10 is expected.
        QCOMPARE(contextUid, now.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000/'")) + host);

        ProjectModel model(tdb.db(), QString(), QString(), 0);
        const QString projectUid =
            model.appendRowAsChildReturningUID(1, header(model, 1), QStringLiteral("New"), QString(), QStringLiteral("P"));
        // Projects move on by a single millisecond, from 500 to 501.
        QCOMPARE(projectUid, now.addMSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss zzz '+0000/'")) + host);
        // The log must carry the identifier finally used, not the taken one first tried.
        QCOMPARE(count(QStringLiteral("select count(*) from nusynclog where uid=? and tablename='nuprojects'"),
                       { projectUid }),
                 qint64(1));
    }
};

MERIVON_TEST_MAIN(TestLibraryWrites)
#include "tst_librarywrites.moc"
