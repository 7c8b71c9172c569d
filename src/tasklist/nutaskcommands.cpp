#include "tasklist/nutaskcommands.h"

#include "models/actionmodel.h"
#include "storage/kyclock.h"
#include "storage/kytrashrule.h"
#include "storage/kyutcdates.h"
#include "storage/kywritebatch.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kymessagebox.h"

namespace {
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}
} // namespace

NuTaskCommands::NuTaskCommands(NuActionTreeWidget* tree)
    : QObject(tree),
      m_tree(tree)
{
}

bool NuTaskCommands::isOpenCompletionText(const QString& completed)
{
    return completed.length() <= KyUtcDates::OpenCompletionLength;
}

ActionModel* NuTaskCommands::model() const
{
    return qobject_cast<ActionModel*>(m_tree->model());
}

bool NuTaskCommands::confirm(const QString& title, const QString& text, const QString& confirmCaption)
{
    KyMessageBox box(m_tree);
    box.setText(title);
    box.setInformativeText(text);
    box.setConfirmButton(confirmCaption);
    box.setCancelButton(tr("Cancel"));
    return box.exec() == KyMessageBox::Confirmed;
}

void NuTaskCommands::publish(const QList<UndoRedoObject*>& records)
{
    for (UndoRedoObject* record : records)
        emit m_tree->undoableActionTriggered(record);
}

void NuTaskCommands::toggleCompletedForIndex(const QModelIndex& index)
{
    ActionModel* tasks = model();
    if (!tasks || !index.isValid() || index.model() != tasks)
        return;
    const QModelIndex row = index.siblingAtColumn(0);
    const QString completed = row.siblingAtColumn(KyTaskColumns::ColCompletedDt).data(Qt::EditRole).toString();
    const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString();

    if (isOpenCompletionText(completed)) {
        if (!tasks->hasOpenSubtasks(uid)) {
            completeItemAtIndex(row, false);
        } else if (confirm(tr("Open subtasks found"),
                           tr("There are still open subtasks for the task you want to complete.<br><br>"
                              "Click 'Auto-Complete' to automatically mark all open subtasks as completed. "
                              "This action cannot be undone."),
                           tr("Auto-Complete"))) {
            // The row, its open rows below and every open sub-task in the database: all or nothing.
            QStringList below;
            if (completeWithSubtasks(row, &below)) {
                if (below.isEmpty())
                    m_tree->update(row);
                else
                    emit m_tree->itemListNeedsReload();
            }
            return;
        }
    } else if (tasks->setData(row.siblingAtColumn(KyTaskColumns::ColCompletedDt), nullText(), Qt::EditRole)) {
        emit m_tree->undoableActionTriggered(
            new UndoRedoObject(KyUndoRecord::completionChanged(uid, completed, QString()), m_tree));
    }
    m_tree->update(row);
}

bool NuTaskCommands::completeItemAtIndex(const QModelIndex& index, bool withSubtasks)
{
    ActionModel* tasks = model();
    if (!tasks || !index.isValid())
        return false;
    QList<UndoRedoObject*> records;
    if (!withSubtasks) {
        if (!completeRows(index, false, &records))
            return false;
        publish(records);
        return true;
    }
    // Several rows are written together or not at all.
    KyWriteBatch batch(tasks->connection());
    const bool ok = batch.isOpen() && completeRows(index, true, &records);
    return finishRows(batch, ok, &records);
}

bool NuTaskCommands::completeWithSubtasks(const QModelIndex& row, QStringList* below)
{
    ActionModel* tasks = model();
    const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString();
    QList<UndoRedoObject*> records;
    KyWriteBatch batch(tasks->connection());
    bool ok = batch.isOpen() && completeRows(row, true, &records);
    // Sub-tasks the list holds no rows for (flat and review lists) are completed here.
    if (ok)
        *below = tasks->getSubtasksUIDListForTaskUID(uid);
    for (const QString& subtask : std::as_const(*below)) {
        if (!ok)
            break;
        ok = tasks->checkAndMarkAsCompleted(subtask);
    }
    return finishRows(batch, ok, &records);
}

