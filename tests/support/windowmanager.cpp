/*
 * Looks at and drives an X11 desktop from outside the program, so tests meet real stacking,
 * activation and input. Questions go to xprop, whose printed text is searched for window ids;
 * pointer and keys go through xdotool; closeWindow() instead sends a message over the program's
 * own X connection. Clicks on widgets and Quick items end in clickAt(), which converts Qt's global
 * point to native pixels. When xprop fails, the caller sees the same empty list or 0 as for a
 * property that is not set.
 */
#include "windowmanager.h"

#include "quickitems.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
#include <functional>

namespace {
// The window ids of one property as xprop prints it:
// "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x1a00007" (several ids after commas).
QList<WId> windowProperty(const QStringList& where, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), where + QStringList{ property });
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    // Only the text after the # holds ids; without a # the property is not set. For the example
    // above the result is one id, 0x1a00007 or 27262983.
    const int hash = out.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {};
    QList<WId> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : hex.globalMatch(out.mid(hash)))
        ids << WId(match.captured(0).mid(2).toULongLong(nullptr, 16));
    return ids;
}

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        fprintf(stderr, "xdotool %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                qPrintable(tool.errorString() + QString::fromLocal8Bit(tool.readAllStandardError())));
        return false;
    }
    // The X server has the keys now; the program reads them on its next turns.
    QTest::qWait(50);
    return true;
}
} // namespace

bool WindowManager::running()
{
    // A window manager that follows the EWMH standard sets this property on the root window, so no
    // id here means that none is running.
    if (windowProperty({ QStringLiteral("-root") }, QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty()) {
        fprintf(stderr, "FAIL: no window manager runs on the test display: scripts/test starts openbox "
                        "(package openbox) beside Xvfb.\n");
        return false;
    }
    return true;
}

QList<WId> WindowManager::stacking()
{
    // EWMH lists these windows from bottom to top, and isAbove() relies on that order.
    return windowProperty({ QStringLiteral("-root") }, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
}

WId WindowManager::activeWindow()
{
    const QList<WId> ids = windowProperty({ QStringLiteral("-root") }, QStringLiteral("_NET_ACTIVE_WINDOW"));
    return ids.isEmpty() ? 0 : ids.first();
}

WId WindowManager::transientFor(WId window)
{
    const QList<WId> ids =
        windowProperty({ QStringLiteral("-id"), QString::number(window) }, QStringLiteral("WM_TRANSIENT_FOR"));
    return ids.isEmpty() ? 0 : ids.first();
}

bool WindowManager::isAbove(WId upper, WId lower)
{
    const QList<WId> order = stacking();
    const qsizetype up = order.indexOf(upper);
    const qsizetype low = order.indexOf(lower);
    // Both windows must be in the list, as indexOf() gives -1 for a missing one. With the order 5,
    // 9, 7, window 7 is above 5 because 2 > 0.
    return up >= 0 && low >= 0 && up > low;
}

bool WindowManager::waitUntilActive(QWidget* window, int timeoutMs)
{
    const WId id = window->winId();
    // The window manager and Qt must agree: the property can change before Qt has handled the
    // event that makes the window active.
    return QTest::qWaitFor([window, id] { return activeWindow() == id && window->isActiveWindow(); }, timeoutMs);
}

bool WindowManager::clickAt(const QPoint& global)
{
    const QPoint native = nativePoint(global);
    // No --sync: it waits for the pointer to move, forever when it is there already.
    return xdotool({ QStringLiteral("mousemove"), QString::number(native.x()), QString::number(native.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1") });
}

bool WindowManager::doubleClickAt(const QPoint& global)
{
    const QPoint native = nativePoint(global);
    // Well within the double-click interval, as a user's quick double click.
    return xdotool({ QStringLiteral("mousemove"), QString::number(native.x()), QString::number(native.y()),
                     QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1") });
}

QPoint WindowManager::nativePoint(const QPoint& global)
{
    const QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return global;
    // Only the distance from the screen's corner is scaled, the corner itself is not. On a screen
    // at (1920, 0) with ratio 2, the point (2020, 50) lies (100, 50) in and becomes (2120, 100).
    const QPoint origin = screen->geometry().topLeft();
    const QPointF scaled = QPointF(global - origin) * screen->devicePixelRatio();
    return origin + scaled.toPoint();
}

bool WindowManager::click(QWidget* widget)
{
    return widget && clickAt(widget->mapToGlobal(widget->rect().center()));
}

bool WindowManager::clickItem(QQuickWidget* view, const QString& objectName)
{
    QQuickItem* item = QuickItems::find(view ? view->rootObject() : nullptr, objectName);
    if (!item) {
        fprintf(stderr, "no item '%s' in the panel\n", qPrintable(objectName));
        return false;
    }
    // The scene of a QQuickWidget has the widget's own coordinates, so the view can map the item's
    // middle on to the screen.
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return clickAt(view->mapToGlobal(middle.toPoint()));
}

bool WindowManager::closeWindow(QWidget* window)
{
    return window && closeWindow(window->winId());
}

bool WindowManager::closeWindow(WId window)
{
    // The interface is null when Qt runs on a platform other than X11.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window) {
        fprintf(stderr, "no X11 connection to ask the window manager through\n");
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const QByteArray name("_NET_CLOSE_WINDOW");
    // The 0 asks the server to create the atom if it does not exist yet. The reply belongs to the
    // caller and is freed once the atom is copied.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window);
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2;   // asked by the user through a pager or task bar
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The request goes to the root window, where the window manager listens with these masks;
    // message.window says which window is meant.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    // xcb holds requests in a buffer, so without the flush this one might not leave yet. True
    // means the request was sent, not that the window has closed.
    xcb_flush(connection);
    return true;
}

bool WindowManager::typeText(const QString& text)
{
    return xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
}

bool WindowManager::pressKey(const QString& key)
{
    // key is an xdotool key name or combination, such as Return or ctrl+a.
    return xdotool({ QStringLiteral("key"), key });
}
