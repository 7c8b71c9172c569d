#ifndef TASKROWROLES_H
#define TASKROWROLES_H

#include <Qt>

// What a task row paints beside its columns; every column of the row answers them.
class TaskRowRoles
{
public:
    enum RowRole {
        ContextTokensRole = Qt::UserRole + 1, // QList<QStringList>: context uid, role letter, name
        AttachmentCountRole,                  // int
        ProjectNameRole,                      // QString: the name of the task's project or list
        ShownProjectRole                      // QString: the project uid the row is listed under
                                              // (the Inbox for a uid that names no project)
    };
};

#endif // TASKROWROLES_H
