/*
 * Keeps a table from UID to the last name seen and compares it with the model whenever cells
 * change. setModel moves the connections to a new model and fills the table; resets, layout
 * changes and insertions refill it silently. Only checkRows reports a rename, and only for a UID
 * the table already holds.
 */
#include "library/nulibraryrenamewatcher.h"

#include "models/projectitem.h"

#include <QAbstractItemModel>
#include <QLatin1String>

namespace {
bool isProjectOrContext(const QModelIndex& row)
{
    const QString type = row.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    return type == QLatin1String("P") || type == QLatin1String("C");
}
} // namespace

NuLibraryRenameWatcher::NuLibraryRenameWatcher(QObject* parent)
    : QObject(parent)
{
}

void NuLibraryRenameWatcher::setModel(QAbstractItemModel* model)
{
    // A replaced model may live on for a while; still connected, its signals would go on reaching
    // a table that now belongs to the new model.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_model = model;
    if (model) {
        m_connections << connect(model, &QAbstractItemModel::dataChanged, this,
                                 &NuLibraryRenameWatcher::checkRows);
        // Rows the model builds anew are taken as they come, without a report.
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, &NuLibraryRenameWatcher::rememberAll);
        m_connections << connect(model, &QAbstractItemModel::layoutChanged, this,
                                 &NuLibraryRenameWatcher::rememberAll);
        m_connections << connect(model, &QAbstractItemModel::rowsInserted, this,
                                 &NuLibraryRenameWatcher::rememberAll);
    }
    // Names must be known before the first change, since a rename of an unknown UID is recorded
    // but not reported.
    rememberAll();
}

void NuLibraryRenameWatcher::rememberAll()
{
    m_names.clear();
    if (m_model)
        remember(QModelIndex());
}

void NuLibraryRenameWatcher::remember(const QModelIndex& parent)
{
    // With a stack of its own rather than recursion: the stored tree can be any depth.
    QList<QModelIndex> pending { parent };
    while (!pending.isEmpty()) {
        const QModelIndex below = pending.takeLast();
        for (int row = m_model->rowCount(below) - 1; row >= 0; --row) {
            const QModelIndex index = m_model->index(row, ProjectItem::NameColumn, below);
            if (isProjectOrContext(index))
                m_names.insert(index.siblingAtColumn(ProjectItem::UidColumn).data().toString(), index.data().toString());
            // Rows of other types are descended into as well, because projects and contexts can
            // lie below their header rows.
            pending.append(index);
        }
    }
}

void NuLibraryRenameWatcher::checkRows(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // A range that starts right of the name column cannot contain a name.
    if (!topLeft.isValid() || topLeft.column() > ProjectItem::NameColumn)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = topLeft.siblingAtRow(row).siblingAtColumn(ProjectItem::NameColumn);
        if (!index.isValid() || !isProjectOrContext(index))
            continue;
        const QString uid = index.siblingAtColumn(ProjectItem::UidColumn).data().toString();
        const QString name = index.data().toString();
        const bool known = m_names.contains(uid);
        if (known && m_names.value(uid) == name)
            continue;
        // Stored before the signal, so a receiver that causes another change of this row finds the
        // new name here and sets off no second report.
        m_names.insert(uid, name);
        if (known)
            emit libraryItemRenamed(uid, name);
    }
}
