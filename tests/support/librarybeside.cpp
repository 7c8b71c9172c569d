/*
 * Builds a project model of its own and reads counts back through the model's cells, as a view
 * would. Single lookups go by uid through the model's index, while counts() walks the whole tree
 * from the invisible root.
 */
#include "librarybeside.h"

#include "models/projectitem.h"
#include "models/projectmodel.h"

namespace {
void collect(const ProjectModel& model, const QModelIndex& parent, QMap<QString, int>& counts)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // Header and list rows that count nothing read -1.
        const int count = index.siblingAtColumn(ProjectItem::CountColumn).data().toInt();
        // Rows are keyed by uid, so if one uid occurs twice the later row's count stays.
        if (count >= 0)
            counts.insert(index.siblingAtColumn(ProjectItem::UidColumn).data().toString(), count);
        collect(model, index, counts);
    }
}
} // namespace

LibraryBeside::LibraryBeside(QSqlDatabase db, int protectionLevel)
    : m_model(std::make_unique<ProjectModel>(db, QString(), QString(), protectionLevel))
{
}

// Defined here because unique_ptr needs the complete ProjectModel to delete it, and the header
// just declares that class.
LibraryBeside::~LibraryBeside() = default;

int LibraryBeside::count(const QString& uid) const
{
    return countIn(m_model.get(), uid);
}

QMap<QString, int> LibraryBeside::counts() const
{
    QMap<QString, int> counts;
    collect(*m_model, QModelIndex(), counts);
    return counts;
}

int LibraryBeside::countIn(const ProjectModel* library, const QString& uid)
{
    const QModelIndex row = library->indexForUID(uid);
    return row.isValid() ? row.siblingAtColumn(ProjectItem::CountColumn).data().toInt() : -1;
}
