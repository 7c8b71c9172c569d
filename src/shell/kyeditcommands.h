#ifndef KYEDITCOMMANDS_H
#define KYEDITCOMMANDS_H

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

class KyUndoHistory;
class KyUndoRecord;
class MainWindow;
class QAction;
class UndoRedoObject;

// The Edit menu's commands: undo and redo act on the field being typed in, or on
// the window's undo records while the task list or the library has the focus;
// cut, copy, paste and delete act on the focus widget; duplicate, deselect and
// find on the task list.
class KyEditCommands : public QObject
{
    Q_OBJECT
public:
    explicit KyEditCommands(MainWindow* window);
    ~KyEditCommands() override;

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

    // Copies of the records: they outlive the widgets that made them.
    KyUndoHistory* undoHistory() const { return m_undoHistory.get(); }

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

private:
    void undoOrRedo(bool redo);
    // Brings the list, the library counts and the badge up to a replayed record.
    void showUndoStep(const KyUndoRecord& record, const QStringList& touchedProjects);

    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
    std::unique_ptr<KyUndoHistory> m_undoHistory;
};

#endif // KYEDITCOMMANDS_H
