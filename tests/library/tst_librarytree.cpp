// The library tree: right-click menus by row type with the project's marks,
// the flag, folder type, status and run status written from them, and keys.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "widgets/kystyleditemdelegate.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

namespace {

// pO has no marks and pM has a value in each of its four mark fields, so a test can start from
// either state: flagging is tried on pO and unflagging on pM. pS is there as a project below
// another, and cP as a row that has no marks at all.
const char* const kFixture = R"(
project Office  uid=pO
  project Plans  uid=pS
project Marked  uid=pM  flagged  category=2  status=2  runstatus=3
context Phone  uid=cP
)";

// Turns a menu into one line of text, calling itself for submenus, so that a single comparison
// covers order, separators and check marks. A Status submenu with Green checked begins
// "Status[*Green,Yellow,Red,-,". An entry that opens a submenu is written without its own check
// mark, and whether an entry is enabled does not show.
QString describe(QMenu* menu)
{
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            parts << QStringLiteral("-");
        else if (action->menu())
            parts << action->text() + QLatin1Char('[') + describe(action->menu()) + QLatin1Char(']');
        else
            parts << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return parts.join(QLatin1Char(','));
}

// Goes down one menu level for each text in path and returns the action of the last one. Texts
// must match exactly, ampersand included, as in "&Delete Project". Every text but the last has to
// name a submenu, because the next round searches it. An empty path gives null.
QAction* findEntry(QMenu* menu, const QStringList& path)
{
    QMenu* level = menu;
    QAction* found = nullptr;
    for (const QString& text : path) {
        // Reset on each level: otherwise a text that is missing in a submenu would return the
        // entry that opened the submenu instead of null.
        found = nullptr;
        for (QAction* action : level->actions())
            if (action->text() == text)
                found = action;
        if (!found)
            return nullptr;
        level = found->menu();
    }
    return found;
}

// Reads every menu that pops up while it lives, chooses the entry at path
// (none when empty) and closes the menu.
class MenuDriver : public QObject
{
public:
    // The tests read menus straight after showContextMenu returns, so the work hangs on a timer
    // that fires while the popup runs its event loop inside that call. The lambda keeps its own
    // copy of choose, since the argument may be gone by the first tick.
    explicit MenuDriver(const QStringList& choose = {})
    {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A popup that is still active at the next tick, 10 ms later, must not be recorded or
            // triggered a second time.
            if (!menu || menu == m_last)
                return;
            m_last = menu;
            menus << describe(menu);
            if (!choose.isEmpty()) {
                // The action is triggered directly, without mouse or key, and before the menu is
                // closed, while both are still there to use.
                QAction* action = findEntry(menu, choose);
                if (action)
                    action->trigger();
                else
                    missing = true;
            }
            // Closed whether or not the entry was found, so a wrong path shows up through missing
            // and does not leave the popup open and the test waiting.
            menu->close();
        });
        m_poll.start();
    }
    // One describe() text per popup, in the order they opened. Comparing it with a list of one
    // therefore also proves that no second menu came up.
    QStringList menus;
    // Set when path led to no entry. Tests that choose an entry check it first, so a changed menu
    // text is told apart from an entry that had no effect.
    bool missing = false;

private:
    // Stops with the driver, so the driver's scope decides which popups it handles. Where a test
    // needs several drivers, each lives in its own block and two never poll at once.
    QTimer m_poll;
    // A QPointer turns null when the menu is deleted, so a later menu that happens to get the same
    // address is still seen as new.
    QPointer<QMenu> m_last;
};

// Sets the current row through the view, without a click or key. An empty uid clears it with an
// invalid index. QVERIFY2 leaves only this helper: for an unknown uid the test is marked as
// failed, but the caller runs on.
void makeCurrent(NuProjectDockWidget& dock, const QString& uid)
{
    if (uid.isEmpty()) {
        dock.projectTreeWidget()->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex row = dock.projectModel()->indexForUID(uid);
    QVERIFY2(row.isValid(), qPrintable(uid));
    dock.projectTreeWidget()->setCurrentIndex(row);
}

// The middle of the row in viewport coordinates, the same ones indexAt takes. The row has to be
// laid out, with its parents expanded, for the rectangle to mean anything.
QPoint pointOf(NuProjectDockWidget& dock, const QString& uid)
{
    NuProjectTreeWidget* tree = dock.projectTreeWidget();
    return tree->visualRect(dock.projectModel()->indexForUID(uid)).center();
}

// The project menu in describe()'s notation. %1 takes the Folder Type entries and %2 the Status
// entries, so the data rows differ only in where the asterisks stand.
const char* const kProjectMenu =
    "Rename,-,Add Project,Add Context,-,Folder Type[%1],Status[%2],-,&Delete Project";

} // namespace

