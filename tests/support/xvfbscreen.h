#ifndef XVFBSCREEN_H
#define XVFBSCREEN_H

#include "testenvironment.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdio>

class QWidget;

// Helpers for tests that show real windows on the Xvfb display scripts/test
// starts (MERIVON_TEST_XDISPLAY) and check what the screen shows.
class XvfbScreen
{
public:
    // Points the process at the test display. False (with a message naming the
    // missing variable on stderr) when it is not set.
    static bool useTestDisplay();

    // How many pixels of the area differ clearly from its most common colour.
    static int paintedPixels(const QImage& image, const QRect& area);
    // rect in widget coordinates, moved into window coordinates.
    static QRect inWindow(QWidget* widget, const QRect& rect, QWidget* window);
    // The widget's area in screen coordinates.
    static QRect onScreen(QWidget* widget);

    // What the screen shows of the window (RGB32).
    static QImage grabWindow(QWidget* window);
    // The whole screen the window is on (RGB32).
    static QImage grabScreen(QWidget* window);
    // The share of what the screen shows at the window's place that is what the
    // window draws: 1 when nothing lies over it and it is painted.
    static double shareAsDrawn(QWidget* window);
    // Saves the image as name in the build's screenshots folder; the path, or
    // an empty string when it could not be written.
    static QString saveScreenshot(const QImage& image, const QString& name);

    // What was drawn with GL stays nameable by the leak check (KyGraphicsDrivers).
    static void keepGraphicsDriversLoaded();
};

#define MERIVON_XVFB_TEST_MAIN(TestObject)                              \
    int main(int argc, char** argv)                                     \
    {                                                                   \
        if (!XvfbScreen::useTestDisplay())                              \
            return 1;                                                   \
        TestEnvironment merivonTestEnv;                                 \
        QApplication app(argc, argv);                                   \
        TestEnvironment::applyApplicationNames();                      \
        TestObject tc;                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                      \
        const int result = QTest::qExec(&tc, argc, argv);               \
        XvfbScreen::keepGraphicsDriversLoaded();                        \
        return result;                                                  \
    }

#endif
