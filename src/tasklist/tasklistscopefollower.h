#ifndef TASKLISTSCOPEFOLLOWER_H
#define TASKLISTSCOPEFOLLOWER_H

#include <QObject>
#include <QPointer>

class ActionModel;
class KyScopeBar;
class QTimer;

// Keeps the scope bar's choices in step with the rows of the shown list between its
// reloads: rows dropped, moved, completed away, added, or changed by another window
// or a sync. The choices come from what the model keeps of its rows, so no list is
// read again; the changes of one event are taken together once it is over.
class TaskListScopeFollower : public QObject
{
    Q_OBJECT
public:
    TaskListScopeFollower(KyScopeBar* bar, QObject* parent);

    // The model whose rows the choices follow from now on; the one before is let go.
    void follow(ActionModel* model);

signals:
    // Every row of the choice the list is narrowed to left it: the whole list is due.
    void choiceEmptied();

private:
    void changed();
    void takeChanges();

    KyScopeBar* m_bar;
    QPointer<ActionModel> m_model;
    QTimer* m_due;
};

#endif // TASKLISTSCOPEFOLLOWER_H
