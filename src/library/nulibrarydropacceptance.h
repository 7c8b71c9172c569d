#ifndef NULIBRARYDROPACCEPTANCE_H
#define NULIBRARYDROPACCEPTANCE_H

#include <QString>
#include <Qt>

class ProjectModel;
class QDropEvent;
class QMimeData;
class QModelIndex;

// Which library row takes what is dragged over it, and with which action: tasks
// are filed into projects and the fixed lists, projects and contexts move below
// others of their kind (never below themselves), links become tasks of a
// project, the Inbox or a context, and an address card becomes a context.
// The first rule whose payload and row both match decides; a payload that
// matches only the payload of a rule falls through to the later ones.
class NuLibraryDropAcceptance
{
public:
    enum Outcome { LeaveAlone, Accept, Refuse };
    struct Decision
    {
        Outcome outcome = Refuse;
        Qt::DropAction action = Qt::IgnoreAction;
    };

    // rowType and rowUID of the row under the pointer; an empty type means no row.
    // The model answers whether a dragged project or context lies above the row.
    static Decision decide(const QMimeData* mime, const QString& rowType, const QString& rowUID, ProjectModel* model);
    // Decides for the row under the event and answers the event: the action
    // and accepted, or no action and ignored; no row leaves it as it is.
    static Outcome applyTo(QDropEvent* event, const QModelIndex& row, ProjectModel* model);
};

#endif // NULIBRARYDROPACCEPTANCE_H
