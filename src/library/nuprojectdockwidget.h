#ifndef NUPROJECTDOCKWIDGET_H
#define NUPROJECTDOCKWIDGET_H

#include <QModelIndex>
#include <QSize>
#include <QSqlDatabase>
#include <QWidget>

class NuActionTreeWidget;
class NuLibraryDropHandler;
class NuLibraryRenameWatcher;
class NuProjectTreeWidget;
class ProjectModel;
class QDropEvent;
class UndoRedoObject;

// The library dock: the library tree over the project model. It adds projects
// and contexts and opens their names for typing, renames, deletes, runs the
// trash commands, re-expands the tree after every reload and replaces its
// model when the database connection changes.
class NuProjectDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuProjectDockWidget(QSqlDatabase db, QWidget* parent = nullptr);
    ~NuProjectDockWidget() override;

    NuProjectTreeWidget* projectTreeWidget() const { return m_tree; }
    ProjectModel* projectModel() const { return m_model; }
    // Reports renamed projects and contexts of whichever model the dock shows.
    NuLibraryRenameWatcher* renameWatcher() const { return m_renameWatcher; }
    // The task list beside the library, which drops on the library read and fill.
    void setActionTreeWidget(NuActionTreeWidget* tree);

    QModelIndex currentIndex() const;
    QString currentIndexUID() const;
    // Whether the status bar's add and delete buttons can act on the current row.
    bool canAddAtCurrent() const;
    bool canDeleteCurrent() const;

    QSize minimumSizeHint() const override;

public slots:
    void dbConnectionDidChange();
    void projectListDidReload();
    void editCurrentItem();
    void addCollectionOrContext();
    void addCollection();
    void addContext();
    void addNewProject();
    void addNewDropItem(QDropEvent* event);
    void addNewSubproject();
    void delSelectedProject();
    void emptyTrash();
    void moveAllCompletedToTrash();

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void selectionNeedsRefresh(QModelIndex index);

private:
    // Makes a new row current, shows its list and opens its name for typing.
    void selectAndEdit(const QModelIndex& row);
    // Opens the parents of a new row and scrolls it into view, leaving the current row.
    void reveal(const QModelIndex& row);
    // The Trash or Completed list is shown again when it is the current row.
    void refreshIfCurrent(const QString& uid);

    NuProjectTreeWidget* m_tree = nullptr;
    ProjectModel* m_model = nullptr;
    NuLibraryDropHandler* m_dropHandler = nullptr;
    NuLibraryRenameWatcher* m_renameWatcher = nullptr;
};

#endif // NUPROJECTDOCKWIDGET_H
