#ifndef KYTASKCOLUMNS_H
#define KYTASKCOLUMNS_H

#include <QString>
#include <QStringList>

// The task's columns as the task model, its views, the list statements, the
// writer and the change feed know them: each with the nuitems column it holds
// and its place in a row of the task model (also the order of the overview's
// task columns). Everything reads a column by its name here, so a field added
// anywhere in the list moves no one else's column.
class KyTaskColumns
{
public:
    enum Column {
        ColName = 0, ColType, ColUid, ColProjectUid, ColPriority, ColStartDt, ColEndDt,
        ColCompletedDt, ColFlagged, ColCategory, ColTaskType, ColTaskOwner, ColDelegatedTo,
        ColInformOnProgress, ColComment, ColReviewDt, ColConsulted, ColLocation, ColUrl,
        ColDeletedFlag, ColRepeat, ColDuration, ColSuperUid, ColProtectionLevel,
        ColProgressPercent, TaskColumnCount
    };

    // The nuitems column of a task column; empty out of range.
    static QString name(int column);
    // The task column that holds a nuitems column (case-sensitive); -1 for none.
    static int column(const QString& name);
    // The names of every column, in column order.
    static const QStringList& names();
};

#endif // KYTASKCOLUMNS_H
