#ifndef KYDESCENDANTWALK_H
#define KYDESCENDANTWALK_H

#include "kysqlrunner.h"

#include <QString>
#include <QStringList>

// The rows below one or more rows of a table that links each row to its
// parent through super_uid (projects, contexts, sub-tasks).
//
// One statement follows the links inside the database; its UNION keeps each
// row once, so a cycle stored by a sync partner ends the walk instead of
// looping, and no parent link is ever followed by recursion here. The rows
// come back breadth first (a parent before its children, siblings in uid
// order), each uid once; the starting rows are never part of the answer, not
// even when a cycle leads back to them. Deleted rows are walked like any other.
class KyDescendantWalk
{
public:
    // tableName must be a schema table with uid and super_uid columns.
    explicit KyDescendantWalk(const QString& tableName, const KySqlRunner& runner = KySqlRunner());

    bool isWalkable() const { return m_walkable; }

    // ok is false when the table cannot be walked or a statement failed; the
    // answer is then empty.
    QStringList descendants(const QString& rootUid, bool* ok = nullptr) const;
    QStringList descendants(const QStringList& rootUids, bool* ok = nullptr) const;

    // True when candidateUid lies below uid.
    bool isBelow(const QString& candidateUid, const QString& uid, bool* ok = nullptr) const;

    static bool isWalkable(const QString& tableName);

private:
    QString m_table;
    KySqlRunner m_runner;
    bool m_walkable;
};

#endif // KYDESCENDANTWALK_H
