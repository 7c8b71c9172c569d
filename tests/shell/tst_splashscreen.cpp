// TEST_LOCKS: xvfb_screen
// The start-up splash on a real X display (Xvfb): what the window system shows
// of it, grabbed from the screen while no event loop runs, as during start-up.
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "shell/kytransparentsplash.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>

class TestSplashScreen : public QObject
{
    Q_OBJECT

private:
    static QImage grab(const KyTransparentSplash& splash)
    {
        const QRect g = splash.geometry();
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    static bool near(QRgb a, QRgb b)
    {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 40;
    }

    // Pixels of rows [top, bottom] that differ clearly between the two images.
    static int differing(const QImage& a, const QImage& b, int top, int bottom)
    {
        int count = 0;
        for (int y = top; y <= bottom && y < a.height() && y < b.height(); ++y)
            for (int x = 0; x < a.width() && x < b.width(); ++x)
                if (!near(a.pixel(x, y), b.pixel(x, y)))
                    ++count;
        return count;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void pictureAndEachMessageReachTheScreen()
    {
        const QPixmap picture(QStringLiteral(":/Pictomill Desktop/build/KyMerivonStartup2.png"));
        QVERIFY2(!picture.isNull(), "the splash picture resource is missing");
        const QImage expected = picture.toImage().convertToFormat(QImage::Format_ARGB32);

        auto* splash = new KyTransparentSplash(nullptr);
        splash->setPixmap(picture);
        splash->show();
        const int flags = Qt::AlignLeft | Qt::AlignBottom;
        splash->showMessage(QStringLiteral("Establishing Database Connections..."), flags, Qt::white);
        const QImage first = grab(*splash);
        splash->showMessage(QStringLiteral("Loading Modules..."), flags, Qt::white);
        const QImage second = grab(*splash);
        QCOMPARE(first.size(), picture.size());

        // The picture: its opaque pixels above the message band are on screen.
        int opaque = 0, matching = 0;
        for (int y = 0; y < 175; ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb p = expected.pixel(x, y);
                if (qAlpha(p) < 255)
                    continue;
                ++opaque;
                if (near(p, first.pixel(x, y)))
                    ++matching;
            }
        QVERIFY2(opaque > 1000, "the splash picture has hardly any opaque pixels");
        QVERIFY2(matching > opaque * 9 / 10,
                 qPrintable(QStringLiteral("only %1 of %2 picture pixels on screen").arg(matching).arg(opaque)));

        // Each message: the band differs from the bare picture and between messages.
        QImage bare = expected.convertToFormat(QImage::Format_RGB32);
        QVERIFY2(differing(first, bare, 180, 199) > 40, "the first message is not on screen");
        QVERIFY2(differing(first, second, 180, 199) > 40, "the next message did not replace the first");
        QCOMPARE(differing(first, second, 0, 170), 0);
        delete splash;
    }
};

MERIVON_XVFB_TEST_MAIN(TestSplashScreen)

#include "tst_splashscreen.moc"
