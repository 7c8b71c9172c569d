#include "models/taskrowdecorationtracker.h"

#include "models/kytreemodel.h"
#include "models/taskling.h"
#include "models/taskrowindex.h"
#include "models/taskrowroles.h"
#include "models/tasktreewalk.h"
#include "storage/kycallertellsfailures.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kytaskcolumns.h"
#include "storage/kysqlrunner.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

TaskRowDecorationTracker::TaskRowDecorationTracker(const QSqlDatabase& db, KyTreeModel& model, TaskRowIndex& rows)
    : m_db(db), m_model(model), m_decorations(db), m_rows(rows)
{
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { loadAll(); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this](const QModelIndex& parent, int first, int last) {
                         m_offeredContexts.reset();
                         // A batch's rows were counted where they were read.
                         if (std::exchange(m_nextRowsRead, false)) {
                             takeBatchProjectRows();
                             return;
                         }
                         m_projectsAsBatched = false;
                         m_rowsBesideBatches = true;
                         Taskling* parentNode = nodeAt(parent);
                         QList<Taskling*> nodes;
                         for (int row = first; row <= last; ++row) {
                             if (Taskling* node = parentNode->child(row))
                                 nodes << node;
                         }
                         addNodes(nodes);
                         countRows(nodes, 1);
                         countProjectRows(nodes, 1);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model,
                     [this](const QModelIndex& parent, int first, int last) {
                         Taskling* parentNode = nodeAt(parent);
                         QList<Taskling*> nodes;
                         for (int row = first; row <= last; ++row) {
                             if (Taskling* node = parentNode->child(row))
                                 nodes << node;
                         }
                         countRows(nodes, -1);
                         countProjectRows(nodes, -1);
                     });
    // Rows moved or taken out keep the counts right; only the order of first rows may change.
    const auto rowsRearranged = [this] {
        m_projectsAsBatched = false;
        forgetContexts();
    };
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, rowsRearranged);
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
                     [this, rowsRearranged](const QModelIndex& source, int first, int last,
                                            const QModelIndex& destination, int row) {
                         rowsRearranged();
                         // Where the rows stand now: Qt counts a later place among the rows before the move.
                         const int count = last - first + 1;
                         const int at = source == destination && row > last ? row - count : row;
                         Taskling* parentNode = nodeAt(destination);
                         QList<Taskling*> nodes;
                         for (int moved = at; moved < at + count; ++moved) {
                             if (Taskling* node = parentNode->child(moved))
                                 nodes << node;
                         }
                         projectRowsMoved(nodes);
                     });
    // The model's layout changes move no row (they have the views paint again; rows
    // that move come with rowsMoved or a reset), so the projects' first rows stay.
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, rowsRearranged);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                         if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                             return;
                         if (topLeft.column() <= KyTaskColumns::ColProjectUid && bottomRight.column() >= KyTaskColumns::ColProjectUid)
                             m_projectsAsBatched = false;
                         // A row's contexts are its task's: they change with its links (reread) or
                         // its uid (recountContexts), not with its other fields.
                         addMissingProjects(topLeft, bottomRight);
                     });
}

Taskling* TaskRowDecorationTracker::nodeAt(const QModelIndex& index) const
{
    return static_cast<Taskling*>(m_model.nodeForIndex(index));
}

Taskling* TaskRowDecorationTracker::root() const
{
    return nodeAt(QModelIndex());
}

QVariant TaskRowDecorationTracker::data(const Taskling* node, int role) const
{
    switch (role) {
    case TaskRowRoles::ContextTokensRole:
        return QVariant::fromValue(m_decorations.contextTokens(node->text(KyTaskColumns::ColUid)));
    case TaskRowRoles::AttachmentCountRole:
        return m_decorations.attachmentCount(node->text(KyTaskColumns::ColUid));
    case TaskRowRoles::ProjectNameRole:
        return m_decorations.projects().projectName(node->text(KyTaskColumns::ColProjectUid));
    case TaskRowRoles::ShownProjectRole:
        return m_decorations.projects().shownProjectUID(node->text(KyTaskColumns::ColProjectUid));
    default:
        return QVariant();
    }
}

