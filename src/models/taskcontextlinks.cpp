/*
 * Links tasks to contexts through rows of nuitemcontext, each with a role letter or, for a plain
 * link, an empty type. add() and addTaken() both go through link(), which looks for an existing
 * link before it calls insert(); copyOnePerContext() sorts out repeats itself and calls insert()
 * directly. The methods that write several links do so inside one transaction and give up at the
 * first refused one. The lists read back join nucontexts, so a link whose context is gone does not
 * appear in them.
 */
#include "taskcontextlinks.h"

#include "storage/kysqlinlist.h"
#include "storage/kysqlrunner.h"

#include <QPair>
#include <QSet>

#include <algorithm>

namespace {

const QString kTable = QStringLiteral("nuitemcontext");
const QString kTasks = QStringLiteral("nuitems");

// Bound as empty text, never as NULL (a null QString binds as NULL).
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A role letter as stored; a fixed-width column may hand back the plain letter as a blank.
QString roleFromDb(const QVariant& value)
{
    // Trimming turns the blank into empty text, and NULL becomes empty text as well, so callers
    // see one form of the plain link.
    return value.toString().trimmed();
}

} // namespace

TaskContextLinks::TaskContextLinks(const QSqlDatabase& db)
    : m_db(db)
{
}

// Does not look for an existing link: callers must have ruled one out, or the task ends up linked
// twice to the context. A caller that has checked the task already passes an empty KySeenRow.
bool TaskContextLinks::insert(const QString& contextUID, const QString& taskUID, const QString& role,
                              const KySeenRow& task, KySeenRow::State contextSeen)
{
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        // Sync partners must never receive a link to nothing.
        if (!runner.requireSeen(task)
            || !runner.requireSeen(KySeenRow(QStringLiteral("nucontexts"), contextUID, contextSeen)))
            return false;
        const QString linkUID = runner.newUniqueUid(kTable);
        if (linkUID.isEmpty())
            return false;
        // The role goes through nonNull() because remove() looks for it with "type =?", and in SQL
        // a NULL never equals anything: a plain link stored as NULL would not be found there.
        return runner.write(QStringLiteral("insert into nuitemcontext (itemuid, contextuid, uid, type) "
                                           "values (?, ?, ?, ?)"),
                            { taskUID, contextUID, linkUID, nonNull(role) }, QStringLiteral("INSERT"), kTable,
                            linkUID);
    });
}

bool TaskContextLinks::add(const QString& contextUID, const QString& taskUID, const QString& role,
                           KySeenRow::State taskSeen)
{
    // Asks for the task as the caller saw it and for a Live context, where addTaken() asks for
    // Present in both.
    return link(contextUID, taskUID, role, KySeenRow(kTasks, taskUID, taskSeen), KySeenRow::Live);
}

bool TaskContextLinks::addTaken(const QString& contextUID, const QString& taskUID, const QString& role)
{
    return link(contextUID, taskUID, role, KySeenRow(kTasks, taskUID, KySeenRow::Present), KySeenRow::Present);
}

bool TaskContextLinks::link(const QString& contextUID, const QString& taskUID, const QString& role,
                            const KySeenRow& task, KySeenRow::State contextSeen)
{
    if (contextUID.isEmpty() || taskUID.isEmpty())
        return false;
    KySqlRunner runner(m_db);
    // The test and the insert in one transaction, so that no second link slips in between.
    return runner.transaction([&] {
        // Comes before the search for a link, so a task that is no longer as seen gives false even
        // where the link exists already.
        if (!runner.requireSeen(task))
            return false;
        bool ok = false;
        // The role is not part of the search, as a context is linked to a task once whatever its
        // role. Adding "A" where an "R" link exists returns true and leaves the "R" in place.
        const QVariant existing = runner.value(
            QStringLiteral("select uid from nuitemcontext where itemuid=? and contextuid=?"),
            { taskUID, contextUID }, &ok);
        // Tells a failed read from a missing row. Without it a failed read would look like "no
        // link yet" and lead on to the insert.
        if (!ok)
            return false;
        if (existing.isValid())
            return true;
        // The task was checked above.
        return insert(contextUID, taskUID, role, KySeenRow(), contextSeen);
    });
}

