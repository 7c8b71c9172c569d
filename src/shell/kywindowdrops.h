#ifndef KYWINDOWDROPS_H
#define KYWINDOWDROPS_H

#include <QObject>
#include <QString>

class MainWindow;
class QDropEvent;

// What the drop frame receives: a dragged task moves (or, on a review area, gets
// that area's review time); dropped links become Inbox tasks, optionally due for
// review today or tomorrow, with a short desktop notice.
class KyWindowDrops : public QObject
{
    Q_OBJECT
public:
    explicit KyWindowDrops(MainWindow* window);

public slots:
    // An empty target is the Inbox.
    void addNewDropItem(QDropEvent* event, const QString& targetUID);

private:
    MainWindow* m_window;
};

#endif // KYWINDOWDROPS_H
