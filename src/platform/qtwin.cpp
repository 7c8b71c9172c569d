/*
 * Touches no window: the three glass calls return false whatever they are given, and the colour is
 * looked up in the application palette afresh on each call, so nothing is cached.
 */
#include "platform/qtwin.h"

#include <QApplication>
#include <QPalette>

bool QtWin::isCompositionEnabled()
{
    return false;
}

bool QtWin::extendFrameIntoClientArea(QWidget* widget, int left, int top, int right, int bottom)
{
    Q_UNUSED(widget);
    Q_UNUSED(left);
    Q_UNUSED(top);
    Q_UNUSED(right);
    Q_UNUSED(bottom);
    return false;
}

bool QtWin::enableBlurBehindWindow(QWidget* widget, bool enable)
{
    Q_UNUSED(widget);
    Q_UNUSED(enable);
    return false;
}

QColor QtWin::colorizatinColor()
{
    const QPalette palette = QApplication::palette();
    return palette.color(palette.currentColorGroup(), QPalette::Window);
}
