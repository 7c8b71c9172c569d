#include "models/tasklistloader.h"

#include "storage/kytaskcolumns.h"
#include "models/repeatingrowsbeside.h"
#include "models/repeatingrowsinorder.h"
#include "models/repeatorderkey.h"
#include "models/repeatserieswindows.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/taskling.h"
#include "models/taskrowreader.h"
#include "models/tasktreebuilder.h"
#include "storage/kydberrornotifier.h"
#include "storage/kydebug.h"
#include "storage/kylookupconnection.h"
#include "storage/kyrepeatwindow.h"
#include "storage/kysqlinlist.h"
#include "storage/kysqljsonlist.h"
#include "storage/kysqlrunner.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The uids of a list's rows, each hashed as its row is read (its text is at hand then)
// and looked up by hash after the list is read: a hash table of them would reach each
// text again, far apart in memory, as it grows.
class UidTable
{
public:
    void append(const QString& uid)
    {
        m_hashes.emplace_back(qHash(uid), m_uids.size());
        m_uids << uid;
        m_sorted = false;
    }
    bool contains(const QString& uid)
    {
        const size_t hash = qHash(uid);
        if (!m_sorted) {
            std::sort(m_hashes.begin(), m_hashes.end());
            m_sorted = true;
        }
        auto at = std::lower_bound(m_hashes.begin(), m_hashes.end(), std::make_pair(hash, qsizetype(0)));
        for (; at != m_hashes.end() && at->first == hash; ++at) {
            if (m_uids.at(at->second) == uid)
                return true;
        }
        return false;
    }

private:
    QStringList m_uids;
    std::vector<std::pair<size_t, qsizetype>> m_hashes;
    bool m_sorted = true;
};

void traceFailure(const KySqlRows& rows)
{
    if (!rows.ok())
        kyDebug() << QVariant(rows.errorText());
}

} // namespace

TaskListLoader::TaskListLoader(const QSqlDatabase& db)
    : m_db(db)
{
}

TaskListStatement TaskListLoader::listStatement(const TaskListParams& params, bool count) const
{
    return TaskListComposer::listStatement(params, count, TaskListComposer::databaseOf(m_db));
}

void TaskListLoader::noteFailure(const KySqlRows& rows) const
{
    if (!rows.ok() && m_failureText.isEmpty())
        m_failureText = rows.errorText();
}

bool TaskListLoader::nestsSubtasks(const TaskListParams& params)
{
    // Only a list that files tasks under its id holds the whole of their trees.
    return params.searchText.isEmpty() && params.kind == TaskListParams::Kind::ProjectList
        && TaskListKind::of(params.listUID).filesTasks && params.structure == TaskListParams::Tree;
}

QList<QVariant> TaskListLoader::readTask(const QString& uid) const
{
    QList<QVariant> values;
    if (uid.isEmpty())
        return values;
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select ") + TaskListComposer::rowSelectList() + QStringLiteral(" from nuitems where uid=?"),
        { uid });
    traceFailure(rows);
    if (!rows.next())
        return values;
    for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
        values << rows.value(TaskListComposer::statementPosition(column));
    return values;
}

bool TaskListLoader::holds(const TaskListParams& params, const QString& uid, bool* ok) const
{
    *ok = false;
    TaskListParams flat = params;
    flat.structure = TaskListParams::Flat;
    flat.parentUID.clear();
    const TaskListStatement st = TaskListComposer::uidStatement(flat, TaskListComposer::databaseOf(m_db));
    if (st.isEmpty() || uid.isEmpty())
        return false;
    QVariantList values = st.values;
    values << uid;
    // The composer's own statement, asked for the one task.
    const QVariant found = KySqlRunner(m_db).value(
        QStringLiteral("select count(*) from (") + st.sql + QStringLiteral(") listed where listed.uid=?"), values, ok);
    return *ok && found.toInt() > 0;
}

int TaskListLoader::countHeld(const TaskListParams& params, const QStringList& uids, bool* ok) const
{
    *ok = false;
    TaskListParams flat = params;
    flat.structure = TaskListParams::Flat;
    flat.parentUID.clear();
    const TaskListStatement st = TaskListComposer::uidStatement(flat, TaskListComposer::databaseOf(m_db));
    if (st.isEmpty())
        return 0;
    if (uids.isEmpty()) {
        *ok = true;
        return 0;
    }
    KySqlRunner runner(m_db);
    QVariantList values = st.values;
    values << KySqlJsonList::array(uids);
    const QVariant found = runner.value(QStringLiteral("select count(*) from (") + st.sql
                                            + QStringLiteral(") listed where listed.uid in ") + KySqlJsonList::set(runner),
                                        values, ok);
    return *ok ? found.toInt() : 0;
}

