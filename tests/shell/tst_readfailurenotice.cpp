#include "messageboxes.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "fixturetree.h"
#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "shell/kyreadfailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kymessagebox.h"

#include <QImage>
#include <QSettings>
#include <QSignalSpy>

namespace {

enum class Mark { None, Check, Exclamation };

// The mark in the disc of the list's notice, told by the white of its strokes.
Mark noticeMark(NuActionTreeWidget& list)
{
    const QImage image = list.viewport()->grab().toImage();
    const QRect plate = list.emptyListNoticeRect();
    if (plate.isEmpty())
        return Mark::None;
    const qreal ratio = image.devicePixelRatio();
    const auto white = [&](int dx, int dy) {
        const QColor c = image.pixelColor(QPoint(qRound((plate.x() + dx) * ratio), qRound((plate.y() + dy) * ratio)));
        return c.red() > 230 && c.green() > 230 && c.blue() > 230;
    };
    const bool checkArm = white(32, 61);
    const bool upright = white(40, 50);
    if (checkArm && !upright)
        return Mark::Check;
    if (upright && !checkArm)
        return Mark::Exclamation;
    return Mark::None;
}

} // namespace

// A read the database fails is shown with its reason; the list says it could
// not be read instead of calling itself empty.
class TestReadFailureNotice : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }

    // The task table taken away under the program (a damaged page, a server that
    // lost the table): the Inbox read fails while the window is built.
    void failedListReadIsShownNotEmpty_data() { TestDatabase::addDriverColumn(); }
    void failedListReadIsShownNotEmpty()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), "task Call the printer  project='GLOBAL INBOX' deleted_flag=0\n");
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems rename to nuitems_away")));
        QSignalSpy reads(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::readFailed);

        MainWindow window;
        QVERIFY(reads.count() > 0);
        const QString reason = reads.first().first().toString();
        QVERIFY2(reason.contains(QStringLiteral("nuitems")), qPrintable(reason));
        // Nothing is shown over a window that is not up yet.
        QVERIFY(!window.readFailureNotice()->messageBox());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.readFailureNotice()->messageBox());
        KyMessageBox* box = window.readFailureNotice()->messageBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->owner(), static_cast<QWidget*>(&window));
        QCOMPARE(box->text(), QStringLiteral("The data could not be read."));
        QVERIFY2(box->informativeText().contains(QStringLiteral("nuitems")), qPrintable(box->informativeText()));
        // One sheet however many reads failed.
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);

        NuActionTreeWidget* tasks = window.actionDock()->actionTreeWidget();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        QVERIFY(!window.actionDock()->actionModel()->loadFailureText().isEmpty());
        QCOMPARE(tasks->emptyListTitle(), QStringLiteral("The list could not be read"));
        QVERIFY2(tasks->emptyListText().contains(QStringLiteral("nuitems")), qPrintable(tasks->emptyListText()));
        box->accept();

        // The table back: the next load reads the list, and the notice is gone.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems_away rename to nuitems")));
        window.actionDock()->actionModel()->reloadItems();
        tasks->refreshEmptyListNotice();
        QVERIFY(window.actionDock()->actionModel()->loadFailureText().isEmpty());
        QCOMPARE(window.actionDock()->actionModel()->rowCount(QModelIndex()), 1);
        QVERIFY(tasks->emptyListTitle().isEmpty());
    }

    // An empty list's notice wears a check mark; one that says the list could not
    // be read does not.
    void aFailedReadWearsNoCheckMark_data() { TestDatabase::addDriverColumn(); }
    void aFailedReadWearsNoCheckMark()
    {
        MERIVON_TEST_DATABASE(tdb);
        TaskListParams params;
        params.listUID = QStringLiteral("GLOBAL INBOX");
        ActionModel model(tdb.db(), params);
        NuActionTreeWidget list;
        list.setCurrentProjectUID(params.listUID);
        list.setModel(&model);
        list.resize(600, 500);
        QCOMPARE(list.emptyListTitle(), QStringLiteral("Empty List"));
        QCOMPARE(noticeMark(list), Mark::Check);

        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems rename to nuitems_away")));
        model.reloadItems();
        list.refreshEmptyListNotice();
        QCOMPARE(list.emptyListTitle(), QStringLiteral("The list could not be read"));
        QCOMPARE(noticeMark(list), Mark::Exclamation);
    }

    // A read that fails while the window is up opens the sheet at once; further
    // failures share it.
    void failureWhileShownOpensOneSheet()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.readFailureNotice()->messageBox());
        KyDBErrorNotifier::instance()->reportReadFailure(QStringLiteral("disk I/O error"));
        KyMessageBox* box = window.readFailureNotice()->messageBox();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->informativeText(), QStringLiteral("disk I/O error"));
        KyDBErrorNotifier::instance()->reportReadFailure(QStringLiteral("database disk image is malformed"));
        QCOMPARE(window.readFailureNotice()->messageBox(), box);
        QCOMPARE(box->informativeText(), QStringLiteral("database disk image is malformed"));
        box->accept();
    }
};

MERIVON_TEST_MAIN(TestReadFailureNotice)
#include "tst_readfailurenotice.moc"