namespace {

// A row's place in the tree: its row and those of the rows above it, outermost first;
// in display order a row comes before every row whose place is greater.
QList<int> placeOf(const KyTreeNode* node)
{
    QList<int> place;
    for (; node && node->parentNode(); node = node->parentNode())
        place.prepend(node->row());
    return place;
}

// How many of a list's first rows the contexts, or the projects whose first rows went,
// are looked for in before the tasks of those not found yet are looked up: most show
// within a few rows.
constexpr qsizetype FirstRowsLookedAt = 8192;

// Projects whose first rows went beyond which their rows are walked rather than their
// tasks read one project after another.
constexpr qsizetype LostProjectsLookedUp = 64;

// Whether row a comes before row b in display order.
bool precedes(const KyTreeNode* a, const KyTreeNode* b)
{
    if (a->parentNode() == b->parentNode())
        return a->row() < b->row();
    return placeOf(a) < placeOf(b);
}

} // namespace

QList<QPair<QString, QString>> TaskRowDecorationTracker::shownProjects() const
{
    QList<QPair<QString, QString>> projects;
    // Only the Inbox stands for several project texts (itself, list ids, contexts); every
    // other project is its own text, which each way below gives once.
    bool inboxTaken = false;
    const auto take = [&](const QString& project) {
        const QString uid = m_decorations.projects().shownProjectUID(project);
        if (uid.isEmpty() || (uid == KyListIds::Inbox && std::exchange(inboxTaken, true)))
            return;
        projects.append({ uid, m_decorations.projects().projectName(project) });
    };
    // A long list's walk over every row would hold the window; the batches named their
    // projects in the order of their first rows already.
    if (m_projectsAsBatched) {
        const QStringList& given = m_decorations.projectsAsGiven();
        QSet<QString> stored;
        stored.reserve(given.size() - m_projectsFrom);
        for (qsizetype i = m_projectsFrom; i < given.size(); ++i) {
            if (!stored.contains(given.at(i))) {
                stored.insert(given.at(i));
                take(given.at(i));
            }
        }
        return projects;
    }
    if (!m_projectRowsKnown || !findFirstRows()) {
        for (const QString& project : walkAllProjects())
            take(project);
        return projects;
    }
    // The projects in the order of their first rows.
    std::vector<std::pair<QList<int>, const QString*>> firsts;
    firsts.reserve(size_t(m_projectRows.size()));
    for (auto it = m_projectRows.cbegin(); it != m_projectRows.cend(); ++it)
        firsts.emplace_back(placeOf(it->first), &it.key());
    std::sort(firsts.begin(), firsts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& first : firsts)
        take(*first.second);
    return projects;
}

// One walk over every row: the projects in the order of their first rows, and the rows of each.
QStringList TaskRowDecorationTracker::walkAllProjects() const
{
    QStringList order;
    m_projectRows.clear();
    {
        TaskRowDecorations::ProjectRowCounter counter(&m_projectRows, &order);
        TaskTreeWalk::forEachRow(TaskTreeWalk::childrenOf(root()), [&](Taskling* node) {
            counter.add(node, node->text(KyTaskColumns::ColProjectUid));
            return true;
        });
    }
    m_projectRowsKnown = true;
    return order;
}

