#ifndef KYUNDOHISTORY_H
#define KYUNDOHISTORY_H

#include "models/taskwriter.h"
#include "storage/dbhandler.h"
#include "storage/kyundorecord.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The undo and redo stacks of task changes, and their replay on the database.
// Every replayed change goes through the statement path with its change-log
// row; a record whose task (or the project it would move the task to) is gone
// is dropped, never followed. Each replayed write carries the state the record
// left its task in, so a task another program trashed or restored meanwhile
// refuses the step (announced), which is dropped as well. What the views show
// is the caller's business: a step reports the record and the projects it touched.
class KyUndoHistory
{
public:
    // Replays on the connection of that name, looked up at each replay (the
    // program may reopen the database meanwhile).
    explicit KyUndoHistory(const QString& connectionName = DBHandler::masterConnectionName());

    enum class Outcome {
        Nothing,   // the stack was empty, or held only records whose task is gone, or
                   // the record's task was found as the step would leave it (the
                   // record is dropped, nothing is written and nothing is said)
        Replayed,  // the record was taken back or made again and changed stacks
        Failed     // the database refused; the record stays where it was, unless its
                   // task is no longer as the record left it
    };
    struct Step
    {
        Outcome outcome = Outcome::Nothing;
        KyUndoRecord record;
        // Projects whose open-task counts the step changed (move records).
        QStringList touchedProjects;
        // Records dropped on the way because their task or target was gone.
        int dropped = 0;
    };

    // A new record, for a write that succeeded. An invalid record is refused.
    // Records undone before can no longer be made again.
    bool push(const KyUndoRecord& record);

    // Who writes a deletion taken back or made again: the window's task pane, so
    // that the list it shows follows; the history's own writer when none is set.
    // errorText receives why a refused step was refused.
    using DeletionStep = std::function<TaskWriter::Result(const QString& uid, bool redo, QString* errorText)>;
    void setDeletionStep(DeletionStep step) { m_deletionStep = std::move(step); }
    // The write of such a step: the task restored (undo), or deleted again
    // (redo); a task already so is left alone and reported unchanged.
    static TaskWriter::Result writeDeletionStep(TaskWriter& writer, const TaskWriter::Target& task, bool redo);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    Step undo();
    Step redo();
    void clear();

    QList<KyUndoRecord> undoStack() const { return m_undo; }
    QList<KyUndoRecord> redoStack() const { return m_redo; }

private:
    // Stale: refused because another program changed the task meanwhile.
    // AlreadySo: the task was found as the step would leave it; nothing written.
    enum class Replay { Done, Gone, Failed, Stale, AlreadySo };
    static Replay failure(const QString& errorText);

    Step step(bool redo);
    Replay replay(KyUndoRecord& record, bool redo, QStringList* touched);
    Replay replayMove(KyUndoRecord& record, bool redo, QStringList* touched);
    Replay replayReviewDates(KyUndoRecord& record, bool redo);
    Replay replayParent(const KyUndoRecord& record, bool redo);
    QSqlDatabase database() const;

    QString m_connectionName;
    DeletionStep m_deletionStep;
    QList<KyUndoRecord> m_undo;
    QList<KyUndoRecord> m_redo;
};

#endif // KYUNDOHISTORY_H
