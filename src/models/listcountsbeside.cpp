#include "models/listcountsbeside.h"

#include "models/repeatserieswindows.h"
#include "models/tasklistloader.h"
#include "models/tasklistthreads.h"
#include "storage/kychangefeed.h"
#include "storage/kydataversion.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysideconnection.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <atomic>
#include <utility>

struct ListCountsBeside::Request
{
    quint64 serial = 0;
    QString connectionName;
    KySideConnection::Settings settings;
    QList<TaskListParams> lists;
    bool beside = false;
    // KyDataVersion's mark of the database when asked for; empty where the repeating
    // series kept cannot be trusted (a server, a transaction open).
    QString othersMark;
};

struct ListCountsBeside::Job
{
    Request request;
    Counter counter;
    std::shared_ptr<RepeatSeriesWindows> series;
    QList<KyChangeBatch> changes;
    bool readSeriesWhole = false;
    std::atomic<bool> stopped { false };
    // Written by the counting, read once it has ended.
    QList<int> numbers;
    bool opened = false;
    bool complete = false;
    // Under mutex: whom to tell of the end; null once it is gone.
    QMutex mutex;
    ListCountsBeside* receiver = nullptr;
};

namespace {

using Job = ListCountsBeside::Job;

// The changes committed since the last counting, before any window is read.
void takeChanges(Job& job)
{
    if (job.readSeriesWhole)
        job.series->clear();
    for (const KyChangeBatch& batch : std::as_const(job.changes))
        job.series->noteChanges(batch);
    job.changes.clear();
}

// Counts the job's lists on db, unless it is stopped first, handing each number on as it comes.
void countLists(Job& job, const QSqlDatabase& db, const std::function<void(int list, int number)>& each)
{
    for (const TaskListParams& list : std::as_const(job.request.lists)) {
        if (job.stopped)
            return;
        job.numbers << job.counter(db, list, job.series.get());
        each(int(job.numbers.size()) - 1, job.numbers.last());
    }
    job.complete = true;
}

// The counting on a connection of its own (the only place one is opened for it).
void countBeside(Job& job, const std::function<void(int list, int number)>& each)
{
    takeChanges(job);
    KySideConnection side(job.request.settings, QStringLiteral("list-counts"));
    job.opened = side.isOpen();
    if (job.opened)
        countLists(job, side.db(), each);
}

} // namespace

ListCountsBeside::ListCountsBeside(QObject* parent)
    : QObject(parent),
      m_series(std::make_shared<RepeatSeriesWindows>())
{
    // Made here, on the thread its signals belong to, before a counting may report to it.
    KyDBErrorNotifier::instance();
    setCounter(Counter());
    connect(KyChangeFeed::instance(), &KyChangeFeed::changed, this, &ListCountsBeside::noteChanges);
}

ListCountsBeside::~ListCountsBeside()
{
    if (!m_running)
        return;
    // It stops at its next list and ends by itself.
    m_running->stopped = true;
    QMutexLocker lock(&m_running->mutex);
    m_running->receiver = nullptr;
}

void ListCountsBeside::setCounter(Counter counter)
{
    if (!counter) {
        counter = [](const QSqlDatabase& db, const TaskListParams& list, RepeatSeriesWindows* series) {
            return TaskListLoader(db).count(list, series);
        };
    }
    m_counter = std::move(counter);
}

void ListCountsBeside::count(const QSqlDatabase& db, const QList<TaskListParams>& lists)
{
    auto request = std::make_unique<Request>();
    request->serial = ++m_serial;
    request->connectionName = db.connectionName();
    request->lists = lists;
    request->beside = KySideConnection::seesSameAs(db);
    request->othersMark = KyDataVersion::othersMark(db);
    if (request->beside)
        request->settings = KySideConnection::Settings::of(db);
    m_waiting = std::move(request);
    if (m_running) {
        // It comes next, once the one running has stopped.
        m_running->stopped = true;
        return;
    }
    launch();
}

void ListCountsBeside::launch()
{
    auto job = std::make_shared<Job>();
    job->request = std::move(*m_waiting);
    m_waiting.reset();
    job->counter = m_counter;
    if (job->request.othersMark.isEmpty()) {
        // Read afresh and not kept: another client may have written since, or what is
        // read now may yet be rolled back. The kept series wait for a counting they fit.
        job->series = std::make_shared<RepeatSeriesWindows>();
    } else {
        job->series = m_series;
        job->changes.swap(m_changes);
        // Another program wrote since the series were read: the feed told none of it.
        const bool othersWrote = job->request.othersMark != std::exchange(m_othersMark, job->request.othersMark);
        job->readSeriesWhole = std::exchange(m_readSeriesWhole, false) || othersWrote;
    }
    if (!job->request.beside) {
        countHere(*job);
        return;
    }
    job->receiver = this;
    m_running = job;
    TaskListThreads::pool()->start([job] {
        // Told in order: each number, then the end.
        countBeside(*job, [&job](int list, int number) {
            QMutexLocker lock(&job->mutex);
            if (ListCountsBeside* to = job->receiver)
                QMetaObject::invokeMethod(to, [to, job, list, number] { to->oneCounted(job, list, number); },
                                          Qt::QueuedConnection);
        });
        QMutexLocker lock(&job->mutex);
        if (ListCountsBeside* to = job->receiver)
            QMetaObject::invokeMethod(to, [to, job] { to->ended(job); }, Qt::QueuedConnection);
    });
}

void ListCountsBeside::countHere(Job& job)
{
    takeChanges(job);
    countLists(job, QSqlDatabase::database(job.request.connectionName, false),
               [this](int list, int number) { emit listCounted(list, number); });
    emit counted(job.numbers);
}

void ListCountsBeside::oneCounted(const std::shared_ptr<Job>& job, int list, int number)
{
    // Nothing of a counting that another replaces is shown.
    if (job == m_running && !m_waiting)
        emit listCounted(list, number);
}

void ListCountsBeside::ended(const std::shared_ptr<Job>& job)
{
    if (m_running == job)
        m_running.reset();
    // Asked for again meanwhile: what this one counted is not reported.
    if (m_waiting) {
        launch();
        return;
    }
    if (job->request.serial != m_serial)
        return;
    if (!job->opened) {
        // Counted on the given connection, which still reads its file.
        m_waiting = std::make_unique<Request>(job->request);
        m_waiting->beside = false;
        launch();
        return;
    }
    if (job->complete)
        emit counted(job->numbers);
}

void ListCountsBeside::readSeriesAgain()
{
    m_changes.clear();
    m_readSeriesWhole = true;
}

void ListCountsBeside::noteChanges(const KyChangeBatch& batch)
{
    if (m_readSeriesWhole)
        return;
    if (batch.wholeDatabase) {
        readSeriesAgain();
        return;
    }
    m_changes << batch;
    if (m_changes.size() > RepeatSeriesWindows::TasksReadAgain) {
        m_changes.clear();
        m_readSeriesWhole = true;
    }
}
