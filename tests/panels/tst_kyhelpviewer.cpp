// TEST_TIMEOUT: 180
#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "panels/kyhelpviewer.h"
#include "panels/nupanelhost.h"
#include "testenvironment.h"

class TestKyHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void opensAHelpPageAt500By480()
    {
        KyHelpViewer viewer;
        QVERIFY(!viewer.isVisible());
        QCOMPARE(viewer.webView()->parentWidget(), &viewer);
        QVERIFY(viewer.isWindow());
        viewer.resize(300, 200);

        QSignalSpy finished(viewer.webView(), &QWebEngineView::loadFinished);
        viewer.openViewerWithFile(QStringLiteral("shortcutsmac.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 60000);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
        QTRY_COMPARE_WITH_TIMEOUT(viewer.webView()->title(), QStringLiteral("Keyboard Shortcuts"), 20000);
        QCOMPARE(QFileInfo(viewer.webView()->url().toLocalFile()).canonicalFilePath(),
                 QFileInfo(NuPanelHost::helpFolder() + QStringLiteral("shortcutsmac.html")).canonicalFilePath());

        // A viewer the user resized opens the next page at 500 x 480 again.
        viewer.resize(700, 300);
        finished.clear();
        viewer.openViewerWithFile(QStringLiteral("no-such-page.html"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 1, 60000);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.size(), QSize(500, 480));
    }
};

MERIVON_TEST_MAIN(TestKyHelpViewer)
#include "tst_kyhelpviewer.moc"
