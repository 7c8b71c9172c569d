/*
 * Drives a MainWindow against a test database and checks that failures passed to KyDBErrorNotifier
 * end up in a single message box over the window. The failures come from a really refused insert,
 * from reports made straight to the notifier, and from a click on a task after the database file
 * was emptied. The tests open the database before the window, provoke failures, then look at the
 * box through the window's read and write notices, which can both point at the same one. The
 * notifier is one shared instance, so a box has to be dismissed and let go before a new one can be
 * expected.
 */
#include "fixturetree.h"
#include "messageboxes.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "shell/kyreadfailurenotice.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"
#include "storage/kysqlrunner.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nutaskrowregions.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <unistd.h>

namespace {
// A row whose id is already taken: the database refuses it on either driver.
bool refusedInsert(QSqlDatabase db, const QString& name, QString* error)
{
    // The table must hold at least one row: with none, min(id) is null and no id is taken.
    const QVariant takenId = TestSql::value(db, "select min(id) from nuprojects");
    KySqlRunner runner(db);
    // The uid follows the name ("first" gives "P-first"), so two calls with different names clash
    // on the id and not on each other's uid.
    const bool ok = runner.run(QStringLiteral("insert into nuprojects (id, uid, name) values (?, ?, ?)"),
                               { takenId, QStringLiteral("P-") + name, name });
    *error = runner.lastErrorText();
    // An empty error text counts as failure too, because the callers' contains(error) would be
    // true for any text if error were empty.
    return !ok && !error->isEmpty();
}

// Walks along the row's vertical middle, pixel by pixel over its leftmost 80, and returns the
// first point that regionAt places in the completion box. With a left edge of 0 it tries x from 0
// to 79. The point is in viewport coordinates, as visualRect gives them, and (-1, -1) means no
// such point was found.
QPoint completionBoxOf(NuActionTreeWidget* tree, const QModelIndex& row)
{
    const QRect rect = tree->visualRect(row);
    for (int x = rect.left(); x < rect.left() + 80; ++x) {
        const QPoint at(x, rect.center().y());
        if (NuTaskRowRegions::regionAt(rect, at, 0) == NuTaskRowRegions::CompletionBox)
            return at;
    }
    return QPoint(-1, -1);
}
} // namespace

