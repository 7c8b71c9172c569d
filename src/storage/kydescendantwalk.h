#ifndef KYDESCENDANTWALK_H
#define KYDESCENDANTWALK_H

#include "kysqlrunner.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The rows below one or more rows of a table that links each row to its
// parent through super_uid (projects, contexts, sub-tasks).
//
// One statement follows the links inside the database; its UNION keeps each
// row once, so a cycle stored by a sync partner ends the walk instead of
// looping, and no parent link is ever followed by recursion here. Each uid
// comes back once, after its parent; the starting rows are never part of the
// answer, not even when a cycle leads back to them. Deleted rows are walked like any other.
// The rows come depth first: each row followed by everything below it,
// siblings in uid order.
class KyDescendantWalk
{
public:
    // tableName must be a schema table with a uid column and the parent column
    // (super_uid unless another of its columns names the parent by uid).
    explicit KyDescendantWalk(const QString& tableName, const KySqlRunner& runner = KySqlRunner(),
                              const QString& parentColumn = QStringLiteral("super_uid"));

    bool isWalkable() const { return m_walkable; }

    // ok is false when the table cannot be walked or a statement failed; the
    // answer is then empty.
    QStringList descendants(const QString& rootUid, bool* ok = nullptr) const;
    QStringList descendants(const QStringList& rootUids, bool* ok = nullptr) const;

    // The same rows depth first: each row followed at once by the rows below it,
    // siblings in the order they were stored.
    QStringList descendantsDepthFirst(const QString& rootUid, bool* ok = nullptr) const;

    // True when candidateUid lies below uid.
    bool isBelow(const QString& candidateUid, const QString& uid, bool* ok = nullptr) const;

    static bool isWalkable(const QString& tableName,
                           const QString& parentColumn = QStringLiteral("super_uid"));

private:
    // parent uid -> child uids of every row below the roots; false when a statement failed.
    bool gatherLinks(const QStringList& roots, QHash<QString, QStringList>* children) const;

    QString m_table;
    QString m_parentColumn;
    KySqlRunner m_runner;
    bool m_walkable;
};

#endif // KYDESCENDANTWALK_H
