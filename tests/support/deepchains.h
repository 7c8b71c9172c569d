#ifndef DEEPCHAINS_H
#define DEEPCHAINS_H

#include <QSqlDatabase>
#include <QString>

// Fixture rows nested far deeper than anyone builds by hand, as sync or import
// may bring them: a chain of projects, one of contexts and one of sub-tasks,
// each row the parent of the next, and the project "chain-project" that holds
// the sub-task chain. One transaction and one prepared statement per table, so
// that a hundred thousand levels take seconds.
class DeepChains
{
public:
    static QString projectUid(int level);   // level 0 is the top of the chain
    static QString contextUid(int level);
    static QString taskUid(int level);
    static QString chainProjectUid();

    // Inserts the three chains of depth rows each into db (schema in place).
    static bool insert(QSqlDatabase db, int depth, QString* error);
};

#endif // DEEPCHAINS_H
