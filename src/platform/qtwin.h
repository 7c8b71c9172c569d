#ifndef QTWIN_H
#define QTWIN_H

#include <QColor>

class QWidget;

// The window-glass helpers of another desktop. This desktop has no glass frame
// to extend or blur, so each says so; the colour is the palette's window colour.
class QtWin
{
public:
    static bool isCompositionEnabled();
    static bool extendFrameIntoClientArea(QWidget* widget, int left = -1, int top = -1, int right = -1,
                                          int bottom = -1);
    static bool enableBlurBehindWindow(QWidget* widget, bool enable = true);
    static QColor colorizatinColor();
};

#endif // QTWIN_H