// Ends the batch of a command over several rows; records go out only after the
// commit, and rows that show a write the database then took back are read again.
bool NuTaskCommands::finishRows(KyWriteBatch& batch, bool ok, QList<UndoRedoObject*>* records)
{
    if (ok)
        ok = batch.commit();
    else
        batch.rollback();
    if (ok) {
        publish(*records);
        return true;
    }
    const bool rowsChanged = !records->isEmpty();
    qDeleteAll(*records);
    records->clear();
    if (rowsChanged)
        emit m_tree->itemListNeedsReload();
    return false;
}

bool NuTaskCommands::completeRows(const QModelIndex& index, bool withSubtasks, QList<UndoRedoObject*>* records)
{
    ActionModel* tasks = model();
    if (!tasks || !index.isValid())
        return false;
    const QModelIndex row = index.siblingAtColumn(0);
    const QString completed = row.siblingAtColumn(KyTaskColumns::ColCompletedDt).data(Qt::EditRole).toString();
    // A row completed earlier keeps its time and gets no record, at every depth; the
    // walk still goes on below it.
    if (isOpenCompletionText(completed)) {
        const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString();
        const QDateTime now = KyClock::currentDateTime();
        if (!tasks->setData(row.siblingAtColumn(KyTaskColumns::ColCompletedDt), now, Qt::EditRole))
            return false;
        *records << new UndoRedoObject(KyUndoRecord::completionChanged(uid, QString(), now), m_tree);
    }
    if (!withSubtasks)
        return true;
    // Below the row, each task before its sub-tasks, with a stack of its own
    // rather than recursion: sub-task chains can be any depth. A task completed
    // earlier keeps its time and gets no record; the walk goes on below it.
    QList<QModelIndex> pending;
    const auto pushChildren = [&](const QModelIndex& parent) {
        for (int child = tasks->rowCount(parent) - 1; child >= 0; --child)
            pending.append(tasks->index(child, 0, parent));
    };
    pushChildren(row);
    while (!pending.isEmpty()) {
        const QModelIndex next = pending.takeLast();
        if (isOpenCompletionText(next.siblingAtColumn(KyTaskColumns::ColCompletedDt).data(Qt::EditRole).toString())) {
            const QString childUid = next.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::EditRole).toString();
            const QDateTime at = KyClock::currentDateTime();
            if (!tasks->setData(next.siblingAtColumn(KyTaskColumns::ColCompletedDt), at, Qt::EditRole))
                return false;
            *records << new UndoRedoObject(KyUndoRecord::completionChanged(childUid, QString(), at), m_tree);
        }
        pushChildren(next);
    }
    return true;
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
        const QModelIndex again = tasks->indexForUID(uid);
        const QModelIndex target = again.isValid() ? again : row;
        if (!tasks->removeRows(target.row(), 1, target.parent()))
            return;
        emit m_tree->undoableActionTriggered(new UndoRedoObject(KyUndoRecord::taskDeleted(uid), m_tree));
        return;
    }

    if (!confirm(tr("Undeleted subtasks found"),
                 tr("There are still undeleted subtasks for the task you want to delete.<br><br>"
                    "Click 'Auto-Delete' to automatically delete all open subtasks. This action cannot be undone."),
                 tr("Auto-Delete")))
        return;
    m_tree->prepareModelChange();
    const QStringList below = tasks->getSubtasksUIDListForTaskUID(uid);
    {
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
    emit m_tree->itemListNeedsReload();
}

bool NuTaskCommands::canDeleteCurrentItem() const
{
    ActionModel* tasks = model();
    const QModelIndex current = m_tree->currentIndex();
    if (!tasks || !current.isValid() || current.model() != tasks)
        return false;
    if (!KyTrashRule::isTrashed(current.siblingAtColumn(KyTaskColumns::ColDeletedFlag).data(Qt::EditRole)))
        return true;
    const QString uid = current.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString();
    return tasks->hasUndeletedSubtasks(uid);
}
