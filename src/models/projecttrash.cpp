/*
 * Reads the Completed and Trash lists and carries out the two bulk commands on them. Each command
 * reads its list inside the same transaction as its writes, so it acts on the tasks visible at the
 * given protection level and stops at the first failed read or write. Completed tasks are only
 * marked as deleted; emptying the trash removes the rows for good, then compacts the database.
 */
#include "projecttrash.h"

#include "models/taskprotection.h"

#include "storage/kydebug.h"
#include "storage/kylistids.h"
#include "storage/kysqlinlist.h"
#include "storage/kytrashrule.h"

#include <QSet>

namespace {

// What the Completed and Trash lists show.
const QString kCompletedList =
    QStringLiteral("nu.completed_dt is not null and ") + KyTrashRule::liveTest(QStringLiteral("nu.deleted_flag"));
const QString kTrashList =
    QStringLiteral("nu.super_uid=? or ") + KyTrashRule::trashedTest(QStringLiteral("nu.deleted_flag"));

} // namespace

ProjectTrash::ProjectTrash(const KySqlRunner& runner, int protectionLevel)
    : m_runner(runner), m_level(protectionLevel)
{
}

// The condition's own values must come first in the list, as its placeholders precede those of the
// protection clause.
QStringList ProjectTrash::listed(const QString& where, QVariantList values, bool* ok) const
{
    bool read = false;
    QStringList uids;
    // What the list shows, under the same protection rule.
    values << TaskProtection::values(m_level);
    // The brackets hold the condition together: the trash condition contains an "or", and without
    // them the protection clause would bind to its last part only.
    const QVariantList found =
        m_runner.column(QStringLiteral("select nu.uid from nuitems nu where (") + where + QStringLiteral(")")
                            + TaskProtection::clause(QStringLiteral("nu."), m_level),
                        values, &read);
    for (const QVariant& value : found)
        uids << value.toString();
    if (ok)
        *ok = read;
    // A failed read also gives an empty list, so a caller that must tell it from an empty trash
    // has to look at ok.
    return read ? uids : QStringList();
}

QStringList ProjectTrash::completedTasks(bool* ok) const
{
    return listed(kCompletedList, {}, ok);
}

QStringList ProjectTrash::trashedTasks(bool* ok) const
{
    return listed(kTrashList, { QString(KyListIds::Deleted) }, ok);
}

bool ProjectTrash::moveAllCompletedToTrash()
{
    return m_runner.transaction([&] {
        bool ok = false;
        const QStringList uids = completedTasks(&ok);
        if (!ok)
            return false;
        // A failed update ends the loop with false, while a task with an empty uid is passed over
        // and doesn't stop the rest.
        for (const QString& uid : uids) {
            kyDebug() << "Moving Node to Trash:" << uid;
            if (uid.isEmpty())
                continue;
            if (!m_runner.writeIfAny(QStringLiteral("update nuitems set deleted_flag=1 where uid=?"), { uid },
                                     QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid))
                return false;
        }
        return true;
    });
}

bool ProjectTrash::emptyTrash()
{
    const bool ok = m_runner.transaction([&] {
        bool listedOk = false;
        const QStringList shown = trashedTasks(&listedOk);
        if (!listedOk)
            return false;
        // The list keeps the order of deletion, the set makes the membership tests quick; a uid
        // listed twice is deleted once.
        QStringList doomed;
        QSet<QString> doomedSet;
        for (const QString& uid : shown) {
            if (!uid.isEmpty() && !doomedSet.contains(uid)) {
                doomedSet.insert(uid);
                doomed << uid;
            }
        }

        // Sub-tasks of removed tasks that stay lose their parent link.
        QStringList released;
        bool read = false;
        const QVariantList children =
            KySqlInList(m_runner, QStringLiteral("select uid from nuitems where super_uid in (%1)")).column(doomed, &read);
        if (!read)
            return false;
        // Children that are doomed themselves need no release. With A and B in the trash, and B
        // and C under A, only C is released. A child the protection level hides isn't in the shown
        // list, so it is released too and survives its parent.
        for (const QVariant& child : children) {
            const QString uid = child.toString();
            if (!uid.isEmpty() && !doomedSet.contains(uid))
                released << uid;
        }
        for (const QString& uid : std::as_const(released)) {
            if (!m_runner.write(QStringLiteral("update nuitems set super_uid=null where uid=?"), { uid },
                                QStringLiteral("UPDATE"), QStringLiteral("nuitems"), uid))
                return false;
        }

        // A task's own rows go with it: partners learn of them from the task's
        // log row, the views hear of them as a change of the task.
        const QString tasks = QStringLiteral("nuitems");
        const QString update = QStringLiteral("UPDATE");
        // The dependent rows go before the task itself, and the chain of "or" stops at the first
        // failure. Predecessor links are removed from both ends, so no remaining task still names
        // the deleted one as its predecessor.
        for (const QString& uid : std::as_const(doomed)) {
            kyDebug() << "Deleting Node:" << uid;
            if (!m_runner.writeUnlogged(QStringLiteral("delete from nuitemcontext where itemuid=?"), { uid }, update,
                                        tasks, uid)
                || !m_runner.writeUnlogged(QStringLiteral("delete from nuattachments where itemuid=?"), { uid }, update,
                                           tasks, uid)
                || !m_runner.writeUnlogged(
                    QStringLiteral("delete from nuitempredecessors where itemuid=? or predecessoruid=?"), { uid, uid },
                    update, tasks, uid)
                || !m_runner.write(QStringLiteral("delete from nuitems where uid=?"), { uid }, QStringLiteral("DELETE"),
                                   tasks, uid))
                return false;
        }
        return true;
    });
    // The vacuum is reached only once the deletion has succeeded, and the result returned speaks
    // for the deletion alone.
    if (!ok)
        return false;
    // Compacting is housekeeping: a failure is only traced, never announced,
    // and it must run outside any transaction.
    KySqlRows vacuum = m_runner.select(QStringLiteral("vacuum"));
    if (!vacuum.ok())
        kyDebug() << "ProjectTrash: vacuum" << vacuum.errorText();
    return true;
}