// Gathers the top-level rows of a stream into batches, each twice the last up to a
// bound, and remembers the uids handed on where repeating tasks will follow.
class TaskListLoader::Sink
{
public:
    Sink(const Batches& deliver, QSet<QString> listed, bool tracksListed)
        : m_deliver(deliver), m_listed(std::move(listed)), m_tracksListed(tracksListed)
    {
    }
    ~Sink() { qDeleteAll(m_batch); }

    // A top-level row with its sub-task rows; false once the receiver stopped.
    bool add(Taskling* node)
    {
        if (m_stopped) {
            delete node;
            return false;
        }
        if (m_tracksListed) {
            m_rows.append(node->text(KyTaskColumns::ColUid));
            node->forEachDescendant([this](KyTreeNode* below) {
                m_rows.append(static_cast<Taskling*>(below)->text(KyTaskColumns::ColUid));
                return true;
            });
        }
        m_batch.append(node);
        return m_batch.size() < m_batchRows || flush();
    }
    bool flush()
    {
        if (m_stopped || m_batch.isEmpty())
            return !m_stopped;
        QList<Taskling*> rows;
        rows.swap(m_batch);
        m_batchRows = qMin(m_batchRows * 2, LastBatchRows);
        m_stopped = !m_deliver(rows);
        return !m_stopped;
    }
    // Whether a uid was listed before or handed on; the rows handed on are looked up from
    // the first call on.
    bool isListed(const QString& uid)
    {
        return (!m_listed.isEmpty() && m_listed.contains(uid)) || m_rows.contains(uid);
    }
    // The rows that follow are the repeating tasks themselves, listed already.
    void stopTracking()
    {
        m_tracksListed = false;
        m_listed = QSet<QString>();
        m_rows = UidTable();
    }

private:
    // Small enough that a receiver working beside the reading (a staged load's
    // decorations) is never far behind it, large enough that each costs little.
    static constexpr int LastBatchRows = 8192;
    const Batches& m_deliver;
    QSet<QString> m_listed;
    UidTable m_rows;
    bool m_tracksListed;
    QList<Taskling*> m_batch;
    int m_batchRows = FirstBatchRows;
    bool m_stopped = false;
};

void TaskListLoader::load(const TaskListParams& params, Taskling* parentNode,
                          Taskling* treeRoot) const
{
    QSet<QString> listed;
    if (addsRepeatingTasks(params)) {
        (treeRoot ? treeRoot : parentNode)->forEachDescendant([&listed](KyTreeNode* node) {
            listed.insert(static_cast<Taskling*>(node)->text(KyTaskColumns::ColUid));
            return true;
        });
    }
    stream(params, [parentNode](QList<Taskling*>& rows) {
        for (Taskling* node : std::as_const(rows))
            parentNode->appendChild(node);
        return true;
    }, listed);
}

bool TaskListLoader::addsRepeatingTasks(const TaskListParams& params)
{
    return TaskListKind::of(params.listUID).byReviewDate && params.windowStart.isValid();
}

bool TaskListLoader::stream(const TaskListParams& params, const Batches& deliver, QSet<QString> listed,
                            bool screenfulApart) const
{
    const bool repeats = addsRepeatingTasks(params);
    Sink sink(deliver, std::move(listed), repeats);
    // On a large table the repeating tasks are read beside the list's rows, while they are read;
    // not in a staged load, whose rows all come from one snapshot of its own (another
    // connection would read them as written since) and which keeps the window free anyway.
    std::unique_ptr<RepeatingRowsBeside> beside;
    if (repeats && !screenfulApart && RepeatingRowsBeside::pays(m_db))
        beside = std::make_unique<RepeatingRowsBeside>(m_db, params);
    bool going = nestsSubtasks(params) ? loadTree(params, sink) : loadRows(params, sink, screenfulApart);
    going = going && sink.flush();
    if (going && repeats)
        going = (beside ? addRepeatingTasks(params, *beside, sink) : addRepeatingTasks(params, sink)) && sink.flush();
    return going;
}

