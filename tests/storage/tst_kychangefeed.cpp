// Every committed write announces itself once through the change feed, with a
// task's project and contexts before and after; nothing for a rollback.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/taskcontextlinks.h"
#include "models/tasklistcomposer.h"
#include "storage/kychangefeed.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <tuple>
#include <QThread>

namespace {

// No uid is given for the links here, so lines about links that TaskContextLinks adds or removes
// are compared by their start and end only. T2 begins without contexts, and cErrands begins
// without tasks.
const char* const kFixture = R"(
project Home  uid=pH
  task Paint  uid=T1
    link cPhone  role=''
    link cDesk  role=R
  task Sweep  uid=T2
project Work  uid=pW
context Phone  uid=cPhone
context Desk  uid=cDesk
context Errands  uid=cErrands
)";

// Every batch the feed publishes, and whether a transaction was still open then.
class FeedRecorder : public QObject
{
public:
    // The feed is one shared instance, so the recorder sees whatever is published while it lives.
    // Passing this as the context ends the connections with the recorder and has a batch emitted
    // in another thread delivered in the recorder's own. Plain lambdas are connected, so the class
    // needs no Q_OBJECT.
    FeedRecorder()
    {
        connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this, [this](const KyChangeBatch& batch) {
            batches << batch;
            // The flag is gathered with an or, so one batch published too early keeps it true for
            // the rest of the test.
            openDuringPublish |= KySqlRunner().inTransaction();
            order << QStringLiteral("changed");
        });
        // Only the arrival is noted, because the tests compare the order of the two signals and
        // take the contents from the first.
        connect(KyChangeFeed::instance(), &KyChangeFeed::settled, this,
                [this](const KyChangeBatch&) { order << QStringLiteral("settled"); });
    }

    // One line per change: type table uid [task: project before>after contexts before>after].
    QStringList lines(int batch) const
    {
        QStringList out;
        for (const KyChange& c : batches.at(batch).changes) {
            QString line = c.changeType + QLatin1Char(' ') + c.table + QLatin1Char(' ') + c.uid;
            if (c.isTaskChange()) {
                QStringList before = c.contextsBefore;
                QStringList after = c.contextsAfter;
                // Sorting makes the text independent of the order in which a task's links were
                // read.
                before.sort();
                after.sort();
                line += QStringLiteral(" [%1: %2>%3 %4>%5]")
                            .arg(c.taskUid, c.projectBefore, c.projectAfter, before.join(QLatin1Char(',')),
                                 after.join(QLatin1Char(',')));
            }
            out << line;
        }
        return out;
    }

    QList<KyChangeBatch> batches;
    QStringList order;
    bool openDuringPublish = false;
};

const QString kUpdate = QStringLiteral("UPDATE");
const QString kTasks = QStringLiteral("nuitems");

} // namespace

// The tests write through KySqlRunner and TaskContextLinks and look only at what the feed gives
// out. Each makes its FeedRecorder after the fixture, so batch 0 comes from the test's own writes.
class TestKyChangeFeed : public QObject
{
    Q_OBJECT
private slots:
    void init() { TestEnvironment::clearSettings(); }

