#ifndef KYUNDORECORD_H
#define KYUNDORECORD_H

#include <QList>
#include <QString>
#include <QVariant>

// One undoable change of tasks, kept by value: what kind of change, which task,
// which column, and the values needed to take it back and to make it again.
// A record holds no pointers, so it outlives the widget that made it; whether
// its task still exists is checked when it is replayed.
class KyUndoRecord
{
public:
    // The stored codes of the undo record's action type.
    enum class Type {
        Other = 0,
        TaskMoved = 1,
        TaskDeleted = 2,
        CompletionChanged = 4,
        ReviewDateChanged = 8,
        ParentChanged = 16
    };

    // One task that a move touched, with what it had before the move.
    struct MovedTask
    {
        QString taskUid;
        QString fromProject;   // the task's own project before the move
        bool clearParent = true;  // the move made it a top-level task
        bool restore = false;     // the move also cleared its deleted and completed marks
        // deleted_flag and completed_dt before the move, when they were read.
        bool stateKnown = false;
        QVariant fromDeleted;
        QVariant fromCompleted;
        // Moved along below the dragged task (a sub-task), not dragged itself.
        bool below = false;
        // The completion time the move gave it (stored date text); null when it gave none.
        QVariant toCompleted;
    };

    // One task whose review date a command changed: review_dt's stored text
    // before and after (null: no review date).
    struct DateChange
    {
        QString taskUid;
        QVariant before;
        QVariant after;
    };

    KyUndoRecord() = default;

    // A task was soft-deleted.
    static KyUndoRecord taskDeleted(const QString& taskUid);
    // A task's completion changed; before and after are completed_dt's texts
    // (empty for an open task) or the completion moment.
    static KyUndoRecord completionChanged(const QString& taskUid, const QVariant& before, const QVariant& after);
    // Tasks were moved to target (a project, the Inbox, the Trash or Completed),
    // the dragged task first, then the sub-tasks that went with it.
    static KyUndoRecord taskMoved(const QString& target, const QList<MovedTask>& tasks);
    // Tasks were given new review dates by one command; taken back and made
    // again together.
    static KyUndoRecord reviewDatesChanged(const QList<DateChange>& changes);
    // A task was put below another one (a drop on a row of the task list), or to the
    // top level; before and after are super_uid's texts, empty at the top level.
    static KyUndoRecord parentChanged(const QString& taskUid, const QString& before, const QString& after);
    // The five fields of the record as producers used to hand them over. A move
    // knows one task and its old project; an unknown type is kept as Other.
    static KyUndoRecord fromFields(int actionType, const QString& itemUID, const QString& changedField,
                                   const QVariant& oldValue, const QVariant& newValue);

    static Type typeForCode(int code);
    // The task column a change of this type touches.
    static QString fieldForType(Type type);

    Type type() const { return m_type; }
    // The stored code, unchanged also for a type this program does not know.
    int actionType() const { return m_code; }
    QString itemUID() const { return m_itemUID; }
    QString changedField() const { return m_changedField; }
    QVariant oldValue() const { return m_oldValue; }
    QVariant newValue() const { return m_newValue; }
    // TaskMoved: every moved task, the dragged one first. Empty for other types.
    QList<MovedTask> movedTasks() const { return m_moved; }
    void setMovedTasks(const QList<MovedTask>& tasks) { m_moved = tasks; }
    // ReviewDateChanged: every task the command changed. Empty for other types.
    QList<DateChange> dateChanges() const { return m_dates; }
    void setDateChanges(const QList<DateChange>& changes) { m_dates = changes; }

    // Names a task; a move names at least one moved task.
    bool isValid() const;

private:
    Type m_type = Type::Other;
    int m_code = 0;
    QString m_itemUID;
    QString m_changedField;
    QVariant m_oldValue;
    QVariant m_newValue;
    QList<MovedTask> m_moved;
    QList<DateChange> m_dates;
};

#endif // KYUNDORECORD_H
