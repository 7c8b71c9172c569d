#ifndef NUTASKEDITORDATES_H
#define NUTASKEDITORDATES_H

#include <QString>

class QModelIndex;
class QWidget;
class NuCalendarInspector;
class NuRepeatInspector;

// The row editor's dates beyond plain fields: the start a repeat rule needs to have a
// first occurrence, and a typed review date that does not read, which stays in its field
// with a note of the forms that do.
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

    // The review field's text when it was changed to something that is no date; empty
    // text when it is empty, unchanged or reads.
    static QString unreadReview(QWidget* editor, const QModelIndex& index);
    // The same for a typed text and the stored review date it would replace.
    static QString unreadReview(const QString& typed, const QString& storedReview);
    // The typed review text kept across a reload of the editor's row (empty for none).
    static QString keptReview(QWidget* editor);
    // Keeps the typed text and shows the note beside the field; an empty text drops
    // what was kept and hides the note.
    static void keepReview(QWidget* editor, const QString& typed);
    // The keyboard to the review field, its text selected.
    static void focusReview(QWidget* editor);
    // The note shown for a text that is no date.
    static QString noteFor(const QString& typed);
    // Places a shown note by its field again (the editor moved).
    static void placeNote(QWidget* editor);
};

#endif // NUTASKEDITORDATES_H
