#ifndef TASKWRITER_H
#define TASKWRITER_H

#include "storage/kyseenrow.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class KySqlRunner;
class TaskAttachmentStore;
class TaskContextLinks;

// Writes task rows: new tasks and copies, completion, deletion, restore,
// moves, review dates and single fields. Every write commits together with
// its change-log row; a command that writes several rows does so in one
// transaction. The loaded tree is the model's business, not this class's.
class TaskWriter
{
public:
    TaskWriter(const QSqlDatabase& db, TaskContextLinks& links, TaskAttachmentStore& attachments);

    // A project's default for new tasks (task_priority, task_type or
    // protectionlevel): a single digit as text, "0" otherwise.
    QString projectDefault(const QString& column, const QString& projectUID) const;

    struct NewTask
    {
        QString projectUID;
        QString name;
        QString parentUID;   // empty: a top-level task (NULL)
        QString type;
        QString priority;
        QString level;
        QString link;        // stored in url and added as an attachment
        QString reviewDate;  // stored date text; empty leaves it NULL
        bool withUrl = true; // false: url stays NULL
    };
    // The row, its change-log row, its attachment and its project's default
    // contexts, all or nothing. The new uid, or empty text when refused.
    QString insert(const NewTask& task);
    // A copy of the template row under a new uid, with every context link of
    // the template. The copied values come back as stored, one per task column
    // (KyTaskColumns), the uid replaced and the progress, which is not copied, null.
    // Empty text when there is no such template or the database refused.
    QString copy(const QString& templateUID, QVariantList* copiedValues);

    // Every change of an existing task carries what the user saw of it (seen:
    // live, in the Trash, or only that it is there): a task that is no longer
    // so fails, as one that is gone does, and is announced.
    //
    // Conditional changes: an open task is completed, an undeleted one
    // deleted; a task already so is left alone and that is no failure.
    // changed, when given, tells whether the task's row changed.
    bool complete(const QString& uid, KySeenRow::State seen, bool* changed = nullptr);
    // Completed at a given time (stored date text): a completion made again keeps its time.
    bool completeAt(const QString& uid, const QString& completedAt, KySeenRow::State seen, bool* changed = nullptr);
    bool reopen(const QString& uid, KySeenRow::State seen);
    bool markDeleted(const QString& uid, KySeenRow::State seen, bool* changed = nullptr);
    // A restored task lands where the user can reach it: when its project (or a
    // project above it) is in the Trash or gone, or its project uid names a list
    // rather than a project, it is filed in the Inbox as a top-level task; a
    // parent task that is deleted or gone lets go of it. keepDeletionTime keeps
    // deleted_dt (the trash bar's Restore Item) instead of clearing it.
    bool restore(const QString& uid, KySeenRow::State seen, bool keepDeletionTime = false);

    bool hasOpenSubtasks(const QString& uid) const;
    bool hasUndeletedSubtasks(const QString& uid) const;
    // Every task below, at every depth, each followed by its own descendants.
    // One statement however deep the tree; a stored cycle ends the walk.
    QStringList descendants(const QString& uid) const;

    // The following must change the task's row: a task that is gone fails.
    // An empty parent makes a top-level task; a parent that would close a
    // cycle is refused, and so is one no longer as parentSeen says.
    bool setParent(const QString& parentUID, KySeenRow::State parentSeen, const QString& uid,
                   KySeenRow::State seen);
    // "GLOBAL DELETED" and "GLOBAL COMPLETED" are lists, not projects.
    bool moveToList(const QString& uid, KySeenRow::State seen, const QString& listUID);
    bool setReviewDate(const QDateTime& review, const QString& uid, KySeenRow::State seen);
    // One column of the task, named by the task column list.
    bool writeField(const QString& uid, KySeenRow::State seen, const QString& field, const QVariant& value);

    QString lastErrorText() const { return m_lastErrorText; }

    // Whether the library shows projectUID as a project (the Inbox included);
    // ok is false when a statement failed.
    static bool isReachableProject(const KySqlRunner& runner, const QString& projectUID, bool* ok);

private:
    bool remember(bool ok, const KySqlRunner& runner);
    bool fileWhereReachable(KySqlRunner& runner, const QString& uid);
    QString insertEnding() const;

    QSqlDatabase m_db;
    TaskContextLinks& m_links;
    TaskAttachmentStore& m_attachments;
    QString m_lastErrorText;
};

#endif // TASKWRITER_H
