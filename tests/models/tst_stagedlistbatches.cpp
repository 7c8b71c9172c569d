// TEST_TIMEOUT: 300
// The batches of long lists read in stages, the threads that read, decorate and free
// them, and the memory they take and give back.
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "models/kyheappolicy.h"
#include "models/kytreenode.h"
#include "models/stagedlistload.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kylistids.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Whether AddressSanitizer's allocator stands in for glibc's heap in this build.
#if defined(__SANITIZE_ADDRESS__)
#define MERIVON_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MERIVON_ASAN_ALLOCATOR 1
#endif
#endif

using namespace StagedListFixture;

namespace {

// A node that counts the nodes alive.
class CountedNode : public KyTreeNode
{
public:
    explicit CountedNode(std::atomic<int>& live)
        : m_live(live)
    {
        ++m_live;
    }
    ~CountedNode() override { --m_live; }

private:
    std::atomic<int>& m_live;
};

// length top-level rows, every fifth with a sub-row and every 25th with one below that.
QList<KyTreeNode*> countedRows(int length, std::atomic<int>& live)
{
    QList<KyTreeNode*> rows;
    for (int row = 0; row < length; ++row) {
        auto* node = new CountedNode(live);
        if (row % 5 == 0) {
            auto* child = new CountedNode(live);
            node->appendChild(child);
            if (row % 25 == 0)
                child->appendChild(new CountedNode(live));
        }
        rows << node;
    }
    return rows;
}

// The process's resident memory.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Bytes the process has read through system calls so far, its threads that ended too:
// SQLite reads a file's pages so. -1 where the system does not tell.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

class TestStagedListBatches : public QObject
{
    Q_OBJECT

private slots:
    // The heap kept as the program keeps it.
    void initTestCase() { KyHeapPolicy::install(); }
    void init() { TestEnvironment::clearSettings(); }
    // Nothing of a load may outlive the test's database.
    void cleanup()
    {
        TaskListThreads::pool()->waitForDone();
        KyHeapPolicy::setKeepFreedFor(10000);
    }

