#ifndef NUTASKDROPACCEPTANCE_H
#define NUTASKDROPACCEPTANCE_H

#include <QModelIndex>
#include <QString>
#include <Qt>

#include "models/tasklistparams.h"

class QMimeData;

// Whether the task tree takes what is dragged over it, and with which action.
// Only task drags depend on the list: a task is re-parented in a project or the
// Inbox, copied anywhere with exactly Alt held, and refused elsewhere; contexts,
// links and text are taken in every list.
class NuTaskDropAcceptance
{
public:
    enum Outcome {
        LeaveAlone, // the event is not touched (dashboard style)
        Accept,
        Refuse      // no action, the event ignored, no target row
    };
    enum Target {
        RowUnderPointer, // the row under the pointer, if any
        NoRow,           // the list as a whole
        SubtaskHitTest   // the row under the pointer when the pointer lies right of its indentation
    };
    struct Decision
    {
        Outcome outcome = Refuse;
        Qt::DropAction action = Qt::IgnoreAction;
        Target target = NoRow;
        bool endsDragOperation = false; // the highlight goes as well
    };

    struct Situation
    {
        const QMimeData* mime = nullptr;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        QString listUID;
        TaskListParams::Kind listKind = TaskListParams::Kind::ProjectList;
        bool dashboardStyle = false;
    };

    static Decision decide(const Situation& situation);

    // A row is the drop's parent task only when x lies more than 5 px right of
    // where the row's indentation (14 px per level) ends.
    static bool isSubtaskDrop(const QModelIndex& row, qreal x);
    static int depthOf(const QModelIndex& row);

    static constexpr int Indentation = 14;
};

#endif // NUTASKDROPACCEPTANCE_H
