#ifndef NUTASKDROPHANDLER_H
#define NUTASKDROPHANDLER_H

#include <QDateTime>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>

#include "storage/kyreviewdatebarsetting.h"

class QDropEvent;
class QUrl;
class QWidget;
class UndoRedoObject;
struct ShownTaskList;

// Carries out what is dropped on the task pane: a context assigned to the task
// under the pointer, a task copied or put below another one, links turned into
// attachments or new tasks, text into a new task, a task rescheduled on a date
// segment, and the links the drop frame files into a project. The outcome goes
// back to the drag source as the event's drop action.
class NuTaskDropHandler : public QObject
{
    Q_OBJECT
public:
    // pane: where refused links are told, and what is repainted after a drop.
    NuTaskDropHandler(const ShownTaskList& shown, QWidget* pane);

    void dropOnTree(QDropEvent* event);
    void dropOnDateSegment(QDropEvent* event, int segment);
    void dropLinksOnProject(QDropEvent* event, const QString& projectUID, const QString& nextReview,
                            const QString& contextUID);
    void addLink(const QUrl& url, const QString& title);

    // The review date of a link dropped on empty space of Review Next Steps, by
    // the selected segment of the date bar; null for none.
    static QDateTime linkReviewDate(KyReviewDateBarSetting::Layout layout, int segment, const QDateTime& now);

signals:
    void itemSelectionChanged(QModelIndex index);
    void deactivateFirstRun();
    // A drop changed tasks in a way Undo takes back (a new review date).
    void undoableActionTriggered(UndoRedoObject* undoObject);
    // A task dropped on a date segment got its new review date: the list and the date
    // bar are to be shown anew (before the step is offered to Undo).
    void reviewDateChanged();

private:
    void dropContext(QDropEvent* event);
    void dropTask(QDropEvent* event);
    void dropLinksOnRow(QDropEvent* event, const QModelIndex& row);
    void dropLinksOnList(QDropEvent* event);
    void dropText(QDropEvent* event);
    // A new task made by a drop or a handed-over link, filed as Add Task files one: in
    // the shown project, else in the Inbox, flagged on Review Flagged, linked to the
    // context of a context list. All its writes or none; the uid, empty when refused.
    // The row joins the shown list unless that list is Completed or the Trash.
    QString addTaskToShownList(const QModelIndex& sibling, int taskType, const QString& name, const QString& link,
                               const QString& reviewDate);
    // Links that could not become attachments are named to the user once the drop is over.
    void tellRefusedLinks(const QStringList& reasons);

    const ShownTaskList& m_shown;
    QWidget* m_pane;
};

#endif // NUTASKDROPHANDLER_H
