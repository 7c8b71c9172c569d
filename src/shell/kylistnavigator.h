#ifndef KYLISTNAVIGATOR_H
#define KYLISTNAVIGATOR_H

#include "storage/kylistids.h"

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>

class MainWindow;
class QAction;

// Turns a library row into the list the task pane shows, selects the library row of
// a list identifier for the Go commands, and hands the chosen task to the preview.
class KyListNavigator : public QObject
{
    Q_OBJECT
public:
    explicit KyListNavigator(MainWindow* window);

    // The actions of its commands, by name.
    const QHash<QString, QAction*>& actions() const { return m_actions; }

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

private:
    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
};

#endif // KYLISTNAVIGATOR_H