class TestWriteFailureNotice : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each of its data rows. The flag is written
    // after the clearing, so that it survives, and before the test builds its window.
    void init()
    {
        TestEnvironment::clearSettings();
        QSettings settings;
        settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }

    void refusedWriteShowsOneSheet_data() { TestDatabase::addDriverColumn(); }
    void refusedWriteShowsOneSheet()
    {
        MERIVON_TEST_DATABASE(tdb);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KyWriteFailureNotice* notice = window.writeFailureNotice();
        QVERIFY(notice);
        // No box may stand before the failure, or the check after the insert would prove nothing.
        QVERIFY(!notice->messageBox());

        QString error;
        QVERIFY(refusedInsert(tdb.db(), "first", &error));
        // Checked with no turn of the event loop in between: the notice must have its box by the
        // time the refused statement returns.
        QVERIFY(notice->messageBox());
        KyMessageBox* box = notice->messageBox();
        QVERIFY(box->isVisible());
        // QCOMPARE wants both sides of one type, hence the cast.
        QCOMPARE(box->owner(), static_cast<QWidget*>(&window));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("The change could not be saved."));
        QVERIFY2(box->informativeText().contains(error), qPrintable(box->informativeText()));

        // A burst shares the sheet, which shows the latest message.
        emit KyDBErrorNotifier::instance()->writeFailed(QStringLiteral("disk full"));
        emit KyDBErrorNotifier::instance()->writeFailed(QStringLiteral("database is locked"));
        QCOMPARE(box->informativeText(), QStringLiteral("database is locked"));
        // Lets a second box that was merely queued appear before the boxes are counted.
        QApplication::processEvents();
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);
        QCOMPARE(notice->messageBox(), box);

        // Once dismissed, the next refusal opens a sheet again.
        box->accept();
        // The notice may let go of the box only once events run, so this polls. The old pointer is
        // not used from here on.
        QTRY_VERIFY(!notice->messageBox());
        QVERIFY(refusedInsert(tdb.db(), "second", &error));
        QVERIFY(notice->messageBox());
        QVERIFY(notice->messageBox()->informativeText().contains(error));
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);
    }

    // Failures told one after the other, as one command meets them (a read that failed,
    // then its change refused): one sheet, which a refused change keeps, so that the user
    // learns the change was not saved.
    void readAndWriteFailuresShareOneSheet_data()
    {
        QTest::addColumn<QStringList>("failures"); // "read ..." or "write ...", in order
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("reason");
        const QString saved = QStringLiteral("The change could not be saved.");
        const QString read = QStringLiteral("The data could not be read.");
        // The later change takes over the box: both title and reason become its own.
        QTest::newRow("a read, then a change")
            << QStringList { QStringLiteral("read disk I/O error"), QStringLiteral("write database is locked") }
            << saved << QStringLiteral("database is locked");
        // The later read leaves both title and reason of the refused change in place.
        QTest::newRow("a change, then a read")
            << QStringList { QStringLiteral("write database is locked"), QStringLiteral("read disk I/O error") }
            << saved << QStringLiteral("database is locked");
        // Between failures of the same kind the latest reason wins.
        QTest::newRow("two reads")
            << QStringList { QStringLiteral("read disk I/O error"), QStringLiteral("read no such table: nuitems") }
            << read << QStringLiteral("no such table: nuitems");
    }
    void readAndWriteFailuresShareOneSheet()
    {
        QFETCH(QStringList, failures);
        QFETCH(QString, title);
        QFETCH(QString, reason);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString& failure : std::as_const(failures)) {
            // Everything after the first space, inner spaces included: "read disk I/O error" gives
            // "disk I/O error".
            const QString text = failure.section(QLatin1Char(' '), 1);
            if (failure.startsWith(QLatin1String("read")))
                KyDBErrorNotifier::instance()->reportReadFailure(text);
            else
                KyDBErrorNotifier::instance()->reportWriteFailure(text);
        }
        QApplication::processEvents();
        const QList<KyMessageBox*> shown = MessageBoxes::shown(&window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), title);
        QCOMPARE(shown.first()->informativeText(), reason);
        // Both notices must give the same box whatever its title, even in the row where no change
        // failed.
        QCOMPARE(window.readFailureNotice()->messageBox(), shown.first());
        QCOMPARE(window.writeFailureNotice()->messageBox(), shown.first());
        // Dismissed, the next failure of either kind opens a sheet of its own kind.
        shown.first()->accept();
        // The read below must meet no open box: one still showing a refused change would keep its
        // title, and the last check would fail.
        QTRY_VERIFY(!window.writeFailureNotice()->messageBox());
        KyDBErrorNotifier::instance()->reportReadFailure(QStringLiteral("disk I/O error"));
        QVERIFY(window.readFailureNotice()->messageBox());
        QCOMPARE(window.readFailureNotice()->messageBox()->text(), QStringLiteral("The data could not be read."));
    }

    // The file cut to nothing under the window, then one click on a task's completion box:
    // the command's read fails and its change is refused, for the one reason, in one sheet
    // that says the change was not saved.
    void oneClickOnAFileCutShortShowsOneSheet()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), "project Home  uid=pH\n  task First  uid=T1\n");
        // Adds 500 rows, filler-1 to filler-500, each with a name of 200 hex digits, so that the
        // file spans many pages. They go to another project than pH, whose list stays short.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, name, nuprojects_uid) "
                                                       "with recursive n(i) as (select 1 union all select i + 1 "
                                                       "from n where i < 500) select 'filler-' || i, "
                                                       "hex(zeroblob(100)), 'GLOBAL INBOX' from n")));
        // Moves the logged pages into the database file and empties the log, so the rows above are
        // lost when the file is cut.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("pragma wal_checkpoint(truncate)")));
        MainWindow window;
        window.resize(1200, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.listNavigator()->goToProject(QStringLiteral("pH"));
        NuActionDockWidget* pane = window.actionDock();
        // The row has to be in the model before its rectangle can be asked for.
        QTRY_VERIFY(pane->actionModel() && pane->actionModel()->indexForUID(QStringLiteral("T1")).isValid());
        NuActionTreeWidget* tree = pane->actionTreeWidget();
        const QPoint box = completionBoxOf(tree, pane->actionModel()->indexForUID(QStringLiteral("T1")));
        QVERIFY(box.x() >= 0);
        {
            // Another program's change, committed into the log.
            OtherConnection other(tdb, QStringLiteral("other program"));
            QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
            // A commit from another connection makes SQLite drop the pages it has cached here, so
            // the click has to read afresh.
            QVERIFY(TestSql::exec(other.db(), QStringLiteral("update nuitems set name = 'Renamed' where uid = 'T1'")));
        }
        // Emptied by its path, as a copy over it does first: a descriptor of this process
        // opened on the file and closed again would drop SQLite's locks.
        QVERIFY(::truncate(QFile::encodeName(tdb.sqliteFilePath()).constData(), 0) == 0);

        // The spies start after the cut, so they count nothing from the window's loading.
        QSignalSpy reads(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);
        QSignalSpy writes(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box);
        // Waits for the refused change, the failure that decides the title; the number of failed
        // reads is only logged.
        QTRY_VERIFY(writes.count() > 0);
        QApplication::processEvents();
        qInfo("%lld reads failed, %lld changes refused", qlonglong(reads.count()), qlonglong(writes.count()));
        const QList<KyMessageBox*> shown = MessageBoxes::shown(&window);
        QCOMPARE(shown.size(), 1);
        KyMessageBox* sheet = shown.first();
        QCOMPARE(sheet, window.writeFailureNotice()->messageBox());
        QCOMPARE(sheet, window.readFailureNotice()->messageBox());
        QCOMPARE(sheet->text(), QStringLiteral("The change could not be saved."));
        QVERIFY2(sheet->informativeText().contains(QStringLiteral("cut short")), qPrintable(sheet->informativeText()));
        sheet->accept();
        QTRY_VERIFY(!window.writeFailureNotice()->messageBox());
        // Not polled: once the write notice has let go of the shared box, the read notice must
        // have done so too.
        QVERIFY(!window.readFailureNotice()->messageBox());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included after it.
MERIVON_TEST_MAIN(TestWriteFailureNotice)
#include "tst_writefailurenotice.moc"
