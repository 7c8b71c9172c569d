// TEST_TIMEOUT: 180
#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "panels/kyhelpviewer.h"
#include "panels/nupanelhost.h"
#include "testenvironment.h"

// Page loads are asynchronous, so the tests wait for loadFinished or for the window to show, with
// up to 60 seconds for the web engine.
class TestKyHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    // First in the class: nothing before it has touched the web engine in this process.
    void webEngineWaitsForTheFirstPage()
    {
        KyHelpViewer viewer;
        // Asking hasWebView() must not create the view; only webView() or opening a page does.
        QVERIFY(!viewer.hasWebView());
        QVERIFY(viewer.findChildren<QWebEngineView*>().isEmpty());
        // The default profile is shared by the whole process, so settings made for one view stay
        // for later tests. Qt Test runs slots in the order they are declared, which is why a test
        // put before this one could break the check below.
        QWebEngineSettings* web = QWebEngineProfile::defaultProfile()->settings();
        QVERIFY(!web->testAttribute(QWebEngineSettings::JavascriptCanAccessClipboard));

        // The first view gets the settings the help pages rely on, and fills the viewer.
        QWebEngineView* view = viewer.webView();
        QVERIFY(viewer.hasWebView());
        QCOMPARE(viewer.webView(), view);
        QCOMPARE(viewer.findChildren<QWebEngineView*>().size(), 1);
        // indexOf() gives -1 for a widget that is not in the layout, so 0 shows both that the view
        // is in it and that it comes first.
        QCOMPARE(viewer.layout()->indexOf(view), 0);
        for (auto attribute : { QWebEngineSettings::PluginsEnabled, QWebEngineSettings::AutoLoadImages,
                                QWebEngineSettings::JavascriptEnabled, QWebEngineSettings::JavascriptCanOpenWindows,
                                QWebEngineSettings::JavascriptCanAccessClipboard })
            QVERIFY2(web->testAttribute(attribute), QByteArray::number(int(attribute)).constData());

        // A viewer whose first use is a page opening makes its view then.
        KyHelpViewer second;
        second.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        QVERIFY(second.hasWebView());
        QTRY_VERIFY_WITH_TIMEOUT(second.isVisible(), 60000);
    }

    void opensAHelpPageAt500By480()
    {
        KyHelpViewer viewer;
        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.webView()->parentWidget(), &viewer);
        QVERIFY(viewer.isWindow());
        // A size other than 500 x 480, so the later check proves that opening a page sets it.
        viewer.resize(300, 200);

        // webView() has already made the view, so the spy is attached before the load starts and
        // cannot miss its end.
        QSignalSpy finished(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 60000);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.webView()->title(), QStringLiteral("Keyboard Shortcuts"), 20000);
        // Canonical paths make two spellings of one file equal. The page name is appended
        // directly, so helpFolder() has to end with a separator.
        QCOMPARE(QFileInfo(viewer.webView()->url().toLocalFile()).canonicalFilePath(),
                 QFileInfo(NuPanelHost::helpFolder() + QStringLiteral("shortcutsmac.html")).canonicalFilePath());

        // A viewer the user resized opens the next page at 500 x 480 again.
        viewer.resize(700, 300);
        // The first load is still recorded; without clearing, the wait below would pass at once.
        finished.clear();
        // A page that does not exist must still bring up the viewer at its size. Only the end of
        // the load is awaited, not its success.
        viewer.openViewerWithFile(QStringLiteral("no-such-page.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 60000);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
    }

    void opensCentredOnItsMainWindowAndEscapeClosesIt()
    {
        QWidget main;
        main.setGeometry(300, 150, 900, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        KyHelpViewer viewer;
        viewer.setMainWidget(&main);

        QSignalSpy finished(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 60000);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
        QVERIFY(viewer.geometry().topLeft() != QPoint(0, 0));
        // manhattanLength() adds the horizontal and vertical distance: centres 2 and 4 pixels
        // apart pass, 4 and 3 do not.
        QVERIFY2((viewer.geometry().center() - main.geometry().center()).manhattanLength() <= 6, qPrintable(QStringLiteral("%1,%2 %3,%4").arg(viewer.x()).arg(viewer.y()).arg(main.x()).arg(main.y())));

        viewer.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        // The key goes to the widget that has the focus, which may lie inside the web view, so
        // Escape is tested where a user's key press would land. The viewer itself stands in when
        // nothing has the focus.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &viewer;
        QCOMPARE(focus->window(), &viewer);
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!viewer.isVisible());

        // Opened again after the main window moved, it follows the main window; the
        // page it has already is shown without loading it again.
        main.move(100, 80);
        viewer.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        // Waits for the window, not for loadFinished: the page is not loaded again, so that signal
        // might not come.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.isVisible(), 60000);
        QCOMPARE(viewer.size(), QSize(500, 480));
        QVERIFY2((viewer.geometry().center() - main.geometry().center()).manhattanLength() <= 6, qPrintable(QStringLiteral("%1,%2 %3,%4").arg(viewer.x()).arg(viewer.y()).arg(main.x()).arg(main.y())));
    }
};

MERIVON_TEST_MAIN(TestKyHelpViewer)
#include "tst_kyhelpviewer.moc"
