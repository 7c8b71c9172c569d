#include "library/nulibrarydrophandler.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/payloadlookup.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "output/kyimportmanager.h"
#include "output/kyvcardreader.h"
#include "widgets/kyalert.h"
#include "storage/kylistids.h"
#include "storage/kyundorecord.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QTimer>

namespace {

void report(QDropEvent* event, Qt::DropAction action)
{
    event->setDropAction(action);
    event->accept();
}

void refuse(QDropEvent* event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

} // namespace

NuLibraryDropHandler::NuLibraryDropHandler(NuProjectTreeWidget* tree, QWidget* owner)
    : QObject(owner)
    , m_tree(tree)
    , m_owner(owner)
{
}

void NuLibraryDropHandler::setTaskTree(NuActionTreeWidget* tasks)
{
    m_tasks = tasks;
}

ProjectModel* NuLibraryDropHandler::libraryModel() const
{
    return qobject_cast<ProjectModel*>(m_tree->model());
}

ActionModel* NuLibraryDropHandler::taskModel() const
{
    return m_tasks ? qobject_cast<ActionModel*>(m_tasks->model()) : nullptr;
}

void NuLibraryDropHandler::drop(QDropEvent* event)
{
    const QMimeData* mime = event ? event->mimeData() : nullptr;
    if (!mime || !libraryModel())
        return;
    const QModelIndex row = m_tree->indexAt(event->position().toPoint());
    if (KyDragPayload::hasTask(mime)) {
        if (row.isValid())
            dropTask(event, row);
    } else if (KyDragPayload::hasProject(mime) || KyDragPayload::hasContext(mime)) {
        if (row.isValid())
            dropProjectOrContext(event, row, KyDragPayload::hasProject(mime));
    } else if (!KyDroppedLinks(mime).isEmpty()) {
        if (row.isValid())
            dropLinks(event, row);
    } else if (KyDragPayload::hasPlainText(mime)) {
        dropAddressCard(event, row);
    }
}

void NuLibraryDropHandler::dropTask(QDropEvent* event, const QModelIndex& row)
{
    ProjectModel* library = libraryModel();
    const QString taskUID = KyDragPayload::taskUID(event->mimeData());
    const QString target = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    // A payload that names no task (gone meanwhile) is refused without a word.
    if (!PayloadLookup().isTask(taskUID)) {
        refuse(event);
        return;
    }

    // A task dragged out of the Completed or the Trash list comes back to life in its new
    // project. The list it came from is the one its task tree shows; the library's current
    // row may have moved meanwhile (a press there makes its row current without showing it).
    auto* from = qobject_cast<NuActionTreeWidget*>(event->source());
    if (!from)
        from = m_tasks;
    const QString shown = from ? from->currentProjectUID() : QString();
    const TaskListKind::Archive archive = TaskListKind::of(shown).archive;
    const bool restore = archive != TaskListKind::NotArchived;
    // What that list showed of the task: a row of the Trash, or a live one.
    const KySeenRow::State seen = archive == TaskListKind::TrashedTasks ? KySeenRow::InTrash : KySeenRow::Live;

    // The task and the tasks below it (which keep their parents, so the whole branch
    // moves as it is): one move, all or nothing, and one undo step.
    const TaskWriter::Result done = library->moveTask({ taskUID, seen }, { target, true, restore, true });
    if (!done.ok) {
        event->ignore();
        return;
    }
    report(event, Qt::MoveAction);
    for (const KyUndoRecord& step : done.undo)
        emit undoableActionTriggered(new UndoRedoObject(step, m_owner));
    // Rows below the dragged one changed: the list shown is read again.
    if (done.changed.size() > done.changed.count(taskUID))
        emit selectionNeedsRefresh(m_tree->currentIndex());
}

void NuLibraryDropHandler::dropProjectOrContext(QDropEvent* event, const QModelIndex& row, bool project)
{
    ProjectModel* library = libraryModel();
    const QMimeData* mime = event->mimeData();
    const QString dragged = project ? KyDragPayload::projectUID(mime) : KyDragPayload::contextUID(mime);
    const QString target = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    // The model reloads its rows on success; row is not used after this.
    const bool moved = project ? library->moveNuProjectToNuProject(row, mime->text(), dragged, target)
                               : library->moveNuContextToNuContext(row, mime->text(), dragged, target);
    if (!moved) {
        refuse(event);
        return;
    }
    report(event, Qt::MoveAction);
    emit rowsMoved();
}

void NuLibraryDropHandler::dropLinks(QDropEvent* event, const QModelIndex& row)
{
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    const QModelIndex current = m_tree->currentIndex();
    const bool shown = current.isValid() && current.parent() == row.parent() && current.row() == row.row();
    const bool context = type == QLatin1String("C");
    ActionModel* tasks = taskModel();
    const bool fileable = type == QLatin1String("F") && TaskListKind::of(uid).filesTasks;
    if (!tasks || !(type == QLatin1String("P") || context || fileable)) {
        refuse(event);
        return;
    }
    const QString project = context ? QString(KyListIds::Inbox) : uid;
    const KyDroppedLinks dropped(event->mimeData());
    for (const KyDroppedLinks::Link& link : dropped.links()) {
        for (const QString& piece : link.pieces) {
            const QString made =
                tasks->appendRowAsSibling(1, QModelIndex(), -1, link.title, piece, QString(), project, shown);
            if (made.isEmpty())
                continue;
            if (context)
                tasks->addContextToUID(uid, made, QString());
            if (shown) {
                m_tasks->setCurrentIndex(tasks->index(tasks->rowCount(QModelIndex()) - 1, 0, QModelIndex()));
                m_tasks->viewport()->update();
            }
        }
        m_tree->update(row);
    }
    report(event, Qt::CopyAction);
}

void NuLibraryDropHandler::dropAddressCard(QDropEvent* event, const QModelIndex& row)
{
    const QString card = KyDragPayload::plainText(event->mimeData());
    if (!KyDragPayload::isAddressCard(card) || !row.isValid())
        return;
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    const QString parent = type == QLatin1String("C") && uid.length() > 5 ? uid : QString();
    KyImportManager importer;
    const bool stored = importer.addVCFDropAtContextUID(card, parent);
    report(event, Qt::CopyAction);
    libraryModel()->reloadContexts();
    // A refused write is announced by the database layer; a card without
    // anything to read would otherwise vanish without a word. Asked after the
    // drop has ended, so the drag source is not kept waiting.
    if (!stored && KyVCardReader::readCards(card).isEmpty()) {
        const QString why = importer.errorText();
        QTimer::singleShot(0, m_owner, [owner = m_owner, why] {
            KyAlert::show(owner, tr("The address card was not imported"), why, tr("Close"));
        });
    }
}
