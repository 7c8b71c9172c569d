#include "models/stagedlistload.h"

#include "models/kyheappolicy.h"
#include "models/tasklistloader.h"
#include "models/taskling.h"
#include "models/tasklistthreads.h"
#include "models/taskrowdecorationtracker.h"
#include "models/tasktreewalk.h"
#include "storage/kydberrornotifier.h"
#include "storage/kyreadinterrupt.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>
#include <QTimerEvent>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>


struct StagedListLoad::Shared
{
    QMutex mutex;
    QWaitCondition changed;
    std::deque<std::unique_ptr<Batch>> batches;
    bool read = false;
    bool openFailed = false;
    QString failure;
    StagedListLoad* receiver = nullptr;
    std::atomic<bool> dropped { false };
    // Whether the reading is to stop where it is: the load was dropped, or its rows
    // could not be decorated. The statements under way look at it as they run.
    std::atomic<bool> halt { false };
    // Under mutex: the connections' interrupts while they read, for a stop to end the
    // statement each runs.
    QList<KyReadInterrupt*> interrupts;

    // What the reading thread hands the decorating threads, under mutex: the rows read
    // and not yet taken, in chunks in the list's order, and how the reading ended.
    QWaitCondition chunksWaiting;
    std::deque<QList<Taskling*>> chunks;
    qint64 unitsTaken = 0;
    bool rowsRead = false;
    bool readerOpened = false;
    QString readFailure;
    // The first failure of a decorating connection's reads: its rows come without marks.
    QString decorationFailure;
    // Each project's name is read with the first rows that show it.
    QSet<QString> projectsClaimed;
    int decoratorsRunning = 0;
    bool decoratorFailed = false;
    // A decorating connection could not be opened: the reading stops.
    std::atomic<bool> cannotDecorate { false };

    // Under joinMutex: the decorated units that wait for those before them, and the
    // batch they are joined into, handed on once it has its size.
    QMutex joinMutex;
    std::map<qint64, std::unique_ptr<Batch>> decorated;
    qint64 nextToJoin = 0;
    std::unique_ptr<Batch> joining;
    qsizetype batchRows = TaskListLoader::FirstBatchRows;

    ~Shared()
    {
        for (const QList<Taskling*>& chunk : chunks)
            qDeleteAll(chunk);
    }

    bool halted() const { return halt; }

    // Called with the mutex held, so the receiver cannot go meanwhile. Calls that waited
    // together are all delivered in one pass; each only starts the receiver's timer.
    void notify()
    {
        if (receiver) {
            StagedListLoad* to = receiver;
            QMetaObject::invokeMethod(to, [to] { to->progressLater(); }, Qt::QueuedConnection);
        }
        changed.wakeAll();
    }
};

