#ifndef KYOSXSUPPORT_H
#define KYOSXSUPPORT_H

#include <QObject>
#include <QPointer>

class QMainWindow;

// Full-screen support for the main window, done through the window state: the
// window's own state is the only record, read afresh each time.
class KyOSXSupport : public QObject
{
    Q_OBJECT
public:
    explicit KyOSXSupport(QObject* parent = nullptr);

    void enableFullScreenSupport(QMainWindow* window);
    static bool hasFullScreenSupport();
    bool appInFullScreenMode() const;

public slots:
    void toggleFullScreenMode();
    void escapeFullScreenMode();

private:
    QPointer<QMainWindow> m_window;
};

#endif // KYOSXSUPPORT_H
