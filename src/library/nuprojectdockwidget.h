#ifndef NUPROJECTDOCKWIDGET_H
#define NUPROJECTDOCKWIDGET_H

#include <QDropEvent>
#include <QModelIndex>
#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

class NuActionTreeWidget;
class NuLibraryDropHandler;
class NuProjectTreeWidget;
class ProjectModel;
class QDropEvent;
class UndoRedoObject;

// The library dock: the fixed entries, projects and contexts of the database.
// This version shows the library; creating, deleting and trash commands are
// not built yet.
class NuProjectDockWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NuProjectDockWidget(QSqlDatabase db, QWidget* parent = nullptr);
    ~NuProjectDockWidget() override;

    NuProjectTreeWidget* projectTreeWidget() const { return m_tree; }
    ProjectModel* projectModel() const { return m_model; }
    void setActionTreeWidget(NuActionTreeWidget* tree);
    NuActionTreeWidget* actionTreeWidget() const;

    QModelIndex currentIndex() const;
    QString currentIndexUID() const;

public slots:
    void dbConnectionDidChange();
    void projectListDidReload();
    void addCollection();
    void addContext();
    void addCollectionOrContext();
    void delSelectedProject();
    void emptyTrash();
    void moveAllCompletedToTrash();
    void addNewDropItem(QDropEvent* event);

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void selectionNeedsRefresh(QModelIndex index);

private:
    NuProjectTreeWidget* m_tree = nullptr;
    ProjectModel* m_model = nullptr;
    QPointer<NuActionTreeWidget> m_actionTree;
    NuLibraryDropHandler* m_dropHandler = nullptr;
};

#endif // NUPROJECTDOCKWIDGET_H
