// TEST_TIMEOUT: 300
#include "passthroughvfs.h"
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
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

Q_DECLARE_METATYPE(TaskListParams)

using namespace StagedListFixture;

namespace {

// The file layer of this process's SQLite connections: the system's own, but while it
// holds, a read of a database file at or past an offset, made by a statement that reads a
// list's rows without a limit on any thread but the one that asked for the hold, waits
// until let go. A list's reading is so caught inside its statement (its first screenful,
// read by a statement of its own, and the decorations go by), past the pages a statement's
// start reads, however busy the machine; the reads made after the hold is let go tell
// whether the reading went on.
class HeldReads
{
public:
    static void install()
    {
        static bool installed = false;
        if (installed)
            return;
        installed = true;
        PassThroughVfs::install("held-reads", &HeldReads::passRead);
        // Each connection opened from now on tells its thread which statement it runs.
        s_listColumns = QByteArray("select ") + TaskListComposer::rowSelectList().toUtf8();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&HeldReads::traceStatements));
    }

    // From now on, reads from offset on, of other threads, wait.
    static void holdFrom(qint64 offset)
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_state = Holding;
        s_from = offset;
        s_holder = std::this_thread::get_id();
        s_counted = 0;
    }
    // Reads waiting now.
    static int waiting()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_waiting;
    }
    // The waiting reads go on; the reads of other threads begun from now on are counted.
    static void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_state = Counting;
        }
        s_changed.notify_all();
    }
    static int countedSinceLetGo()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_counted;
    }
    // Every read passes, uncounted.
    static void stop()
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_state = Off;
        }
        s_changed.notify_all();
    }

private:
    enum State { Off, Holding, Counting };

    static int traceStatements(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &HeldReads::statementStarts, nullptr);
        return SQLITE_OK;
    }
    static int statementStarts(unsigned type, void*, void*, void* text)
    {
        const char* sql = static_cast<const char*>(text);
        // A trigger's statements are named by a comment; they belong to the statement that ran them.
        if (type == SQLITE_TRACE_STMT && sql && qstrncmp(sql, "--", 2) != 0)
            t_wholeList = std::strstr(sql, s_listColumns.constData()) && !std::strstr(sql, " limit ");
        return 0;
    }

    static int passRead(qint64 offset, int)
    {
        std::unique_lock<std::mutex> lock(s_mutex);
        if (s_state == Off || std::this_thread::get_id() == s_holder)
            return SQLITE_OK;
        if (s_state == Counting) {
            ++s_counted;
            return SQLITE_OK;
        }
        if (offset < s_from || !t_wholeList)
            return SQLITE_OK;
        ++s_waiting;
        s_changed.wait(lock, [] { return s_state != Holding; });
        --s_waiting;
        return SQLITE_OK;
    }

    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline State s_state = Off;
    static inline qint64 s_from = 0;
    static inline std::thread::id s_holder;
    static inline int s_waiting = 0;
    static inline int s_counted = 0;
    // The start of a list's statement, and whether the thread's connection runs one that
    // reads the list's rows without a limit.
    static inline QByteArray s_listColumns;
    static inline thread_local bool t_wholeList = false;
};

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

// Takes the batches that wait; the rows they hold.
int takeWaiting(StagedListLoad& load, bool* ended = nullptr)
{
    int rows = 0;
    bool end = false;
    while (const std::unique_ptr<StagedListLoad::Batch> batch = load.takeBatch(0, &end))
        rows += int(batch->rows.size());
    if (ended)
        *ended = end;
    return rows;
}

// Waits up to a minute until the load has handed on its first batch; false if it did not.
bool firstBatchCame(StagedListLoad& load)
{
    QElapsedTimer waiting;
    waiting.start();
    while (waiting.elapsed() < 60000) {
        if (load.takeBatch())
            return true;
        QThread::msleep(1);
    }
    return false;
}

} // namespace

