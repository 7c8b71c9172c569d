#ifndef TASKROWREADER_H
#define TASKROWREADER_H

#include "models/taskling.h"

#include <QList>
#include <QVariant>

class KySqlRows;

// Turns the row a task list statement stands on into a node's column values: the
// statement selects uid, name and type first, the node holds them in column order.
class TaskRowReader
{
public:
    // The 25 column values of the row the rows stand on: texts, null for NULL.
    static QList<QVariant> valuesFromRow(const KySqlRows& rows);
    // A new node (not yet appended) with the values of that row.
    // With shared, equal project and parent uids of the rows read one after another share a text.
    static Taskling* nodeFromRow(const KySqlRows& rows, Taskling* parent, Taskling::RowTexts* shared = nullptr);
};

#endif // TASKROWREADER_H