// Finds the first row of each project whose first row went: among the list's first rows,
// else among the rows of the project's tasks. False when that found none (the rows are
// walked then).
bool TaskRowDecorationTracker::findFirstRows() const
{
    QSet<QString> lost;
    for (auto it = m_projectRows.cbegin(); it != m_projectRows.cend(); ++it) {
        if (!it->first)
            lost.insert(it.key());
    }
    if (lost.isEmpty())
        return true;
    // The list's first rows, as for the contexts.
    qsizetype rows = 0;
    root()->forEachDescendant([&](KyTreeNode* node) {
        auto* row = static_cast<Taskling*>(node);
        const QString project = row->text(KyTaskColumns::ColProjectUid);
        if (lost.remove(project))
            m_projectRows[project].first = row;
        return !lost.isEmpty() && ++rows < FirstRowsLookedAt;
    });
    if (lost.size() > LostProjectsLookedUp)
        return false;
    const KySqlRunner runner(m_db);
    for (const QString& project : std::as_const(lost)) {
        if (project.isEmpty())
            return false;
        bool read = false;
        const QVariantList tasks =
            runner.column(QStringLiteral("select uid from nuitems where nuprojects_uid=?"), { project }, &read);
        if (!read)
            return false;
        Taskling* first = nullptr;
        for (const QVariant& task : tasks) {
            for (Taskling* row : m_rows.rowsOf(task.toString())) {
                if (row->textEquals(KyTaskColumns::ColProjectUid, project) && (!first || precedes(row, first)))
                    first = row;
            }
        }
        if (!first)
            return false;
        m_projectRows[project].first = first;
    }
    return true;
}

// Moved rows keep every count; a project's first row is one of them now if one of them
// comes before it, and is looked for again if it moved.
void TaskRowDecorationTracker::projectRowsMoved(const QList<Taskling*>& nodes)
{
    if (!m_projectRowsKnown)
        return;
    QHash<QString, Taskling*> firstMoved;
    TaskTreeWalk::forEachRow(nodes, [&](Taskling* node) {
        const QString project = node->text(KyTaskColumns::ColProjectUid);
        if (!firstMoved.contains(project))
            firstMoved.insert(project, node);
        return true;
    });
    const auto isMoved = [&nodes](const KyTreeNode* row) {
        for (; row; row = row->parentNode()) {
            if (nodes.contains(row))
                return true;
        }
        return false;
    };
    for (auto it = firstMoved.cbegin(); it != firstMoved.cend(); ++it) {
        const auto held = m_projectRows.find(it.key());
        if (held == m_projectRows.end()) {
            // A row not counted: count them all again when next asked.
            recountProjects();
            return;
        }
        if (!held->first)
            continue;
        if (isMoved(held->first))
            held->first = nullptr;
        else if (precedes(it.value(), held->first))
            held->first = it.value();
    }
}

void TaskRowDecorationTracker::rowProjectChanged(Taskling* node, const QString& before)
{
    if (node->textEquals(KyTaskColumns::ColProjectUid, before))
        return;
    m_projectsAsBatched = false;
    countProjectRow(before, node, -1);
    countProjectRow(node->text(KyTaskColumns::ColProjectUid), node, 1);
}

// Adds (sign 1) or takes away (-1) the rows below nodes and nodes themselves.
void TaskRowDecorationTracker::countProjectRows(const QList<Taskling*>& nodes, qint64 sign)
{
    if (!m_projectRowsKnown)
        return;
    TaskTreeWalk::forEachRow(nodes, [&](Taskling* node) {
        countProjectRow(node->text(KyTaskColumns::ColProjectUid), node, sign);
        return true;
    });
}

void TaskRowDecorationTracker::countProjectRow(const QString& project, Taskling* node, qint64 sign)
{
    if (!m_projectRowsKnown)
        return;
    const auto held = m_projectRows.find(project);
    if (sign > 0) {
        if (held == m_projectRows.end())
            m_projectRows.insert(project, { 1, node });
        else {
            ++held->rows;
            if (held->first && precedes(node, held->first))
                held->first = node;
        }
        return;
    }
    // A row not counted: count them all again when next asked.
    if (held == m_projectRows.end()) {
        recountProjects();
    } else if (--held->rows <= 0) {
        m_projectRows.erase(held);
    } else if (held->first == node) {
        // Its next row is looked for when next asked.
        held->first = nullptr;
    }
}