bool TaskContextLinks::remove(const QString& contextUID, const QString& taskUID, const QString& role,
                              KySeenRow::State taskSeen)
{
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        // A task removed meanwhile has no links left: that is no success.
        if (!runner.requireSeen(KySeenRow(kTasks, taskUID, taskSeen)))
            return false;
        bool ok = false;
        // Here the role must match: asked to remove "A" where the link is "R", the search finds
        // nothing and the link stays.
        const QString linkUID = runner.value(QStringLiteral("select uid from nuitemcontext where itemuid=? "
                                                            "and contextuid=? and type =?"),
                                             { taskUID, contextUID, nonNull(role) }, &ok)
                                    .toString();
        if (!ok)
            return false;
        // No such link is what the caller wanted, so this is success; the failed read was sorted
        // out above and cannot end up here.
        if (linkUID.isEmpty())
            return true;
        // Deleted by the link's own uid, the same one that is passed on with the write, so the two
        // name the same row.
        return runner.write(QStringLiteral("delete from nuitemcontext where uid=?"), { linkUID },
                            QStringLiteral("DELETE"), kTable, linkUID);
    });
}

bool TaskContextLinks::addFromTemplate(const QString& templateUID, const QString& taskUID, const QString& role)
{
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        // A failed read fails the transaction as well.
        for (const QString& contextUID : contextUIDs(templateUID, role)) {
            // contextUIDs() has returned a finished list by now, so no select is open while the
            // links are written. A context the task has already keeps its present role.
            if (!addTaken(contextUID, taskUID, role))
                return false;
        }
        return true;
    });
}

bool TaskContextLinks::addProjectDefaults(const QString& projectUID, const QString& taskUID)
{
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        // Read in full first, so no open statement is left behind by a refused write.
        QList<QPair<QString, QString>> links;
        {
            // A default whose context is gone is skipped: it must not keep the task from being made.
            KySqlRows rows = runner.select(
                QStringLiteral("select pc.contextuid, pc.type from nuprojectcontext pc where pc.projectuid=? "
                               "and exists (select 1 from nucontexts c where c.uid = pc.contextuid)"),
                { projectUID });
            // A failed select and a project without defaults both yield no rows; only this test
            // keeps the failure from passing as success.
            if (!rows.ok())
                return false;
            while (rows.next())
                links << qMakePair(rows.value(0).toString(), roleFromDb(rows.value(1)));
        }
        for (const auto& link : links) {
            // Where a project lists a context twice, say plain and then "A", the first one read is
            // linked; for the second, link() finds that row and returns true without writing.
            if (!addTaken(link.first, taskUID, link.second))
                return false;
        }
        return true;
    });
}

bool TaskContextLinks::copyOnePerContext(const QString& fromTaskUID, const QString& toTaskUID)
{
    // A context is linked to a task at most once: where the template holds a
    // context twice (as a peer may send it), the plain link wins, then R, A, C, I.
    static const QStringList kRoleOrder = { QString(), QStringLiteral("R"), QStringLiteral("A"),
                                            QStringLiteral("C"), QStringLiteral("I") };
    KySqlRunner runner(m_db);
    return runner.transaction([&] {
        struct Link
        {
            QString context;
            // Position in kRoleOrder: plain 0, R 1, A 2, C 3, I 4. The lower one wins.
            int rank;
            QString name;
        };
        QList<Link> links;
        {
            // Links to contexts that are gone are not copied.
            KySqlRows rows = runner.select(
                QStringLiteral("select ic.contextuid, ic.type, cs.subject from nuitemcontext ic "
                               "join nucontexts cs on cs.uid = ic.contextuid where ic.itemuid=? order by ic.id"),
                { fromTaskUID });
            if (!rows.ok())
                return false;
            while (rows.next()) {
                const QString context = rows.value(0).toString();
                // Gives -1 for a role that is not in the list, and such a link is left out below.
                // Empty text from the database matches the null QString at position 0, since Qt
                // compares the two as equal.
                const int rank = kRoleOrder.indexOf(roleFromDb(rows.value(1)));
                if (context.isEmpty() || rank < 0)
                    continue;
                auto same = std::find_if(links.begin(), links.end(),
                                         [&](const Link& l) { return l.context == context; });
                if (same == links.end())
                    links << Link { context, rank, rows.value(2).toString() };
                else if (rank < same->rank)
                    same->rank = rank;
            }
        }
        // Written role by role, each by context name.
        std::stable_sort(links.begin(), links.end(), [](const Link& a, const Link& b) {
            // Rank first, then name: "Zoo" plain, "Anna" as A and "Bert" as A are written in that
            // order. The sort is stable, so contexts of the same rank and name keep the order in
            // which they were read.
            return a.rank != b.rank ? a.rank < b.rank : a.name < b.name;
        });
        for (const Link& link : links) {
            // insert() does not check what the target has already, so the target task should hold
            // no link to these contexts yet. Position 0 yields a null QString, which insert()
            // stores as empty text.
            if (!insert(link.context, toTaskUID, kRoleOrder.at(link.rank), KySeenRow(kTasks, toTaskUID, KySeenRow::Present),
                        KySeenRow::Present))
                return false;
        }
        return true;
    });
}

