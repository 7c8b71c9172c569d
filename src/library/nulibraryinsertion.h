#ifndef NULIBRARYINSERTION_H
#define NULIBRARYINSERTION_H

#include <QModelIndex>

class ProjectModel;

// Adds a project or context named "untitled" where a library command puts it
// for the current row, and finds the row it made.
class NuLibraryInsertion
{
public:
    enum Command {
        AddProject,            // below the current project, else a top-level project
        AddContext,            // below the current context, else a top-level context
        AddProjectOrContext,   // beside the current project or context, or below its header
        AddSibling,            // beside the current row, as the model places it
        AddChild               // below the current row, as the model places it
    };

    // The new row's column-0 index; invalid when nothing was added (no place
    // for the command, or the database refused the row).
    static QModelIndex add(ProjectModel* model, const QModelIndex& current, Command command);

    // The parent a command adds below for the current row (sibling: whether
    // the model is asked for a sibling of current); false when it adds nothing.
    static bool placeFor(ProjectModel* model, const QModelIndex& current, Command command, QModelIndex* parent,
                         bool* sibling);
};

#endif // NULIBRARYINSERTION_H
