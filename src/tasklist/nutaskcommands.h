#ifndef NUTASKCOMMANDS_H
#define NUTASKCOMMANDS_H

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include "models/taskwriter.h"

class ActionModel;
class KyUndoRecord;
class NuTaskTreeView;

// The task tree's commands that change a task's state: the completion toggle and
// the deletion of the current task, each with its sub-tasks after a question.
// Every change is one of the task writer's operations, which decides what it may
// change and what Undo gets; the rows follow the stored change. What a command
// did leaves through the signals below, for the tree to announce.
class NuTaskCommands : public QObject
{
    Q_OBJECT
public:
    explicit NuTaskCommands(NuTaskTreeView* tree);

    // Completes an open task or clears the completion of a completed one.
    void toggleCompletedForIndex(const QModelIndex& index);
    // Completes the row's task, and with withSubtasks every open sub-task below it
    // (Auto-Complete). Answers whether the change was stored.
    bool completeItemAtIndex(const QModelIndex& index, bool withSubtasks);
    // Deletes the task of the tree's current row (and its sub-tasks after a question).
    void deleteCurrentItem();
    // A task already deleted, without undeleted sub-tasks, gives Delete nothing to do.
    bool canDeleteCurrentItem() const;

    // The completion text of a task counts as a completion only beyond a bare date.
    static bool isOpenCompletionText(const QString& completed);

signals:
    // A stored change that Undo can take back.
    void undoableChange(const KyUndoRecord& record);
    // Sub-tasks changed beyond the row the command was given: the list is to be read again.
    void subtasksChanged();

private:
    ActionModel* model() const;
    bool confirm(const QString& title, const QString& text, const QString& confirmCaption);
    // The tasks of the rows below row, each before its own, as the writer aims at them.
    QList<TaskWriter::Target> rowsBelow(const QModelIndex& row) const;
    // Hands out the records of a stored change; a task found as wanted already
    // (changed by another program meanwhile) is read again into its rows.
    void finish(const TaskWriter::Result& done, const QString& uid);

    NuTaskTreeView* m_tree;
};

#endif // NUTASKCOMMANDS_H
