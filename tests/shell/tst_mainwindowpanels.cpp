// The inspector and the attachments preview as the main window holds them.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "panels/nuattachmentspreview.h"
#include "panels/nucollectiondetailsinspector.h"
#include "shell/kyattachmentopener.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"

#include <QFileInfo>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSettings>

namespace {
// Reads back a value that the C++ side set on the root context of the QML view. A name that was
// never set gives an invalid QVariant, which turns into an empty string and so fails the
// comparisons with a text.
QVariant panel(QQuickWidget* view, const char* name)
{
    return view->rootContext()->contextProperty(QString::fromLatin1(name));
}

// Ties the attachment to the task "T", so the fixture needs a task with that uid. The content is
// stored as base64, and the result tells whether the row was written, hence the QVERIFY around
// each call.
bool insertAttachment(QSqlDatabase db, const QString& uid, const QString& link, const QString& type,
                      const QByteArray& content)
{
    return TestSql::insertRow(db, "nuattachments",
                              { { "uid", uid }, { "itemuid", "T" }, { "link", link }, { "att_type", type },
                                { "attachment", content.toBase64() } });
}
} // namespace

// Checks the inspector and the attachments preview through a real main window: what their QML
// views are given, what they write to the database and when they are shown. A test selects a
// library row or task, opens the panel through a window command or button, and reads the context
// properties back with panel(). The attachment handlers are static, so cleanup() takes them away
// after each test. The last test needs no window and checks how files are judged before they are
// opened.
class TestMainWindowPanels : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        // Set after the clearing, which would remove it again, and before a window is built.
        QSettings().setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    }
    void cleanup()
    {
        KyAttachmentOpener::setConfirmHandler({});
        KyAttachmentOpener::setLaunchHandler({});
    }

    void inspectorFollowsTheLibrary()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "project Garden  uid=pG status=1");
        MainWindow window;
        NuCollectionDetailsInspector* inspector = window.inspector();
        QVERIFY(inspector);
        QCOMPARE(inspector->model(), window.projectDock()->projectModel());
        QVERIFY(!inspector->isVisible());

        // The status bar's inspector button shows it with the selected library row.
        ProjectModel* library = window.projectDock()->projectModel();
        // The signal is emitted directly, since making a row current in code does not produce a
        // click.
        emit window.projectDock()->projectTreeWidget()->clicked(library->indexForUID(QStringLiteral("pG")));
        // The button is found by its place in the status bar, so a button put in before it would
        // break this test.
        window.statusBarButtons().at(3)->click();
        QVERIFY(inspector->isVisible());
        QCOMPARE(panel(inspector->view(), "qtItemUID").toString(), QStringLiteral("pG"));
        QCOMPARE(panel(inspector->view(), "qtInputTrafficLight").toString(), QStringLiteral("1"));

        // After a sync the library model is new; the inspector works on it, not on the old one.
        window.databaseHooks()->reloadAfterSync();
        ProjectModel* rebuilt = window.projectDock()->projectModel();
        QCOMPARE(inspector->model(), rebuilt);
        emit window.projectDock()->projectTreeWidget()->clicked(rebuilt->indexForUID(QStringLiteral("pG")));
        inspector->ReviewDataChangedForField(QStringLiteral("status"), QStringLiteral("2"));
        // The edit has to arrive in both places: the table, and column 6 of the rebuilt model. A
        // panel still tied to the old model would leave the new one at 1.
        QCOMPARE(TestSql::value(db, "select status from nuprojects where uid='pG'").toInt(), 2);
        QCOMPARE(rebuilt->indexForUID(QStringLiteral("pG")).siblingAtColumn(6).data().toString(), QStringLiteral("2"));

        window.windowCommands()->toggleCollectionDetailsEditor();
        QVERIFY(!inspector->isVisible());
        window.close();
    }

    void previewShowsTheSelectedTask()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Read the offer  uid=T project='GLOBAL INBOX'");
        QVERIFY(insertAttachment(db, "A1", "file:///home/me/offer.txt", "FILE", "the offer"));
        QVERIFY(insertAttachment(db, "A2", "file:///home/me/install.sh", "FILE", "#!/bin/sh\necho hi\n"));
        MainWindow window;
        NuAttachmentsPreview* preview = window.attachmentsPreview();
        QVERIFY(preview);
        // The flags also carry window hints, so they are masked down to the window type before
        // comparing.
        QCOMPARE(preview->windowFlags() & Qt::WindowType_Mask, Qt::Tool);

        // Selected while hidden: nothing reaches the panel; opening it shows the task.
        ActionModel* tasks = window.actionDock()->actionModel();
        // This plain index is used again further down, which works only as long as nothing in
        // between resets the task model.
        const QModelIndex row = tasks->indexForUID(QStringLiteral("T"));
        QVERIFY(row.isValid());
        window.listNavigator()->showTask(row);
        QCOMPARE(panel(preview->view(), "qtInputTitle").toString(), QStringLiteral("untitled"));
        window.windowCommands()->togglePropsWindow();
        QVERIFY(preview->isVisible());
        QCOMPARE(panel(preview->view(), "qtInputTitle").toString(), QStringLiteral("Read the offer"));
        QCOMPARE(panel(preview->view(), "attachmentModel").value<QList<QObject*>>().size(), 2);

        // A temporary copy for the panel: a private file, gone when the next list is shown.
        const QString url = preview->attachmentTempFileForUID(QStringLiteral("A1")).toString();
        QVERIFY(url.startsWith(QStringLiteral("file://")));
        const QString copy = url.mid(7);
        QVERIFY(QFileInfo::exists(copy));
        // Neither the group nor others may read the copy, as the temporary folder can be shared
        // with other users.
        QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
        // An invalid index stands for no task: the title changes and the copy made for the
        // previous list is deleted.
        window.listNavigator()->showTask(QModelIndex());
        QCOMPARE(panel(preview->view(), "qtInputTitle").toString(), QStringLiteral("No item selected"));
        QVERIFY(!QFileInfo::exists(copy));

        // Opening from the panel: a document opens at once, a script only once confirmed.
        QStringList asked, launched;
        // The handler refers to this variable, so setting it to true further down changes the
        // answer without a new handler.
        bool answer = false;
        KyAttachmentOpener::setConfirmHandler([&](QWidget*, const QString& path) {
            // Only the suffix is noted, because the path is that of a temporary copy.
            asked << QFileInfo(path).suffix();
            return answer;
        });
        KyAttachmentOpener::setLaunchHandler([&](const QString& path) {
            launched << QFileInfo(path).suffix();
            return true;
        });
        // The panel shows no task at this point; the attachment is found by its identifier alone.
        preview->openExternalViewerForAttachment(QStringLiteral("A1"));
        QCOMPARE(launched, QStringList({ "txt" }));
        QCOMPARE(asked, QStringList());
        preview->openExternalViewerForAttachment(QStringLiteral("A2"));
        QCOMPARE(asked, QStringList({ "sh" }));
        QCOMPARE(launched.size(), 1);
        answer = true;
        preview->openExternalViewerForAttachment(QStringLiteral("A2"));
        QCOMPARE(launched, QStringList({ "txt", "sh" }));

        // Deleting from the panel removes the record and its row.
        window.listNavigator()->showTask(row);
        preview->removeAttachment(QStringLiteral("A1"));
        QCOMPARE(TestSql::value(db, "select count(*) from nuattachments where itemuid='T'").toInt(), 1);
        QCOMPARE(panel(preview->view(), "attachmentModel").value<QList<QObject*>>().size(), 1);

        window.windowCommands()->togglePropsWindow();
        QVERIFY(!preview->isVisible());
        window.close();
    }

    void deletingAnAttachmentUpdatesTheRowMark()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Read the offer  uid=T project='GLOBAL INBOX'");
        QVERIFY(insertAttachment(db, "A1", "file:///home/me/offer.txt", "FILE", "the offer"));
        MainWindow window;
        ActionModel* tasks = window.actionDock()->actionModel();
        const QModelIndex row = tasks->indexForUID(QStringLiteral("T"));
        QVERIFY(row.isValid());
        QCOMPARE(row.data(ActionModel::AttachmentCountRole).toInt(), 1);
        window.listNavigator()->showTask(row);
        window.windowCommands()->togglePropsWindow();

        // The last attachment deleted in the panel: the row paints no attachment mark any more.
        window.attachmentsPreview()->removeAttachment(QStringLiteral("A1"));
        QCOMPARE(TestSql::value(db, "select count(*) from nuattachments").toInt(), 0);
        // The index is fetched anew, since the update may have replaced the row behind the old
        // one.
        QCOMPARE(tasks->indexForUID(QStringLiteral("T")).data(ActionModel::AttachmentCountRole).toInt(), 0);
        window.close();
    }

    void dragsFollowThePointerWithoutCompounding()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        NuAttachmentsPreview* preview = window.attachmentsPreview();
        preview->setGeometry(100, 100, 700, 420);
        QCursor::setPos(500, 500);
        // The two numbers are the pointer's place within the grip, while the global position is
        // set through QCursor. The start is 500, 500 with a size of 700 by 420.
        preview->startResizeTrigger(5, 5);
        // The same point: nothing changes.
        preview->resizeTrigger(5, 5);
        QCOMPARE(preview->size(), QSize(700, 420));
        // Several steps report the pointer's place in the moving grip; the window ends where the
        // pointer went, not at the sum of the steps.
        QCursor::setPos(530, 510);
        preview->resizeTrigger(35, 15);
        QCursor::setPos(540, 520);
        // The pointer is now 40 and 20 away from its start, so the size is 740 by 440. Adding the
        // earlier step of 30 and 10 again would give 770 by 450.
        preview->resizeTrigger(15, 15);
        QCOMPARE(preview->size(), QSize(740, 440));
        QCursor::setPos(500, 500);
        preview->startMoveTrigger(20, 10);
        QCursor::setPos(450, 530);
        preview->moveTrigger(-30, 40);
        // The pointer went from 500, 500 to 450, 530, so the window moves by -50 and 30 from its
        // place at 100, 100.
        QCOMPARE(preview->pos(), QPoint(50, 130));
        window.close();
    }

    void passiveTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("passive");
        QTest::newRow("text") << "notes.txt" << QByteArray("plain notes\n") << true;
        QTest::newRow("png") << "photo.png" << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << true;
        QTest::newRow("pdf") << "offer.pdf" << QByteArray("%PDF-1.4\n") << true;
        QTest::newRow("shell script") << "run.sh" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
        // Same name as the first row but with a script inside: a harmless suffix must not be
        // enough.
        QTest::newRow("script named as text") << "notes.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << false;
        QTest::newRow("launcher") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=xterm\n") << false;
        // The length is given because the zero byte would otherwise end the data early.
        QTest::newRow("program") << "tool.exe" << QByteArray("MZ\x90\x00", 4) << false;
        // Here the content has no script line, so the name has to tell.
        QTest::newRow("python") << "a.py" << QByteArray("print(1)\n") << false;
    }
    void passiveTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, passive);
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("open"));
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        // Truncated, so a file of the same name from an earlier row leaves no bytes behind.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closed before the check, so that the content is on disk when isPassive() looks at the
        // path.
        file.close();
        QCOMPARE(KyAttachmentOpener::isPassive(path), passive);
    }
};

MERIVON_TEST_MAIN(TestMainWindowPanels)
#include "tst_mainwindowpanels.moc"
