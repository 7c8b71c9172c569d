#include "messageboxes.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "shell/kyuncertainwritenotice.h"
#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"

// A change the database server may have saved or not (the answer to its commit was lost)
// reaches the user as a sheet of its own on the window, which does not call it a failure.
class TestKyUncertainWriteNotice : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }

    void mainWindowSaysTheChangeMayHaveBeenSaved()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* notice = window.findChild<KyUncertainWriteNotice*>();
        QVERIFY(notice);
        QVERIFY(!notice->messageBox());

        const QString text = QStringLiteral("The connection was lost while the change was being saved.");
        KyDBErrorNotifier::instance()->reportUncertainWrite(text);
        KyMessageBox* box = notice->messageBox();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->owner(), &window);
        QCOMPARE(box->text(), QStringLiteral("The change may have been saved."));
        QCOMPARE(box->informativeText(), text);
        // Not told as a failure as well.
        QVERIFY(!window.findChild<KyWriteFailureNotice*>()->messageBox());
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);
    }
};

MERIVON_TEST_MAIN(TestKyUncertainWriteNotice)
#include "tst_kyuncertainwritenotice.moc"