// Each test builds a new database and a dock on it, makes a row current, acts on the tree and
// reads the outcome from signal spies, the editor, the delegate, the model or the tables. Tests
// that check written data run once per database driver; those on menus, keys and focus use SQLite
// alone.
class TestLibraryTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so settings left by one run
    // cannot shape the next.
    void init() { TestEnvironment::clearSettings(); }

    void eachRowTypeHasItsMenu_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("menu");
        const QString plain = QStringLiteral("Add Project,Add Context");
        QTest::newRow("project, nothing set")
            << "pO"
            << QString::fromLatin1(kProjectMenu)
                   .arg(QStringLiteral("Flagged,-,*Project,Folder,Meeting"),
                        QStringLiteral("*Green,Yellow,Red,-,*Active,On Hold,Cancelled,Completed"));
        // The asterisks follow from pM's fixture values: category 2 is Meeting, status 2 is Red
        // and runstatus 3 is Completed. Status and run status share one submenu but are marked
        // separately, hence two asterisks in it.
        QTest::newRow("project, everything set")
            << "pM"
            << QString::fromLatin1(kProjectMenu)
                   .arg(QStringLiteral("*Flagged,-,Project,Folder,*Meeting"),
                        QStringLiteral("Green,Yellow,*Red,-,Active,On Hold,Cancelled,*Completed"));
        QTest::newRow("context") << "cP" << "Rename,-,Add Project,Add Context,-,&Delete Context";
        // The trailing separator belongs to the expected text: describe() writes every separator,
        // also one with nothing after it.
        QTest::newRow("inbox") << "GLOBAL INBOX" << "Add Project,Add Context,-";
        QTest::newRow("completed") << "GLOBAL COMPLETED" << "Add Project,Add Context,-,&Move all Completed to Trash";
        QTest::newRow("trash") << "GLOBAL DELETED" << "Add Project,Add Context,-,&Empty Trash";
        QTest::newRow("dashboard") << "INTERNAL PROJECT DASHBOARD" << plain;
        QTest::newRow("review") << "INTERNAL REVIEW EVERYTHING" << plain;
        QTest::newRow("header") << "INTERNAL CONTEXTS" << plain;
        QTest::newRow("no current row") << "" << plain;
    }

    // Opens the same row's menu in two ways, first for the current row and then by a click
    // position, and expects the same text from both.
    void eachRowTypeHasItsMenu()
    {
        QFETCH(QString, uid);
        QFETCH(QString, menu);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.resize(300, 600);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        makeCurrent(dock, uid);
        // Created after makeCurrent, so only what the menu calls emit is counted.
        QSignalSpy activated(tree, &NuProjectTreeWidget::activated);

        // The status bar's wheel button: the current row's menu, no list switch.
        {
            MenuDriver driver;
            // The point is the same for all data rows while the expected menu differs: with true
            // as second argument the current row decides, not the position.
            tree->showContextMenu(QPoint(100, 100), true);
            QCOMPARE(driver.menus, QStringList{ menu });
            QCOMPARE(activated.count(), 0);
        }
        if (uid.isEmpty())
            return;

        // A right-click on the row: it becomes current, its list is shown again.
        tree->setCurrentIndex(dock.projectModel()->index(0, 0));
        // The first round starts with the model's top row current, the second with the clicked row
        // already current. Both must emit activated, so the count is 1 and then 2.
        for (int click = 0; click < 2; ++click) {
            MenuDriver driver;
            tree->showContextMenu(pointOf(dock, uid));
            QCOMPARE(driver.menus, QStringList{ menu });
            QCOMPARE(dock.currentIndexUID(), uid);
            QCOMPARE(activated.count(), click + 1);
            QCOMPARE(activated.last().at(0).value<QModelIndex>(), dock.currentIndex());
        }
    }

    // The dock is made 900 high to leave empty space under the last row, and the click goes there.
    void aRightClickBelowTheRowsOpensNothing()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.resize(300, 900);
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        makeCurrent(dock, QStringLiteral("pO"));
        QSignalSpy activated(tree, &NuProjectTreeWidget::activated);
        MenuDriver driver;
        const QPoint below(20, tree->viewport()->height() - 5);
        // Checks the precondition: if rows ever filled the viewport, the point would hit one and
        // the test would prove nothing.
        QVERIFY(!tree->indexAt(below).isValid());
        tree->showContextMenu(below);
        // Gives the driver's 10 ms timer several ticks, so a menu that opened late would still be
        // noted.
        QTest::qWait(50);
        QCOMPARE(driver.menus, QStringList());
        QCOMPARE(activated.count(), 0);
        QCOMPARE(dock.currentIndexUID(), QStringLiteral("pO"));
    }

    void menuEntriesLeaveByTheirSignals_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("entry");
        // The signal is stored as the text SIGNAL() makes, which lets one test body build its spy
        // from the data row.
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("rename") << "cP" << "Rename" << QByteArray(SIGNAL(editCurrentItem()));
        QTest::newRow("add project") << "GLOBAL INBOX" << "Add Project" << QByteArray(SIGNAL(addProject()));
        QTest::newRow("add context") << "pO" << "Add Context" << QByteArray(SIGNAL(addContext()));
        QTest::newRow("delete context") << "cP" << "&Delete Context" << QByteArray(SIGNAL(delSelectedItem()));
        QTest::newRow("delete project") << "pO" << "&Delete Project" << QByteArray(SIGNAL(delSelectedItem()));
        QTest::newRow("empty trash") << "GLOBAL DELETED" << "&Empty Trash" << QByteArray(SIGNAL(emptyTrash()));
        QTest::newRow("completed to trash") << "GLOBAL COMPLETED" << "&Move all Completed to Trash"
                                            << QByteArray(SIGNAL(moveAllCompletedToTrash()));
    }

    void menuEntriesLeaveByTheirSignals()
    {
        QFETCH(QString, uid);
        QFETCH(QString, entry);
        QFETCH(QByteArray, signal);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        makeCurrent(dock, uid);
        // A signature that the tree does not have would leave the spy invalid and its count at 0,
        // so a renamed signal fails the comparison below.
        QSignalSpy spy(tree, signal.constData());
        MenuDriver driver({ entry });
        tree->showContextMenu(QPoint(0, 0), true);
        QVERIFY(!driver.missing);
        QCOMPARE(spy.count(), 1);
    }

    // Each row names a menu path and the column value it must leave behind. The "again" rows
    // choose what pM already has, such as Red with status 2, and still expect a write, a log entry
    // and a signal.
    void menuEntriesWriteTheProject_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("entry");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        for (const QString& driver : TestDatabase::drivers()) {
            // Fills the driver column first, so the values streamed at the call must follow in the
            // order uid, entry, column, value. It returns a pointer to the row, which the caller
            // dereferences to go on streaming.
            const auto row = [&](const char* name) -> QTestData* {
                return &(QTest::newRow(qPrintable(driver + QLatin1Char(' ') + QLatin1String(name))) << driver);
            };
            *row("flag an unflagged project") << "pO" << QStringList{ "Folder Type", "Flagged" } << "flagged" << "1";
            *row("unflag a flagged project") << "pM" << QStringList{ "Folder Type", "Flagged" } << "flagged" << "0";
            *row("project") << "pM" << QStringList{ "Folder Type", "Project" } << "category" << "0";
            *row("folder") << "pO" << QStringList{ "Folder Type", "Folder" } << "category" << "1";
            *row("meeting again") << "pM" << QStringList{ "Folder Type", "Meeting" } << "category" << "2";
            *row("green") << "pM" << QStringList{ "Status", "Green" } << "status" << "0";
            *row("yellow") << "pS" << QStringList{ "Status", "Yellow" } << "status" << "1";
            *row("red again") << "pM" << QStringList{ "Status", "Red" } << "status" << "2";
            *row("active") << "pM" << QStringList{ "Status", "Active" } << "runstatus" << "0";
            *row("on hold") << "pO" << QStringList{ "Status", "On Hold" } << "runstatus" << "1";
            *row("cancelled") << "pO" << QStringList{ "Status", "Cancelled" } << "runstatus" << "2";
            *row("completed") << "pS" << QStringList{ "Status", "Completed" } << "runstatus" << "3";
        }
    }

    void menuEntriesWriteTheProject()
    {
        QFETCH(QString, driver);
        QFETCH(QString, uid);
        QFETCH(QStringList, entry);
        QFETCH(QString, column);
        QFETCH(QString, value);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        // Whatever the fixture's own inserts logged has to go, as the log is compared as a whole
        // further down.
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        makeCurrent(dock, uid);
        QSignalSpy changed(tree, &NuProjectTreeWidget::projectStatusChanged);
        MenuDriver menus(entry);
        tree->showContextMenu(QPoint(0, 0), true);
        QVERIFY(!menus.missing);

        // A column name cannot be a bound value, so it is put into the text; the uid is bound.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select %1 from nuprojects where uid = ?").arg(column), { uid })
                     .toString(),
                 value);
        // Exactly one entry: the choice may touch no other row and may not write the same row
        // twice.
        QCOMPARE(TestSql::changeLog(tdb.db()),
                 QStringList{ TestSql::logEntry(QStringLiteral("UPDATE"), QStringLiteral("nuprojects"), uid) });
        QCOMPARE(changed.count(), 1);
        // Both arguments are the current index, a range of just this one row.
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), dock.currentIndex());
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), dock.currentIndex());
        // The model has to show the new value as well, not only the table. The field name is
        // mapped to the model's column and read on the same row.
        const int modelColumn = ProjectModel::getColumnFromFieldName(column);
        QCOMPARE(dock.currentIndex().siblingAtColumn(modelColumn).data().toString(), value);
    }

    // The Project menu's setters reach a context only by a stray shortcut: the
    // context's name must not become "2".
    void settersLeaveContextsAlone_data() { TestDatabase::addDriverColumn(); }

    void settersLeaveContextsAlone()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        QVERIFY(TestSql::clearChangeLog(tdb.db()));
        NuProjectDockWidget dock(tdb.db());
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        QSignalSpy changed(tree, &NuProjectTreeWidget::projectStatusChanged);
        // The last, empty uid stands for no current row, which the setters must also survive
        // without writing.
        for (const QString& uid : { QStringLiteral("cP"), QStringLiteral("GLOBAL INBOX"), QString() }) {
            makeCurrent(dock, uid);
            // One setter for each of status, flag and run status, called directly, so the dock
            // need not be shown.
            tree->setSelectedFolderStatusRed();
            tree->setSelectedFolderTypeToggleFlagging();
            tree->setSelectedFolderStatusOnHold();
        }
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select subject from nucontexts where uid = 'cP'")).toString(),
                 QStringLiteral("Phone"));
        // The subject is checked for cP only; the empty log covers the other rows too.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList());
        QCOMPARE(changed.count(), 0);
    }

    void keys()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kFixture);
        NuProjectDockWidget dock(tdb.db());
        dock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dock));
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        QSignalSpy quicklook(tree, &NuProjectTreeWidget::toggleQuicklook);
        QSignalSpy deletes(tree, &NuProjectTreeWidget::delSelectedItem);
        QSignalSpy clicked(tree, &NuProjectTreeWidget::clicked);

        makeCurrent(dock, QStringLiteral("pO"));
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(quicklook.count(), 1);
        // Space must not open the name for typing as well.
        QVERIFY(!tree->openEditor());
        QTest::keyClick(tree, Qt::Key_Delete);
        QTest::keyClick(tree, Qt::Key_Backspace);
        QCOMPARE(deletes.count(), 2);

        // Return opens the name of a project for typing, and of nothing else.
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(tree->openEditor());
        // Escape goes to the editor, which holds the typing, and not to the tree. The editor may
        // be removed only once events have run, hence the waiting check after it.
        QTest::keyClick(tree->openEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!tree->openEditor());
        makeCurrent(dock, QStringLiteral("GLOBAL INBOX"));
        QTest::keyClick(tree, Qt::Key_Enter);
        QVERIFY(!tree->openEditor());

        // Up and Down switch the list like a click; at the ends nothing happens.
        makeCurrent(dock, QStringLiteral("INTERNAL FOCUS"));
        // INTERNAL FOCUS is the top row, so Up has nowhere to go. The count of 0 also shows that
        // makeCurrent itself does not emit clicked.
        QTest::keyClick(tree, Qt::Key_Up);
        QCOMPARE(clicked.count(), 0);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(dock.currentIndexUID(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), dock.currentIndex());
        makeCurrent(dock, QStringLiteral("GLOBAL DELETED"));
        QTest::keyClick(tree, Qt::Key_Down);
        // Still 1, from the earlier Down: at the bottom row the key adds no further signal.
        QCOMPARE(clicked.count(), 1);
    }

    // The focus events are sent by hand, so the result does not depend on a window being active.
    // sendEvent returns after delivery, so the delegate can be asked at once.
    void focusSwitchesTheSelectionColours()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        NuProjectDockWidget dock(tdb.db());
        NuProjectTreeWidget* tree = dock.projectTreeWidget();
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(tree, &in);
        QVERIFY(tree->libraryDelegate()->masterFocus());
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(tree, &out);
        QVERIFY(!tree->libraryDelegate()->masterFocus());
    }
};

MERIVON_TEST_MAIN(TestLibraryTree)

#include "tst_librarytree.moc"
