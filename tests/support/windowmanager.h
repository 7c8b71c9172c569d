#ifndef WINDOWMANAGER_H
#define WINDOWMANAGER_H

#include <QList>
#include <QString>
#include <QWidget>

class QQuickWidget;

// What the window manager on the test display (openbox, started by scripts/test)
// says about our windows, read from the root window's properties with xprop, and
// keys typed through the X server with xdotool, so that they reach whichever
// window has the keyboard, as a user's keys would.
class WindowManager
{
public:
    // Whether a window manager runs on the display; a message on stderr when not.
    static bool running();

    // Client windows from bottom to top (_NET_CLIENT_LIST_STACKING).
    static QList<WId> stacking();
    // The window the manager made active (_NET_ACTIVE_WINDOW); 0 when none.
    static WId activeWindow();
    // The window this one is transient for (WM_TRANSIENT_FOR); 0 when none.
    static WId transientFor(WId window);
    // Whether upper is stacked above lower; false when either is not managed.
    static bool isAbove(WId upper, WId lower);

    // Waits until the manager has made window the active one and the program
    // agrees; false after timeoutMs.
    static bool waitUntilActive(QWidget* window, int timeoutMs = 5000);

    // A left click at a point of the screen, through the X server (xdotool); global is in
    // the program's coordinates, scaled to the screen's pixels.
    static bool clickAt(const QPoint& global);
    // Two left clicks there, quick enough to make a double click.
    static bool doubleClickAt(const QPoint& global);
    // A point in the program's coordinates in the X server's pixels.
    static QPoint nativePoint(const QPoint& global);
    // A left click in the middle of the widget.
    static bool click(QWidget* widget);
    // A left click in the middle of the named item of a QML panel.
    static bool clickItem(QQuickWidget* view, const QString& objectName);

    // Asks the window manager to close the window, as its title bar's close button or a
    // task bar does (_NET_CLOSE_WINDOW): the manager then asks the program.
    static bool closeWindow(QWidget* window);
    // The same for a window of any program on the display.
    static bool closeWindow(WId window);

    // Types the text into whatever has the keyboard focus (xdotool type).
    static bool typeText(const QString& text);
    // Presses one key by its X name: "Return", "ctrl+shift+s" (xdotool key).
    static bool pressKey(const QString& key);
};

#endif // WINDOWMANAGER_H
