#ifndef KYTASKLISTMAILTEXT_H
#define KYTASKLISTMAILTEXT_H

#include <QModelIndex>
#include <QString>

#include <functional>

class QAbstractItemModel;

// The plain-text bodies of the list and task mails: a list as an outline in
// which each level of sub-tasks adds a dash, each body closed by its footer.
class KyTaskListMailText
{
public:
    // "- name" for a top-level task, "-- name" for its sub-task and so on (at most
    // 65 dashes), one line per task, the sub-tasks after their parent.
    static QString composeOutline(const QAbstractItemModel* model, const QModelIndex& index, int depth);
    // The text of one top-level task at a depth, with its sub-tasks.
    using TaskText = std::function<QString(const QModelIndex& index, int depth)>;
    // Every top-level task of the model with its sub-tasks (taskText of each, the
    // outline when none is given), then the list footer.
    static QString composeListBody(const QAbstractItemModel* model, const TaskText& taskText = {});
    // A task's note followed by the task footer.
    static QString composeTaskBody(const QString& note);

    static QString listFooter();
    static QString taskFooter();
};

#endif // KYTASKLISTMAILTEXT_H
