/*
 * Passes events on to QObject's own filter, which stops none.
 */
#include "platform/kywin32toolwindoweventfilter.h"

#include <QWidget>

KyWin32ToolWindowEventFilter::KyWin32ToolWindowEventFilter(QWidget* toolWindow, QWidget* targetWindow)
    : QObject(toolWindow)
    , m_toolWindow(toolWindow)
    , m_targetWindow(targetWindow)
{
    // Counts as a use of the otherwise unread member, which keeps compilers from warning about it.
    Q_UNUSED(m_toolWindowWasVisible);
}

bool KyWin32ToolWindowEventFilter::eventFilter(QObject* object, QEvent* event)
{
    return QObject::eventFilter(object, event);
}
