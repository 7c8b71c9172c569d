#include "panels/kywindowowner.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Notes the windows in the order the user activated them, newest last.
class ActivationWatch : public QObject
{
public:
    explicit ActivationWatch(QObject* parent)
        : QObject(parent)
    {
    }

    QList<QPointer<QWidget>> activated;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                activated.removeAll(QPointer<QWidget>(widget));
                activated.removeAll(QPointer<QWidget>());
                activated.append(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

ActivationWatch* activationWatch()
{
    static QPointer<ActivationWatch> watch;
    if (!watch && qApp) {
        watch = new ActivationWatch(qApp);
        qApp->installEventFilter(watch);
    }
    return watch;
}

// A window the user can see and work in: pickers, tool tips, pop-up menus and
// splash windows come and go by themselves and own nothing.
bool canOwn(QWidget* window, const QWidget* message)
{
    if (!window || window == message || !window->isWindow() || !window->isVisible() || window->isMinimized()
        || window->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

// Whether a window of ours that asks to stay above other windows is up (the
// preview, the inspector). The window manager keeps such windows in a layer
// above all others, so a message without that wish would open beneath them:
// unseen, out of the keyboard's reach, and blocking them meanwhile. The drop
// frame, a strip at the screen's edge, does not count: for it every message
// would stay above other programs' windows as well.
bool stayingAboveShown(const QWidget* message)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (canOwn(window, message) && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    }
    return false;
}

} // namespace

void KyWindowOwner::watch()
{
    activationWatch();
}

QWidget* KyWindowOwner::forMessage(QWidget* asker, const QWidget* message)
{
    ActivationWatch* watch = activationWatch();
    if (QWidget* active = QApplication::activeWindow(); canOwn(active, message))
        return active;
    if (asker && canOwn(asker->window(), message))
        return asker->window();
    if (watch) {
        for (qsizetype i = watch->activated.size() - 1; i >= 0; --i) {
            QWidget* window = watch->activated.at(i);
            if (canOwn(window, message))
                return window;
        }
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(widget) && canOwn(widget, message))
            return widget;
    }
    return nullptr;
}

QWidget* KyWindowOwner::adopt(QWidget* message, QWidget* asker)
{
    if (!message)
        return nullptr;
    QWidget* owner = forMessage(asker, message);
    keepAboveOurWindows(message);
    belongTo(message, owner);
    return owner;
}

void KyWindowOwner::keepAboveOurWindows(QWidget* message)
{
    if (!message || message->isVisible())
        return;
    const bool above = stayingAboveShown(message);
    if (message->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != above)
        message->setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

void KyWindowOwner::belongTo(QWidget* window, QWidget* owner)
{
    if (!window || !owner)
        return;
    QWidget* top = owner->window();
    if (top == window)
        return;
    top->winId();
    window->winId();
    QWindow* handle = window->windowHandle();
    if (handle && handle->transientParent() != top->windowHandle())
        handle->setTransientParent(top->windowHandle());
}