namespace {

// A connection's interrupt, known to the load while the connection reads.
class HeldInterrupt
{
public:
    HeldInterrupt(StagedListLoad::Shared& shared, const QSqlDatabase& db)
        : m_shared(shared), m_interrupt(db, shared.halt)
    {
        QMutexLocker lock(&m_shared.mutex);
        m_shared.interrupts.append(&m_interrupt);
    }
    ~HeldInterrupt()
    {
        QMutexLocker lock(&m_shared.mutex);
        m_shared.interrupts.removeOne(&m_interrupt);
    }
    HeldInterrupt(const HeldInterrupt&) = delete;
    HeldInterrupt& operator=(const HeldInterrupt&) = delete;

private:
    StagedListLoad::Shared& m_shared;
    KyReadInterrupt m_interrupt;
};

// The batches grow from a screenful up to this many rows: large enough that a long
// list takes few, small enough that taking one in never holds the window for long.
constexpr qsizetype kBatchRowsAtMost = 8192;
// Threads that read the decorations of the rows read, beside the one reading them.
constexpr int kDecorators = 2;
// The pages a decorating connection keeps while the list is read: each batch of rows looks
// its tasks up all over the link index, which with SQLite's 2 MB read the whole index from
// the file again for every batch (at a million tasks each decorating thread read three
// times the task table). Enough for the index of a million tasks' links; SQLite takes only
// what it reads.
constexpr int kDecorationPagesKiB = 64 * 1024;

bool isSQLite(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

// Steps the list's statements and makes the rows into nodes; each chunk goes on to
// the decorating threads at once, so that the reading never waits for them.
void readList(const std::shared_ptr<StagedListLoad::Shared>& shared, const KySideConnection::Settings& settings,
              const TaskListParams& params)
{
    bool opened = false;
    QString failure;
    // A load dropped before its turn came opens nothing.
    if (!shared->halted()) {
        KySideConnection side(settings, QStringLiteral("staged-list"));
        QSqlDatabase& db = side.db();
        opened = db.isOpen();
        if (opened && !shared->halted()) {
            // A list's first screenful and its rest are read by two statements: one
            // snapshot of the database joins them exactly, whatever is written meanwhile.
            const bool snapshot = db.transaction();
            if (snapshot && !isSQLite(db))
                KySqlRunner(db).select(QStringLiteral("set transaction isolation level repeatable read"));
            {
                // A load dropped stops within moments wherever it is, also inside a
                // statement's sort or in rows a search leaves out.
                const HeldInterrupt interrupt(*shared, db);
                TaskListLoader loader(db);
                loader.stopWhen(&shared->halt);
                loader.stream(params, [&shared](QList<Taskling*>& rows) {
                    QList<Taskling*> chunk;
                    chunk.swap(rows);
                    if (shared->halted()) {
                        qDeleteAll(chunk);
                        return false;
                    }
                    QMutexLocker lock(&shared->mutex);
                    shared->chunks.push_back(std::move(chunk));
                    shared->chunksWaiting.wakeOne();
                    return true;
                }, {}, true);
                failure = loader.failureText();
            }
            if (snapshot)
                db.rollback();
        }
    }
    QMutexLocker lock(&shared->mutex);
    shared->readerOpened = opened;
    shared->readFailure = failure;
    shared->rowsRead = true;
    shared->chunksWaiting.wakeAll();
}

// Hands the batch joined so far on to the model; joinMutex held. Nothing is handed on
// once the load is stopped: a unit decorated while the stop came (its look-ups cut short)
// would arrive after it.
void handOn(StagedListLoad::Shared& shared)
{
    if (!shared.joining || shared.joining->rows.isEmpty())
        return;
    shared.batchRows = std::min(shared.batchRows * 2, kBatchRowsAtMost);
    QMutexLocker lock(&shared.mutex);
    if (shared.dropped) {
        shared.joining.reset();
        return;
    }
    shared.batches.push_back(std::move(shared.joining));
    shared.notify();
}

// Joins a decorated unit, and those that waited for it, into the batches in the list's
// order. The first batch is the first screenful, however few rows a search kept of it.
void joinInOrder(StagedListLoad::Shared& shared, qint64 unit, std::unique_ptr<StagedListLoad::Batch> rows)
{
    QMutexLocker join(&shared.joinMutex);
    shared.decorated.emplace(unit, std::move(rows));
    for (auto next = shared.decorated.find(shared.nextToJoin); next != shared.decorated.end();
         next = shared.decorated.find(shared.nextToJoin)) {
        std::unique_ptr<StagedListLoad::Batch> taken = std::move(next->second);
        shared.decorated.erase(next);
        if (!shared.joining) {
            shared.joining = std::move(taken);
        } else {
            shared.joining->rows.append(taken->rows);
            taken->rows.clear();
            shared.joining->decorations.absorb(std::move(taken->decorations));
        }
        if (shared.nextToJoin++ == 0 || shared.joining->rows.size() >= shared.batchRows)
            handOn(shared);
    }
}

// Rows taken to be decorated together, with their task uids and the projects no
// earlier rows showed.
struct Unit
{
    qint64 number = 0;
    QList<Taskling*> rows;
    QStringList tasks;
    QStringList projects;
};

// Rows looked up together: in one sorted run each page of an index serves many.
constexpr qsizetype kUnitRows = 16384;

// Takes the rows that wait, up to about kUnitRows, the first screenful alone; false
// when there are none and none will come.
bool takeUnit(StagedListLoad::Shared& shared, Unit* unit)
{
    QMutexLocker lock(&shared.mutex);
    while (shared.chunks.empty() && !shared.rowsRead && !shared.dropped)
        shared.chunksWaiting.wait(&shared.mutex);
    if (shared.chunks.empty() || shared.dropped)
        return false;
    unit->number = shared.unitsTaken++;
    do {
        unit->rows.append(shared.chunks.front());
        shared.chunks.pop_front();
    } while (unit->number > 0 && !shared.chunks.empty() && unit->rows.size() < kUnitRows);
    QStringList projects;
    TaskTreeWalk::collectRowUIDs(unit->rows, &unit->tasks, &projects);
    for (const QString& project : std::as_const(projects)) {
        if (!shared.projectsClaimed.contains(project)) {
            shared.projectsClaimed.insert(project);
            unit->projects << project;
        }
    }
    return true;
}

// Reads the decorations of the rows read so far, on a connection of its own (a
// PostgreSQL connection cannot run them beside the list's statement), while the
// reading goes on. Several of these run side by side; the last to end ends the load.
void decorateRows(const std::shared_ptr<StagedListLoad::Shared>& shared, const KySideConnection::Settings& settings,
                  int decorator)
{
    bool opened = false;
    if (!shared->dropped) {
        KySideConnection side(settings, QStringLiteral("staged-decorations-%1").arg(decorator));
        QSqlDatabase& db = side.db();
        opened = db.isOpen();
        if (!opened) {
            shared->cannotDecorate = true;
            shared->halt = true;
        }
        side.keepPages(kDecorationPagesKiB);
        const HeldInterrupt interrupt(*shared, db);
        Unit unit;
        while (takeUnit(*shared, &unit)) {
            if (opened) {
                auto rows = std::make_unique<StagedListLoad::Batch>();
                TaskRowDecorations decorations(db);
                if (!decorations.add(unit.tasks, unit.projects)) {
                    QMutexLocker lock(&shared->mutex);
                    if (shared->decorationFailure.isEmpty())
                        shared->decorationFailure = decorations.failureText();
                }
                decorations.countPlainContexts(unit.tasks);
                decorations.countProjectRows(unit.rows);
                rows->decorations.absorb(std::move(decorations));
                rows->rows.swap(unit.rows);
                joinInOrder(*shared, unit.number, std::move(rows));
            } else {
                qDeleteAll(unit.rows);
            }
            unit = Unit();
        }
    }
    QMutexLocker join(&shared->joinMutex);
    {
        QMutexLocker lock(&shared->mutex);
        shared->decoratorFailed = shared->decoratorFailed || !opened;
        if (--shared->decoratorsRunning > 0)
            return;
    }
    // The last one: every unit is joined, the reading has ended (or the load was
    // dropped, and then nobody waits for it).
    if (!shared->dropped)
        handOn(*shared);
    QMutexLocker lock(&shared->mutex);
    shared->openFailed = shared->decoratorFailed || !shared->readerOpened;
    shared->failure = shared->readFailure;
    shared->read = true;
    shared->notify();
}

} // namespace

StagedListLoad::Batch::~Batch()
{
    qDeleteAll(rows);
}

bool StagedListLoad::mayHoldLongLists(const QSqlDatabase& db)
{
    // The highest id, read from the key alone, bounds the number of tasks.
    return KySqlRunner(db).value(QStringLiteral("select max(id) from nuitems")).toLongLong() >= LongTaskTable;
}

StagedListLoad::StagedListLoad(const QSqlDatabase& db, const TaskListParams& params, QObject* parent)
    : QObject(parent),
      m_shared(std::make_shared<Shared>())
{
    // Made here, on the thread its signals belong to, before the reading may report to it.
    KyDBErrorNotifier::instance();
    m_shared->receiver = this;
    KyHeapPolicy::readingBegins();
    const KySideConnection::Settings settings = KySideConnection::Settings::of(db);
    m_shared->decoratorsRunning = kDecorators;
    std::shared_ptr<Shared> shared = m_shared;
    // Each holds a thread of its own as long as the list is read: the decorating ones wait
    // for the reading's rows, and the first screenful would wait for the whole reading if
    // they shared its thread.
    // Each part on the thread that read it for the list before, into the room that list left.
    TaskListThreads::startHolding([shared, settings, params] { readList(shared, settings, params); },
                                  TaskListThreads::Part::Rows);
    const TaskListThreads::Part decoratorParts[kDecorators] = { TaskListThreads::Part::Decorations,
                                                                TaskListThreads::Part::MoreDecorations };
    for (int decorator = 0; decorator < kDecorators; ++decorator)
        TaskListThreads::startHolding([shared, settings, decorator] { decorateRows(shared, settings, decorator); },
                                      decoratorParts[decorator]);
}

StagedListLoad::~StagedListLoad()
{
    stop();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    // The rows read and not taken go with the shared state, many for a list dropped while
    // it came: let go on a list thread, not the window's.
    TaskListThreads::pool()->start([shared = std::move(m_shared)]() mutable { shared.reset(); });
}

void StagedListLoad::stop()
{
    if (m_underWay) {
        m_underWay = false;
        KyHeapPolicy::readingEnds(m_rowsTaken >= LongTaskTable);
    }
    if (m_shared->halt.exchange(true) && m_shared->dropped)
        return;
    m_shared->dropped = true;
    QMutexLocker lock(&m_shared->mutex);
    // A statement under way ends now, on the server too, rather than at its end.
    for (KyReadInterrupt* interrupt : std::as_const(m_shared->interrupts))
        interrupt->interruptNow();
    m_shared->chunksWaiting.wakeAll();
}

void StagedListLoad::freeRows(QList<KyTreeNode*> rows, std::unique_ptr<TaskRowDecorationTracker> decorations)
{
    if (rows.size() < LongTaskTable) {
        decorations.reset();
        qDeleteAll(rows);
        KyHeapPolicy::listGone(false);
        return;
    }
    if (decorations)
        decorations->letGoOfConnection();
    std::shared_ptr<TaskRowDecorationTracker> held(std::move(decorations));
    TaskListThreads::pool()->start([rows = std::move(rows), held]() mutable {
        held.reset();
        qDeleteAll(rows);
        // The array of rows too, before the heap hears of it.
        rows = QList<KyTreeNode*>();
        KyHeapPolicy::listGone(true);
    });
}

std::unique_ptr<StagedListLoad::Batch> StagedListLoad::takeBatch(qsizetype joinUpTo, bool* ended)
{
    std::deque<std::unique_ptr<Batch>> taken;
    {
        QMutexLocker lock(&m_shared->mutex);
        qsizetype rows = 0;
        // Joined up to joinUpTo rows, never beyond: an insertion's time grows with its rows.
        while (!m_shared->batches.empty()
               && (taken.empty() || rows + m_shared->batches.front()->rows.size() <= joinUpTo)) {
            rows += m_shared->batches.front()->rows.size();
            taken.push_back(std::move(m_shared->batches.front()));
            m_shared->batches.pop_front();
        }
        // The last batch is handed on before the reading is marked ended, under this lock.
        if (ended)
            *ended = taken.empty() && m_shared->read;
    }
    if (taken.empty())
        return nullptr;
    std::unique_ptr<Batch> batch = std::move(taken.front());
    for (size_t i = 1; i < taken.size(); ++i) {
        batch->rows.append(taken[i]->rows);
        taken[i]->rows.clear();
        batch->decorations.absorb(std::move(taken[i]->decorations));
    }
    m_rowsTaken += batch->rows.size();
    return batch;
}

void StagedListLoad::waitUntilRead()
{
    QMutexLocker lock(&m_shared->mutex);
    while (!m_shared->read)
        m_shared->changed.wait(&m_shared->mutex);
}

QString StagedListLoad::failureText() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->failure;
}

QString StagedListLoad::decorationFailureText() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->read ? m_shared->decorationFailure : QString();
}

bool StagedListLoad::couldNotOpen() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->read && m_shared->openFailed;
}

void StagedListLoad::progressLater()
{
    if (!m_later.isActive())
        m_later.start(0, this);
}

void StagedListLoad::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_later.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_later.stop();
    emit progressed();
}
