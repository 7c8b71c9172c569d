#ifndef KYLISTNAVIGATOR_H
#define KYLISTNAVIGATOR_H

#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QString>

class MainWindow;
class QAction;

// Turns a library row into the list the task pane shows, selects library rows for
// the Go commands and list identifiers, and hands the chosen task to the preview.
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

    void goToProject(const QString& uid);
    void goToInbox() { selectLibraryRow(0, 0); }
    void goToProjectDashboard() { selectLibraryRow(0, 1); }
    void goToReviewNextSteps() { selectLibraryRow(0, 2); }
    void goToReviewNextStepsToday();
    void goToReviewFlagged() { selectLibraryRow(0, 3); }
    void goToReviewEverything() { selectLibraryRow(0, 4); }
    void goToCompleted() { selectLibraryRow(3, 0); }
    void goToTrash() { selectLibraryRow(3, 1); }

    // The chosen task, shown in the attachment preview; the Edit menu follows.
    void showTask(const QModelIndex& row);
    void showTaskUID(const QString& uid);

private:
    // The child row of a header row becomes the library's current row and is shown.
    void selectLibraryRow(int header, int child, const QString& listUID = QString());

    MainWindow* m_window;
    QHash<QString, QAction*> m_actions;
};

#endif // KYLISTNAVIGATOR_H
