/*
 * Completes, reopens and deletes tasks for the tree. Completion goes through the model's task
 * writer, and finish() turns its result into a refreshed row and undo records. Deletion goes to
 * the model directly: a task without undeleted sub-tasks is removed as a row, one with them is
 * marked together with them in a single write batch. The model is fetched from the tree at each
 * call, so none is held across a change of model.
 */
#include "tasklist/nutaskcommands.h"

#include "models/actionmodel.h"
#include "storage/kytrashrule.h"
#include "storage/kyundorecord.h"
#include "storage/kyutcdates.h"
#include "storage/kywritebatch.h"
#include "tasklist/nutasktreeview.h"
#include "widgets/kymessagebox.h"

NuTaskCommands::NuTaskCommands(NuTaskTreeView* tree)
    : QObject(tree),
      m_tree(tree)
{
}

bool NuTaskCommands::isOpenCompletionText(const QString& completed)
{
    // Length alone decides and the text is not parsed; an empty text counts as open.
    return completed.length() <= KyUtcDates::OpenCompletionLength;
}

ActionModel* NuTaskCommands::model() const
{
    // Null when the tree has no model or one of another type. The commands check for that;
    // rowsBelow() relies on its caller having done so.
    return qobject_cast<ActionModel*>(m_tree->model());
}

bool NuTaskCommands::confirm(const QString& title, const QString& text, const QString& confirmCaption)
{
    KyMessageBox box(m_tree);
    box.setText(title);
    box.setInformativeText(text);
    box.setConfirmButton(confirmCaption);
    box.setCancelButton(tr("Cancel"));
    // Every outcome other than Confirmed counts as a no.
    return box.exec() == KyMessageBox::Confirmed;
}

void NuTaskCommands::finish(const TaskWriter::Result& done, const QString& uid)
{
    // A failed write leaves the row alone and gives Undo nothing.
    if (!done.ok)
        return;
    if (!done.changed.contains(uid)) {
        if (ActionModel* tasks = model())
            tasks->refreshTask(uid);
    }
    for (const KyUndoRecord& record : done.undo)
        emit undoableChange(record);
}

void NuTaskCommands::toggleCompletedForIndex(const QModelIndex& index)
{
    ActionModel* tasks = model();
    if (!tasks || !index.isValid() || index.model() != tasks)
        return;
    // Persistent, because rows can move or vanish while the writer works or the question is open;
    // a plain index could then point at another task.
    const QPersistentModelIndex row(index.siblingAtColumn(0));
    const QString completed = row.sibling(row.row(), KyTaskColumns::ColCompletedDt).data(Qt::EditRole).toString();
    const QString uid = row.sibling(row.row(), KyTaskColumns::ColUid).data(Qt::EditRole).toString();

    if (!isOpenCompletionText(completed)) {
        finish(tasks->writer().reopen(tasks->target(uid)), uid);
    } else if (!tasks->hasOpenSubtasks(uid)) {
        completeItemAtIndex(row, false);
    } else if (confirm(tr("Open subtasks found"),
                       tr("There are still open subtasks for the task you want to complete.<br><br>"
                          "Click 'Auto-Complete' to automatically mark all open subtasks as completed. "
                          "This action cannot be undone."),
                       tr("Auto-Complete"))) {
        completeItemAtIndex(row, true);
    }
    // Unless the list was read anew meanwhile.
    if (row.isValid() && row.model() == m_tree->model())
        m_tree->update(row);
}

bool NuTaskCommands::completeItemAtIndex(const QModelIndex& index, bool withSubtasks)
{
    ActionModel* tasks = model();
    if (!tasks || !index.isValid() || index.model() != tasks)
        return false;
    const QModelIndex row = index.siblingAtColumn(0);
    const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString();
    // Sub-tasks shown as rows get a record each; the others (flat and review lists,
    // completed rows hidden) are completed too, without one.
    const TaskWriter::Result done = withSubtasks
        ? tasks->writer().completeWithSubtasks(tasks->target(uid), rowsBelow(row))
        : tasks->writer().complete(tasks->target(uid));
    finish(done, uid);
    // True when a task other than uid changed. With only uid in the list this is 1 > 1, false;
    // with uid and two sub-tasks 3 > 1, true; with one sub-task and no uid 1 > 0, true.
    if (done.ok && done.changed.size() > done.changed.count(uid))
        emit subtasksChanged();
    return done.ok;
}

