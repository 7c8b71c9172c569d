#include "shell/kyquitkeys.h"

#include "shell/mainwindow.h"
#include "widgets/kymessagebox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

// The main window a window of ours belongs to (as its child or transient), else
// the first main window shown.
MainWindow* mainWindowOf(QWidget* window)
{
    for (QWidget* widget = window; widget; widget = widget->parentWidget() ? widget->parentWidget()->window() : nullptr)
        if (auto* main = qobject_cast<MainWindow*>(widget))
            return main;
    if (const QWindow* handle = window->windowHandle()) {
        for (const QWindow* owner = handle->transientParent(); owner; owner = owner->transientParent())
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<MainWindow*>(widget); main && main->windowHandle() == owner)
                    return main;
    }
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(widget); main && main->isVisible())
            return main;
    return nullptr;
}

bool takesQuitKeys(const QWidget* window)
{
    if (qobject_cast<const QMainWindow*>(window) || qobject_cast<const KyMessageBox*>(window)
        || qobject_cast<const QMessageBox*>(window) || window->windowModality() == Qt::ApplicationModal)
        return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

} // namespace

KyQuitKeys::KyQuitKeys(QObject* parent)
    : QObject(parent)
{
}

KyQuitKeys* KyQuitKeys::instance()
{
    static QPointer<KyQuitKeys> keys;
    if (!keys && qApp) {
        keys = new KyQuitKeys(qApp);
        qApp->installEventFilter(keys);
    }
    return keys;
}

bool KyQuitKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !takesQuitKeys(window))
        return QObject::eventFilter(watched, event);
    MainWindow* main = mainWindowOf(window);
    QAction* quit = main ? main->action(QStringLiteral("quit")) : nullptr;
    if (!quit || !quit->isEnabled())
        return QObject::eventFilter(watched, event);
    const QKeySequence typed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QKeySequence& keys : quit->shortcuts()) {
        if (keys == typed) {
            quit->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
