#include "models/repeatingrowsbeside.h"

#include "models/repeatorderkey.h"
#include "models/tasklistcomposer.h"
#include "models/repeatingrowsinorder.h"
#include "models/taskling.h"
#include "models/tasklistthreads.h"
#include "storage/kyrepeatwindow.h"
#include "storage/kysideconnection.h"
#include "storage/kysqlrunner.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>
#include <queue>

namespace {

// Ids read together: one look-up by id each, in the table's order, and a sort of a few
// hundred rows; small enough that the two connections share a short list's rows.
constexpr qsizetype kChunkIds = 512;

std::atomic<qint64> s_leastTopId { 200000 };

struct Chunk
{
    size_t number = 0;
    QList<qint64> ids;
};

} // namespace

struct RepeatingRowsBeside::Shared
{
    KySideConnection::Settings settings;
    TaskListParams params;
    // In the default order on SQLite the occurring tasks are read whole here.
    bool readsRows = false;
    std::atomic<bool> stopped { false };

    QMutex mutex;
    QWaitCondition changed;
    // Under mutex: the chunks not yet taken, those read, and how the reading went.
    std::deque<Chunk> waiting;
    std::vector<RepeatingRowsInOrder> read;
    int running = 0;
    bool seriesDone = false;
    bool seriesFailed = false;
    bool seriesUnopened = false;
    // A row's key could not be taken: the database sorts them all.
    bool unordered = false;
    QList<std::pair<qint64, QString>> series;
    QString failureBeside;
    QString failureHere;

    void noteFailure(const QString& text, bool here)
    {
        QString& failure = here ? failureHere : failureBeside;
        if (failure.isEmpty())
            failure = text;
    }
    // A thread of the reading ends; mutex held.
    void ended()
    {
        --running;
        changed.wakeAll();
    }
};

namespace {

using Shared = RepeatingRowsBeside::Shared;

// Reads the chunks that wait until none is left and none will come, each by id in the
// table's order and sorted by its rows' keys.
void readChunks(Shared& shared, const QSqlDatabase& db, bool here)
{
    for (;;) {
        Chunk chunk;
        {
            QMutexLocker lock(&shared.mutex);
            while (shared.waiting.empty() && !shared.seriesDone && !shared.stopped)
                shared.changed.wait(&shared.mutex);
            if (shared.waiting.empty() || shared.stopped || shared.unordered)
                return;
            chunk = std::move(shared.waiting.front());
            shared.waiting.pop_front();
        }
        RepeatingRowsInOrder inOrder = RepeatingRowsInOrder::read(db, chunk.ids);
        QMutexLocker lock(&shared.mutex);
        if (!inOrder.plain) {
            shared.unordered = true;
            shared.changed.wakeAll();
            return;
        }
        if (!inOrder.failure.isEmpty())
            shared.noteFailure(inOrder.failure, here);
        shared.read[chunk.number] = std::move(inOrder);
    }
}

// Hands a chunk of ids on to the connections that read the rows.
void handOn(Shared& shared, QList<qint64>* ids)
{
    if (ids->isEmpty())
        return;
    // In index order each look-up lands beside the last.
    std::sort(ids->begin(), ids->end());
    QMutexLocker lock(&shared.mutex);
    shared.waiting.push_back({ shared.read.size(), std::move(*ids) });
    shared.read.emplace_back();
    ids->clear();
    shared.changed.wakeOne();
}

// Tests every open series against the window, as the list's serial read does: a uid of
// two series (a damaged file) counts once, as its first occurring series.
void testSeries(const std::shared_ptr<Shared>& shared)
{
    {
        KySideConnection side(shared->settings, QStringLiteral("repeat-series"));
        if (!side.isOpen()) {
            QMutexLocker lock(&shared->mutex);
            shared->seriesUnopened = true;
            shared->seriesDone = true;
            shared->ended();
            return;
        }
        const TaskListParams& params = shared->params;
        const TaskListStatement statement = TaskListComposer::repeatSeriesStatement(
            params.windowStart, params.windowEnd, params.protectionLevel, params.completedFilter);
        KySqlRows found = KySqlRunner(side.db()).select(statement.sql, statement.values);
        const bool failed = !found.ok();
        KyRepeatWindow window(params.windowStart, params.windowLastInstant());
        QList<std::pair<qint64, QString>> series;
        QSet<QString> occurring;
        QList<qint64> chunk;
        while (!shared->stopped && found.next()) {
            if (!RepeatingRowsInOrder::seriesOccurs(window, found))
                continue;
            const QString uid = found.text(0);
            if (occurring.contains(uid))
                continue;
            occurring.insert(uid);
            qint64 id = 0;
            if (!found.integer(4, &id))
                id = found.value(4).toLongLong();
            series.append({ id, uid });
            if (shared->readsRows) {
                chunk << id;
                if (chunk.size() == kChunkIds)
                    handOn(*shared, &chunk);
            }
        }
        if (shared->readsRows)
            handOn(*shared, &chunk);
        {
            QMutexLocker lock(&shared->mutex);
            shared->series = std::move(series);
            shared->seriesFailed = failed;
            if (!found.ok())
                shared->noteFailure(found.errorText(), false);
            shared->seriesDone = true;
            shared->changed.wakeAll();
        }
        found = KySqlRows();
        // Then it reads chunks, beside the caller's connection once the list is read. More
        // connections reading them slowed the list's own read and the series test more than
        // they gained (they share SQLite's and the allocator's locks).
        if (shared->readsRows && !failed)
            readChunks(*shared, side.db(), false);
    }
    QMutexLocker lock(&shared->mutex);
    shared->ended();
}

} // namespace

