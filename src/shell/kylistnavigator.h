#ifndef KYLISTNAVIGATOR_H
#define KYLISTNAVIGATOR_H

#include "storage/kylistids.h"

#include <QModelIndex>
#include <QObject>
#include <QString>

class KyDashboardMenu;
class KyMenuState;
class NuActionDockWidget;
class NuAttachmentsPreview;
class NuCollectionDetailsInspector;
class NuProjectDockWidget;

// Turns a library row into the list the task pane shows, selects the library row of
// a list identifier for the Go commands, and hands the chosen task to the preview.
class KyListNavigator : public QObject
{
    Q_OBJECT
public:
    // What a shown list and a chosen task reach.
    struct Parts
    {
        NuProjectDockWidget* library = nullptr;
        NuActionDockWidget* pane = nullptr;
        NuCollectionDetailsInspector* inspector = nullptr;
        NuAttachmentsPreview* preview = nullptr;
        // A newly shown list clears the type filters and takes the stored order.
        KyMenuState* menuState = nullptr;
        // The dashboard's tile entries act only while it shows.
        KyDashboardMenu* dashboardMenu = nullptr;
    };

    explicit KyListNavigator(const Parts& parts);

public slots:
    // The list of a library row; a non-empty listUID is loaded instead of the row's
    // own uid (the review date aliases open Review Next Steps at their segment).
    void showList(const QModelIndex& row, const QString& listUID);
    void showRow(const QModelIndex& row) { showList(row, QString()); }
    void reloadCurrentProjectSelection();

    // Selects the library row that shows a list id (a date alias opens its list's row
    // at the alias's date segment) and loads it; an id without a row changes nothing.
    void goToProject(const QString& uid);
    void goToInbox() { goToProject(KyListIds::Inbox); }
    void goToProjectDashboard() { goToProject(KyListIds::ProjectDashboard); }
    void goToReviewNextSteps() { goToProject(KyListIds::ReviewNextSteps); }
    void goToReviewNextStepsToday() { goToProject(KyListIds::ReviewToday); }
    void goToReviewFlagged() { goToProject(KyListIds::ReviewFlagged); }
    void goToReviewEverything() { goToProject(KyListIds::ReviewEverything); }
    void goToCompleted() { goToProject(KyListIds::Completed); }
    void goToTrash() { goToProject(KyListIds::Deleted); }

    // The chosen task, shown in the attachment preview; the Edit menu follows.
    void showTask(const QModelIndex& row);
    void showTaskUID(const QString& uid);

signals:
    // Another task is chosen (or none).
    void shownTaskChanged();

private:
    Parts m_parts;
};

#endif // KYLISTNAVIGATOR_H
