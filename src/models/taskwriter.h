#ifndef TASKWRITER_H
#define TASKWRITER_H

#include "storage/kyseenrow.h"
#include "storage/kyundorecord.h"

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
// transaction. Each operation decides here what it may change and what Undo
// gets for it, so every command that completes a task or gives it a review
// date follows the same rule. The loaded tree is the model's business, not
// this class's: it follows the change feed.
class TaskWriter
{
public:
    // A task a change is aimed at, with what the user saw of it.
    struct Target
    {
        QString uid;
        KySeenRow::State seen = KySeenRow::Present;
    };
    // What a change did. ok false: refused (announced), nothing changed.
    // changed: the tasks whose rows it changed. undo: the steps Undo takes
    // back, in the order made; none for a task found as wanted already.
    struct Result
    {
        bool ok = false;
        QStringList changed;
        QList<KyUndoRecord> undo;
    };

    TaskWriter(const QSqlDatabase& db, TaskContextLinks& links, TaskAttachmentStore& attachments);

    // A project's defaults for new tasks: a single digit as text, "0" otherwise.
    QString defaultTaskPriorityForProjectUID(const QString& projectUID) const
    {
        return projectDefault(QStringLiteral("task_priority"), projectUID);
    }
    QString defaultTaskTypeForProjectUID(const QString& projectUID) const
    {
        return projectDefault(QStringLiteral("task_type"), projectUID);
    }
    QString defaultTaskSecurityLevelForProjectUID(const QString& projectUID) const
    {
        return projectDefault(QStringLiteral("protectionlevel"), projectUID);
    }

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
    // Completing: an open task is completed (now, or at a stored time); a
    // completed one, also one completed by another program meanwhile, keeps
    // its time and gets no record. Reopening: a completed task is opened, with
    // its earlier time in the record; an open one is left alone.
    Result complete(const Target& task);
    Result completeAt(const Target& task, const QString& completedAt);
    Result reopen(const Target& task);
    // Auto-Complete: the task and every open sub-task below it at any depth,
    // all or nothing; a sub-task in the Trash is left alone. shownBelow are the
    // sub-tasks the user sees as rows: checked as seen, and each completed one
    // gets a record; the others get none.
    Result completeWithSubtasks(const Target& task, const QList<Target>& shownBelow);
    // Review dates: every task gets the stored date text (null: none), all or
    // nothing, as one undo step that holds each date as stored before. A task
    // whose date is that already is left alone.
    Result reschedule(const QList<Target>& tasks, const QString& dateText);

    // An undeleted task is deleted (changed, when given, tells whether it was).
    bool markDeleted(const QString& uid, KySeenRow::State seen, bool* changed = nullptr);
    // A task in the Trash is restored; one out of it is left alone. It lands
    // where the user can reach it: when its project (or a project above it) is
    // in the Trash or gone, or its project uid names a list rather than a
    // project, it is filed in the Inbox as a top-level task; a parent task that
    // is deleted or gone lets go of it, and so does a completed one of an open
    // task. keepDeletionTime keeps deleted_dt (the trash bar's Restore Item)
    // instead of clearing it.
    Result restore(const Target& task, bool keepDeletionTime = false);

    bool hasOpenSubtasks(const QString& uid) const;
    bool hasUndeletedSubtasks(const QString& uid) const;
    // Every task below, at every depth, each followed by its own descendants.
    // One statement however deep the tree; a stored cycle ends the walk.
    QStringList descendants(const QString& uid) const;

    // A task that is gone fails. An empty parent makes a top-level task; a parent
    // that would close a cycle is refused, and so is one no longer as parentSeen
    // says. A task below that parent already is left alone (no step). step, when
    // given, receives the undo step of a change.
    bool setParent(const QString& parentUID, KySeenRow::State parentSeen, const QString& uid,
                   KySeenRow::State seen, KyUndoRecord* step = nullptr);

    // Where a move files a task: into a project or the Inbox, or into the Trash
    // or Completed, which are lists, not projects (the task keeps its project).
    struct Filing
    {
        QString listUID;
        bool clearParent = true;  // the task becomes a top-level task
        bool restore = false;     // into a project: the task comes out of the Trash and is open again
        bool withSubtasks = true; // every task below it goes along, each under its own parent
    };
    // Every move of a task into a list, whoever asks (a drop on the library or the
    // drop frame, the task model, the context model), all or nothing: one write
    // batch, one undo step holding what each task had before. A task found as the
    // move would leave it is left alone: no write, no change-log row, no place in
    // the step. The Trash marks what is not in it yet; Completed follows the one
    // completion rule (an open task is completed; below it an open one out of the
    // Trash; a time stored earlier stays); a project or the Inbox takes the tasks
    // below along whether in the Trash or not, and only the task itself is restored.
    Result moveToList(const Target& task, const Filing& filing);
    // A move made again (Redo): the tasks the step holds, by the same rules, each
    // as it was before the move; a completion gets the time the move gave it. The
    // step made holds what changed this time.
    Result moveAgain(const QString& listUID, const QList<KyUndoRecord::MovedTask>& tasks);

    // The following must change the task's row: a task that is gone fails.
    // One column of the task, named by the task column list.
    bool writeField(const QString& uid, KySeenRow::State seen, const QString& field, const QVariant& value);
    // One column of the task by its number (KyTaskColumns), by the rule of the
    // column: a completion time completes the task (or, a bare date or less,
    // reopens it) and a review date reschedules it, as the operations above do;
    // any other column is written as it is.
    Result writeColumn(const Target& task, int column, const QVariant& stored);

    QString lastErrorText() const { return m_lastErrorText; }

    // Whether the library shows projectUID as a project (the Inbox included);
    // ok is false when a statement failed.
    static bool isReachableProject(const KySqlRunner& runner, const QString& projectUID, bool* ok);

    // The stored text of a date-time (UTC); null for an invalid one.
    static QString storedDate(const QDateTime& when);

private:
    bool remember(bool ok, const KySqlRunner& runner);
    Result remember(Result result, const KySqlRunner& runner);
    // task_priority, task_type or protectionlevel of a project.
    QString projectDefault(const QString& column, const QString& projectUID) const;
    // One task completed at a stored time, if open; recordedAs is the record's
    // new value, none for an invalid one.
    bool completeOne(KySqlRunner& runner, const QString& condition, const Target& task, const QString& at,
                     const QVariant& recordedAs, Result* result);
    bool fileWhereReachable(KySqlRunner& runner, const QString& uid);
    // One task of a move, with what the move does to it beyond filing it.
    struct Filed
    {
        Target task;
        bool clearParent = false;
        bool restore = false;
        bool below = false;       // a sub-task that goes along
        QString completedAt;      // stored date text a completion gets
    };
    // withBranch: every task below the first goes along, listed inside the move.
    Result fileTasks(const QString& listUID, QList<Filed> tasks, bool withBranch);
    bool fileOne(KySqlRunner& runner, const QString& listUID, const Filed& one,
                 QList<KyUndoRecord::MovedTask>* moved, Result* result);
    QString insertEnding() const;

    QSqlDatabase m_db;
    TaskContextLinks& m_links;
    TaskAttachmentStore& m_attachments;
    QString m_lastErrorText;
};

#endif // TASKWRITER_H
