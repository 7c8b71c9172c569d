#ifndef KYWIN32TOOLWINDOWEVENTFILTER_H
#define KYWIN32TOOLWINDOWEVENTFILTER_H

#include <QObject>
#include <QPointer>

class QWidget;

// The tool window filter of another desktop, whose window manager keeps tool
// windows in place itself: every event passes on unchanged.
class KyWin32ToolWindowEventFilter : public QObject
{
    Q_OBJECT
public:
    // The filter belongs to toolWindow.
    KyWin32ToolWindowEventFilter(QWidget* toolWindow, QWidget* targetWindow);

    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_toolWindow;
    QPointer<QWidget> m_targetWindow;
    bool m_toolWindowWasVisible = false;
};

#endif // KYWIN32TOOLWINDOWEVENTFILTER_H
