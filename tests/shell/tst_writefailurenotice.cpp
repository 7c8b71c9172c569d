#include "messageboxes.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "shell/kywritefailurenotice.h"
#include "shell/mainwindow.h"
#include "storage/kydberrornotifier.h"
#include "widgets/kymessagebox.h"
#include "storage/kysqlrunner.h"

#include <QSettings>

namespace {
// A row whose id is already taken: the database refuses it on either driver.
bool refusedInsert(QSqlDatabase db, const QString& name, QString* error)
{
    const QVariant takenId = TestSql::value(db, "select min(id) from nuprojects");
    KySqlRunner runner(db);
    const bool ok = runner.run(QStringLiteral("insert into nuprojects (id, uid, name) values (?, ?, ?)"),
                               { takenId, QStringLiteral("P-") + name, name });
    *error = runner.lastErrorText();
    return !ok && !error->isEmpty();
}
} // namespace

class TestWriteFailureNotice : public QObject
{
    Q_OBJECT
private slots:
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
        QVERIFY(!notice->messageBox());

        QString error;
        QVERIFY(refusedInsert(tdb.db(), "first", &error));
        QVERIFY(notice->messageBox());
        KyMessageBox* box = notice->messageBox();
        QVERIFY(box->isVisible());
        QCOMPARE(box->owner(), static_cast<QWidget*>(&window));
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("The change could not be saved."));
        QVERIFY2(box->informativeText().contains(error), qPrintable(box->informativeText()));

        // A burst shares the sheet, which shows the latest message.
        emit KyDBErrorNotifier::instance()->writeFailed(QStringLiteral("disk full"));
        emit KyDBErrorNotifier::instance()->writeFailed(QStringLiteral("database is locked"));
        QCOMPARE(box->informativeText(), QStringLiteral("database is locked"));
        QApplication::processEvents();
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);
        QCOMPARE(notice->messageBox(), box);

        // Once dismissed, the next refusal opens a sheet again.
        box->accept();
        QTRY_VERIFY(!notice->messageBox());
        QVERIFY(refusedInsert(tdb.db(), "second", &error));
        QVERIFY(notice->messageBox());
        QVERIFY(notice->messageBox()->informativeText().contains(error));
        QCOMPARE(MessageBoxes::shown(&window).size(), 1);
    }
};

MERIVON_TEST_MAIN(TestWriteFailureNotice)
#include "tst_writefailurenotice.moc"
