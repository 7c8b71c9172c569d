/*
 * Turns a mouse move over the library tree into a drag and draws the picture that follows the
 * pointer. mouseMoved() checks the button, the distance, the row and the payload in turn, and
 * makes a drag only when all of them hold. Texts, picture and row rectangle are read before the
 * drag runs, because a drop may reload the model meanwhile.
 */
#include "library/nulibrarydragsource.h"

#include "models/projectitem.h"
#include "widgets/kydragexec.h"
#include "widgets/kydragpayload.h"

#include <QApplication>
#include <QDrag>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

bool NuLibraryDragSource::mouseMoved(QTreeView* tree, QMouseEvent* event, const QPoint& pressedAt)
{
    // A move event has no button of its own, so the held buttons are asked.
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint position = event->position().toPoint();
    // Horizontal and vertical distance are added: with a start distance of 10, a move by (4, 5)
    // counts 9 and does not start a drag, (5, 5) does.
    if ((position - pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    // The row pressed: by the time the pointer has moved far enough it may be over another.
    const QModelIndex row = tree->indexAt(pressedAt);
    if (!row.isValid())
        return false;
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    const QString name = row.siblingAtColumn(ProjectItem::NameColumn).data().toString();
    const QString uid = row.siblingAtColumn(ProjectItem::UidColumn).data().toString();
    QMimeData* payload = KyDragPayload::forLibraryRow(type, uid, name);
    if (!payload)
        return false;
    auto* drag = new QDrag(tree);
    // The drag owns the payload from here on.
    drag->setMimeData(payload);
    drag->setPixmap(composeDragIconForIndex(row, tree->width()));
    const QRect rect = tree->visualRect(row);
    // Places the picture over its row, 4 pixels in: with the row at (20, 40) and the pointer at
    // (60, 50) the hot spot is (36, 10), so the picture begins at (24, 40).
    drag->setHotSpot(QPoint(position.x() - rect.left() - 4, position.y() - rect.top()));
    KyDragExec::exec(drag, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    return true;
}

QPixmap NuLibraryDragSource::composeDragIconForIndex(const QModelIndex& index, int width)
{
    // A pixmap of width 0 is null and cannot be painted on, hence at least 1.
    QPixmap picture(qMax(1, width), 22);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.setOpacity(0.5);
    const int runStatus = index.siblingAtColumn(ProjectItem::RunstatusColumn).data().toInt();
    const QModelIndex first = index.siblingAtColumn(ProjectItem::NameColumn);
    const QVariant decoration = first.data(Qt::DecorationRole);
    // The model gives an icon; anything else is read as a picture, or drawn as nothing.
    const QPixmap icon = decoration.userType() == QMetaType::QIcon ? decoration.value<QIcon>().pixmap(22, 22)
                                                                   : decoration.value<QPixmap>();
    if (!icon.isNull())
        painter.drawPixmap(0, 0, icon);
    QFont font(QStringLiteral("Helvetica"), 12);
    font.setWeight(QFont::Light);
    font.setItalic(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Both corners are inside the rectangle: a width of 200 gives the name 174 by 20 pixels.
    painter.drawText(QRect(QPoint(26, 2), QPoint(picture.width() - 1, 21)), Qt::AlignLeft | Qt::AlignVCenter,
                     first.data().toString());
    // Other values, also the 0 a missing status reads as, get no badge. It covers x 14 to 23,
    // overlapping the icon's lower right and ending before the name at 26.
    const char* badge = nullptr;
    if (runStatus == 1)
        badge = ":icons2/RunStatusPause10px.png";
    else if (runStatus == 2)
        badge = ":icons2/RunStatusStop10px.png";
    else if (runStatus == 3)
        badge = ":icons2/RunStatusCompleted10px.png";
    if (badge)
        painter.drawPixmap(QRect(14, 11, 10, 10), QPixmap(QLatin1String(badge)));
    painter.end();
    return picture;
}
