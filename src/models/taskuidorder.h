#ifndef TASKUIDORDER_H
#define TASKUIDORDER_H

#include <QStringList>

// The uids a statement looks up, each once and without empties: as they came, or in
// the order of the index they are looked up through.
class TaskUidOrder
{
public:
    static QStringList distinct(const QStringList& uids);
    static QStringList sorted(const QStringList& uids);
};

#endif
