// TEST_LOCKS: xvfb_screen
// TEST_TIMEOUT: 300
// Data nested far deeper than anyone builds by hand (it arrives by sync or
// import): the main window comes up on a real X display, the library and the
// lists show, and opening such a project or row does not overflow the stack.
#include "deepchains.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "xvfbscreen.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyscopebar.h"
#include "widgets/kytreeexpansion.h"

#include <QElapsedTimer>
#include <QSettings>

namespace {

const int kDepth = 100000;

QString projectUid(int level) { return DeepChains::projectUid(level); }
QString contextUid(int level) { return DeepChains::contextUid(level); }

// How many levels the model holds below index, each row's first child followed.
int chainLength(const QAbstractItemModel* model, QModelIndex index)
{
    int length = 0;
    while (index.isValid()) {
        ++length;
        index = model->index(0, 0, index);
    }
    return length;
}

int depthOf(QModelIndex index)
{
    int depth = 0;
    for (; index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

} // namespace

class TestDeepData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void windowShowsChainsAHundredThousandDeep()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QElapsedTimer built;
        built.start();
        QString error;
        QVERIFY2(DeepChains::insert(tdb.db(), kDepth, &error), qPrintable(error));
        qInfo("fixture of %d-deep chains built in %lld ms", kDepth, built.elapsed());

        MainWindow window;
        window.setGeometry(40, 40, 1100, 650);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The library holds the whole chains and shows their top, opened only down
        // to the bound.
        NuProjectDockWidget* dock = window.projectDock();
        NuProjectTreeWidget* library = dock->projectTreeWidget();
        ProjectModel* projects = dock->projectModel();
        const QModelIndex top = projects->indexForUID(projectUid(0));
        QVERIFY(top.isValid());
        QCOMPARE(chainLength(projects, top), kDepth);
        const QModelIndex contextTop = projects->indexForUID(contextUid(0));
        QVERIFY(contextTop.isValid());
        QCOMPARE(chainLength(projects, contextTop), kDepth);
        QTRY_VERIFY(library->isExpanded(top));
        QVERIFY(!library->isExpanded(projects->indexForUID(projectUid(kDepth - 2))));
        QTRY_VERIFY2_WITH_TIMEOUT(library->visualRect(top).height() > 8, "the chain's top project is not laid out",
                                  10000);
        const QRect topRow = XvfbScreen::inWindow(library->viewport(), library->visualRect(top), &window);
        QTRY_VERIFY2_WITH_TIMEOUT(XvfbScreen::paintedPixels(XvfbScreen::grabWindow(&window), topRow) > 20,
                                  "the chain's top project is blank", 10000);

        // Clicking the project whose sub-tasks form one chain lists the chain.
        const QModelIndex chainProject = projects->indexForUID(DeepChains::chainProjectUid());
        library->scrollTo(chainProject);
        const QRect chainRow = library->visualRect(chainProject);
        QVERIFY(chainRow.isValid());
        QTest::mouseClick(library->viewport(), Qt::LeftButton, Qt::NoModifier, chainRow.center());
        NuActionDockWidget* pane = window.actionDock();
        QTRY_COMPARE_WITH_TIMEOUT(pane->currentListUID(), DeepChains::chainProjectUid(), 30000);
        // A table this long is read in stages.
        QTRY_VERIFY_WITH_TIMEOUT(!pane->actionModel()->isLoading(), 120000);
        NuActionTreeWidget* tasks = pane->actionTreeWidget();
        QCOMPARE(tasks->model()->rowCount(QModelIndex()), 1);
        const QModelIndex firstTask = tasks->model()->index(0, 0, QModelIndex());
        QCOMPARE(chainLength(tasks->model(), firstTask), kDepth);
        QVERIFY(tasks->isExpanded(firstTask));
        pane->reloadScopeBarForProjects(false);
        QVERIFY(pane->scopeRow()->scopeBar()->filterSegmentIDs().contains(DeepChains::chainProjectUid()));
        pane->reloadScopeBarForContexts(false);
        QVERIFY(!pane->scopeRow()->scopeBar()->filterSegmentIDs().isEmpty());
        const QRect taskRow = XvfbScreen::inWindow(tasks->viewport(), tasks->visualRect(firstTask), &window);
        QVERIFY2(taskRow.height() > 8, "the chain's first task is not laid out");
        // The last batch's rows are painted on the next pass of the event loop.
        QTRY_VERIFY2_WITH_TIMEOUT(XvfbScreen::paintedPixels(XvfbScreen::grabWindow(&window), taskRow) > 20,
                                  "the chain's first task is blank", 5000);

        // The deepest task made current: the view scrolls to what it may open.
        QModelIndex deepest = firstTask;
        while (tasks->model()->rowCount(deepest) > 0)
            deepest = tasks->model()->index(0, 0, deepest);
        QCOMPARE(depthOf(deepest), kDepth);
        tasks->setCurrentIndex(deepest);
        QTest::qWait(100);
        QCOMPARE(tasks->currentIndex(), deepest);

        // The deepest project and context opened from the library.
        for (const QString& uid : { projectUid(kDepth - 1), contextUid(kDepth - 1) }) {
            const QModelIndex row = projects->indexForUID(uid);
            QVERIFY(row.isValid());
            QVERIFY(depthOf(row) > kDepth);
            library->setCurrentIndex(row);
            window.listNavigator()->showRow(row);
            QTRY_COMPARE_WITH_TIMEOUT(pane->currentListUID(), uid, 30000);
            // Scrolled to the deepest ancestor the bound lets the view open.
            QCOMPARE(depthOf(KyTreeExpansion::reachableRow(row)), KyTreeExpansion::MaxExpandedDepth + 1);
        }
        QVERIFY(window.isVisible());
        window.close();
    }
};

MERIVON_XVFB_TEST_MAIN(TestDeepData)

#include "tst_deepdata.moc"
