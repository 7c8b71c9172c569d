/*
 * Works out what deleting a library row would take along, then carries the delete out. The
 * constructor reads the row's type and uid, collects the descendants and, for a project, the task
 * uids, and sets the two flags that the question texts are chosen by. run() does not gather the
 * lists again: it writes from them inside one transaction and touches the tree only once that has
 * succeeded. A failed write stops the remaining ones.
 */
#include "library/nulibrarydeletion.h"

#include "models/projectitem.h"
#include "models/projectlookups.h"
#include "models/projectmodel.h"
#include "models/taskattachmentstore.h"
#include "models/taskcontextlinks.h"
#include "models/taskwriter.h"
#include "storage/kysqlrunner.h"

#include <QSet>

namespace {

// Keeps the order of first appearance and drops empty uids. The same seen set must come with each
// call for a list: with a and b already in, adding b, an empty uid and c leaves a, b, c.
void appendNew(QStringList* list, QSet<QString>* seen, const QStringList& more)
{
    for (const QString& uid : more) {
        if (uid.isEmpty() || seen->contains(uid))
            continue;
        seen->insert(uid);
        *list << uid;
    }
}

} // namespace

// The index may be in whichever column; it is held by its column 0 sibling, as a persistent index
// that follows the row while the tree changes. An early return leaves the defaults: not deletable,
// no question needed.
NuLibraryDeletion::NuLibraryDeletion(ProjectModel* model, const QModelIndex& row)
    : m_model(model), m_row(row.isValid() ? row.siblingAtColumn(0) : QModelIndex())
{
    if (!model || !m_row.isValid())
        return;
    const QString type = m_row.sibling(m_row.row(), ProjectItem::TypeColumn).data(Qt::DisplayRole).toString();
    m_uid = m_row.sibling(m_row.row(), ProjectItem::UidColumn).data(Qt::DisplayRole).toString();
    m_project = type == QLatin1String("P");
    m_deletable = (m_project || type == QLatin1String("C")) && !m_uid.isEmpty();
    if (!m_deletable)
        return;
    // Children in the tree and stored descendants are separate sources, and either one is enough
    // to need the question.
    const bool treeChildren = model->rowCount(m_row) > 0;
    const ProjectLookups lookups{ KySqlRunner() };
    if (m_project) {
        m_descendants = model->getSubprojectUIDListForProjectUID(m_uid);
        QSet<QString> seen;
        // The project's own tasks come first, then those of each descendant. A task reported for
        // two projects is listed once, so runProject() marks it once.
        appendNew(&m_taskUIDs, &seen, model->getTasksUIDListForProjectUID(m_uid));
        for (const QString& descendant : std::as_const(m_descendants))
            appendNew(&m_taskUIDs, &seen, model->getTasksUIDListForProjectUID(descendant));
        m_hasChildren = treeChildren || lookups.anyLive(QStringLiteral("nuprojects"), m_descendants);
        m_hasItems = lookups.anyLive(QStringLiteral("nuitems"), m_taskUIDs);
    } else {
        m_descendants = model->getSubcontextUIDListForContextUID(m_uid);
        m_hasChildren = treeChildren || lookups.anyLive(QStringLiteral("nucontexts"), m_descendants);
        m_hasItems = lookups.contextHasLiveTask(m_uid);
    }
}

// Meaningful only for a deletable row: for others m_project is false and the title would speak of
// a context.
QString NuLibraryDeletion::questionTitle() const
{
    return m_project ? QObject::tr("Delete Project") : QObject::tr("Delete Context");
}

// Adds at most one warning to the general question. Both flags are tested together first, since a
// single-flag branch placed ahead would win and leave out half of what goes along.
QString NuLibraryDeletion::questionText() const
{
    QString text = QObject::tr("Do you really want to permanently delete the selected ")
        + (m_project ? QObject::tr("Project? ") : QObject::tr("Context? "))
        + QObject::tr("This action cannot be undone.<br><br>");
    if (m_project) {
        if (m_hasChildren && m_hasItems)
            text += QObject::tr("This Project still has items and Sub-Projects. All items in this project and all "
                                "Sub-Projects will also be deleted.");
        else if (m_hasChildren)
            text += QObject::tr("This Project contains Sub-Projects that wil also be deleted.");
        else if (m_hasItems)
            text += QObject::tr("This Project still has items. All items in this project will also be deleted.");
    } else {
        if (m_hasChildren && m_hasItems)
            text += QObject::tr("This Context is still assigned to Items and has Sub-Contexts. The context assignments "
                                "will be removed and Sub-Contexts deleted. The items can still be accessed through "
                                "their Project.");
        else if (m_hasChildren)
            text += QObject::tr("This Context contains Sub-Contexts that wil also be deleted.");
        else if (m_hasItems)
            text += QObject::tr("This Context is still assigned to Items. The context assignments will also be "
                                "removed. The items can still be accessed through their Project.");
    }
    return text;
}

bool NuLibraryDeletion::run()
{
    // The model pointer turns null when the model is destroyed and the index turns invalid when
    // its row leaves, so time may pass between the question and this call.
    if (!m_deletable || !m_model || !m_row.isValid() || m_row.model() != m_model.data())
        return false;
    KySqlRunner runner;
    // The result of the chosen step is the transaction's answer; on false the row stays in the
    // tree.
    const bool written = runner.transaction([this] { return m_project ? runProject() : runContext(); });
    if (!written)
        return false;
    // The view moves its current row when the row leaves.
    return m_model->removeRowFromView(m_row.row(), m_row.parent());
}

// Tasks are marked first, then the project, then its descendants. An empty task list just skips
// the first loop.
bool NuLibraryDeletion::runProject()
{
    const QSqlDatabase db = KySqlRunner().database();
    TaskContextLinks links(db);
    TaskAttachmentStore attachments(db);
    TaskWriter tasks(db, links, attachments);
    for (const QString& task : std::as_const(m_taskUIDs)) {
        if (!tasks.markDeleted(task, KySeenRow::Present))
            return false;
    }
    // The row the library shows is live; what goes with it need only be there.
    if (!m_model->checkAndMarkProjectAsDeleted(m_uid, KySeenRow::Live))
        return false;
    for (const QString& descendant : std::as_const(m_descendants)) {
        if (!m_model->checkAndMarkProjectAsDeleted(descendant))
            return false;
    }
    return true;
}

// For each context the assignments go before the context is marked, and the short-circuit keeps
// the mark from being tried when their removal failed. No task is marked deleted here.
bool NuLibraryDeletion::runContext()
{
    if (!m_model->removeContextAssignmentsForContextUID(m_uid)
        || !m_model->checkAndMarkContextAsDeleted(m_uid, KySeenRow::Live))
        return false;
    for (const QString& descendant : std::as_const(m_descendants)) {
        if (!m_model->removeContextAssignmentsForContextUID(descendant)
            || !m_model->checkAndMarkContextAsDeleted(descendant))
            return false;
    }
    return true;
}
