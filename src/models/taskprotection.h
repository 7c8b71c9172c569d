#ifndef TASKPROTECTION_H
#define TASKPROTECTION_H

#include <QString>
#include <QVariantList>

// Who may see a task: its own protection level and the level of its project,
// with every project above that one, at or below the unlocked level. Lists,
// counts, search and the commands that act on a whole list share this test, so
// a number always matches the list it stands for.
class TaskProtection
{
public:
    // Unlocks every level.
    static constexpr int UniversalLevel = 99;

    // " and (...)" over the task columns written with the prefix ("" or "nu.").
    static QString clause(const QString& prefix, int level);
    // The values the clause binds, in order.
    static QVariantList values(int level);
};

#endif // TASKPROTECTION_H
