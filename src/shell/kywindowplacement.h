#ifndef KYWINDOWPLACEMENT_H
#define KYWINDOWPLACEMENT_H

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

// Where a main window may go: never smaller than the size at which its bars
// still read, never larger than the desktop's work area, and on a screen.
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
};

#endif // KYWINDOWPLACEMENT_H