bool RepeatingRowsBeside::pays(const QSqlDatabase& db)
{
    // The highest id, read from the key alone, bounds the number of tasks.
    return KySqlRunner(db).value(QStringLiteral("select max(id) from nuitems")).toLongLong() >= leastTopId()
        && KySideConnection::seesSameAs(db);
}

qint64 RepeatingRowsBeside::leastTopId()
{
    return s_leastTopId.load();
}

void RepeatingRowsBeside::setLeastTopId(qint64 id)
{
    s_leastTopId = id;
}

RepeatingRowsBeside::RepeatingRowsBeside(const QSqlDatabase& db, const TaskListParams& params)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->settings = KySideConnection::Settings::of(db);
    m_shared->params = params;
    m_shared->readsRows = TaskListComposer::databaseOf(db) == TaskListComposer::Database::SQLite
        && params.sortOrder == TaskListParams::SortFlagged;
    m_shared->running = 1;
    std::shared_ptr<Shared> shared = m_shared;
    // It holds its thread while the list is read: one of its own, not one the counts wait for.
    TaskListThreads::startHolding([shared] { testSeries(shared); });
}

RepeatingRowsBeside::~RepeatingRowsBeside()
{
    m_shared->stopped = true;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->changed.wakeAll();
    // Nothing of it may outlive the load: a connection left open holds up the next.
    while (m_shared->running > 0)
        m_shared->changed.wait(&m_shared->mutex);
}

RepeatingRowsBeside::Result RepeatingRowsBeside::readHere(const QSqlDatabase& db)
{
    Shared& shared = *m_shared;
    if (shared.readsRows)
        readChunks(shared, db, true);
    QMutexLocker lock(&shared.mutex);
    while (shared.running > 0)
        shared.changed.wait(&shared.mutex);
    Result result;
    result.couldNotOpen = shared.seriesUnopened;
    result.seriesFailed = shared.seriesFailed;
    result.series = std::move(shared.series);
    result.failureBeside = shared.failureBeside;
    result.failureHere = shared.failureHere;
    if (!shared.readsRows || shared.unordered || shared.seriesFailed || shared.seriesUnopened)
        return result;
    result.ordered = true;
    // Each chunk is in the list's order: the first rows of all are merged.
    using Head = std::pair<size_t, size_t>; // chunk, row
    const auto after = [&shared](const Head& a, const Head& b) {
        return RepeatOrderKey::precedes(shared.read[b.first].keys[b.second], shared.read[a.first].keys[a.second]);
    };
    std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
    size_t total = 0;
    for (size_t chunk = 0; chunk < shared.read.size(); ++chunk) {
        total += shared.read[chunk].nodes.size();
        if (!shared.read[chunk].nodes.empty())
            heads.push({ chunk, 0 });
    }
    result.rows.reserve(total);
    while (!heads.empty()) {
        const Head head = heads.top();
        heads.pop();
        result.rows.push_back(std::move(shared.read[head.first].nodes[head.second]));
        if (head.second + 1 < shared.read[head.first].nodes.size())
            heads.push({ head.first, head.second + 1 });
    }
    shared.read.clear();
    return result;
}