// A batch's rows come after those held but rows added meanwhile (looking at where the
// first rows lie would read a node per project of each batch).
void TaskRowDecorationTracker::takeBatchProjectRows()
{
    const TaskRowDecorations::ProjectRowCounts batch = std::exchange(m_batchProjectRows, {});
    if (!m_projectRowsKnown)
        return;
    for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
        const auto held = m_projectRows.find(it.key());
        if (held == m_projectRows.end()) {
            m_projectRows.insert(it.key(), it.value());
        } else {
            held->rows += it->rows;
            if (m_rowsBesideBatches && held->first && it->first && precedes(it->first, held->first))
                held->first = it->first;
        }
    }
}

QList<QPair<QString, QString>> TaskRowDecorationTracker::plainContexts() const
{
    if (m_offeredContexts)
        return *m_offeredContexts;
    if (!m_contextRowsKnown) {
        m_offeredContexts = walkAllContexts();
        return *m_offeredContexts;
    }
    // The list's first rows, until each counted context has shown.
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    qsizetype missing = m_contextRows.size();
    qsizetype rows = 0;
    if (missing > 0) {
        root()->forEachDescendant([&](KyTreeNode* node) {
            const qsizetype before = contexts.size();
            m_decorations.appendPlainContexts(static_cast<Taskling*>(node)->text(KyTaskColumns::ColUid), &contexts, &seen);
            for (qsizetype i = before; i < contexts.size(); ++i) {
                if (m_contextRows.contains(contexts.at(i).first))
                    --missing;
            }
            return missing > 0 && ++rows < FirstRowsLookedAt;
        });
    }
    if (missing > 0) {
        // The others' first rows lie further down: found through their tasks' rows.
        QSet<QString> rest;
        for (auto it = m_contextRows.cbegin(); it != m_contextRows.cend(); ++it) {
            if (!seen.contains(it.key()))
                rest.insert(it.key());
        }
        struct First
        {
            QList<int> place;
            int inRow = 0;
            QString name;
        };
        QHash<QString, First> firsts;
        m_decorations.findPlainLinks(rest, [&](const QString& task, const QString& uid, const QString& name, int inRow) {
            for (Taskling* node : m_rows.rowsOf(task)) {
                First candidate { placeOf(node), inRow, name };
                const auto held = firsts.find(uid);
                if (held == firsts.end())
                    firsts.insert(uid, candidate);
                else if (std::tie(candidate.place, candidate.inRow) < std::tie(held->place, held->inRow))
                    *held = candidate;
            }
        });
        QList<QPair<QString, const First*>> found;
        for (auto it = firsts.cbegin(); it != firsts.cend(); ++it)
            found.append({ it.key(), &it.value() });
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return std::tie(a.second->place, a.second->inRow) < std::tie(b.second->place, b.second->inRow);
        });
        for (const auto& first : std::as_const(found))
            contexts.append({ first.first, first.second->name });
    }
    m_offeredContexts = contexts;
    return contexts;
}

// One walk over every row: the order of the contexts' first rows, and the rows of each.
QList<QPair<QString, QString>> TaskRowDecorationTracker::walkAllContexts() const
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    m_contextRows.clear();
    root()->forEachDescendant([&](KyTreeNode* node) {
        const QString uid = static_cast<Taskling*>(node)->text(KyTaskColumns::ColUid);
        m_decorations.visitPlainContexts(uid, [&](const QString& context, const QString& name) {
            ++m_contextRows[context];
            if (!seen.contains(context)) {
                seen.insert(context);
                contexts.append({ context, name });
            }
        });
        return true;
    });
    m_contextRowsKnown = true;
    return contexts;
}

void TaskRowDecorationTracker::forgetContexts()
{
    m_offeredContexts.reset();
}

void TaskRowDecorationTracker::recountProjects() const
{
    m_projectRowsKnown = false;
    m_projectRows.clear();
}

