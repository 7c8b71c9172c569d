/*
 * Holds one task change as five plain fields that can be set one by one, and turns them into a
 * typed KyUndoRecord on request. An object made from a record also keeps its lists of moved tasks
 * and date changes, which record() puts back when they still fit the fields.
 */
#include "undoredoobject.h"

UndoRedoObject::UndoRedoObject(int actionType, QString itemUID, QString changedField,
                               QVariant oldValue, QVariant newValue, QObject* parent)
    : QObject(parent)
{
    setActionType(actionType);
    setItemUID(itemUID);
    setChangedField(changedField);
    setOldValue(oldValue);
    setNewValue(newValue);
}

// The five fields go through the other constructor; only the lists, which have no setter here, are
// copied separately.
UndoRedoObject::UndoRedoObject(const KyUndoRecord& record, QObject* parent)
    : UndoRedoObject(record.actionType(), record.itemUID(), record.changedField(), record.oldValue(),
                     record.newValue(), parent)
{
    m_movedTasks = record.movedTasks();
    m_dateChanges = record.dateChanges();
}

int UndoRedoObject::actionType() const { return m_actionType; }
QString UndoRedoObject::itemUID() const { return m_itemUID; }
QString UndoRedoObject::changedField() const { return m_changedField; }
QVariant UndoRedoObject::oldValue() const { return m_oldValue; }
QVariant UndoRedoObject::newValue() const { return m_newValue; }

void UndoRedoObject::setActionType(int actionType) { m_actionType = actionType; }
void UndoRedoObject::setItemUID(QString itemUID) { m_itemUID = itemUID; }
void UndoRedoObject::setChangedField(QString changedField) { m_changedField = changedField; }
void UndoRedoObject::setOldValue(QVariant oldValue) { m_oldValue = oldValue; }
void UndoRedoObject::setNewValue(QVariant newValue) { m_newValue = newValue; }

KyUndoRecord UndoRedoObject::record() const
{
    // Built anew from the fields on each call, so the setters count. If a move was made for task A
    // and setItemUID then names B, the first moved task no longer matches and the list is left
    // out.
    KyUndoRecord record = KyUndoRecord::fromFields(m_actionType, m_itemUID, m_changedField, m_oldValue, m_newValue);
    // The typed moves stand only while the fields still describe the same move.
    if (record.type() == KyUndoRecord::Type::TaskMoved && !m_movedTasks.isEmpty()
        && m_movedTasks.first().taskUid == m_itemUID)
        record.setMovedTasks(m_movedTasks);
    // The same test for review dates: the first entry has to be the task named by the item UID.
    if (record.type() == KyUndoRecord::Type::ReviewDateChanged && !m_dateChanges.isEmpty()
        && m_dateChanges.first().taskUid == m_itemUID)
        record.setDateChanges(m_dateChanges);
    return record;
}
