#ifndef KYEDITCOMMANDS_H
#define KYEDITCOMMANDS_H

#include <QObject>
#include <QStringList>

class KyListNavigator;
class KyUndoHistory;
class KyUndoRecord;
class NuActionDockWidget;
class NuProjectDockWidget;
class UndoRedoObject;

// The Edit menu's commands: undo and redo act on the field being typed in, or on
// the window's undo records while the task list or the library has the focus;
// cut, copy, paste and delete act on the focus widget; duplicate, deselect and
// find on the task list.
class KyEditCommands : public QObject
{
    Q_OBJECT
public:
    // The records are the window's, kept in undoHistory; the navigator reads the shown
    // list again after a step undone on the dashboard.
    KyEditCommands(KyUndoHistory* undoHistory, NuActionDockWidget* pane, NuProjectDockWidget* library,
                   KyListNavigator* navigator);

    // Copies of the records: they outlive the widgets that made them.
    KyUndoHistory* undoHistory() const { return m_undoHistory; }

public slots:
    void gotNewUndoObject(UndoRedoObject* undoObject);
    void undo() { undoOrRedo(false); }
    void redo() { undoOrRedo(true); }
    void cut();
    void copy();
    void paste();
    void duplicate();
    void deleteItem();
    void deselectItem();
    void findItem();

signals:
    // The undo records or the focused field changed: the Edit entries' states follow.
    void editStateChanged();

private:
    void undoOrRedo(bool redo);
    // Brings the list, the library counts and the badge up to a replayed record.
    void showUndoStep(const KyUndoRecord& record, const QStringList& touchedProjects);

    NuActionDockWidget* m_pane;
    NuProjectDockWidget* m_library;
    KyListNavigator* m_navigator;
    KyUndoHistory* m_undoHistory;
};

#endif // KYEDITCOMMANDS_H
