// TEST_LOCKS: xvfb_screen
// TEST_SCALES: 1.5
// TEST_TIMEOUT: 300
// Windows that keep their place across runs, on the test display under openbox.
// The program itself runs first, at this scale or at the other one (1.5 against 1),
// without opening the inspector or the preview, and is quit with Ctrl+Q; then this
// run makes the main window and its panels from what that run left. Nothing comes
// back as a speck or out of place: a geometry saved at another scale gives way to
// the first-start geometry, and a panel never shown leaves none behind.
#include "programonscreen.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "panels/kywindowplacement.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/mainwindow.h"

#include <QProcess>
#include <QScreen>
#include <QSettings>

namespace {

const char* const kMainKey = "MainWindow/geometry";
const char* const kPreviewKey = "AttachmentsPreviewWindow/geometry";
const char* const kInspectorKey = "CollectionDetailsInspector/geometry";

QString thisScale()
{
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    return scale.isEmpty() ? QStringLiteral("1") : scale;
}

QStringList xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(20000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The built program at the given scale on the test display, up to its first paint,
// then quit as a user quits it. False, with the reason, when it does not go so.
bool runProgramOnce(const QString& scale, QString* why)
{
    QProcessEnvironment scaled;
    scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QProcess program;
    if (!ProgramOnScreen::start(program, scaled, why))
        return false;
    // The program quits once its panels are made.
    if (!ProgramOnScreen::waitForLine(program, "panels made", why)) {
        program.kill();
        program.waitForFinished(5000);
        return false;
    }
    const QStringList windows = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(program.processId()), QStringLiteral("--name"),
                                          QStringLiteral("Merivon") });
    if (!windows.isEmpty())
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first(), QStringLiteral("key"),
                  QStringLiteral("ctrl+q") });
    if (!program.waitForFinished(30000)) {
        *why = QStringLiteral("Ctrl+Q did not quit the program (windows: %1)").arg(windows.join(QLatin1Char(' ')));
        program.kill();
        program.waitForFinished(5000);
        return false;
    }
    // A crash or a sanitizer's report at the end shows in how it ended.
    const QByteArray output = ProgramOnScreen::output(program);
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        *why = QStringLiteral("the program ended with status %1 (%2): %3")
                   .arg(program.exitCode())
                   .arg(program.exitStatus() == QProcess::NormalExit ? QStringLiteral("normal exit")
                                                                     : QStringLiteral("crashed"))
                   .arg(QString::fromLocal8Bit(output));
        return false;
    }
    return true;
}

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

// Nearly all of it on one screen (a scaled frame may stick out by a pixel).
bool onAScreen(const QRect& geometry)
{
    for (const QRect& area : availableAreas()) {
        const QRect shown = area.intersected(geometry);
        if (shown.width() >= geometry.width() - 2 && shown.height() >= geometry.height() - 2)
            return true;
    }
    return false;
}

} // namespace

class TestGeometryAcrossRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }

    void windowsComeBackWhole_data()
    {
        QTest::addColumn<QString>("earlierScale");
        QTest::newRow("after a run at this scale") << thisScale();
        QTest::newRow("after a run at the other scale")
            << (thisScale() == QLatin1String("1") ? QStringLiteral("1.5") : QStringLiteral("1"));
    }
    void windowsComeBackWhole()
    {
        QFETCH(QString, earlierScale);
        TestEnvironment::clearSettingsPastFirstRun();
        // Without the drop frame, whose strip the window manager takes off the work area
        // while a window of either run is up, the first-start geometry stays put.
        QSettings().setValue(QStringLiteral("dropFramePosition"), 2);
        QString why;
        QVERIFY2(runProgramOnce(earlierScale, &why), qPrintable(why));

        QSettings settings;
        settings.sync();
        QVERIFY2(settings.contains(QLatin1String(kMainKey)), "the earlier run saved no window geometry");
        // Panels that were never shown have no geometry to keep.
        QVERIFY(!settings.contains(QLatin1String(kPreviewKey)));
        QVERIFY(!settings.contains(QLatin1String(kInspectorKey)));
        const QByteArray savedMain = settings.value(QLatin1String(kMainKey)).toByteArray();
        const bool otherScale = earlierScale != thisScale();
        if (otherScale) {
            // A geometry saved at the other scale, given to the preview as well.
            settings.setValue(QLatin1String(kPreviewKey), savedMain);
            settings.sync();
        }

        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        // Saved at this scale: back where it was; at the other scale: the first start's.
        QCOMPARE(window.geometry(),
                 otherScale ? window.firstStartGeometry() : KyWindowPlacement::savedNormalGeometry(savedMain));
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        QVERIFY2(onAScreen(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(window.x()).arg(window.y())
                                                                    .arg(window.width()).arg(window.height())));

        NuAttachmentsPreview* preview = window.attachmentsPreview();
        window.windowCommands()->togglePropsWindow();
        QTRY_VERIFY(preview->isVisible());
        QVERIFY2(preview->width() >= 400 && preview->height() >= 240,
                 qPrintable(QStringLiteral("preview %1x%2").arg(preview->width()).arg(preview->height())));
        QVERIFY(onAScreen(preview->geometry()));
        const QImage shot = XvfbScreen::grabScreen(&window);
        XvfbScreen::saveScreenshot(shot, QStringLiteral("preview-after-run-at-%1.png").arg(earlierScale));
        QVERIFY2(XvfbScreen::paintedPixels(shot, XvfbScreen::onScreen(preview)) > 2000, "the preview is blank");

        NuCollectionDetailsInspector* inspector = window.inspector();
        window.windowCommands()->toggleCollectionDetailsEditor();
        QTRY_VERIFY(inspector->isVisible());
        QCOMPARE(inspector->size(), QSize(560, 435));
        QVERIFY(onAScreen(inspector->geometry()));
        window.close();
    }

    // Shown and moved, a panel comes back where it was at the same scale.
    void aShownPanelKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("inspector");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("preview") << false << QRect(120, 90, 520, 330);
        // The inspector always shows at its one size.
        QTest::newRow("inspector") << true << QRect(150, 110, 560, 435);
    }
    void aShownPanelKeepsItsPlace()
    {
        QFETCH(bool, inspector);
        QFETCH(QRect, placed);
        TestEnvironment::clearSettingsPastFirstRun();
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        const auto panelOf = [inspector](MainWindow& window) -> QWidget* {
            return inspector ? static_cast<QWidget*>(window.inspector()) : window.attachmentsPreview();
        };
        {
            MainWindow window;
            window.show();
            QVERIFY(WindowManager::waitUntilActive(&window));
            if (inspector)
                window.windowCommands()->toggleCollectionDetailsEditor();
            else
                window.windowCommands()->togglePropsWindow();
            QTRY_VERIFY(panelOf(window)->isVisible());
            panelOf(window)->setGeometry(placed);
            QTRY_COMPARE(panelOf(window)->geometry(), placed);
            window.close();
        }
        MainWindow again;
        QCOMPARE(panelOf(again)->geometry(), placed);
    }
};

MERIVON_XVFB_TEST_MAIN(TestGeometryAcrossRuns)

#include "tst_geometryacrossruns.moc"
