#ifndef UNDOREDOOBJECT_H
#define UNDOREDOOBJECT_H

#include <QObject>
#include <QString>
#include <QVariant>

// One undoable change of a task: what kind of change, which task, which column,
// and the values before and after. Undoing and redoing is the main window's job.
class UndoRedoObject : public QObject
{
    Q_OBJECT
public:
    // 1 task moved to another project, 2 task deleted, 4 completion changed.
    enum ActionType { TaskMoved = 1, TaskDeleted = 2, CompletionChanged = 4 };

    UndoRedoObject(int actionType, QString itemUID, QString changedField, QVariant oldValue,
                   QVariant newValue, QObject* parent = nullptr);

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

private:
    int m_actionType = 0;
    QString m_itemUID;
    QString m_changedField;
    QVariant m_oldValue;
    QVariant m_newValue;
};

#endif // UNDOREDOOBJECT_H
