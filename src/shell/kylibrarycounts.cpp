#include "shell/kylibrarycounts.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "models/strayprojects.h"
#include "shell/kybadgecounter.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"

KyLibraryCounts::KyLibraryCounts(MainWindow* window)
    : m_window(window)
{
}

void KyLibraryCounts::recountRows(const QStringList& uids)
{
    ProjectModel* library = m_window->libraryModel();
    if (!library)
        return;
    for (const QString& uid : uids) {
        const QModelIndex row = library->indexForUID(uid);
        if (row.isValid())
            library->updateCountForIndex(row);
    }
}

void KyLibraryCounts::itemCountInCurrentListChanged(const QString& updatedTasklingUID)
{
    ProjectModel* library = m_window->libraryModel();
    NuActionDockWidget* pane = m_window->actionDock();
    const QModelIndex current = m_window->projectDock()->currentIndex();
    QString currentUID;
    if (library && current.isValid() && current.row() >= 0 && current.column() >= 0) {
        currentUID = current.siblingAtColumn(ProjectItem::UidColumn).data().toString();
        const QString type = current.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
        if (type == QLatin1String("P"))
            library->updateCountForIndex(current);
        else if (type == QLatin1String("F") && currentUID == KyListIds::Inbox)
            library->updateCountForIndex(current);
        else if (type == QLatin1String("R"))
            pane->dayBreakUpdate(false);
    }
    if (!updatedTasklingUID.isEmpty() && library) {
        if (ActionModel* model = pane->actionModel()) {
            QString project = model->getProjectUIDForActionUID(updatedTasklingUID);
            // A task filed under a list's id or a context's uid counts for the Inbox.
            const QModelIndex projectRow = library->indexForUID(project);
            if (StrayProjects::isListId(project)
                || (projectRow.isValid()
                    && projectRow.siblingAtColumn(ProjectItem::TypeColumn).data().toString() == QLatin1String("C")))
                project = QString(KyListIds::Inbox);
            // The shown project's row was counted above.
            if (!project.isEmpty() && project != currentUID)
                recountRows({ project });
            recountRows(model->getContextUIDListForActionUID(updatedTasklingUID, QString()));
        }
    }
    m_window->badgeCounter()->updateAppBadge();
}

void KyLibraryCounts::itemCountForContextUIDChanged(const QString& contextUID)
{
    recountRows({ contextUID });
}

void KyLibraryCounts::recountItemsForAllContexts()
{
    if (ProjectModel* library = m_window->libraryModel())
        library->recountItemsForAllContexts();
}

void KyLibraryCounts::reloadContexts()
{
    if (ProjectModel* library = m_window->libraryModel())
        library->reloadContexts();
}
