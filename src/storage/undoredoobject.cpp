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
