#ifndef LIBRARYBESIDE_H
#define LIBRARYBESIDE_H

#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class ProjectModel;

// The library as the user sees it beside a task pane or an editor under test:
// a project model on the same database that follows the change feed as the
// main window's does. Tests read the open-task counts its rows show.
class LibraryBeside
{
public:
    explicit LibraryBeside(QSqlDatabase db, int protectionLevel = 0);
    ~LibraryBeside();

    // The count the row of this uid shows; -1 when the library has no such row.
    int count(const QString& uid) const;
    // Every row's count by uid (projects, contexts, the Inbox), to show that nothing moved.
    QMap<QString, int> counts() const;

    ProjectModel* model() const { return m_model.get(); }

    // The count a library row shows, in a library the test did not make (the main window's).
    static int countIn(const ProjectModel* library, const QString& uid);

private:
    std::unique_ptr<ProjectModel> m_model;
};

#endif // LIBRARYBESIDE_H