void TaskRowDecorationTracker::recountContexts()
{
    m_contextRowsKnown = false;
    m_contextRows.clear();
    m_offeredContexts.reset();
}

// Adds (sign 1) or takes away (-1) the rows below nodes and nodes themselves.
void TaskRowDecorationTracker::countRows(const QList<Taskling*>& nodes, qint64 sign)
{
    if (!m_contextRowsKnown)
        return;
    QStringList tasks;
    QStringList projects;
    TaskTreeWalk::collectRowUIDs(nodes, &tasks, &projects);
    for (const QString& task : std::as_const(tasks))
        countTask(task, sign);
}

void TaskRowDecorationTracker::countTask(const QString& taskUID, qint64 rows)
{
    m_decorations.visitPlainContexts(taskUID, [&](const QString& context, const QString&) {
        auto count = m_contextRows.find(context);
        if (count == m_contextRows.end())
            count = m_contextRows.insert(context, 0);
        *count += rows;
        if (*count <= 0)
            m_contextRows.erase(count);
    });
}

QList<QPair<QString, QString>> TaskRowDecorationTracker::plainContextsOf(const QString& taskUID) const
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    m_decorations.appendPlainContexts(taskUID, &contexts, &seen);
    return contexts;
}

void TaskRowDecorationTracker::letGoOfConnection()
{
    m_db = QSqlDatabase();
    m_decorations.letGoOfConnection();
}

void TaskRowDecorationTracker::loadAll()
{
    QStringList tasks;
    QStringList projects;
    TaskTreeWalk::collectRowUIDs(TaskTreeWalk::childrenOf(root()), &tasks, &projects);
    m_failure.clear();
    told([&] { return m_decorations.load(tasks, projects, &m_rows); });
    // Counted at the first offer, as the contexts: a list read at once would pay for the
    // counts in its load (about 1% of it) whether the bar is asked or not.
    recountProjects();
    m_batchProjectRows.clear();
    m_projectsAsBatched = false;
    m_renamedContexts.clear();
    m_renamedProjects.clear();
    // Counted at the first offer: the walk then looks in the one table a load makes.
    recountContexts();
}

void TaskRowDecorationTracker::adoptForNextRows(TaskRowDecorations&& read)
{
    // The first batch of a staged load comes to a list without rows.
    if (root()->childCount() == 0) {
        m_projectsAsBatched = true;
        m_projectsFrom = m_decorations.projectsAsGiven().size();
        m_contextRowsKnown = true;
        m_contextRows.clear();
        m_projectRowsKnown = true;
        m_projectRows.clear();
        m_rowsBesideBatches = false;
    }
    m_batchProjectRows = read.takeProjectRows();
    const QStringList reorder = applyRenames(read);
    if (m_contextRowsKnown) {
        const QHash<QString, qint64>& counted = read.plainContextRows();
        for (auto it = counted.cbegin(); it != counted.cend(); ++it)
            m_contextRows[it.key()] += it.value();
    }
    m_offeredContexts.reset();
    m_decorations.absorb(std::move(read));
    readAgain(reorder);
    m_nextRowsRead = true;
}

void TaskRowDecorationTracker::addNodes(const QList<Taskling*>& nodes)
{
    QStringList tasks;
    QStringList nodeProjects;
    TaskTreeWalk::collectRowUIDs(nodes, &tasks, &nodeProjects);
    QStringList projects;
    for (const QString& project : std::as_const(nodeProjects)) {
        if (!m_decorations.projects().hasProject(project))
            projects << project;
    }
    if (!tasks.isEmpty() || !projects.isEmpty())
        add(tasks, projects);
}