QStringList TaskContextLinks::contextUIDs(const QString& taskUID, const QString& role) const
{
    QString rolePart;
    QVariantList values;
    // "ALL" adds no condition and binds no value, so links of every role are listed.
    if (role == QLatin1String("ALL")) {
    } else if (role.isEmpty()) {
        // Both stored forms of a plain link count, empty text and NULL; a comparison with empty
        // text alone would miss the NULL rows.
        rolePart = QStringLiteral("(ic.type = '' or ic.type is null) and ");
    } else {
        // This placeholder stands before the one for the task in the statement, so the role must
        // be appended to values before taskUID.
        rolePart = QStringLiteral("ic.type = ? and ");
        values << nonNull(role);
    }
    values << taskUID;
    QStringList result;
    const QVariantList uids = KySqlRunner(m_db).column(
        QStringLiteral("select cs.uid from nucontexts cs, nuitemcontext ic where cs.uid = ic.contextuid and ")
            + rolePart + QStringLiteral("ic.itemuid=? order by cs.subject"),
        values);
    for (const QVariant& uid : uids)
        result << uid.toString();
    return result;
}

QList<QStringList> TaskContextLinks::roleTokens(const QString& taskUID) const
{
    QList<QStringList> result;
    // Sorting the type downwards puts R first, then I, C and A, and the plain links after them;
    // "nulls last" keeps those stored as NULL at the end too. Each result is a triple of context
    // uid, role and name.
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select cs.uid, ic.type, cs.subject from nucontexts cs, nuitemcontext ic "
                       "where cs.uid = ic.contextuid "
                       "and (ic.type = '' or ic.type is null or ic.type ='R' or ic.type='A' "
                       "or ic.type ='C' or ic.type='I') "
                       "and ic.itemuid=? order by ic.type desc nulls last, cs.subject"),
        { taskUID });
    while (rows.next())
        result << QStringList { rows.value(0).toString(), roleFromDb(rows.value(1)), rows.value(2).toString() };
    return result;
}

QString TaskContextLinks::contextNames(const QString& taskUID, const QString& role) const
{
    QString rolePart;
    QVariantList values;
    // Unlike in contextUIDs(), "ALL" has no special meaning here: it would be compared like any
    // role letter.
    if (role.isEmpty()) {
        rolePart = QStringLiteral("(ic.type = '' or ic.type is null)");
    } else {
        rolePart = QStringLiteral("ic.type = ?");
        values << nonNull(role);
    }
    values << taskUID;
    QStringList names;
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select cs.uid, cs.super_uid, cs.subject, cs.type, cs.viewsettings "
                       "from nucontexts cs, nuitemcontext ic where cs.uid = ic.contextuid and ")
            + rolePart + QStringLiteral(" and ic.itemuid=? order by cs.subject"),
        values);
    while (rows.next())
        names << rows.value(2).toString();
    return names.join(QStringLiteral(", "));
}

QStringList TaskContextLinks::plainContextsOf(const QStringList& taskUIDs) const
{
    QStringList result;
    QSet<QString> seen;
    // "distinct" drops repeats within a single statement only; the set below also drops those that
    // appear when the tasks are spread over several.
    const QVariantList uids = KySqlInList(KySqlRunner(m_db),
                                          QStringLiteral("select distinct ac.uid from nuitemcontext nui, nucontexts ac "
                                                         "where ac.uid=nui.contextuid and (nui.type is null or nui.type='') "
                                                         "and nui.itemuid in (%1)"))
                                  .column(taskUIDs);
    for (const QVariant& value : uids) {
        const QString uid = value.toString();
        // The list keeps the order of first appearance, which the set alone would lose.
        if (!seen.contains(uid)) {
            seen.insert(uid);
            result << uid;
        }
    }
    return result;
}
