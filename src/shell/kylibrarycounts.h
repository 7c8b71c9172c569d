#ifndef KYLIBRARYCOUNTS_H
#define KYLIBRARYCOUNTS_H

#include <QObject>
#include <QString>
#include <QStringList>

class MainWindow;

// Keeps the open-task counts of the library's rows current after tasks change:
// the rows a changed task touches (the shown list, its project, its contexts).
class KyLibraryCounts : public QObject
{
    Q_OBJECT
public:
    explicit KyLibraryCounts(MainWindow* window);

    // Recounts the library rows of these uids; uids the library does not show are skipped.
    void recountRows(const QStringList& uids);

public slots:
    // The shown list's row, the task's project and its plainly linked contexts, then the badge.
    void itemCountInCurrentListChanged(const QString& updatedTasklingUID);
    void itemCountForContextUIDChanged(const QString& contextUID);
    void recountItemsForAllContexts();
    // The context branch read again from the database.
    void reloadContexts();

private:
    MainWindow* m_window;
};

#endif // KYLIBRARYCOUNTS_H
