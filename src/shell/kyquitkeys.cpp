/*
 * Lets the keys of a main window's Quit action work in the program's other windows. Main windows
 * register through add(); for each key press the application-wide filter finds the window, passes
 * over those that keep their keys, has quitFor() choose an action and compares its shortcuts.
 */
#include "shell/kyquitkeys.h"

#include "widgets/kymessagebox.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

namespace {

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
    // The QPointer turns null when the application deletes its child, so a later application gets
    // a new filter. Without an application the result is null.
    static QPointer<KyQuitKeys> keys;
    if (!keys && qApp) {
        keys = new KyQuitKeys(qApp);
        qApp->installEventFilter(keys);
    }
    return keys;
}

void KyQuitKeys::add(QMainWindow* window, QAction* quit)
{
    m_quits.removeIf([](const auto& entry) { return !entry.first || !entry.second; });
    m_quits.append({ window, quit });
}

QAction* KyQuitKeys::quitFor(QWidget* window) const
{
    const auto quitOf = [this](const QWidget* main) -> QAction* {
        for (const auto& entry : m_quits)
            if (entry.first == main && entry.second)
                return entry.second;
        return nullptr;
    };
    // Climbs from window to parent window, so a dialog opened from a panel of a main window still
    // finds that window's action.
    for (QWidget* widget = window; widget; widget = widget->parentWidget() ? widget->parentWidget()->window() : nullptr)
        if (QAction* quit = quitOf(widget))
            return quit;
    if (const QWindow* handle = window->windowHandle()) {
        for (const QWindow* owner = handle->transientParent(); owner; owner = owner->transientParent())
            for (const auto& entry : m_quits)
                if (entry.first && entry.second && entry.first->windowHandle() == owner)
                    return entry.second;
    }
    for (const auto& entry : m_quits)
        if (entry.first && entry.second && entry.first->isVisible())
            return entry.second;
    return nullptr;
}

bool KyQuitKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Key presses also pass through QWindow objects, which are not widgets; they are let through
    // here.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !takesQuitKeys(window))
        return QObject::eventFilter(watched, event);
    QAction* quit = quitFor(window);
    if (!quit || !quit->isEnabled())
        return QObject::eventFilter(watched, event);
    // Holds a single keystroke, so a shortcut of several strokes never matches.
    const QKeySequence typed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (const QKeySequence& keys : quit->shortcuts()) {
        if (keys == typed) {
            quit->trigger();
            // Consumes the key, so the focus widget does not receive it too.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
