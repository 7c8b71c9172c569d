#include "models/taskrowdecorationtracker.h"

#include "models/actionmodel.h"
#include "models/taskling.h"
#include "models/tasktreewalk.h"

#include <utility>

TaskRowDecorationTracker::TaskRowDecorationTracker(const QSqlDatabase& db, ActionModel& model,
                                                   TaskRowDecorations::ListedUID listed)
    : m_model(model), m_decorations(db), m_listed(std::move(listed))
{
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { loadAll(); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this](const QModelIndex& parent, int first, int last) {
                         m_walkedContexts.reset();
                         if (std::exchange(m_nextRowsRead, false))
                             return;
                         m_projectsAsBatched = false;
                         m_contextsAsBatched = false;
                         Taskling* parentNode = m_model.nodeForIndex(parent);
                         QList<Taskling*> nodes;
                         for (int row = first; row <= last; ++row) {
                             if (Taskling* node = parentNode->child(row))
                                 nodes << node;
                         }
                         addNodes(nodes);
                     });
    const auto rowsRearranged = [this] {
        m_projectsAsBatched = false;
        forgetContexts();
    };
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, rowsRearranged);
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model, rowsRearranged);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model, rowsRearranged);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                         if (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) && !roles.contains(Qt::EditRole))
                             return;
                         if (topLeft.column() <= ActionModel::ColProjectUid && bottomRight.column() >= ActionModel::ColProjectUid)
                             m_projectsAsBatched = false;
                         // A row's contexts are its task's.
                         if (topLeft.column() <= ActionModel::ColUid && bottomRight.column() >= ActionModel::ColUid)
                             forgetContexts();
                         addMissingProjects(topLeft, bottomRight);
                     });
}

Taskling* TaskRowDecorationTracker::root() const
{
    return m_model.nodeForIndex(QModelIndex());
}

QVariant TaskRowDecorationTracker::data(const Taskling* node, int role) const
{
    switch (role) {
    case ActionModel::ContextTokensRole:
        return QVariant::fromValue(m_decorations.contextTokens(node->text(ActionModel::ColUid)));
    case ActionModel::AttachmentCountRole:
        return m_decorations.attachmentCount(node->text(ActionModel::ColUid));
    case ActionModel::ProjectNameRole:
        return m_decorations.projectName(node->text(ActionModel::ColProjectUid));
    case ActionModel::ShownProjectRole:
        return m_decorations.shownProjectUID(node->text(ActionModel::ColProjectUid));
    default:
        return QVariant();
    }
}

QList<QPair<QString, QString>> TaskRowDecorationTracker::shownProjects() const
{
    QList<QPair<QString, QString>> projects;
    QSet<QString> stored;
    QSet<QString> shown;
    // The rows of a list share one text per project: a look at where the text lies
    // spares hashing it again for each of a long list's rows.
    QSet<const QChar*> storedTexts;
    const auto take = [&](const QString& project) {
        if (stored.contains(project))
            return;
        stored.insert(project);
        const QString uid = m_decorations.shownProjectUID(project);
        if (!uid.isEmpty() && !shown.contains(uid)) {
            shown.insert(uid);
            projects.append({ uid, m_decorations.projectName(project) });
        }
    };
    // A long list's walk over every row would hold the window; the batches named their
    // projects in the order of their first rows already.
    if (m_projectsAsBatched) {
        const QStringList& given = m_decorations.projectsAsGiven();
        for (qsizetype i = m_projectsFrom; i < given.size(); ++i)
            take(given.at(i));
        return projects;
    }
    root()->forEachDescendant([&](KyTreeNode* node) {
        const QString project = static_cast<Taskling*>(node)->text(ActionModel::ColProjectUid);
        if (storedTexts.contains(project.constData()))
            return true;
        storedTexts.insert(project.constData());
        take(project);
        return true;
    });
    return projects;
}

