/*
 * Turns a library command and the current row into one stored row. placeFor chooses the parent and
 * whether the row goes beside the current one; add then counts that parent's rows, has the model
 * store the row and checks that the count grew by one.
 */
#include "library/nulibraryinsertion.h"

#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kylistids.h"

namespace {

// An invalid row reads as an empty string, so the comparisons with types and UIDs below fail
// without a check of their own.
QString cell(const QModelIndex& row, int column)
{
    return row.isValid() ? row.siblingAtColumn(column).data(Qt::DisplayRole).toString() : QString();
}

// The header row of the uid (PROJECTS, CONTEXTS), among the top-level rows.
QModelIndex header(const ProjectModel* model, QLatin1String uid)
{
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, QModelIndex());
        if (cell(index, ProjectItem::UidColumn) == uid)
            return index;
    }
    // As a parent, an invalid index stands for the top level.
    return QModelIndex();
}

} // namespace

bool NuLibraryInsertion::placeFor(ProjectModel* model, const QModelIndex& current, Command command,
                                  QModelIndex* parent, bool* sibling)
{
    const QModelIndex row = current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
    const QString type = cell(row, ProjectItem::TypeColumn);
    const QString uid = cell(row, ProjectItem::UidColumn);
    *sibling = false;
    switch (command) {
    case AddProject:
        *parent = (type == QLatin1String("P") || uid == KyListIds::Projects) ? row : header(model, KyListIds::Projects);
        return true;
    case AddContext:
        *parent = (type == QLatin1String("C") || uid == KyListIds::Contexts) ? row : header(model, KyListIds::Contexts);
        return true;
    case AddProjectOrContext:
        if (uid == KyListIds::Projects || uid == KyListIds::Contexts) {
            *parent = row;
            return true;
        }
        // With project A below PROJECTS current, the parent is PROJECTS and sibling is true, so
        // the new row lands beside A.
        if (type == QLatin1String("P") || type == QLatin1String("C")) {
            *parent = row.parent();
            *sibling = true;
            return true;
        }
        // No current row, or one of another type such as a fixed list, gives this command no
        // place.
        return false;
    case AddSibling:
        // Without a current row the model puts the row below PROJECTS.
        *parent = row.isValid() ? row.parent() : header(model, KyListIds::Projects);
        *sibling = row.isValid();
        return true;
    case AddChild:
        *parent = row.isValid() ? row : header(model, KyListIds::Projects);
        return true;
    }
    return false;
}

QModelIndex NuLibraryInsertion::add(ProjectModel* model, const QModelIndex& current, Command command)
{
    if (!model)
        return QModelIndex();
    QModelIndex parent;
    bool sibling = false;
    if (!placeFor(model, current, command, &parent, &sibling))
        return QModelIndex();
    const QModelIndex row = current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
    const QString name = QStringLiteral("untitled");
    const QString type = QStringLiteral("P");
    // Has to be read before the model is asked to store. With 3 rows here, success means 4
    // afterwards, and the new row is taken to be the last one, index 3.
    const int before = model->rowCount(parent);
    bool stored = false;
    if (sibling)
        stored = model->appendRowAsSibling(1, row, name, QString(), type);
    else if (!row.isValid() && (command == AddSibling || command == AddChild))
        stored = model->appendRowAsChild(1, QModelIndex(), name, QString(), type);
    else
        stored = model->appendRowAsChild(1, parent, name, QString(), type);
    // A refused row leaves the parent as it was: its last row is another one.
    if (!stored || model->rowCount(parent) != before + 1)
        return QModelIndex();
    // Relies on the model appending at the end of the parent.
    return model->index(before, 0, parent);
}
