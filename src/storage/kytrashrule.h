#ifndef KYTRASHRULE_H
#define KYTRASHRULE_H

#include <QString>
#include <QVariant>

// Whether a task is in the Trash, read from its deleted_flag. This program writes NULL,
// 0 and 1, but other programs and sync partners write values of their own: empty text
// is live like NULL and 0, any other value puts the task in the Trash. Lists, counts,
// the Trash and the writes all follow this one rule, so every task is reachable in
// exactly one of the live lists or the Trash; the stored value is kept as it is.
class KyTrashRule
{
public:
    // For a value read from the column (a row's text form included).
    static bool isTrashed(const QVariant& deletedFlag);

    // The statement test that the row is live, for a column name such as
    // "deleted_flag" or "nu.deleted_flag". With indexFree the flag's index takes no part
    // in the plan: nearly every task is live, and SQLite without statistics would gather
    // them through it.
    static QString liveTest(const QString& column, bool indexFree = false);
    // The statement test that the row is in the Trash: exactly the rows liveTest leaves
    // out. Written so that PostgreSQL can find them through the flag's index.
    static QString trashedTest(const QString& column);
};

#endif // KYTRASHRULE_H
