/*
 * Filters the application's events: window activations keep m_activated in order, and the Close
 * key closes windows that are not main windows. frontWindow() reads that order to find which
 * companion of the active window counts as in front. Nothing is recorded until the first call of
 * instance() installs the filter.
 */
#include "shell/kywindowcloser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QWindow>

KyWindowCloser::KyWindowCloser(QObject* parent)
    : QObject(parent)
{
}

KyWindowCloser* KyWindowCloser::instance()
{
    static QPointer<KyWindowCloser> closer;
    if (!closer && qApp) {
        // The application owns the closer and deletes it; the QPointer is then null instead of
        // dangling.
        closer = new KyWindowCloser(qApp);
        qApp->installEventFilter(closer);
    }
    return closer;
}

bool KyWindowCloser::isCompanionOf(QWidget* window, QWidget* owner)
{
    if (!window || window == owner || !window->isWindow() || !window->isVisible())
        return false;
    switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        break;
    default:
        return false; // popups, tool tips, splash windows and panels of their own
    }
    if (window->parentWidget() && window->parentWidget()->window() == owner)
        return true;
    const QWindow* handle = window->windowHandle();
    // The owner's handle is tested first because a missing transient parent would otherwise equal
    // a missing handle.
    return handle && owner->windowHandle() && handle->transientParent() == owner->windowHandle();
}

QWidget* KyWindowCloser::frontWindow(QWidget* active) const
{
    if (!active)
        return nullptr;
    // Newest first, so of two companions the one activated last wins. Deleted windows are null
    // entries, which isCompanionOf() refuses.
    for (int i = m_activated.size() - 1; i >= 0; --i) {
        QWidget* window = m_activated.at(i);
        if (isCompanionOf(window, active))
            return window;
    }
    // Finds companions that are visible but were never recorded as activated.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (isCompanionOf(window, active))
            return window;
    return active;
}

bool KyWindowCloser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            // Taken out before it is appended, so each window is listed once: A, B, C becomes B,
            // C, A when A is activated. Entries of deleted windows go too.
            m_activated.removeAll(QPointer<QWidget>(widget));
            m_activated.removeAll(QPointer<QWidget>());
            m_activated.append(widget);
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && key->matches(QKeySequence::Close)) {
            QWidget* window = widget->window();
            // Main windows close through their own menu command.
            if (window && !qobject_cast<QMainWindow*>(window) && window->windowType() != Qt::Popup) {
                window->close();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
