#ifndef KYLIBRARYCOUNTS_H
#define KYLIBRARYCOUNTS_H

#include <QObject>

class NuProjectDockWidget;

// Keeps the library's context branch in step with contexts made in the task
// list's row editor. The counts of the library's rows follow every committed
// write through the change feed, in the library's model itself.
class KyLibraryCounts : public QObject
{
    Q_OBJECT
public:
    explicit KyLibraryCounts(NuProjectDockWidget* library);

public slots:
    // The context branch read again from the database.
    void reloadContexts();

private:
    NuProjectDockWidget* m_library;
};

#endif // KYLIBRARYCOUNTS_H