// Each task before its sub-tasks, with a stack of its own rather than recursion:
// sub-task chains can be any depth.
QList<TaskWriter::Target> NuTaskCommands::rowsBelow(const QModelIndex& row) const
{
    ActionModel* tasks = model();
    QList<TaskWriter::Target> below;
    QList<QModelIndex> pending;
    const auto pushChildren = [&](const QModelIndex& parent) {
        // Pushed last child first, because takeLast() takes from the end. For children A and B, A
        // comes off first and its own child A1 goes on top of B, which gives A, A1, B.
        for (int child = tasks->rowCount(parent) - 1; child >= 0; --child)
            pending.append(tasks->index(child, 0, parent));
    };
    // Starts with the children, so the row's own task is not in the result; completeItemAtIndex()
    // passes that one separately.
    pushChildren(row);
    while (!pending.isEmpty()) {
        const QModelIndex next = pending.takeLast();
        below << tasks->target(next.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString());
        pushChildren(next);
    }
    return below;
}

void NuTaskCommands::deleteCurrentItem()
{
    ActionModel* tasks = model();
    const QModelIndex current = m_tree->currentIndex();
    if (!tasks || !current.isValid())
        return;
    const QModelIndex row = current.siblingAtColumn(0);
    const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString();

    if (!tasks->hasUndeletedSubtasks(uid)) {
        // Whatever the editor holds for this row is saved before the row goes.
        m_tree->prepareModelChange();
        // Saving the editor may have moved the row, so it is looked up again by its UID; the
        // earlier index is only the fallback.
        const QModelIndex again = tasks->indexForUID(uid);
        const QModelIndex target = again.isValid() ? again : row;
        if (!tasks->removeRows(target.row(), 1, target.parent()))
            return;
        emit undoableChange(KyUndoRecord::taskDeleted(uid));
        return;
    }

    if (!confirm(tr("Undeleted subtasks found"),
                 tr("There are still undeleted subtasks for the task you want to delete.<br><br>"
                    "Click 'Auto-Delete' to automatically delete all open subtasks. This action cannot be undone."),
                 tr("Auto-Delete")))
        return;
    m_tree->prepareModelChange();
    // Read after the question and the editor's save, so the list reflects the sub-tasks as they
    // are just before the batch opens.
    const QStringList below = tasks->getSubtasksUIDListForTaskUID(uid);
    {
        // The sub-tasks are marked first, the task itself last, and commit() is reached only when
        // each mark succeeded. A refusal returns before the signal. The block ends the batch
        // before the receivers of subtasksChanged() read the list again.
        KyWriteBatch batch(tasks->connection());
        if (!batch.isOpen())
            return;
        for (const QString& subtask : below) {
            if (!tasks->checkAndMarkAsDeleted(subtask))
                return;
        }
        if (!tasks->checkAndMarkAsDeleted(uid) || !batch.commit())
            return;
    }
    // No undo record goes out on this path, as the question has told the user.
    emit subtasksChanged();
}

bool NuTaskCommands::canDeleteCurrentItem() const
{
    ActionModel* tasks = model();
    const QModelIndex current = m_tree->currentIndex();
    if (!tasks || !current.isValid() || current.model() != tasks)
        return false;
    // For a task already in the trash, the answer rests on the same sub-task test that makes
    // deleteCurrentItem() ask its question.
    if (!KyTrashRule::isTrashed(current.siblingAtColumn(KyTaskColumns::ColDeletedFlag).data(Qt::EditRole)))
        return true;
    const QString uid = current.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString();
    return tasks->hasUndeletedSubtasks(uid);
}