    // A list of tens of thousands of rows, whose decorations several threads read at
    // once while the rows are still being read, comes in the order of the whole load,
    // each batch with the decorations of its rows (names beyond ASCII, NULL roles, a
    // task in two contexts), in batches that grow from a screenful.
    void longListInOrderWithDecorations_data() { TestDatabase::addDriverColumn(); }
    void longListInOrderWithDecorations()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 40000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(whole.rowCount(), 40000);

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QList<int> batches;
        QStringList undecorated;
        connect(&staged, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    batches << last - first + 1;
                    for (int row = first; row <= last; ++row)
                        noteUndecorated(whole, staged.index(row, 0, parent), &undecorated);
                });
        QVERIFY(waitUntilLoaded(staged));

        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QVERIFY(staged.loadFailureText().isEmpty());
        QCOMPARE(batches.first(), TaskListLoader::FirstBatchRows);
        QVERIFY2(batches.size() >= 3, qPrintable(QString::number(batches.size())));
    }

    // A list long enough that its decorations are kept in several tables: every row
    // still paints what a load at once shows. The projects the rows are shown under
    // come from the batches, and from the rows again once a row has gone.
    void veryLongListKeepsDecorationsAndProjects()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Two tables' worth of tasks and more (a table holds about 32,768).
        QVERIFY(writeLongFixture(tdb.db(), 80000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(whole.rowCount(), 80000);
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QVERIFY(waitUntilLoaded(staged));

        QStringList undecorated;
        for (int row = 0; row < staged.rowCount(); ++row)
            noteUndecorated(whole, staged.index(row, 0), &undecorated);
        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));

        // The only row of the first project on show goes: its project is no longer offered.
        const auto rowsProjects = [](const ActionModel& model) {
            QList<QPair<QString, QString>> projects;
            QSet<QString> seen;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row, 0);
                const QString shown = index.data(ActionModel::ShownProjectRole).toString();
                if (!shown.isEmpty() && !seen.contains(shown)) {
                    seen.insert(shown);
                    projects.append({ shown, index.data(ActionModel::ProjectNameRole).toString() });
                }
            }
            return projects;
        };
        const QString firstProject = staged.index(0, 0).data(ActionModel::ShownProjectRole).toString();
        for (int row = staged.rowCount() - 1; row > 0; --row) {
            if (staged.index(row, 0).data(ActionModel::ShownProjectRole).toString() == firstProject)
                QVERIFY(staged.removeRowFromView(row, QModelIndex()));
        }
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        const auto offered = staged.shownProjects();
        QCOMPARE(offered, rowsProjects(staged));
        QCOMPARE(offered.size(), whole.shownProjects().size() - 1);
    }

    // Batches taken as fast as they come: the end is told only once no batch can follow,
    // so the last one is never left behind, however the reading threads run. Many loads,
    // since the last batch and the end come close together.
    void batchesTakenAsTheyComeEndWithEveryRow_data() { TestDatabase::addDriverColumn(); }
    void batchesTakenAsTheyComeEndWithEveryRow()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 12000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        const ActionModel whole(tdb.db(), params);
        QVERIFY(whole.rowCount() > TaskListLoader::FirstBatchRows * 4);
        for (int load = 0; load < 25; ++load) {
            StagedListLoad staged(tdb.db(), params);
            int rows = 0;
            int batches = 0;
            bool ended = false;
            while (!ended) {
                if (const std::unique_ptr<StagedListLoad::Batch> batch = staged.takeBatch(0, &ended)) {
                    QVERIFY(!ended);
                    rows += int(batch->rows.size());
                    ++batches;
                } else {
                    QThread::yieldCurrentThread();
                }
            }
            QCOMPARE(rows, whole.rowCount());
            QVERIFY(batches >= 2);
            staged.waitUntilRead();
            QVERIFY(!staged.takeBatch(0, &ended));
            QVERIFY(ended);
        }
    }

    // The memory a long list took goes back to the system once the list has gone, whether
    // a long list, a short one or none is read next; a long list read next takes the room
    // the one before left, so the program grows no larger than one list. (When the pages
    // go back, without holding the window, is timed by the benchmarks.)
    void longListsGiveTheirMemoryBack_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("a long list read next") << QStringLiteral("long");
        QTest::newRow("a short list read next") << QStringLiteral("short");
        QTest::newRow("none read next") << QString();
    }
    void longListsGiveTheirMemoryBack()
    {
#ifndef __GLIBC__
        QSKIP("Only glibc's heap is kept by the program");
#elif defined(MERIVON_ASAN_ALLOCATOR)
        // Its heap is not glibc's, and mallinfo2() reads 0 under it.
        QSKIP("AddressSanitizer's allocator runs in this build, not glibc's heap, which this test measures");
#else
        QFETCH(QString, next);
        KyHeapPolicy::setKeepFreedFor(200);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(writeGeneratedTasks(tdb.db(), 60000));
        const TaskListParams everything = listParams(QString(KyListIds::ReviewEverything));
        TaskListThreads::pool()->waitForDone();
        const qint64 heapBefore = qint64(mallinfo2().uordblks);
        auto list = std::make_unique<ActionModel>(tdb.db(), everything, ActionModel::Loading::InStages);
        QVERIFY(waitUntilLoaded(*list));
        QCOMPARE(list->rowCount(), 60000);
        TaskListThreads::pool()->waitForDone();
        const qint64 held = residentBytes();
        // What the list takes of the heap.
        const qint64 oneList = qint64(mallinfo2().uordblks) - heapBefore;
        QVERIFY2(oneList > 8 * 1024 * 1024, qPrintable(QString::number(oneList)));

        std::unique_ptr<ActionModel> following;
        if (!next.isEmpty()) {
            following = std::make_unique<ActionModel>(
                tdb.db(), next == QLatin1String("long") ? everything : listParams(QString(KyListIds::Inbox)),
                ActionModel::Loading::InStages);
        }
        list.reset();
        if (following) {
            QVERIFY(waitUntilLoaded(*following));
            TaskListThreads::pool()->waitForDone();
            QCOMPARE(following->rowCount() == 60000, next == QLatin1String("long"));
            QVERIFY2(residentBytes() < held + oneList / 4,
                     qPrintable(QStringLiteral("%1 bytes resident, %2 with one list").arg(residentBytes()).arg(held)));
            // That one goes as well.
            following.reset();
        }
        QTRY_VERIFY2_WITH_TIMEOUT(residentBytes() < held - oneList / 2,
                                  qPrintable(QStringLiteral("%1 bytes resident, %2 with the list of %3 bytes")
                                                 .arg(residentBytes()).arg(held).arg(oneList)),
                                  20000);
#endif
    }

    // A long list's decorations look its tasks up all over the link index, a batch of rows
    // at a time: the connections that read them keep the index's pages, so the list reads
    // its file about once, not once for the rows and again for every batch.
    void aLongListReadsItsFileAboutOnce()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(writeLongFixture(tdb.db(), 150000));
        const TaskListParams everything = listParams(QString(KyListIds::ReviewEverything));
        const qint64 file = QFileInfo(tdb.sqliteFilePath()).size();
        TaskListThreads::pool()->waitForDone();
        const qint64 before = bytesReadSoFar();
        if (before < 0)
            QSKIP("The system does not tell the bytes read");
        ActionModel list(tdb.db(), everything, ActionModel::Loading::InStages);
        QVERIFY(waitUntilLoaded(list));
        TaskListThreads::pool()->waitForDone();
        const qint64 read = bytesReadSoFar() - before;
        QCOMPARE(list.rowCount(), 150000);
        // With the index's pages kept the list reads about half what the file holds (its log
        // holds the rest of the tasks written); read again for each batch, nine tenths.
        QVERIFY2(read < file * 3 / 4,
                 qPrintable(QStringLiteral("%1 bytes read for a file of %2").arg(read).arg(file)));
    }

    // A list reads, decorates and is freed on threads of its own: Qt hands parts of a large
    // fill to its global pool while the window paints and waits for them, so a list's
    // work there would hold the repaint.
    void listWorkLeavesQtsPoolFree()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QVERIFY(writeLongFixture(tdb.db(), StagedListLoad::LongTaskTable + 2000));
        QThreadPool::globalInstance()->waitForDone();
        TaskListThreads::pool()->waitForDone();
        auto* staged = new ActionModel(tdb.db(), listParams(QString(KyListIds::ReviewEverything)),
                                       ActionModel::Loading::InStages);
        QVERIFY(staged->isLoading());
        QVERIFY(TaskListThreads::pool()->activeThreadCount() > 0);
        int busy = QThreadPool::globalInstance()->activeThreadCount();
        QObject::connect(staged, &QAbstractItemModel::rowsInserted, staged, [&busy] {
            busy = std::max(busy, QThreadPool::globalInstance()->activeThreadCount());
        });
        QVERIFY(waitUntilLoaded(*staged));
        delete staged;
        busy = std::max(busy, QThreadPool::globalInstance()->activeThreadCount());
        TaskListThreads::pool()->waitForDone();
        QCOMPARE(busy, 0);
    }

    // Every row of a list let go is freed with its sub-rows, a short list's at once, a
    // long one's on a thread of its own, and lists let go while another is still being
    // freed are freed too.
    void freedRowsLeaveNothing_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        const int many = 8192;
        const int longList = StagedListLoad::LongTaskTable;
        QTest::newRow("short") << QList<int> { longList - 1 };
        QTest::newRow("long") << QList<int> { many * 3 };
        QTest::newRow("long, the shortest") << QList<int> { longList };
        QTest::newRow("three let go one after another") << QList<int> { many * 40 + 1, longList, many * 5 };
    }
    void freedRowsLeaveNothing()
    {
        QFETCH(QList<int>, lengths);
        TaskListThreads::pool()->waitForDone();
        std::atomic<int> live { 0 };
        for (qsizetype list = 0; list < lengths.size(); ++list) {
            const int length = lengths.at(list);
            QList<KyTreeNode*> rows = countedRows(length, live);
            // Each row, every fifth one's sub-row and every 25th one's row below that.
            if (list == 0)
                QCOMPARE(live.load(), length + (length + 4) / 5 + (length + 24) / 25);
            StagedListLoad::freeRows(rows, nullptr);
            if (lengths.size() == 1 && length < StagedListLoad::LongTaskTable)
                QCOMPARE(live.load(), 0);
        }
        TaskListThreads::pool()->waitForDone();
        QCOMPARE(live.load(), 0);
    }
};

MERIVON_TEST_MAIN(TestStagedListBatches)
#include "tst_stagedlistbatches.moc"
