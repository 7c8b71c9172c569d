// A click on a library row loads its list once, in the stored sort order.
#include "appbadgelabel.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "shell/mainwindow.h"
#include "storage/kylistids.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"

#include <QAction>
#include <QSettings>

namespace {
const char* const kFixture = R"(
project Home  uid=pH
  task Cherry  uid=tC  flagged priority=1
  task Apple  uid=tA  priority=3
  task Banana  uid=tB  priority=2
)";

QStringList shownNames(MainWindow& window)
{
    const ActionModel* model = window.actionDock()->actionModel();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, KyTaskColumns::ColName).data().toString();
    return names;
}

// Statements run by a click on the library row of uid.
quint64 click(MainWindow& window, const QString& uid)
{
    NuProjectTreeWidget* library = window.libraryTree();
    const QModelIndex row = window.libraryModel()->indexForUID(uid);
    library->scrollTo(row);
    const quint64 before = KySqlRunner::statementCount();
    QTest::mouseClick(library->viewport(), Qt::LeftButton, Qt::NoModifier, library->visualRect(row).center());
    return KySqlRunner::statementCount() - before;
}
} // namespace

class TestLibraryClick : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    void aClickLoadsTheListOnceInTheStoredOrder_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("names"); // empty: the order is not looked at
        for (const QString& driver : TestDatabase::drivers()) {
            QTest::addRow("%s prioritized", qPrintable(driver)) << driver << 1 << QStringList { "Apple", "Banana", "Cherry" };
            QTest::addRow("%s most recent", qPrintable(driver)) << driver << 2 << QStringList();
            QTest::addRow("%s alphabetically", qPrintable(driver))
                << driver << 4 << QStringList { "Apple", "Banana", "Cherry" };
        }
    }
    void aClickLoadsTheListOnceInTheStoredOrder()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, names);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        MainWindow window;
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The badge's first count runs beside the window: its statements are not the clicks'.
        QVERIFY(AppBadgeLabel::waitForCount(window));

        // With the order Flagged stored, a click loads the list once.
        // (The second round: whatever a first visit reads once is behind it.)
        QSettings().setValue(QStringLiteral("itemSortOrder"), 0);
        click(window, QStringLiteral("pH"));
        click(window, QString(KyListIds::Inbox));
        const quint64 once = click(window, QStringLiteral("pH"));
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("pH"));
        QCOMPARE(shownNames(window).first(), QStringLiteral("Cherry"));

        // Another stored order costs no more: the list is not loaded a second time.
        QSettings().setValue(QStringLiteral("itemSortOrder"), sort);
        click(window, QString(KyListIds::Inbox));
        QCOMPARE(click(window, QStringLiteral("pH")), once);
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("pH"));
        QCOMPARE(window.actionDock()->itemSorting(), sort);
        const QList<QAction*> marks = { window.action("sortFlagged"), window.action("sortPrioritized"),
                                        window.action("sortMostRecent"), window.action("sortDueNext"),
                                        window.action("sortAlphabetically") };
        for (int order = 0; order < marks.size(); ++order)
            QCOMPARE(marks.at(order)->isChecked(), order == sort);
        if (!names.isEmpty())
            QCOMPARE(shownNames(window), names);
        window.close();
    }
};

MERIVON_TEST_MAIN(TestLibraryClick)
#include "tst_libraryclick.moc"