// A staged load stopped while it reads: its threads end at once wherever they are, and
// nothing of it comes after the stop. (How soon is for the benchmarks to time: bench_pane's
// search keys typed one after another, each stopping the list before.)
class TestStagedLoadStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { HeldReads::install(); }
    void init() { TestEnvironment::clearSettings(); }
    void cleanup()
    {
        HeldReads::stop();
        TaskListThreads::pool()->waitForDone();
    }

    // A load stopped while it reads ends wherever it is: in the scan of a search that
    // keeps few rows, in rows a search reads and the program leaves out, in the sort of a
    // list's rest after its first screenful, in the rows of a sorted list after its first
    // batch, in a tree read whole before any row goes on. The end of the program waits for
    // the list threads, so it does not wait for such a load either. Batches handed on by
    // the stop stay, and none comes after it.
    // On SQLite the reading is held inside its statement, by a read of the task table's far
    // pages, when the stop comes; let go, a stopped statement reads a page or so more, one
    // that reads on the rest of the table. (A sorted list's rows come once the statement has
    // read them all: no read is left to hold after its first batch.) On PostgreSQL a
    // statement stopped while the server runs it is held there by a lock instead, and must
    // end while the lock holds.
    void stoppedLoadEndsAndHandsOnNothingMore_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<bool>("afterFirstBatch");
        // The stop falls while the server runs the statement, before any row comes.
        QTest::addColumn<bool>("inServer");
        // On SQLite, the stop falls while a read of the statement is held.
        QTest::addColumn<bool>("inRead");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            TaskListParams few = listParams(QString(KyListIds::ReviewEverything));
            few.searchText = QStringLiteral("quartz");
            QTest::newRow(d + ": a search keeping few rows") << driver << few << false << true << true;
            TaskListParams none = few;
            // The database matches every row for it; the program keeps none.
            none.searchText = QStringLiteral("\u00f4");
            QTest::newRow(d + ": a search the program decides") << driver << none << false << false << true;
            QTest::newRow(d + ": the sort of the rest") << driver << listParams(QString(KyListIds::ReviewEverything))
                                                        << true << false << true;
            TaskListParams sorted = listParams(QString(KyListIds::ReviewEverything));
            sorted.sortOrder = TaskListParams::SortAlphabetically;
            QTest::newRow(d + ": a sorted list after its first batch") << driver << sorted << true << false << false;
            QTest::newRow(d + ": a tree") << driver << listParams(QStringLiteral("G0")) << false << true << true;
        }
    }
    void stoppedLoadEndsAndHandsOnNothingMore()
    {
        QFETCH(TaskListParams, params);
        QFETCH(bool, afterFirstBatch);
        QFETCH(bool, inServer);
        QFETCH(bool, inRead);
        MERIVON_TEST_DATABASE(tdb);
        // Reads held go on before the database goes, also when the test fails.
        const std::shared_ptr<void> letGo(nullptr, [](void*) { HeldReads::stop(); });
        QVERIFY(writeGeneratedTasks(tdb.db(), 150000));
        const bool sqlite = tdb.driver() == QLatin1String("sqlite");
        if (!sqlite && inServer) {
            // The statement is stopped while the server runs it: it waits there for the
            // tasks, and must end while they are still held.
            for (int attempt = 0; attempt < 2; ++attempt) {
                HeldTasks held(tdb.db());
                QVERIFY(held.held());
                StagedListLoad load(tdb.db(), params);
                QVERIFY(held.waitedFor());
                load.stop();
                QVERIFY2(TaskListThreads::pool()->waitForDone(120000), "the stopped load read on");
                QCOMPARE(held.waiters(), 0);
                bool ended = false;
                QCOMPARE(takeWaiting(load, &ended), 0);
                QVERIFY(ended);
            }
            return;
        }
        if (!sqlite || !inRead) {
            // The statement runs on, or the rows after the first batch come, when the stop comes.
            StagedListLoad load(tdb.db(), params);
            if (afterFirstBatch)
                QVERIFY(firstBatchCame(load));
            else
                QVERIFY(statementUnderWay(tdb.db()));
            load.stop();
            takeWaiting(load);
            QVERIFY2(TaskListThreads::pool()->waitForDone(120000), "the stopped load did not end");
            bool ended = false;
            QCOMPARE(takeWaiting(load, &ended), 0);
            QVERIFY(ended);
            return;
        }

        // Every page in the file, not in the write-ahead log: the reads pass the file layer.
        QVERIFY(QSqlQuery(QStringLiteral("pragma wal_checkpoint(truncate)"), tdb.db()).isActive());
        const qint64 pageSize = KySqlRunner(tdb.db()).value(QStringLiteral("pragma page_size")).toLongLong();
        const qint64 fileSize = QFileInfo(tdb.sqliteFilePath()).size();
        QVERIFY(pageSize > 0 && fileSize > 1000 * pageSize);
        // Past the middle of the file: the task table's far pages, read only well inside its
        // scan, never by a connection's start.
        const qint64 from = fileSize / 2;
        const qint64 farPages = (fileSize - from) / pageSize;
        HeldReads::holdFrom(from);
        auto load = std::make_unique<StagedListLoad>(tdb.db(), params);
        // The first screenful comes, read by a statement of its own; the rest's is then held.
        if (afterFirstBatch)
            QVERIFY(firstBatchCame(*load));
        QElapsedTimer waiting;
        waiting.start();
        bool ended = false;
        while (HeldReads::waiting() == 0 && !ended && waiting.elapsed() < 60000) {
            takeWaiting(*load, &ended);
            QThread::msleep(1);
        }
        QVERIFY2(HeldReads::waiting() > 0, "the load was not held in its statement");

        load->stop();
        // Batches handed on by the stop stay; none comes after it.
        takeWaiting(*load);
        HeldReads::letGo();
        QVERIFY2(TaskListThreads::pool()->waitForDone(120000), "the stopped load did not end");
        const int readsAfter = HeldReads::countedSinceLetGo();
        HeldReads::stop();
        qInfo("%d reads after the stop; %lld pages in the far half of the file", readsAfter, farPages);
        QVERIFY2(readsAfter < farPages / 10,
                 qPrintable(QStringLiteral("%1 pages read after the stop, the far half of the file holds %2")
                                .arg(readsAfter).arg(farPages)));
        ended = false;
        QCOMPARE(takeWaiting(*load, &ended), 0);
        QVERIFY(ended);
    }
};

MERIVON_TEST_MAIN(TestStagedLoadStops)
#include "tst_stagedloadstops.moc"
