#ifndef STRAYPROJECTS_H
#define STRAYPROJECTS_H

#include <QString>
#include <QStringList>
#include <QVariantList>

// Project uids that name no project: a list id (Completed, the Trash, a review list, a
// library header) or the uid of a context. Earlier versions filed tasks dropped on such
// lists under the list's id; those tasks are shown, listed and counted under the Inbox.
class StrayProjects
{
public:
    // The fixed list ids that are no project (everything but the Inbox).
    static const QStringList& listIds();
    static bool isListId(const QString& uid);

    // The test that a task belongs to the Inbox, for the project column given: the
    // Inbox itself, a list id, or a context's uid. Its values are appended to values.
    static QString inboxClause(const QString& column, QVariantList* values);
};

#endif // STRAYPROJECTS_H