QList<QPair<QString, QString>> TaskRowDecorationTracker::plainContexts() const
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    // A long list's walk over every row would hold the window; each batch noted the
    // contexts of its rows in their order.
    if (m_contextsAsBatched) {
        const auto& noted = m_decorations.plainContextsNoted();
        for (qsizetype i = m_contextsFrom; i < noted.size(); ++i) {
            if (!seen.contains(noted.at(i).first)) {
                seen.insert(noted.at(i).first);
                contexts.append(noted.at(i));
            }
        }
        return contexts;
    }
    if (!m_walkedContexts) {
        root()->forEachDescendant([&](KyTreeNode* node) {
            m_decorations.appendPlainContexts(static_cast<Taskling*>(node)->text(ActionModel::ColUid), &contexts, &seen);
            return true;
        });
        m_walkedContexts = contexts;
    }
    return *m_walkedContexts;
}

void TaskRowDecorationTracker::forgetContexts()
{
    m_contextsAsBatched = false;
    m_walkedContexts.reset();
}

QList<QPair<QString, QString>> TaskRowDecorationTracker::plainContextsOf(const QString& taskUID) const
{
    QList<QPair<QString, QString>> contexts;
    QSet<QString> seen;
    m_decorations.appendPlainContexts(taskUID, &contexts, &seen);
    return contexts;
}

void TaskRowDecorationTracker::loadAll()
{
    QStringList tasks;
    QStringList projects;
    TaskTreeWalk::collectRowUIDs(TaskTreeWalk::childrenOf(root()), &tasks, &projects);
    m_decorations.load(tasks, projects, m_listed);
    m_projectsAsBatched = false;
    forgetContexts();
}

void TaskRowDecorationTracker::adoptForNextRows(TaskRowDecorations&& read)
{
    // The first batch of a staged load comes to a list without rows.
    if (root()->childCount() == 0) {
        m_projectsAsBatched = true;
        m_projectsFrom = m_decorations.projectsAsGiven().size();
        m_contextsAsBatched = true;
        m_contextsFrom = m_decorations.plainContextsNoted().size();
        m_walkedContexts.reset();
    }
    m_decorations.absorb(std::move(read));
    m_nextRowsRead = true;
}

void TaskRowDecorationTracker::addNodes(const QList<Taskling*>& nodes)
{
    QStringList tasks;
    QStringList nodeProjects;
    TaskTreeWalk::collectRowUIDs(nodes, &tasks, &nodeProjects);
    QStringList projects;
    for (const QString& project : std::as_const(nodeProjects)) {
        if (!m_decorations.hasProject(project))
            projects << project;
    }
    if (!tasks.isEmpty() || !projects.isEmpty())
        m_decorations.add(tasks, projects);
}

// A row whose project changed may name a project whose name is not held yet.
void TaskRowDecorationTracker::addMissingProjects(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid() || topLeft.column() > ActionModel::ColProjectUid
        || bottomRight.column() < ActionModel::ColProjectUid)
        return;
    QStringList missing;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QString project = m_model.index(row, ActionModel::ColProjectUid, topLeft.parent()).data().toString();
        if (!m_decorations.hasProject(project))
            missing << project;
    }
    if (!missing.isEmpty())
        m_decorations.add(QStringList(), missing);
}

bool TaskRowDecorationTracker::reread(const QString& taskUID, const QList<Taskling*>& nodes)
{
    // A task that is not in this list has nothing to refresh and costs no statement.
    if (taskUID.isEmpty() || nodes.isEmpty())
        return false;
    QStringList projects;
    for (Taskling* node : nodes) {
        const QString project = node->data(ActionModel::ColProjectUid).toString();
        if (!m_decorations.hasProject(project))
            projects << project;
    }
    if (!projects.isEmpty())
        m_projectsAsBatched = false;
    const auto contextsBefore = plainContextsOf(taskUID);
    m_decorations.add(QStringList(taskUID), projects);
    if (plainContextsOf(taskUID) != contextsBefore)
        forgetContexts();
    return true;
}
