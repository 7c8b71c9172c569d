#include "shell/kyfrontwindow.h"

#include "panels/kywindowowner.h"

#include <QScreen>
#include <QWidget>

namespace {
// How far a further main window moves from the one it was made from: enough to
// leave the first window's title bar in view.
const int kOffset = 32;
} // namespace

void KyFrontWindow::belongTo(QWidget* window, QWidget* asker)
{
    // Also a window shown already, which a floating panel shown since may cover.
    KyWindowOwner::keepAboveOurWindows(window);
    KyWindowOwner::belongTo(window, asker);
}

void KyFrontWindow::show(QWidget* window, QWidget* asker)
{
    if (!window)
        return;
    belongTo(window, asker);
    window->show();
    window->raise();
    window->activateWindow();
}

void KyFrontWindow::placeBeside(QWidget* window, QWidget* from)
{
    if (!window || !from)
        return;
    QWidget* origin = from->window();
    QScreen* screen = origin->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect placed = window->geometry();
    placed.moveTopLeft(origin->geometry().topLeft() + QPoint(kOffset, kOffset));
    if (area.isValid() && !area.contains(placed)) {
        placed.moveTopLeft(area.topLeft() + QPoint(kOffset, kOffset));
        // A window wider or taller than the free area keeps its size; it starts at its corner.
        if (!area.contains(placed))
            placed.moveTopLeft(area.topLeft());
    }
    window->setGeometry(placed);
}
