/*
 * Reads the uid of the view's current row and has the model restore that task.
 */
#include "tasklist/trashrestore.h"

#include "models/actionmodel.h"

#include <QAbstractItemView>

QString TrashRestore::restoreCurrentTask(QAbstractItemView* view, ActionModel* model)
{
    if (!view || !model)
        return QString();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || current.model() != model)
        return QString();
    // Read before the restore, which may remove the row.
    const QString uid = current.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString();
    model->restoreFromTrash(uid);
    return uid;
}
