#include "messageboxes.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"

#include <QAbstractItemModelTester>
#include <QPushButton>

// A write the database refuses reaches the user as a sheet on the window.
class TestKyWriteFailureNotice : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    // A title edit with text that cannot be stored, then an edit of a task deleted meanwhile:
    // one sheet says why, the row keeps its title.
    void refusedEditsAreShown_data() { TestDatabase::addDriverColumn(); }
    void refusedEditsAreShown()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(TestSql::exec(db, QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, comment) "
                                                 "values ('T', 'GLOBAL INBOX', 'Title', 'Note')")));
        QWidget window;
        window.show();
        auto* notice = new KyWriteFailureNotice(&window);
        QVERIFY(!notice->messageBox());

        TaskListParams inbox;
        inbox.listUID = QStringLiteral("GLOBAL INBOX");
        inbox.protectionLevel = 5;
        ActionModel model(db, inbox);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex title = model.index(0, KyTaskColumns::ColName);
        QVERIFY(!model.setData(title, QStringLiteral("Ti") + QChar(0xD800) + QStringLiteral("tle")));
        QCOMPARE(title.data().toString(), QStringLiteral("Title"));

        KyMessageBox* box = notice->messageBox();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->owner(), &window);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QVERIFY2(box->informativeText().contains(QStringLiteral("cannot be stored")),
                 qPrintable(box->informativeText()));

        // A second refusal while the sheet is open: the same sheet, the new reason.
        QVERIFY(TestSql::exec(db, QStringLiteral("delete from nuitems where uid='T'")));
        QVERIFY(!model.setData(model.index(0, KyTaskColumns::ColComment), QStringLiteral("New note")));
        QCOMPARE(model.index(0, KyTaskColumns::ColComment).data().toString(), QStringLiteral("Note"));
        QCOMPARE(notice->messageBox(), box);
        QVERIFY2(box->informativeText().contains(QStringLiteral("deleted")), qPrintable(box->informativeText()));
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);

        // Dismissed, the sheet goes; the next refusal opens a new one.
        box->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
        QTRY_VERIFY(!notice->messageBox());
        KyDBErrorNotifier::instance()->reportWriteFailure(QStringLiteral("disk full"));
        QVERIFY(notice->messageBox());
        QCOMPARE(notice->messageBox()->informativeText(), QStringLiteral("disk full"));
    }

    // The main window shows what its panes' writes could not store.
    void mainWindowShowsRefusedWrites()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.findChild<KyWriteFailureNotice*>());
        KyDBErrorNotifier::instance()->reportWriteFailure(QStringLiteral("database is locked"));
        KyMessageBox* box = window.findChild<KyWriteFailureNotice*>()->messageBox();
        QVERIFY(box);
        QCOMPARE(box->owner(), &window);
        QCOMPARE(box->informativeText(), QStringLiteral("database is locked"));
    }
};

MERIVON_TEST_MAIN(TestKyWriteFailureNotice)
#include "tst_kywritefailurenotice.moc"
