#ifndef KYWINDOWOWNER_H
#define KYWINDOWOWNER_H

class QWidget;

// Which window of ours another window belongs to, and the one rule for the
// owner of a message: the window the user works in. That is the active window;
// when none is (right after a file dialog closed, or while another program is
// in front), the window that asked for the message; failing that, the window
// of ours the user last worked in that is still shown, and else a main window.
//
// A message is a window of its own, never a child widget of its owner: an
// owner's style sheet (a panel's transparent background) would carry into it
// and leave it black. It is transient for its owner instead, which keeps it in
// front of that window, centres it there and makes a window-modal message block
// that window alone. Without a widget parent it is drawn with the desktop's
// palette.
class KyWindowOwner
{
public:
    // The owner a message shown now gets; asker is the widget it was asked for
    // from (may be null), message the message itself (never its own owner).
    // Null while the program shows no window.
    static QWidget* forMessage(QWidget* asker, const QWidget* message = nullptr);
    // Makes message, a window without parent, belong to forMessage(asker) and
    // keeps it above our other windows (keepAboveOurWindows); call it before the
    // message shows. Answers the owner (null: none).
    static QWidget* adopt(QWidget* message, QWidget* asker);
    // A window (a message, a dialog, a window the user opens) that shows while a
    // window of ours stays above other windows (a floating panel) stays above as
    // well, or the window manager would open it beneath that panel; otherwise, and
    // once the last such panel is gone, it takes no such place. Call it before the
    // window shows, and before a shown window is raised again (it changes its place
    // at once); then make it belong to its owner (belongTo), since a hidden window
    // takes its new place with a new native window.
    static void keepAboveOurWindows(QWidget* window);
    // Makes window transient for owner's top-level window.
    static void belongTo(QWidget* window, QWidget* owner);
    // Starts noting which window the user works in; the first forMessage does
    // it too, but until then nothing is known.
    static void watch();
};

#endif // KYWINDOWOWNER_H