bool TaskListLoader::loadRows(const TaskListParams& params, Sink& sink, bool screenfulApart) const
{
    const TaskListStatement st = listStatement(params, false);
    if (st.isEmpty())
        return true;
    // Only an order that leaves no two rows equal splits the list exactly; a list that
    // limits itself is short. A search is read once (see readsFirstRowsApart).
    if (!screenfulApart || !st.sql.contains(QLatin1String(" order by ")) || st.sql.contains(QLatin1String(" limit "))
        || !TaskListComposer::readsFirstRowsApart(params))
        return readRows(st, params.searchText, sink);
    const TaskListStatement first = TaskListComposer::firstRowsStatement(params, FirstBatchRows,
                                                                         TaskListComposer::databaseOf(m_db));
    // The rest is the whole statement with its first rows passed over here: with an
    // offset SQLite sorts through a b-tree on disk instead of its sorter, many times slower.
    return readRows(first, params.searchText, sink) && sink.flush()
        && readRows(st, params.searchText, sink, FirstBatchRows);
}

bool TaskListLoader::readRows(const TaskListStatement& statement, const QString& searchText, Sink& sink,
                              int passOver) const
{
    if (stopped())
        return false;
    KySqlRows rows = KySqlRunner(m_db).select(statement.sql, statement.values);
    traceFailure(rows);
    const bool search = !searchText.isEmpty();
    Taskling::RowTexts shared;
    while (rows.next()) {
        // Looked at with every row: a search may leave out thousands before it hands one on.
        if (stopped())
            return false;
        if (passOver > 0) {
            --passOver;
            continue;
        }
        if (search && !searchMatchesRow(rows, searchText))
            continue;
        if (!sink.add(TaskRowReader::nodeFromRow(rows, nullptr, &shared)))
            return false;
    }
    noteFailure(rows);
    return !stopped();
}

// One statement reads the whole project; the nesting is made from the parent links.
// A row whose parent the list does not hold stands at the top: every open task the
// project counts is in its list.
bool TaskListLoader::loadTree(const TaskListParams& params, Sink& sink) const
{
    KySqlRunner runner(m_db);
    TaskListParams flat = params;
    flat.structure = TaskListParams::Flat;
    flat.parentUID.clear();
    const TaskListStatement st = listStatement(flat, false);
    KySqlRows rows = runner.select(st.sql, st.values);
    traceFailure(rows);

    QList<Taskling*> nodes;
    QStringList uids;
    QStringList parentUids;
    Taskling::RowTexts shared;
    while (rows.next()) {
        // A tree hands on nothing before all of it is read.
        if (stopped()) {
            qDeleteAll(nodes);
            return false;
        }
        Taskling* node = TaskRowReader::nodeFromRow(rows, nullptr, &shared);
        nodes << node;
        uids << node->text(KyTaskColumns::ColUid);
        parentUids << node->text(KyTaskColumns::ColSuperUid);
    }
    noteFailure(rows);
    rows = KySqlRows();
    if (stopped()) {
        qDeleteAll(nodes);
        return false;
    }

    const QList<int> placement = TaskTreeBuilder::place(uids, parentUids, params.parentUID);

    // Every row is placed before the first top row is handed on: a handed-on row is
    // no longer this loader's to change.
    QList<Taskling*> tops;
    for (int row = 0; row < nodes.size(); ++row) {
        Taskling* node = nodes.at(row);
        const int under = placement.at(row);
        if (under == TaskTreeBuilder::Hidden) {
            delete node;
            nodes[row] = nullptr;
            continue;
        }
        if (under == TaskTreeBuilder::Top) {
            tops << node;
            continue;
        }
        Taskling* parent = nodes.at(under);
        parent->appendChild(node);
        // The parent's uid text serves as the child's parent link.
        const QString parentUid = parent->text(KyTaskColumns::ColUid);
        if (parentUid == parentUids.at(row))
            node->setText(KyTaskColumns::ColSuperUid, parentUid);
    }
    for (qsizetype i = 0; i < tops.size(); ++i) {
        if (!sink.add(tops.at(i))) {
            qDeleteAll(tops.mid(i + 1));
            return false;
        }
    }
    return true;
}

