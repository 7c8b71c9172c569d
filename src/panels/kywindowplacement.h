#ifndef KYWINDOWPLACEMENT_H
#define KYWINDOWPLACEMENT_H

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window may go: never smaller than the size at which it still reads,
// never larger than the desktop's work area, and on a screen. Every window that
// keeps its geometry across runs restores it through restore().
class KyWindowPlacement
{
public:
    // wanted, grown to least, shrunk to the work area where least allows, and moved
    // into the work area (an invalid area changes only the size).
    static QRect fitted(const QRect& wanted, const QSize& least, const QRect& available);

    // The window's own (not maximised) geometry in a saved window geometry, or an
    // invalid rect when the bytes are not one.
    static QRect savedNormalGeometry(const QByteArray& saved);

    // Whether a saved geometry may be used as it is: at least least in both
    // directions, and with enough of it on one of the screens to take hold of it.
    static bool usable(const QRect& geometry, const QSize& least, const QList<QRect>& screens);

    // Gives window the saved geometry when it can serve as it is: saved at the scale
    // the screen has now (the screen as wide as it was then, in the window system's
    // units), at least least and on a screen. Answers whether it did; otherwise the
    // window is left as it was, for its first-start geometry.
    static bool restore(QWidget* window, const QByteArray& saved, const QSize& least);
};

#endif // KYWINDOWPLACEMENT_H
