// TEST_TIMEOUT: 300
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/stagedlistload.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(TaskListParams)

using namespace StagedListFixture;

namespace {

// Nanoseconds to read the statement of a list (of a tree: the one statement it is read
// by) to its last row, and nothing else.
qint64 statementRead(QSqlDatabase db, TaskListParams params)
{
    params.structure = TaskListParams::Flat;
    const TaskListStatement st = TaskListComposer::listStatement(params, false, TaskListComposer::databaseOf(db));
    QElapsedTimer reading;
    reading.start();
    KySqlRows rows = KySqlRunner(db).select(st.sql, st.values);
    while (rows.next()) {
    }
    return rows.ok() ? reading.nsecsElapsed() : -1;
}

// On PostgreSQL, the other connections of this database whose activity passes the test.
int activeElsewhere(QSqlDatabase db, const QString& test)
{
    // The activity a transaction sees is kept from its first look, unless cleared.
    KySqlRunner(db).value(QStringLiteral("select pg_stat_clear_snapshot()"));
    return KySqlRunner(db)
        .value(QStringLiteral("select count(*) from pg_stat_activity where state = 'active' and "
                              "pid <> pg_backend_pid() and datname = current_database() and ")
               + test)
        .toInt();
}

// Waits up to a minute until another connection's activity passes the test.
bool untilActiveElsewhere(QSqlDatabase db, const QString& test)
{
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 60000) {
        if (activeElsewhere(db, test) > 0)
            return true;
        QThread::usleep(200);
    }
    return false;
}

// On PostgreSQL, waits until another connection of this database has run a statement for
// a few milliseconds: the load's own, under way on the server. Opening a connection there
// cannot be cut short, and on a busy machine it can take longer than the statement itself.
bool statementUnderWay(QSqlDatabase db)
{
    return untilActiveElsewhere(db, QStringLiteral("clock_timestamp() - query_start > interval '5 milliseconds'"));
}

// On PostgreSQL, keeps every other connection from reading the tasks while it lives: a
// load's statement then waits on the server until it is cancelled, however busy the
// machine, and one that is not cancelled waits until the lock goes.
class HeldTasks
{
public:
    explicit HeldTasks(QSqlDatabase db) : m_db(std::move(db))
    {
        m_held = m_db.transaction()
                 && QSqlQuery(QStringLiteral("lock table nuitems in access exclusive mode"), m_db).isActive();
    }
    ~HeldTasks() { m_db.rollback(); }
    HeldTasks(const HeldTasks&) = delete;
    HeldTasks& operator=(const HeldTasks&) = delete;

    bool held() const { return m_held; }
    // True once another connection of this database waits for the tasks.
    bool waitedFor() const { return untilActiveElsewhere(m_db, waitingForLock()); }
    int waiters() const { return activeElsewhere(m_db, waitingForLock()); }

private:
    static QString waitingForLock() { return QStringLiteral("wait_event_type = 'Lock'"); }

    QSqlDatabase m_db;
    bool m_held = false;
};

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

// A staged load let go while it reads: its threads end within moments.
class TestStagedLoadStops : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // A load dropped while it reads ends within moments wherever it is: in the scan of a
    // search that keeps few rows, in rows a search reads and the program leaves out, in
    // the sort of a list's rest, in a tree read whole before any row goes on. The end of
    // the program waits for the list threads, so it does not wait for such a load either.
    // Timed against a plain read of the list's statement: a reading that goes on to its
    // next chunk, or its end, takes most of that read or more. On PostgreSQL, a statement
    // dropped while the server runs it is held there by a lock instead, and must end while
    // the lock holds: a cancel request's way through the server's processes has no bound
    // on a busy machine.
    void droppedLoadStopsWithinMoments_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<bool>("afterFirstBatch");
        // The stop falls while the server runs the statement, before any row comes.
        QTest::addColumn<bool>("inServer");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            TaskListParams few = listParams(QString(KyListIds::ReviewEverything));
            few.searchText = QStringLiteral("quartz");
            QTest::newRow(d + ": a search keeping few rows") << driver << few << false << true;
            TaskListParams none = few;
            // The database matches every row for it; the program keeps none.
            none.searchText = QStringLiteral("\u00f4");
            QTest::newRow(d + ": a search the program decides") << driver << none << false << false;
            TaskListParams sorted = listParams(QString(KyListIds::ReviewEverything));
            sorted.sortOrder = TaskListParams::SortAlphabetically;
            QTest::newRow(d + ": the sort of the rest") << driver << sorted << true << false;
            QTest::newRow(d + ": a tree") << driver << listParams(QStringLiteral("G0")) << false << true;
        }
    }
    void droppedLoadStopsWithinMoments()
    {
        QFETCH(TaskListParams, params);
        QFETCH(bool, afterFirstBatch);
        QFETCH(bool, inServer);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeGeneratedTasks(tdb.db(), 150000));
        const bool sqlite = TaskListComposer::databaseOf(tdb.db()) == TaskListComposer::Database::SQLite;
        if (!sqlite && inServer) {
            // The statement is dropped while the server runs it: it waits there for the
            // tasks, and must end while they are still held.
            for (int attempt = 0; attempt < 2; ++attempt) {
                HeldTasks held(tdb.db());
                QVERIFY(held.held());
                auto load = std::make_unique<StagedListLoad>(tdb.db(), params);
                QVERIFY(held.waitedFor());
                load.reset();
                QVERIFY2(TaskListThreads::pool()->waitForDone(20000), "the dropped load read on");
                QCOMPARE(held.waiters(), 0);
            }
            return;
        }
        QList<qint64> reads;
        QList<qint64> stops;
        for (int attempt = 0; attempt < 3; ++attempt) {
            reads << statementRead(tdb.db(), params);
            QVERIFY(reads.last() > 0);
            TaskListThreads::pool()->waitForDone();
            auto load = std::make_unique<StagedListLoad>(tdb.db(), params);
            if (afterFirstBatch) {
                // The rest is being read (and sorted) by then.
                QElapsedTimer waiting;
                waiting.start();
                while (!load->takeBatch() && waiting.elapsed() < 60000)
                    QThread::msleep(1);
            } else if (sqlite) {
                // Its connections open meanwhile, and its statement is under way.
                QThread::usleep(quint64(reads.last() / 3000));
            } else {
                QVERIFY(statementUnderWay(tdb.db()));
            }
            QElapsedTimer stopping;
            stopping.start();
            load.reset();
            QVERIFY(TaskListThreads::pool()->waitForDone(int(qMax<qint64>(60000, 4 * reads.last() / 1000000))));
            stops << stopping.nsecsElapsed();
        }
#ifdef __SANITIZE_ADDRESS__
        // The sanitizers slow the program's side many times over and not the server's: the
        // run checks the threads and the interrupted statements, not their times.
        return;
#endif
        // The quickest of the stops: a load that reads on after it was dropped takes most of
        // the read every time, while a busy machine only slows some of the attempts.
        const qint64 quickest = *std::min_element(stops.cbegin(), stops.cend());
        // On PostgreSQL a load that reads on takes nearly all of the read, whether it was
        // dropped once its statement was under way or while its rest was read; the cancel
        // request goes through the server's own processes, which a busy machine slows.
        const double bound = sqlite ? 0.5 : 0.75;
        QVERIFY2(double(quickest) < bound * double(median(reads)),
                 qPrintable(QStringLiteral("stopped in %1 ms at best, the statement is read in %2 ms")
                                .arg(quickest / 1e6).arg(median(reads) / 1e6)));
    }
};

MERIVON_TEST_MAIN(TestStagedLoadStops)
#include "tst_stagedloadstops.moc"
