// The threads a list's reading holds: each part of a reading runs on the thread kept for
// that part (so every list reads its part into the heap the list before left), and a
// part whose thread still works for a list let go runs beside it at once.
#include "testenvironment.h"

#include "models/tasklistthreads.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtTest/QtTest>

#include <atomic>

using Part = TaskListThreads::Part;

Q_DECLARE_METATYPE(Part)

namespace {

// The thread a work given for part ran on, once it has ended.
QThread* threadOfWork(Part part)
{
    std::atomic<QThread*> ran { nullptr };
    TaskListThreads::startHolding([&ran] { ran = QThread::currentThread(); }, part);
    TaskListThreads::pool()->waitForDone();
    return ran;
}

// A work that holds its thread until released.
class Holder
{
public:
    void hold()
    {
        QMutexLocker lock(&m_mutex);
        m_thread = QThread::currentThread();
        m_held.wakeAll();
        while (!m_released)
            m_release.wait(&m_mutex);
    }
    QThread* waitHeld()
    {
        QMutexLocker lock(&m_mutex);
        while (!m_thread)
            m_held.wait(&m_mutex);
        return m_thread;
    }
    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_released = true;
        m_release.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_held;
    QWaitCondition m_release;
    QThread* m_thread = nullptr;
    bool m_released = false;
};

} // namespace

class TestTaskListThreads : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // One list after another, each part of their readings runs on the same thread as the
    // part before it, whatever ran on the pool in between; the parts have threads apart.
    void aPartRunsOnTheThreadOfThePartBefore_data()
    {
        QTest::addColumn<Part>("part");
        QTest::newRow("rows") << Part::Rows;
        QTest::newRow("decorations") << Part::Decorations;
        QTest::newRow("more decorations") << Part::MoreDecorations;
    }
    void aPartRunsOnTheThreadOfThePartBefore()
    {
        QFETCH(Part, part);
        QThread* first = threadOfWork(part);
        QVERIFY(first);
        QVERIFY(first != QThread::currentThread());
        for (int list = 0; list < 5; ++list) {
            // Work of other parts and of none comes between, several at once.
            for (Part other : { Part::Rows, Part::Decorations, Part::MoreDecorations, Part::Any, Part::Any }) {
                if (other != part)
                    TaskListThreads::startHolding([] { QThread::yieldCurrentThread(); }, other);
            }
            TaskListThreads::pool()->start([] { QThread::yieldCurrentThread(); });
            QCOMPARE(threadOfWork(part), first);
        }
        for (Part other : { Part::Rows, Part::Decorations, Part::MoreDecorations }) {
            if (other != part)
                QVERIFY(threadOfWork(other) != first);
        }
    }

    // A part whose thread still works for a list let go does not wait for it: the next
    // list's part runs at once on a thread of its own, and the kept thread serves the
    // list after.
    void aPartWhoseThreadWorksRunsBesideIt()
    {
        QThread* kept = threadOfWork(Part::Rows);
        Holder stopping;
        TaskListThreads::startHolding([&stopping] { stopping.hold(); }, Part::Rows);
        QCOMPARE(stopping.waitHeld(), kept);
        std::atomic<QThread*> beside { nullptr };
        TaskListThreads::startHolding([&beside] { beside = QThread::currentThread(); }, Part::Rows);
        QTRY_VERIFY_WITH_TIMEOUT(beside.load() != nullptr, 20000);
        QVERIFY(beside.load() != kept);
        stopping.release();
        TaskListThreads::pool()->waitForDone();
        QCOMPARE(threadOfWork(Part::Rows), kept);
    }
};

MERIVON_TEST_GUILESS_MAIN(TestTaskListThreads)
#include "tst_tasklistthreads.moc"
