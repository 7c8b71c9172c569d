/*
 * Loads projects and contexts in two steps: the read methods run the statements and keep rows,
 * parent links and counts in memory, and the append methods build ProjectItem nodes from them
 * without a further statement. A row's number in its KyTreeLinks is also its index in the list
 * beside it, m_projects or m_subjects, so both must grow in step. Contexts need the projects read
 * first, because the hidden set found there is passed to their task counts.
 */
#include "projecttreeloader.h"

#include "models/projectitem.h"
#include "storage/kydebug.h"
#include "storage/kylistids.h"

namespace {

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// NULL and 0 mean live; any other value, empty text included, counts as deleted.
bool notDeleted(const QVariant& flag)
{
    return flag.isNull() || text(flag) == QLatin1String("0");
}

// NULL, the number 0 and empty text all mean "no parent" for a context.
QString contextParentKey(const QString& superUid)
{
    return (superUid.isEmpty() || superUid == QLatin1String("0")) ? QString() : superUid;
}

// Builds the nodes of the rows below startUid in display order, each hung
// under the node of its parent row.
template<typename MakeNode>
void appendBranch(const KyTreeLinks& links, ProjectItem* parent, const QString& startUid, bool descend,
                  MakeNode makeNode)
{
    // Finds the node of a parent row without recursion. This relies on visit() giving a parent
    // before its children; a negative parentRow hangs the node directly under the caller's item.
    QHash<int, ProjectItem*> nodes;
    links.visit(startUid, [&](int row, int parentRow, int) {
        ProjectItem* receiver = parentRow < 0 ? parent : nodes.value(parentRow);
        auto* node = new ProjectItem(makeNode(row), receiver);
        receiver->appendChild(node);
        if (!descend)
            return false;
        nodes.insert(row, node);
        return true;
    });
}

} // namespace

ProjectTreeLoader::ProjectTreeLoader(const KySqlRunner& runner, int protectionLevel)
    : m_runner(runner), m_level(protectionLevel)
{
}

QList<QVariant> ProjectTreeLoader::rowValues(const QString& name, const QString& type, const QString& uid,
                                             const QStringList& rest)
{
    QList<QVariant> values;
    values.reserve(ProjectItem::ColumnCount);
    values << name << type << uid;
    for (const QString& value : rest)
        values << value;
    return values;
}

void ProjectTreeLoader::readProjects()
{
    if (m_projectsRead)
        return;
    // Set before the statement runs, so a failed read is not tried again when readContexts() calls
    // this method; m_projectRowsOk keeps the outcome.
    m_projectsRead = true;
    KySqlRows rows = m_runner.select(QStringLiteral(
        "select uid, name, super_uid, category, flagged, status, runstatus, task_priority, task_type,"
        " deleted_flag, protectionlevel from nuprojects"
        " order by case when colorder is null then 0 else 1 end, colorder,"
        " case when name is null then 0 else 1 end, name"));
    m_projectRowsOk = rows.ok();
    // Protection hides a project with everything below it, deleted or not.
    KyTreeLinks allLinks;
    QHash<QString, int> levelOf;
    struct Live
    {
        QString uid;
        QString parent;
        ProjectRow row;
    };
    // Live rows wait here until the whole result is read: a child may sort before the parent whose
    // level hides it.
    QList<Live> live;
    while (rows.next()) {
        const QString uid = text(rows.value(0));
        if (uid.startsWith(KyListIds::GlobalPrefix))
            continue; // the fixed lists have rows of their own
        const QString parent = text(rows.value(2));
        if (allLinks.addRow(uid, parent) < 0)
            continue;
        if (!levelOf.contains(uid))
            levelOf.insert(uid, ProjectCounts::projectLevel(rows.value(10)));
        if (!notDeleted(rows.value(9)))
            continue;
        ProjectRow row;
        row.name = text(rows.value(1));
        // The column numbers follow the select list: 3 to 8 are the shown fields, 9 the deleted
        // flag and 10 the level. A change to the list must move them all.
        for (int i = 3; i <= 8; ++i)
            row.fields << text(rows.value(i));
        live << Live { uid, parent, row };
    }
    m_hidden = ProjectCounts::hiddenProjects(allLinks, levelOf, m_level);
    for (const Live& entry : std::as_const(live)) {
        if (m_hidden.contains(entry.uid))
            continue;
        // A live child of a deleted project is added as well, but its parent is not in these
        // links, so a visit from the top level does not reach it.
        m_projectLinks.addRow(entry.uid, entry.parent);
        m_projects << entry.row;
    }
    ProjectCounts counts(m_runner);
    m_projectCounts = counts.perProject(m_level, &m_projectCountsOk);
}

void ProjectTreeLoader::readContexts()
{
    readProjects();
    KySqlRows rows = m_runner.select(QStringLiteral("select uid, subject, super_uid, deleted_flag from nucontexts"
                                                    " order by case when subject is null then 0 else 1 end, subject"));
    while (rows.next()) {
        if (!notDeleted(rows.value(3)))
            continue;
        // The subject is added only when the links took the row. Otherwise, with the second row
        // refused, the next context would get number 1 and show the refused row's subject.
        if (m_contextLinks.addRow(text(rows.value(0)), contextParentKey(text(rows.value(2)))) >= 0)
            m_subjects << text(rows.value(1));
    }
    ProjectCounts counts(m_runner);
    bool ok = false;
    m_contextCounts = counts.perContext(m_level, m_hidden, QString(), &ok);
    // Without the project rows the hidden set is incomplete, so a context count could include
    // tasks of hidden projects even though its own statement succeeded.
    m_contextCountsOk = ok && m_projectRowsOk;
}

void ProjectTreeLoader::appendProjects(ProjectItem* parent, const QString& superUid, bool descend) const
{
    if (!m_projectRowsOk)
        return;
    appendBranch(m_projectLinks, parent, superUid, descend, [this](int row) {
        const QString uid = m_projectLinks.uid(row);
        const ProjectRow& project = m_projects.at(row);
        return rowValues(project.name, QStringLiteral("P"), uid,
                         QStringList { ProjectCounts::countText(m_projectCounts, m_projectCountsOk, uid) }
                             + project.fields);
    });
}

void ProjectTreeLoader::appendContexts(ProjectItem* parent, const QString& superUid, bool descend) const
{
    const QString none = QStringLiteral("-1");
    // The start uid is mapped like the stored parents, so "0" and empty text both mean the top
    // level.
    appendBranch(m_contextLinks, parent, contextParentKey(superUid), descend, [&](int row) {
        const QString uid = m_contextLinks.uid(row);
        return rowValues(m_subjects.at(row), QStringLiteral("C"), uid,
                         { ProjectCounts::countText(m_contextCounts, m_contextCountsOk, uid), none, none, none,
                           none, none, none });
    });
}

QString ProjectTreeLoader::projectCountText(const QString& projectUid) const
{
    // Looks at the counts alone, so it also serves the fixed lists, which readProjects() gives no
    // row.
    return ProjectCounts::countText(m_projectCounts, m_projectCountsOk, projectUid);
}
