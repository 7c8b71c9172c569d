/*
 * Switches a main window in and out of full screen by changing one bit of its window state.
 * enableFullScreenSupport has to name the window first; without one, or after its destruction, the
 * switching methods do nothing and appInFullScreenMode returns false.
 */
#include "platform/kyosxsupport.h"

#include "storage/kydebug.h"

#include <QGuiApplication>
#include <QMainWindow>

KyOSXSupport::KyOSXSupport(QObject* parent)
    : QObject(parent)
{
}

void KyOSXSupport::enableFullScreenSupport(QMainWindow* window)
{
    m_window = window;
}

bool KyOSXSupport::hasFullScreenSupport()
{
    // Every Linux window manager that matters honours the full-screen window state.
    kyDebug() << "bool KyOSXSupport::hasFullScreenSupport() - running on" << QGuiApplication::platformName();
    return true;
}

bool KyOSXSupport::appInFullScreenMode() const
{
    return m_window && m_window->isFullScreen();
}

void KyOSXSupport::toggleFullScreenMode()
{
    if (!m_window)
        return;
    // XOR flips the full-screen bit alone: a maximized window goes from 0x2 to 0x6 and back to
    // 0x2, so it ends up maximized again.
    m_window->setWindowState(m_window->windowState() ^ Qt::WindowFullScreen);
}

void KyOSXSupport::escapeFullScreenMode()
{
    if (appInFullScreenMode())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
}
