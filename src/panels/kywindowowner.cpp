#include "panels/kywindowowner.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Set on a window that stays above other windows only while a panel of ours does.
const char* const kAboveForPanels = "kyAboveForPanels";
// Set on a shown window whose place changed while it was shown (see setStaysAbove).
const char* const kRenewWhenHidden = "kyRenewWhenHidden";

bool staysAboveOfItsOwn(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !window->property(kAboveForPanels).toBool();
}

void settleAboveForPanels();
void renewHidden(const QPointer<QWidget>& window);

// Notes the windows in the order the user activated them, newest last; lets a
// window that stayed above for the floating panels down again when the last
// such panel goes.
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
        } else if (event->type() == QEvent::Hide) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                if (staysAboveOfItsOwn(widget))
                    QMetaObject::invokeMethod(this, [] { settleAboveForPanels(); }, Qt::QueuedConnection);
                if (widget->property(kRenewWhenHidden).toBool()) {
                    const QPointer<QWidget> hidden(widget);
                    QMetaObject::invokeMethod(this, [hidden] { renewHidden(hidden); }, Qt::QueuedConnection);
                }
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
// would stay above other programs' windows as well; nor does a window that
// stays above only for such a panel.
bool stayingAboveShown(const QWidget* message)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (canOwn(window, message) && staysAboveOfItsOwn(window))
            return true;
    }
    return false;
}

// A hidden window takes its new place with a native window of its own, made anew
// as it shows. A shown one is told to the window manager as it stands; the window
// system then makes its native window anew at its next show, which the widget
// would not learn of (its winId would name the old one), so the widget makes it
// anew itself once hidden.
void setStaysAbove(QWidget* window, bool above)
{
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != above) {
        if (!window->isVisible()) {
            window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
            window->setProperty(kRenewWhenHidden, false);
        } else if (QWindow* handle = window->windowHandle()) {
            const Qt::WindowFlags flags = window->windowFlags().setFlag(Qt::WindowStaysOnTopHint, above);
            window->overrideWindowFlags(flags);
            handle->setFlags(flags);
            window->setProperty(kRenewWhenHidden, true);
        } else {
            return;
        }
    }
    window->setProperty(kAboveForPanels, above);
}

void renewHidden(const QPointer<QWidget>& window)
{
    if (!window || window->isVisible() || !window->property(kRenewWhenHidden).toBool())
        return;
    window->setProperty(kRenewWhenHidden, false);
    const bool above = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, !above);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

// A panel went: a window that stayed above only for the panels, once none is left,
// takes its place among other windows again rather than above other programs'.
void settleAboveForPanels()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(kAboveForPanels).toBool() && !stayingAboveShown(window))
            setStaysAbove(window, false);
    }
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

void KyWindowOwner::keepAboveOurWindows(QWidget* window)
{
    activationWatch();
    if (!window || !window->isWindow() || staysAboveOfItsOwn(window))
        return;
    renewHidden(window);
    setStaysAbove(window, stayingAboveShown(window));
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
