#ifndef NUTASKEDITORDATES_H
#define NUTASKEDITORDATES_H

#include <QString>

class QModelIndex;
class QWidget;
class NuCalendarInspector;
class NuRepeatInspector;

// The row editor's dates beyond plain fields: the start a repeat rule needs to have a
// first occurrence.
class NuTaskEditorDates
{
public:
    // A rule was chosen in the editor of the row. A repeating rule without a readable
    // start gets one (the review date, else now); a weekly rule without a weekday takes
    // the start's. The pickers show what was taken. Nothing while the editor loads its task.
    static void ruleChosen(QWidget* editor, const QModelIndex& row, NuCalendarInspector* calendar,
                           NuRepeatInspector* repeatPicker);
    // Set around the loading of a task, which puts stored rules in place as they are.
    static void setLoading(QWidget* editor, bool loading);
};

#endif // NUTASKEDITORDATES_H