bool TaskListLoader::searchMatchesRow(const KySqlRows& rows, const QString& searchText)
{
    for (int position : TaskListComposer::searchPositions()) {
        if (rows.text(position).contains(searchText, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool TaskListLoader::addRepeatingTasks(const TaskListParams& params, Sink& sink) const
{
    // The series alone first, from their own index; only the tasks that occur are read whole.
    const TaskListStatement series = TaskListComposer::repeatSeriesStatement(
        params.windowStart, params.windowEnd, params.protectionLevel, params.completedFilter);
    KySqlRunner runner(m_db);
    KySqlRows found = runner.select(series.sql, series.values);
    traceFailure(found);
    noteFailure(found);
    if (!found.ok())
        return true;
    KyRepeatWindow window(params.windowStart, params.windowLastInstant());
    QList<qint64> ids;
    // A uid of two series (a damaged file) shows once, as its first occurring series.
    QSet<QString> occurring;
    while (found.next()) {
        if (stopped())
            return false;
        // Read as stored, without a variant per value: the series are many, the occurring
        // few, so the uid is made only for a series that occurs.
        if (!RepeatingRowsInOrder::seriesOccurs(window, found))
            continue;
        const QString uid = found.text(0);
        if (sink.isListed(uid) || occurring.contains(uid))
            continue;
        occurring.insert(uid);
        qint64 id = 0;
        if (!found.integer(4, &id))
            id = found.value(4).toLongLong();
        ids << id;
    }
    noteFailure(found);
    found = KySqlRows();
    sink.stopTracking();
    if (ids.isEmpty())
        return true;
    // In index order each look-up lands beside the last.
    std::sort(ids.begin(), ids.end());
    if (TaskListComposer::databaseOf(m_db) == TaskListComposer::Database::SQLite
        && params.sortOrder == TaskListParams::SortFlagged) {
        bool ordered = false;
        const bool going = addRepeatingRowsInOrder(ids, sink, &ordered);
        if (ordered || !going)
            return going;
    }
    return addSortedRepeatingRows(params, ids, sink);
}

bool TaskListLoader::addSortedRepeatingRows(const TaskListParams& params, const QList<qint64>& ids, Sink& sink) const
{
    const TaskListStatement st = TaskListComposer::byIdStatement(ids, params.sortOrder, TaskListComposer::databaseOf(m_db));
    kyDebug() << QVariant(st.sql);
    KySqlRows rows = KySqlRunner(m_db).select(st.sql, st.values);
    traceFailure(rows);
    Taskling::RowTexts shared;
    while (rows.next()) {
        if (stopped() || !sink.add(TaskRowReader::nodeFromRow(rows, nullptr, &shared)))
            return false;
    }
    noteFailure(rows);
    return !stopped();
}

bool TaskListLoader::addRepeatingTasks(const TaskListParams& params, RepeatingRowsBeside& beside, Sink& sink) const
{
    RepeatingRowsBeside::Result read = beside.readHere(m_db);
    if (read.couldNotOpen)
        return addRepeatingTasks(params, sink);
    // A statement beside failed as it would have here: told the same way, the list's own
    // rows stay. One here was told by the runner.
    if (!read.failureBeside.isEmpty()) {
        kyDebug() << QVariant(read.failureBeside);
        if (m_failureText.isEmpty())
            m_failureText = read.failureBeside;
        KyDBErrorNotifier* notifier = KyDBErrorNotifier::instance();
        if (notifier->reportsReadsOn(m_db.connectionName()))
            notifier->reportReadFailure(read.failureBeside);
    }
    if (m_failureText.isEmpty())
        m_failureText = read.failureHere;
    if (read.seriesFailed)
        return true;
    // The rows the list holds itself are known now: those are not listed twice.
    if (read.ordered) {
        std::vector<std::unique_ptr<Taskling>> kept;
        kept.reserve(read.rows.size());
        for (std::unique_ptr<Taskling>& node : read.rows) {
            if (!sink.isListed(node->text(KyTaskColumns::ColUid)))
                kept.push_back(std::move(node));
        }
        read.rows.clear();
        sink.stopTracking();
        for (std::unique_ptr<Taskling>& node : kept) {
            if (!sink.add(node.release()))
                return false;
        }
        return true;
    }
    QList<qint64> ids;
    for (const auto& [id, uid] : std::as_const(read.series)) {
        if (!sink.isListed(uid))
            ids << id;
    }
    read.series.clear();
    sink.stopTracking();
    if (ids.isEmpty())
        return true;
    std::sort(ids.begin(), ids.end());
    return addSortedRepeatingRows(params, ids, sink);
}

bool TaskListLoader::addRepeatingRowsInOrder(const QList<qint64>& ids, Sink& sink, bool* ordered) const
{
    // Beside the list's connection, as its decorations: the occurring tasks lie all over the
    // table, and there their pages are read into that connection's own cache, not the list's.
    const QSqlDatabase lookups = KyLookupConnection::of(m_db);
    RepeatingRowsInOrder read = RepeatingRowsInOrder::read(lookups, ids);
    // Read again here, so that a failure is told as the list's own connection's.
    if (read.plain && !read.failure.isEmpty() && lookups.connectionName() != m_db.connectionName())
        read = RepeatingRowsInOrder::read(m_db, ids);
    *ordered = read.plain;
    if (!read.plain)
        return true; // read again, sorted by SQLite
    if (m_failureText.isEmpty())
        m_failureText = read.failure;
    for (std::unique_ptr<Taskling>& node : read.nodes) {
        if (!sink.add(node.release()))
            return false;
    }
    return true;
}

int TaskListLoader::count(const TaskListParams& params, RepeatSeriesWindows* series) const
{
    TaskListParams counted = params;
    counted.completedFilter = TaskListParams::OpenTasks;
    // A tree shows every task of its rows, at any level.
    counted.structure = TaskListParams::Flat;
    counted.parentUID.clear();
    counted.projectScope.clear();
    counted.contextScope.clear();

    const bool repeats = TaskListKind::of(counted.listUID).byReviewDate && counted.windowStart.isValid();
    KySqlRunner runner(m_db);
    int count = 0;
    // The tasks the list holds itself, where repeating tasks may join them.
    QSet<QString> listedTasks;
    if (counted.searchText.isEmpty() && repeats) {
        const TaskListStatement st = TaskListComposer::uidStatement(counted, TaskListComposer::databaseOf(m_db));
        if (!st.isEmpty()) {
            KySqlRows rows = runner.select(st.sql, st.values);
            traceFailure(rows);
            while (rows.next()) {
                ++count;
                listedTasks.insert(rows.value(0).toString());
            }
        }
    } else if (counted.searchText.isEmpty()) {
        const TaskListStatement st = listStatement(counted, true);
        if (!st.isEmpty()) {
            KySqlRows rows = runner.select(st.sql, st.values);
            traceFailure(rows);
            while (rows.next())
                count = rows.value(0).toInt();
        }
    } else {
        // The search decides case-insensitively in the program, so count the matching rows.
        const TaskListStatement st = listStatement(counted, false);
        KySqlRows rows = runner.select(st.sql, st.values);
        traceFailure(rows);
        while (rows.next()) {
            if (!searchMatchesRow(rows, counted.searchText))
                continue;
            ++count;
            if (repeats)
                listedTasks.insert(rows.value(TaskListComposer::statementPosition(KyTaskColumns::ColUid)).toString());
        }
    }
    if (!repeats)
        return count;

    bool ok = false;
    const QSet<QString> occurring = series
        ? series->occurring(m_db, counted,
                            [this, &counted](const QStringList& onlyTasks, bool* readOk) {
                                return occurringSeries(counted, onlyTasks, readOk);
                            })
        : occurringSeries(counted, QStringList(), &ok);
    // The list shows a repeating task it holds already once, not again as a repeat.
    int listed = 0;
    for (const QString& uid : occurring)
        listed += listedTasks.contains(uid) ? 1 : 0;
    return count + int(occurring.size()) - listed;
}

QSet<QString> TaskListLoader::occurringSeries(const TaskListParams& counted, const QStringList& onlyTasks,
                                              bool* ok) const
{
    const TaskListStatement st = TaskListComposer::repeatSeriesStatement(counted.windowStart, counted.windowEnd,
                                                                         counted.protectionLevel);
    kyDebug() << QVariant(st.sql);
    KySqlRunner runner(m_db);
    QSet<QString> seen;
    QSet<QString> occurring;
    KyRepeatWindow window(counted.windowStart, counted.windowLastInstant());
    const auto take = [&](KySqlRows& rows) {
        traceFailure(rows);
        while (rows.next()) {
            const QString uid = rows.text(0);
            if (seen.contains(uid))
                continue;
            seen.insert(uid);
            if (RepeatingRowsInOrder::seriesOccurs(window, rows))
                occurring.insert(uid);
        }
        return rows.ok();
    };
    if (onlyTasks.isEmpty()) {
        KySqlRows rows = runner.select(st.sql, st.values);
        *ok = take(rows);
    } else {
        *ok = KySqlInList(runner, st.sql + QStringLiteral(" and uid in (%1)"), st.values).select(onlyTasks, take);
    }
    return occurring;
}
