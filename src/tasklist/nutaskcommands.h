#ifndef NUTASKCOMMANDS_H
#define NUTASKCOMMANDS_H

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

class ActionModel;
class KyWriteBatch;
class NuActionTreeWidget;
class UndoRedoObject;

// The task tree's commands that change a task's state: the completion toggle and
// the deletion of the current task, each with its sub-tasks after a question.
// Every change goes through the tree's task model; undo records leave through the
// tree's signals, and only for writes that took effect.
class NuTaskCommands : public QObject
{
    Q_OBJECT
public:
    explicit NuTaskCommands(NuActionTreeWidget* tree);

    // Completes an open task or clears the completion of a completed one.
    void toggleCompletedForIndex(const QModelIndex& index);
    // Completes the row, and with withSubtasks its open rows below, depth first.
    // Answers whether every write took effect.
    bool completeItemAtIndex(const QModelIndex& index, bool withSubtasks);
    // Deletes the task of the tree's current row (and its sub-tasks after a question).
    void deleteCurrentItem();
    // A task already deleted, without undeleted sub-tasks, gives Delete nothing to do.
    bool canDeleteCurrentItem() const;

    // The completion text of a task counts as a completion only beyond a bare date.
    static bool isOpenCompletionText(const QString& completed);

private:
    ActionModel* model() const;
    bool confirm(const QString& title, const QString& text, const QString& confirmCaption);
    bool completeRows(const QModelIndex& index, bool withSubtasks, QList<UndoRedoObject*>* records);
    bool completeWithSubtasks(const QModelIndex& row, QStringList* below);
    bool finishRows(KyWriteBatch& batch, bool ok, QList<UndoRedoObject*>* records);
    void publish(const QList<UndoRedoObject*>& records);

    NuActionTreeWidget* m_tree;
};

#endif // NUTASKCOMMANDS_H