    // A write outside a transaction: one batch, after the commit, models before views.
    void oneWriteOneBatch_data() { TestDatabase::addDriverColumn(); }
    void oneWriteOneBatch()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        KySqlRunner runner;
        // The type, table and uid are passed beside the statement, and it is these that the
        // announced line begins with.
        QVERIFY(runner.write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { "pW", "T1" },
                             kUpdate, kTasks, QStringLiteral("T1")));
        QCOMPARE(feed.batches.size(), 1);
        QCOMPARE(feed.lines(0), QStringList{ "UPDATE nuitems T1 [T1: pH>pW cDesk,cPhone>cDesk,cPhone]" });
        // The views' signal must come second: a view that reads from a model on hearing settled
        // then finds the model already told of the change.
        QCOMPARE(feed.order, QStringList({ "changed", "settled" }));
        QVERIFY(!feed.openDuringPublish);

        // A table of no task: the row alone.
        QVERIFY(runner.write(QStringLiteral("update nuprojects set name=? where uid=?"), { "Garden", "pH" }, kUpdate,
                             QStringLiteral("nuprojects"), QStringLiteral("pH")));
        QCOMPARE(feed.batches.size(), 2);
        QCOMPARE(feed.lines(1), QStringList{ "UPDATE nuprojects pH" });
        QVERIFY(!feed.batches.at(1).touchesTasks());
    }

    // An update of a task names the columns it changed, and has moved a count only
    // when a list selects by one of them: not for a new name or note, yes for
    // anything a list or a count selects by.
    void countsMoveOnlyWithWhatTheySelectBy_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("moves");
        // Each entry is a column, the value written to it and whether that may move a count. The
        // value has to differ from what the fixture gave T1, since writing an equal one would name
        // no column and fail the first checks.
        const QList<std::tuple<const char*, QVariant, bool>> cases {
            { "name", QStringLiteral("Paint the fence"), false },
            { "comment", QStringLiteral("two coats"), false },
            { "priority", 3, false },
            { "category", 2, false },
            { "completed_dt", QStringLiteral("2026-12-14 10:00:00 +0000"), true },
            { "deleted_flag", 1, true },
            { "protectionlevel", 2, true },
            { "review_dt", QStringLiteral("2026-12-15 09:00:00 +0000"), true },
            { "flagged", 1, true },
            { "repeat", QStringLiteral("1w"), true },
            { "nuprojects_uid", QStringLiteral("pW"), true },
            { "super_uid", QStringLiteral("T2"), true },
        };
        // The row's name joins driver and column, so each column is reported separately for each
        // database.
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& [column, value, moves] : cases)
                QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(column)))
                    << driver << QString::fromLatin1(column) << value << moves;
        }
    }
    void countsMoveOnlyWithWhatTheySelectBy()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, moves);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        KySqlRunner runner;
        // A placeholder can stand for a value but not for a column name, so the name is put into
        // the text. It comes from the fixed table above.
        QVERIFY(runner.write(QStringLiteral("update nuitems set %1=? where uid=?").arg(column), { value, "T1" },
                             kUpdate, kTasks, QStringLiteral("T1")));
        QCOMPARE(feed.batches.size(), 1);
        // value(0) yields an empty change if the batch has none, so the comparisons below fail in
        // the ordinary way instead of stopping the program.
        const KyChange change = feed.batches.at(0).changes.value(0);
        QVERIFY(change.columnsOnly);
        QCOMPARE(change.changedColumns, QStringList { column });
        // The batch is handed the composer's own test of a column, so the answer follows what the
        // lists really select by. For T1 a new name gives false and a new flag gives true.
        QCOMPARE(feed.batches.at(0).touchesCounts(&TaskListComposer::selectsBy), moves);
        // The filtered batch must agree with the plain answer: after a change of name no task is
        // left in it, after a change of project T1 remains.
        QCOMPARE(feed.batches.at(0).countedChanges(&TaskListComposer::selectsBy).touchesTasks(), moves);
        // Every change still reaches the lists, which show the new values.
        QCOMPARE(feed.batches.at(0).tasks(), QStringList { "T1" });

        // The same value again changes nothing; two columns at once name both, in column order.
        QVERIFY(runner.write(QStringLiteral("update nuitems set %1=? where uid=?").arg(column), { value, "T1" },
                             kUpdate, kTasks, QStringLiteral("T1")));
        // The row was written, so a batch still goes out even though its value stayed the same.
        QCOMPARE(feed.batches.size(), 2);
        QVERIFY(feed.batches.at(1).changes.value(0).changedColumns.isEmpty());
        // This holds for the columns that do move a count as well: flagged set from 1 to 1 leaves
        // the counts alone.
        QVERIFY(!feed.batches.at(1).touchesCounts(&TaskListComposer::selectsBy));
        QVERIFY(runner.write(QStringLiteral("update nuitems set location=?, name=? where uid=?"), { "Shed", "Paint it", "T1" },
                             kUpdate, kTasks, QStringLiteral("T1")));
        QCOMPARE(feed.batches.size(), 3);
        // The statement sets location before name, yet name is expected first, so the order does
        // not come from the SQL text.
        QCOMPARE(feed.batches.at(2).changes.value(0).changedColumns, QStringList({ "name", "location" }));

        // A new link always may move a count, whatever columns it leaves.
        QVERIFY(runner.write(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"),
                             { "L9", "T2", "cErrands", "" }, QStringLiteral("INSERT"), QStringLiteral("nuitemcontext"),
                             QStringLiteral("L9")));
        QCOMPARE(feed.batches.size(), 4);
        // Having no columns to name must not be mistaken for an update that changed nothing, which
        // is why this flag is checked apart from the columns.
        QVERIFY(!feed.batches.at(3).changes.value(0).columnsOnly);
        QVERIFY(feed.batches.at(3).touchesCounts(&TaskListComposer::selectsBy));
    }

    // Several writes in one transaction: one batch at the outermost commit, each
    // row once, each task with its state from before the first write.
    void aTransactionPublishesOnceAtItsCommit_data() { TestDatabase::addDriverColumn(); }
    void aTransactionPublishesOnceAtItsCommit()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        KySqlRunner runner;
        // The links are given the test's connection while the runner is made without one. Both
        // must work in the same transaction, or their rows would not arrive in one batch.
        TaskContextLinks links(tdb.db());
        // The work's answer decides the outcome: true commits, false rolls back. The steps are
        // chained with &&, so the first one that fails skips the rest and undoes those before it.
        const bool ok = runner.transaction([&] {
            bool inner = runner.transaction([&] {
                return runner.write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { "pW", "T1" },
                                    kUpdate, kTasks, QStringLiteral("T1"))
                    && runner.write(QStringLiteral("update nuitems set name=? where uid=?"), { "Paint red", "T1" },
                                    kUpdate, kTasks, QStringLiteral("T1"));
            });
            // Nothing yet: the outer transaction is still open.
            inner = inner && feed.batches.isEmpty();
            // The order of these steps fixes the order of the lines checked below. T2 gets a link
            // and is then deleted, and T3 is created and then linked, so both have a state that
            // changes between their own writes.
            return inner && links.remove(QStringLiteral("cPhone"), QStringLiteral("T1"), QString(), KySeenRow::Live)
                && links.add(QStringLiteral("cErrands"), QStringLiteral("T2"), QString(), KySeenRow::Live)
                && runner.write(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name) values (?, ?, ?)"),
                                { "T3", "GLOBAL INBOX", "New" }, QStringLiteral("INSERT"), kTasks,
                                QStringLiteral("T3"))
                && links.add(QStringLiteral("cPhone"), QStringLiteral("T3"), QString(), KySeenRow::Live)
                && runner.write(QStringLiteral("delete from nuitems where uid=?"), { "T2" },
                                QStringLiteral("DELETE"), kTasks, QStringLiteral("T2"));
        });
        QVERIFY(ok);
        QCOMPARE(feed.batches.size(), 1);
        const QStringList lines = feed.lines(0);
        // Seven writes make six lines, because the move and the renaming of T1 concern the same
        // row.
        QCOMPARE(lines.size(), 6);
        // T1 began in pH with both contexts and ended in pW with cDesk alone. The line of the
        // task's row shows the lost context too, although that was a write to another table.
        QCOMPARE(lines.at(0), QStringLiteral("UPDATE nuitems T1 [T1: pH>pW cDesk,cPhone>cDesk]"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("DELETE nuitemcontext ")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(" [T1: pH>pW cDesk,cPhone>cDesk]")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("INSERT nuitemcontext ")));
        // T2 is deleted by the end: nothing after.
        QVERIFY(lines.at(2).endsWith(QStringLiteral(" [T2: pH> >]")));
        // The link was added after the task, yet it already shows here, since each line carries
        // the state at the end of the transaction.
        QCOMPARE(lines.at(3), QStringLiteral("INSERT nuitems T3 [T3: >GLOBAL INBOX >cPhone]"));
        QVERIFY(lines.at(4).endsWith(QStringLiteral(" [T3: >GLOBAL INBOX >cPhone]")));
        QCOMPARE(lines.at(5), QStringLiteral("DELETE nuitems T2 [T2: pH> >]"));
        // Each task is named once however many rows concern it, in the order in which the tasks
        // were first written to.
        QCOMPARE(feed.batches.at(0).tasks(), QStringList({ "T1", "T2", "T3" }));
        // Projects from before and after are joined: pH from T1 and T2 before, pW from T1 after,
        // and the inbox from T3 after.
        QCOMPARE(feed.batches.at(0).projects(), QSet<QString>({ "pH", "pW", "GLOBAL INBOX" }));
        // cErrands is absent although a link to it was written. Only T2 had it, and T2 had no
        // contexts at the start and no longer existed at the end.
        QCOMPARE(feed.batches.at(0).contexts(), QSet<QString>({ "cDesk", "cPhone" }));
        QVERIFY(!feed.openDuringPublish);
    }

    // A new link alone: the task's contexts before leave the new one out.
    void aNewLinkShowsTheContextsBefore_data() { TestDatabase::addDriverColumn(); }
    void aNewLinkShowsTheContextsBefore()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        QVERIFY(TaskContextLinks(tdb.db()).add(QStringLiteral("cErrands"), QStringLiteral("T1"), QString(), KySeenRow::Live));
        QCOMPARE(feed.batches.size(), 1);
        QCOMPARE(feed.lines(0).size(), 1);
        // Only the end is compared because the test does not know the new link's uid. In the
        // sorted text cErrands falls between cDesk and cPhone.
        QVERIFY2(feed.lines(0).at(0).endsWith(QStringLiteral(" [T1: pH>pH cDesk,cPhone>cDesk,cErrands,cPhone]")),
                 qPrintable(feed.lines(0).at(0)));
    }

    // Rolled back, refused or changing nothing: nothing is published.
    void nothingForAWriteThatDidNotHappen_data() { TestDatabase::addDriverColumn(); }
    void nothingForAWriteThatDidNotHappen()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        KySqlRunner runner;
        // Work that answers false, after two good writes.
        QVERIFY(!runner.transaction([&] {
            return runner.write(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { "pW", "T1" },
                                kUpdate, kTasks, QStringLiteral("T1"))
                && TaskContextLinks(tdb.db()).add(QStringLiteral("cErrands"), QStringLiteral("T1"), QString(), KySeenRow::Live)
                && false;
        }));
        // An inner write refused (no such row) rolls the outer one back, even
        // when the caller drops the results.
        QVERIFY(!runner.transaction([&] {
            static_cast<void>(runner.write(QStringLiteral("update nuitems set name=? where uid=?"), { "x", "T1" },
                                           kUpdate, kTasks, QStringLiteral("T1")));
            // No row has this uid, so the write fails. The failure must be remembered by the
            // transaction itself, since the work drops the result and goes on to answer true.
            static_cast<void>(runner.write(QStringLiteral("update nuitems set name=? where uid=?"), { "x", "nobody" },
                                           kUpdate, kTasks, QStringLiteral("nobody")));
            return true;
        }));
        // A write that may change nothing and changed nothing.
        bool changed = true;
        // Unlike write(), this call succeeds when no row matches and reports it through the last
        // argument. The flag starts as true, so the false checked next can only have been set by
        // the call.
        QVERIFY(runner.writeIfAny(QStringLiteral("update nuitems set name=? where uid=?"), { "x", "nobody" }, kUpdate,
                                  kTasks, QStringLiteral("nobody"), &changed));
        QVERIFY(!changed);
        // A statement without a log row is no announced change.
        QVERIFY(runner.run(QStringLiteral("update nuitems set name=? where uid=?"), { "y", "T2" }));
        // One check covers all the attempts above. The last of them did change T2's name in the
        // database, so silence here does not mean that nothing was written.
        QCOMPARE(feed.batches.size(), 0);
        // The missing announcement is not enough: the project must also be back in the row, which
        // shows that the first transaction was really undone.
        QCOMPARE(TestSql::value(tdb.db(), "select nuprojects_uid from nuitems where uid='T1'").toString(),
                 QStringLiteral("pH"));

        // The next transaction starts clean: only its own row.
        QVERIFY(runner.write(QStringLiteral("update nuitems set name=? where uid=?"), { "z", "T2" }, kUpdate, kTasks,
                             QStringLiteral("T2")));
        // Changes left over from the attempts above would come out here, as further lines about T1
        // or the row that does not exist.
        QCOMPARE(feed.batches.size(), 1);
        QCOMPARE(feed.lines(0), QStringList{ "UPDATE nuitems T2 [T2: pH>pH >]" });
    }

    // A change received from a sync partner is logged with its sender and
    // reaches the views like any other; a log row written after the caller's
    // own statement too.
    void receivedAndSeparatelyLoggedChanges_data() { TestDatabase::addDriverColumn(); }
    void receivedAndSeparatelyLoggedChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // The log is emptied first so that its contents and the final count of rows can be
        // compared exactly.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        FeedRecorder feed;
        KySqlRunner runner;
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0), Qt::UTC));
        // A failing QCOMPARE returns from the function at once, so the clock is put back by a
        // guard and not by a last line that might be skipped. An empty date and time ends the
        // fixed one.
        const auto realClock = qScopeGuard([] { KyClock::setFixedDateTime(QDateTime()); });
        // The apostrophe is useful here: a name pasted into the SQL text instead of being bound
        // would end the string too early.
        const QString sender = QStringLiteral("Anna's Phone");
        QVERIFY(runner.transaction([&] {
            // The sender is passed with each change, not once for the transaction. The delete
            // finds its link by task and context, while the uid given beside it is the one that
            // the log and the feed show.
            return runner.applyReceived(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"),
                                        { "pW", "T2" }, kUpdate, kTasks, QStringLiteral("T2"), sender)
                && runner.applyReceived(QStringLiteral("delete from nuitemcontext where itemuid=? and contextuid=?"),
                                        { "T1", "cPhone" }, QStringLiteral("DELETE"),
                                        QStringLiteral("nuitemcontext"), QStringLiteral("link-1"), sender);
        }));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuitems T2", "DELETE nuitemcontext link-1" }));
        // Two log rows give one result only if both carry the same time and the same sender, so
        // the single line vouches for both.
        QCOMPARE(TestSql::column(tdb.db(), "select distinct dts || ' ' || syncpartner from nusynclog"),
                 QStringList { QStringLiteral("2026-03-01 08:00:00 +0000 Anna's Phone") });
        QCOMPARE(feed.batches.size(), 1);
        QCOMPARE(feed.lines(0), QStringList({ "UPDATE nuitems T2 [T2: pH>pW >]",
                                              "DELETE nuitemcontext link-1 [T1: pH>pH cDesk,cPhone>cDesk]" }));

        // run() alone is not announced, so the batch comes from logChange(). By then T2 is already
        // back in pH and its earlier project can't be seen, hence "pH>pH" below and not "pW>pH".
        QVERIFY(runner.run(QStringLiteral("update nuitems set nuprojects_uid=? where uid=?"), { "pH", "T2" }));
        QVERIFY(runner.logChange(kUpdate, kTasks, QStringLiteral("T2")));
        QCOMPARE(feed.batches.size(), 2);
        QCOMPARE(feed.lines(1), QStringList{ "UPDATE nuitems T2 [T2: pH>pH >]" });
        // Two received changes and one logged separately make three rows; run() added none of its
        // own.
        QCOMPARE(TestSql::value(tdb.db(), "select count(*) from nusynclog").toInt(), 3);
    }

    // A write on another thread (its own connection) reaches the feed's thread.
    void aWriteOnAnotherThreadArrivesInTheFeedsThread()
    {
        // This test has no data function and names its driver, because the worker opens the same
        // database by its file path.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        FeedRecorder feed;
        QThread* arrivedIn = nullptr;
        // The test object is the context, so the lambda runs in the thread that object lives in,
        // whichever thread made the write.
        connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this,
                [&arrivedIn] { arrivedIn = QThread::currentThread(); });
        // The path is read here and copied into the worker, since a QSqlDatabase connection may be
        // used only in the thread that created it.
        const QString path = tdb.sqliteFilePath();
        bool written = false;
        QThread* worker = QThread::create([path, &written] {
            {
                // The connection has a name of its own so that it does not replace the default
                // one. It lives in an inner block, which ends the handle and the runner before the
                // name is removed.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("feedworker"));
                db.setDatabaseName(path);
                // If the file can't be opened, written stays false and the check after the wait
                // reports it.
                if (db.open()) {
                    KySqlRunner runner(db);
                    written = runner.write(QStringLiteral("update nuitems set name=? where uid=?"), { "far", "T2" },
                                           kUpdate, kTasks, QStringLiteral("T2"));
                }
                db.close();
            }
            KySqlRunner::forgetConnection(QStringLiteral("feedworker"));
            // Qt requires that no handle or query still uses a connection when it is removed, so
            // this must stay below the inner block.
            QSqlDatabase::removeDatabase(QStringLiteral("feedworker"));
        });
        worker->start();
        // The worker must have ended, within 30 seconds, before it is deleted and before written
        // is read. The flag is a plain bool shared by reference, and the wait is what orders the
        // two accesses.
        QVERIFY(worker->wait(30000));
        delete worker;
        QVERIFY(written);
        // The batch is queued for this thread, which was blocked in wait() and has handled no
        // events since. The retrying check runs the event loop until the batch arrives; a plain
        // QCOMPARE here would still find none.
        QTRY_COMPARE(feed.batches.size(), 1);
        QCOMPARE(arrivedIn, QThread::currentThread());
        QCOMPARE(feed.lines(0), QStringList{ "UPDATE nuitems T2 [T2: pH>pH >]" });
    }
};

MERIVON_TEST_MAIN(TestKyChangeFeed)
#include "tst_kychangefeed.moc"
