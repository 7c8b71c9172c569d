#ifndef KYWINDOWDROPS_H
#define KYWINDOWDROPS_H

#include <QObject>
#include <QString>

class NuActionDockWidget;
class NuProjectDockWidget;
class QDropEvent;
class UndoRedoObject;

// What the drop frame receives: a dragged task moves (or, on a review area, gets
// that area's review time); dropped links become Inbox tasks, optionally due for
// review today or tomorrow, with a short desktop notice.
class KyWindowDrops : public QObject
{
    Q_OBJECT
public:
    KyWindowDrops(NuActionDockWidget* pane, NuProjectDockWidget* library);

public slots:
    // An empty target is the Inbox.
    void addNewDropItem(QDropEvent* event, const QString& targetUID);

signals:
    // A review time or a move given by a drop, for Undo.
    void undoableActionTriggered(UndoRedoObject* undoObject);
    // A link dropped: the first run's hint has done its work.
    void deactivateFirstRun();

private:
    NuActionDockWidget* m_pane;
    NuProjectDockWidget* m_library;
};

#endif // KYWINDOWDROPS_H
