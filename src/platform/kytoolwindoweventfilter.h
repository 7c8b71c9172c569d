#ifndef KYTOOLWINDOWEVENTFILTER_H
#define KYTOOLWINDOWEVENTFILTER_H

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a frameless tool window above other windows only while the application
// is active: installed on the application, it lets the window drop below other
// programs' windows when the user leaves, and brings it back when they return.
class KyToolWindowEventFilter : public QObject
{
    Q_OBJECT
public:
    // The filter belongs to toolWindow; targetWindow is activated on return.
    KyToolWindowEventFilter(QWidget* toolWindow, QWidget* targetWindow);

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_toolWindow;
    QPointer<QWidget> m_targetWindow;
    bool m_toolWindowWasVisible = false;
};

#endif // KYTOOLWINDOWEVENTFILTER_H