// A row whose project changed may name a project whose name is not held yet.
void TaskRowDecorationTracker::addMissingProjects(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || topLeft.column() > KyTaskColumns::ColProjectUid
        || bottomRight.column() < KyTaskColumns::ColProjectUid)
        return;
    QStringList missing;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QString project = m_model.index(row, KyTaskColumns::ColProjectUid, topLeft.parent()).data().toString();
        if (!m_decorations.projects().hasProject(project))
            missing << project;
    }
    if (!missing.isEmpty())
        add(QStringList(), missing);
}

bool TaskRowDecorationTracker::reread(const QString& taskUID, const QList<Taskling*>& nodes)
{
    // A task that is not in this list has nothing to refresh and costs no statement.
    if (taskUID.isEmpty() || nodes.isEmpty())
        return false;
    QStringList projects;
    for (Taskling* node : nodes) {
        const QString project = node->data(KyTaskColumns::ColProjectUid).toString();
        if (!m_decorations.projects().hasProject(project))
            projects << project;
    }
    if (!projects.isEmpty())
        m_projectsAsBatched = false;
    const auto contextsBefore = plainContextsOf(taskUID);
    if (m_contextRowsKnown)
        countTask(taskUID, -qint64(nodes.size()));
    add(QStringList(taskUID), projects);
    if (m_contextRowsKnown)
        countTask(taskUID, qint64(nodes.size()));
    if (plainContextsOf(taskUID) != contextsBefore)
        forgetContexts();
    return true;
}

bool TaskRowDecorationTracker::rename(const QString& uid)
{
    if (uid.isEmpty())
        return false;
    const KySqlRunner runner(m_db);
    bool projectRead = false;
    const QVariant project = runner.value(QStringLiteral("select name from nuprojects where uid=?"), { uid }, &projectRead);
    bool contextRead = false;
    const QVariant context = runner.value(QStringLiteral("select subject from nucontexts where uid=?"), { uid }, &contextRead);
    const bool isProject = projectRead && project.isValid();
    const bool isContext = contextRead && context.isValid();
    if (isProject) {
        m_decorations.projects().renameProject(uid, project.toString());
        m_renamedProjects.insert(uid, project.toString());
    }
    if (isContext) {
        readAgain(m_decorations.renameContext(uid, context.toString()));
        m_renamedContexts.insert(uid, context.toString());
    }
    m_offeredContexts.reset();
    return isProject || isContext;
}

// A batch read before a rename shows the new names; answers the tasks whose tokens may
// stand in another order now, to be read again once the batch is held.
QStringList TaskRowDecorationTracker::applyRenames(TaskRowDecorations& read) const
{
    for (auto it = m_renamedProjects.cbegin(); it != m_renamedProjects.cend(); ++it)
        read.projects().renameProject(it.key(), it.value());
    QStringList reorder;
    for (auto it = m_renamedContexts.cbegin(); it != m_renamedContexts.cend(); ++it)
        reorder << read.renameContext(it.key(), it.value());
    return reorder;
}

// Tasks whose tokens are read again; their rows keep the counts (a rename changes no link).
void TaskRowDecorationTracker::readAgain(const QStringList& tasks)
{
    if (!tasks.isEmpty())
        add(tasks, QStringList());
}

bool TaskRowDecorationTracker::told(const std::function<bool()>& read)
{
    // Inside a transaction a failed read fails the transaction, which tells it once.
    const bool inTransaction = KySqlRunner(m_db).inTransaction();
    std::optional<KyCallerTellsFailures> quiet;
    if (!inTransaction)
        quiet.emplace(m_db);
    const bool ok = read();
    quiet.reset();
    if (!ok && !inTransaction)
        noteFailure(m_decorations.failureText());
    return ok;
}

void TaskRowDecorationTracker::noteFailure(const QString& failure)
{
    if (failure.isEmpty() || !m_failure.isEmpty())
        return;
    m_failure = failure;
    KyDBErrorNotifier* notifier = KyDBErrorNotifier::instance();
    if (!(m_listFailed && m_listFailed()) && notifier->reportsReadsOn(m_db.connectionName()))
        notifier->reportReadFailure(failure);
}
