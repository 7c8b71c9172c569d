/*
 * Changes a tool window's flags as the application gains or loses activation. Deactivation records
 * whether the window was shown and drops the stay-on-top flag; activation sets the flag again,
 * shows the window if the record says so, and activates the target window. The constructor does
 * not install the filter.
 */
#include "platform/kytoolwindoweventfilter.h"

#include "storage/kydebug.h"

#include <QEvent>
#include <QWidget>

KyToolWindowEventFilter::KyToolWindowEventFilter(QWidget* toolWindow, QWidget* targetWindow)
    : QObject(toolWindow)
    , m_toolWindow(toolWindow)
    , m_targetWindow(targetWindow)
{
}

bool KyToolWindowEventFilter::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::ApplicationActivate) {
        kyDebug() << "bool KyToolWindowEventFilter --> QEvent::ApplicationActivate";
        if (m_toolWindow) {
            // New flags hide the window; it comes back only if it was shown.
            m_toolWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
            if (m_toolWindowWasVisible)
                m_toolWindow->show();
        }
        // Comes after show(), so that the target window is the last to ask for activation.
        if (m_targetWindow)
            m_targetWindow->activateWindow();
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        kyDebug() << "bool KyToolWindowEventFilter --> QEvent::ApplicationDeactivate";
        if (m_toolWindow) {
            // Has to be read before the flags change: setWindowFlags hides the window, and
            // isVisible() would then give false.
            m_toolWindowWasVisible = m_toolWindow->isVisible();
            m_toolWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        }
    }
    return QObject::eventFilter(object, event);
}
