#ifndef UNDOREDOOBJECT_H
#define UNDOREDOOBJECT_H

#include "storage/kyundorecord.h"

#include <QObject>
#include <QString>
#include <QVariant>

// One undoable change of a task as the widgets hand it to the main window:
// what kind of change, which task, which column, and the values before and
// after. Undoing and redoing is KyUndoHistory's job; it takes a copy of the
// typed record, so the object may go with the widget that made it.
class UndoRedoObject : public QObject
{
    Q_OBJECT
public:
    // 1 task moved to another project, 2 task deleted, 4 completion changed,
    // 8 review date changed, 16 parent task changed.
    enum ActionType { TaskMoved = 1, TaskDeleted = 2, CompletionChanged = 4, ReviewDateChanged = 8, ParentChanged = 16 };

    UndoRedoObject(int actionType, QString itemUID, QString changedField, QVariant oldValue,
                   QVariant newValue, QObject* parent = nullptr);
    // The typed form: a move may carry its sub-tasks, each with its own project.
    explicit UndoRedoObject(const KyUndoRecord& record, QObject* parent = nullptr);

    int actionType() const;
    QString itemUID() const;
    QString changedField() const;
    QVariant oldValue() const;
    QVariant newValue() const;

    void setActionType(int actionType);
    void setItemUID(QString itemUID);
    void setChangedField(QString changedField);
    void setOldValue(QVariant oldValue);
    void setNewValue(QVariant newValue);

    // The record as it stands now.
    KyUndoRecord record() const;

private:
    int m_actionType = 0;
    QString m_itemUID;
    QString m_changedField;
    QVariant m_oldValue;
    QVariant m_newValue;
    // The moved tasks of a typed move; empty for a record made from the five fields.
    QList<KyUndoRecord::MovedTask> m_movedTasks;
    // The tasks of a typed review date change; empty for a record made from the five fields.
    QList<KyUndoRecord::DateChange> m_dateChanges;
};

#endif // UNDOREDOOBJECT_H
