/*
 * Shows, exposes and activates the window before waiting for focus, since a widget in an inactive
 * window never reports hasFocus().
 */
#include "windowfocus.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

bool giveFocus(QWidget* window, QWidget* widget)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    QApplication::setActiveWindow(window);
    widget->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([widget] { return widget->hasFocus(); });
}
