// TEST_LOCKS: xvfb_screen
// TEST_FONTS: second
// TEST_SCALES: 1.5
// A row added inside the selected library row, on a real X display under a window
// manager, the clicks and keys going through the X server as a user's: the parent shows
// its arrow at once, on its selection band, and the new row is in view; a click on the
// arrow closes and opens the parent; the next command's arrow shows at once too.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "windowmanager.h"
#include "xvfbscreen.h"

#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QScreen>

namespace {

const char* const kFixture = R"(
project Office  uid=pO
  project Plans  uid=pS
  project Budget  uid=pB
project Garden  uid=pG
context Phone  uid=cP
context Desk  uid=cD
)";

// Where the view draws a row's branch arrow, in viewport coordinates: the indentation
// step left of the row's own cell.
QRect arrowArea(NuProjectTreeWidget* tree, const QModelIndex& row)
{
    const QRect rect = tree->visualRect(row);
    return QRect(rect.left() - tree->indentation(), rect.top(), tree->indentation(), rect.height());
}

// What the screen shows of an area of the tree's viewport, in device pixels.
QImage shown(NuProjectTreeWidget* tree, const QRect& area)
{
    const QImage window = XvfbScreen::grabWindow(tree->window());
    const qreal ratio = tree->devicePixelRatioF();
    const QRect inWindow = XvfbScreen::inWindow(tree->viewport(), area, tree->window());
    return window.copy(QRect(inWindow.topLeft() * ratio, inWindow.size() * ratio));
}

// Pixels that differ clearly between two pictures of the same area.
int changedPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 60)
                ++n;
        }
    return n;
}

} // namespace

class TestLibrarySubrows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowManager::running());
    }
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void theParentShowsItsArrowAtOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("parents"); // rows without children, each given one in turn
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::newRow(qPrintable(driver + QLatin1String(": a sub-project, then another")))
                << driver << QStringList({ "pS", "pG" });
            QTest::newRow(qPrintable(driver + QLatin1String(": sub-contexts"))) << driver << QStringList({ "cP", "cD" });
        }
    }

    void theParentShowsItsArrowAtOnce()
    {
        QFETCH(QStringList, parents);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        const QRect room = window.screen()->availableGeometry();
        window.setGeometry(room.x() + 10, room.y() + 30, qMin(1000, room.width() - 20), qMin(600, room.height() - 60));
        window.show();
        QVERIFY(WindowManager::waitUntilActive(&window));
        NuProjectTreeWidget* tree = window.libraryTree();
        ProjectModel* model = window.libraryModel();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-")
            + QLatin1Char('-') + QString::fromLatin1(qgetenv("MERIVON_TEST_FONTS")) + QLatin1Char('-')
            + QString::number(window.devicePixelRatioF());

        int step = 0;
        for (const QString& uid : parents) {
            const QPersistentModelIndex parent = model->indexForUID(uid);
            QVERIFY(parent.isValid());
            QCOMPARE(model->rowCount(parent), 0);
            // Chosen by a click, as the user chooses the row to add in: it is selected.
            QVERIFY(WindowManager::clickAt(tree->viewport()->mapToGlobal(tree->visualRect(parent).center())));
            QTRY_COMPARE(QModelIndex(tree->currentIndex()), QModelIndex(parent));
            QTRY_VERIFY(tree->selectionModel()->isSelected(parent));
            QTest::qWait(100);
            const QImage before = shown(tree, arrowArea(tree, parent));

            QVERIFY(WindowManager::pressKey(QStringLiteral("ctrl+shift+k")));
            QTRY_COMPARE(model->rowCount(parent), 1);
            const QPersistentModelIndex added = model->index(0, 0, parent);
            // The new row is in view under its parent, which shows its arrow on its band.
            QTRY_VERIFY(tree->isExpanded(parent));
            QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(added)));
            QTRY_VERIFY2(changedPixels(before, shown(tree, arrowArea(tree, parent))) > 4,
                         "no arrow beside the row that was given a sub-row");
            XvfbScreen::saveScreenshot(XvfbScreen::grabWindow(&window),
                                       QStringLiteral("library-subrow-%1-%2.png").arg(tag).arg(++step));
            // The command only adds: the current row stays.
            QCOMPARE(QModelIndex(tree->currentIndex()), QModelIndex(parent));
            const QImage open = shown(tree, arrowArea(tree, parent));

            // A click on the arrow closes the parent, the arrow turning; another opens it.
            const QPoint arrow = tree->viewport()->mapToGlobal(arrowArea(tree, parent).center());
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QVERIFY(WindowManager::clickAt(arrow));
            QTRY_VERIFY(!tree->isExpanded(parent));
            QTRY_VERIFY(tree->visualRect(added).isEmpty());
            QTRY_VERIFY(changedPixels(open, shown(tree, arrowArea(tree, parent))) > 4);
            // Apart enough not to make a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            QVERIFY(WindowManager::clickAt(arrow));
            QTRY_VERIFY(tree->isExpanded(parent));
            QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(added)));
            QTRY_COMPARE(changedPixels(open, shown(tree, arrowArea(tree, parent))), 0);
        }
    }
};

MERIVON_XVFB_TEST_MAIN(TestLibrarySubrows)
#include "tst_librarysubrows.moc"
