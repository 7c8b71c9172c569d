/*
 * Prepares a test process for its X display and measures what real windows show there. The display
 * has to be chosen first, because QApplication reads the environment when it is constructed. After
 * that the functions keep no state of their own: geometry calls turn widget rectangles into window
 * or screen ones, grabs turn those places into RGB32 images, and the pixel counts compare colours
 * in such images.
 */
#include "xvfbscreen.h"

#include "platform/kygraphicsdrivers.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

bool XvfbScreen::useTestDisplay()
{
    const QByteArray display = qgetenv("MERIVON_TEST_XDISPLAY");
    if (display.isEmpty()) {
        fprintf(stderr, "FAIL: MERIVON_TEST_XDISPLAY is not set: this test needs the Xvfb display that "
                        "scripts/test starts.\n");
        return false;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

// Two passes over the same clipped area: the first finds the commonest colour and takes it as
// background, the second counts pixels far from it. An area wholly outside the image leaves the
// histogram empty and gives 0.
int XvfbScreen::paintedPixels(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> histogram;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            ++histogram[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = histogram.cbegin(); it != histogram.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int painted = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                + qAbs(qBlue(p) - qBlue(background));
            // The three channel differences are summed, so on white (255,255,255) a pixel of
            // (225,225,225) gives exactly 90 and is not counted, while (224,225,225) gives 91 and
            // is.
            if (d > 90)
                ++painted;
        }
    return painted;
}

QRect XvfbScreen::inWindow(QWidget* widget, const QRect& rect, QWidget* window)
{
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

QRect XvfbScreen::onScreen(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

QImage XvfbScreen::grabWindow(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return QImage();
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

double XvfbScreen::shareAsDrawn(QWidget* window)
{
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Read from the screen at the window's place, whatever kind of window it is.
    QScreen* screen = window->screen();
    // grabWindow(0, ...) takes coordinates relative to its screen. With a screen starting at
    // (1920,0), a window at global (2000,50) is read at (80,50).
    const QRect place = onScreen(window).translated(screen ? -screen->geometry().topLeft() : QPoint());
    const QImage shown = screen ? screen->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                                      .toImage()
                                      .convertToFormat(QImage::Format_RGB32)
                                : QImage();
    // A scaled window's pixels may round a pixel apart from its drawing's.
    const int width = qMin(drawn.width(), shown.width());
    const int height = qMin(drawn.height(), shown.height());
    // Leaving here for a null image also keeps the division below from a zero pixel count.
    if (drawn.isNull() || shown.isNull() || qAbs(drawn.width() - shown.width()) > 1
        || qAbs(drawn.height() - shown.height()) > 1)
        return 0;
    qint64 same = 0;
    for (int y = 0; y < height; ++y) {
        // RGB32 stores every pixel with the same opaque alpha, so comparing whole QRgb values
        // compares just the colours.
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < width; ++x)
            same += a[x] == b[x];
    }
    return double(same) / (qint64(width) * height);
}

QImage XvfbScreen::grabScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen)
        return QImage();
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QString XvfbScreen::saveScreenshot(const QImage& image, const QString& name)
{
    // Relative to the test binary, not the working directory, so the folder does not depend on
    // where the test is started.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(name);
    return image.save(path) ? path : QString();
}

void XvfbScreen::keepGraphicsDriversLoaded()
{
    KyGraphicsDrivers::keepLoaded();
}
