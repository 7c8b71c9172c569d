#ifndef KYFRONTWINDOW_H
#define KYFRONTWINDOW_H

class QWidget;

// Brings a window the user asked for up in front of the window that asked.
// Windows built without a parent stay without one; the window system learns
// whose window they belong to through a transient parent, which also keeps
// them above it and makes a window-modal one block that window.
class KyFrontWindow
{
public:
    // Makes window transient for asker's top-level window, and above the floating
    // panels while one is shown (KyWindowOwner::keepAboveOurWindows).
    static void belongTo(QWidget* window, QWidget* asker);
    // belongTo, then shows, raises and activates the window.
    static void show(QWidget* window, QWidget* asker);
    // Where a further main window goes: offset down and right from the window
    // it was made from, back at the top left of the screen's free area when it
    // would leave it.
    static void placeBeside(QWidget* window, QWidget* from);
};

#endif // KYFRONTWINDOW_H
