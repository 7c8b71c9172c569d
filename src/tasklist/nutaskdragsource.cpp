/*
 * Starts a drag of the row that was pressed and tidies the list when the drag ends as a move. An
 * event filter on the tree's viewport notes where the last press happened, and mouseMoved measures
 * the pointer's travel from there, builds the payload and picture, and runs the drag. The drop
 * target's answer decides the rest: only a move leads to followMove, which brings the list the
 * tree still shows into line with the task's new place.
 */
#include "tasklist/nutaskdragsource.h"

#include "models/actionmodel.h"
#include "models/tasklistkind.h"
#include "tasklist/nutasktreeview.h"
#include "widgets/kydragexec.h"
#include "widgets/kydragpayload.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>

NuTaskDragSource::NuTaskDragSource(NuTaskTreeView* tree)
    : QObject(tree)
    , m_tree(tree)
{
    // Mouse events reach the viewport, so the noted position is in the coordinates indexAt
    // expects.
    tree->viewport()->installEventFilter(this);
}

bool NuTaskDragSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        m_mouseDownPos = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    default:
        break;
    }
    // The base class returns false, so the tree still gets the press for its own selection and
    // editing.
    return QObject::eventFilter(watched, event);
}

bool NuTaskDragSource::mouseMoved(QMouseEvent* event, bool editing)
{
    if (!m_tree->dragEnabled()) {
        event->ignore();
        return true;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    if (editing) {
        event->ignore();
        return true;
    }
    const QPoint position = event->position().toPoint();
    // The row pressed: by the time the pointer has moved far enough it may be over another.
    const QModelIndex row = m_tree->indexAt(m_mouseDownPos);
    // With a start distance of 10, a travel of 6 right and 3 down counts as 9 and starts nothing;
    // 6 and 4 make 10 and start the drag.
    if ((position - m_mouseDownPos).manhattanLength() < QApplication::startDragDistance() || !row.isValid())
        return false;

    const QString uid = row.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    const QString name = row.siblingAtColumn(KyTaskColumns::ColName).data().toString();
    // Read before the drag, since the drop may file the task elsewhere; followMove needs the
    // project it came from.
    const QString projectUID = row.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString();
    auto* drag = new QDrag(m_tree);
    drag->setMimeData(KyDragPayload::forTask(uid, projectUID, name));
    drag->setPixmap(composeDragIconForIndex(row, m_tree->width()));
    drag->setHotSpot(QPoint(80, 10));

    const QPersistentModelIndex dragged(row.siblingAtColumn(0));
    const QPointer<QAbstractItemModel> model(m_tree->model());
    const QPointer<NuTaskDragSource> self(this);
    const Qt::DropAction result =
        KyDragExec::exec(drag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    // The tree, and this with it, may be gone once the drag returns.
    if (!self)
        return true;
    // A task re-parented within the list comes back as a link from NuTaskDropHandler, so its row
    // is left alone here.
    if (result != Qt::MoveAction)
        return false;
    // A list rebuilt meanwhile already shows where the task went.
    if (model && m_tree->model() == model && dragged.isValid())
        followMove(dragged, projectUID);
    m_tree->deselectCurrentIndex();
    emit clicked(QModelIndex());
    event->accept();
    return true;
}

void NuTaskDragSource::followMove(const QModelIndex& dragged, const QString& projectUID)
{
    auto* tasks = qobject_cast<ActionModel*>(m_tree->model());
    if (!tasks)
        return;
    const QString list = m_tree->currentProjectUID();
    const QString uid = dragged.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
    // A list spanning projects keeps the task wherever it is filed, so only the row's project name
    // is read again.
    if (TaskListKind::of(list).spansProjects) {
        tasks->reloadProjectNameForIndexFromDatabase(dragged);
    } else if (list == projectUID) {
        tasks->followTaskMovedAway(uid);
        m_tree->expandParentRows();
    } else if (tasks->holdsTask(uid)) {
        // Still in this list (a context's task filed into another project): the row
        // stays and shows where the task went.
        tasks->refreshTask(uid);
    } else {
        tasks->removeRowFromView(dragged.row(), dragged.parent());
    }
}

QPixmap NuTaskDragSource::composeDragIconForIndex(const QModelIndex& index, int width)
{
    // At least one pixel wide, because a painter cannot open on a null pixmap.
    QPixmap picture(qMax(1, width), 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.5);
    const bool completed = !index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty();
    painter.drawPixmap(1, 1, QPixmap(completed ? QStringLiteral(":icons2/ActionCheckboxOn.png")
                                               : QStringLiteral(":icons2/ActionCheckboxOff.png")));
    QFont font(QStringLiteral("Helvetica"), 12);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(26, 2), QPoint(picture.width() - 1, 21)), Qt::AlignLeft | Qt::AlignVCenter,
                     index.siblingAtColumn(KyTaskColumns::ColName).data().toString());
    // Painting has to end before the pixmap is handed out.
    painter.end();
    return picture;
}
