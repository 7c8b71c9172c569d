/*
 * Builds undo records and tells whether they name what they change. The deletion, completion and
 * parent records go through fromFields, which fills the plain fields and, for a move or a review
 * date, a list of one task; taskMoved and reviewDatesChanged bring whole lists. There the plain
 * fields repeat the first task of the list. Setting a list later leaves the plain fields as they
 * were.
 */
#include "kyundorecord.h"

// The codes are single values, not flags to combine: 3 is neither 1 nor 2 and gives Other.
// fromFields keeps the number itself beside the type.
KyUndoRecord::Type KyUndoRecord::typeForCode(int code)
{
    switch (code) {
    case int(Type::TaskMoved):
        return Type::TaskMoved;
    case int(Type::TaskDeleted):
        return Type::TaskDeleted;
    case int(Type::CompletionChanged):
        return Type::CompletionChanged;
    case int(Type::ReviewDateChanged):
        return Type::ReviewDateChanged;
    case int(Type::ParentChanged):
        return Type::ParentChanged;
    default:
        return Type::Other;
    }
}

QString KyUndoRecord::fieldForType(Type type)
{
    // No default branch, so that a compiler can warn when a new type has no case here.
    switch (type) {
    case Type::TaskMoved:
        return QStringLiteral("nuprojects_uid");
    case Type::TaskDeleted:
        return QStringLiteral("deleted_flag");
    case Type::CompletionChanged:
        return QStringLiteral("completed_dt");
    case Type::ReviewDateChanged:
        return QStringLiteral("review_dt");
    case Type::ParentChanged:
        return QStringLiteral("super_uid");
    case Type::Other:
        break;
    }
    return QString();
}

KyUndoRecord KyUndoRecord::taskDeleted(const QString& taskUid)
{
    return fromFields(int(Type::TaskDeleted), taskUid, fieldForType(Type::TaskDeleted), QString(),
                      QStringLiteral("1"));
}

KyUndoRecord KyUndoRecord::completionChanged(const QString& taskUid, const QVariant& before, const QVariant& after)
{
    return fromFields(int(Type::CompletionChanged), taskUid, fieldForType(Type::CompletionChanged), before, after);
}

KyUndoRecord KyUndoRecord::parentChanged(const QString& taskUid, const QString& before, const QString& after)
{
    return fromFields(int(Type::ParentChanged), taskUid, fieldForType(Type::ParentChanged), before, after);
}

KyUndoRecord KyUndoRecord::taskMoved(const QString& target, const QList<MovedTask>& tasks)
{
    KyUndoRecord record;
    record.m_type = Type::TaskMoved;
    record.m_code = int(Type::TaskMoved);
    record.m_changedField = fieldForType(Type::TaskMoved);
    record.m_newValue = target;
    // Without tasks the uid stays empty, and isValid turns the record away.
    if (!tasks.isEmpty()) {
        record.m_itemUID = tasks.first().taskUid;
        record.m_oldValue = tasks.first().fromProject;
    }
    record.m_moved = tasks;
    return record;
}

KyUndoRecord KyUndoRecord::reviewDatesChanged(const QList<DateChange>& changes)
{
    KyUndoRecord record;
    if (!changes.isEmpty())
        record = fromFields(int(Type::ReviewDateChanged), changes.first().taskUid,
                            fieldForType(Type::ReviewDateChanged), changes.first().before, changes.first().after);
    else
        record.m_type = Type::ReviewDateChanged;
    // Needed for the empty list, where fromFields has not set the code; it would stay 0 beside a
    // type of ReviewDateChanged.
    record.m_code = int(Type::ReviewDateChanged);
    record.m_dates = changes;
    return record;
}

KyUndoRecord KyUndoRecord::fromFields(int actionType, const QString& itemUID, const QString& changedField,
                                      const QVariant& oldValue, const QVariant& newValue)
{
    KyUndoRecord record;
    record.m_type = typeForCode(actionType);
    record.m_code = actionType;
    record.m_itemUID = itemUID;
    record.m_changedField = changedField;
    record.m_oldValue = oldValue;
    record.m_newValue = newValue;
    if (record.m_type == Type::TaskMoved) {
        // The five fields say nothing more of the move, so the other members keep their defaults:
        // clearParent true, stateKnown false.
        MovedTask task;
        task.taskUid = itemUID;
        task.fromProject = oldValue.toString();
        record.m_moved = { task };
    } else if (record.m_type == Type::ReviewDateChanged) {
        record.m_dates = { { itemUID, oldValue, newValue } };
    }
    return record;
}

bool KyUndoRecord::isValid() const
{
    if (m_itemUID.isEmpty())
        return false;
    if (m_type == Type::ReviewDateChanged) {
        // The values before and after are not tested, since null stands for no review date.
        for (const DateChange& change : m_dates) {
            if (change.taskUid.isEmpty())
                return false;
        }
        return !m_dates.isEmpty();
    }
    if (m_type != Type::TaskMoved)
        return true;
    // The target and each task's old project must be there, or the move could be neither made
    // again nor taken back.
    if (m_moved.isEmpty() || m_newValue.toString().isEmpty())
        return false;
    for (const MovedTask& task : m_moved) {
        if (task.taskUid.isEmpty() || task.fromProject.isEmpty())
            return false;
    }
    return true;
}
