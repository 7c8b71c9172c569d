#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "output/kyprintmanager.h"
#include "output/kytutorialmanager.h"
#include "shell/kyfirstrunwelcomewindow.h"
#include "shell/mainwindow.h"
#include "storage/kymessagebox.h"
#include "tasklist/nuactiondockwidget.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

namespace {

QAction* menuEntry(MainWindow& window, const QStringList& path)
{
    QList<QAction*> actions = window.menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& text : path) {
        found = nullptr;
        for (QAction* action : actions)
            if (action->text() == text)
                found = action;
        if (!found)
            return nullptr;
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// Answers modal windows while a command runs: message boxes with the given
// result (their titles and parents kept), file dialogs with the given file.
class ModalAnswerer : public QObject
{
public:
    ModalAnswerer(int boxAnswer, const QString& file = QString())
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this, boxAnswer, file] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<KyMessageBox*>(modal)) {
                titles << box->text();
                parents << box->parentWidget();
                box->done(boxAnswer);
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->selectFile(file);
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            }
        });
        m_poll.start();
    }
    QStringList titles;
    QList<QWidget*> parents;

private:
    QTimer m_poll;
};

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

void finishFirstRun()
{
    QSettings settings;
    settings.setValue(QStringLiteral("firstRunDialogDisabled"), QStringLiteral("1"));
    settings.setValue(QStringLiteral("showFirstRunWelcomeDialog"), QStringLiteral("0"));
    settings.sync();
}

} // namespace

class TestOutputCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        finishFirstRun();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
        m_urls.opened.clear();
    }
    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    void printShowsTheListOnScreen()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, priority, flagged) "
                                               "values ('T1', 'GLOBAL INBOX', 'Print me', 1, 0)"));
        MainWindow window;
        QAction* print = menuEntry(window, { "&File", "&Print..." });
        QVERIFY(print);
        print->trigger();
        KyPrintManager* manager = window.printManager();
        QVERIFY(manager->isVisible());
        QCOMPARE(manager->actionModel(), window.actionDock()->actionModel());
        QVERIFY(manager->actionModel()->rowCount() >= 1);
        QVERIFY(manager->previewWidget());
        manager->previewWidget()->updatePreview();
        QTRY_COMPARE(manager->previewWidget()->pageCount(), 1);
        manager->reject();
        QVERIFY(!manager->isVisible());
    }

    void tutorialFromHelpMenuAndWelcomeWindow()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MainWindow window;
        QAction* create = menuEntry(window, { "&Help", "&Tutorial", "&Create Tutorial Entries" });
        QVERIFY(create);
        {
            ModalAnswerer answers(KyMessageBox::Cancelled);
            create->trigger();
            QCOMPARE(answers.titles, QStringList{ QStringLiteral("Tutorial entries created") });
            QCOMPARE(answers.parents.first(), &window);
        }
        QVERIFY(window.tutorialManager()->checkForTutorialEntries(0));
        // The library was reloaded and shows the tutorial's projects.
        QVERIFY(window.projectDock()->projectModel()->indexForUID(QStringLiteral("DEMOPROJECT001")).isValid());
        QVERIFY(m_urls.opened.isEmpty());

        // The welcome window's buttons reach the same commands, its boxes on itself.
        KyFirstRunWelcomeWindow welcome(&window);
        welcome.show();
        {
            ModalAnswerer answers(KyMessageBox::Confirmed);
            welcome.setupCreateTutorialButtonPressed();
            QCOMPARE(answers.titles, QStringList{ QStringLiteral("Tutorial entries already exist") });
            QCOMPARE(answers.parents.first(), static_cast<QWidget*>(&welcome));
        }
        welcome.setupShowTutorialButtonPressed();
        welcome.welcomePageInfoMerivon3Pressed();
        QCOMPARE(m_urls.opened, QList<QUrl>({ QUrl(KyTutorialManager::tutorialPageAddress()),
                                              QUrl(KyTutorialManager::tutorialPageAddress()) }));
    }

    void importFromWelcomeWindowReloadsTheLibrary()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("export.csv"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Task ID,Type,Task,Project,Context,Start Date,Due Date,Completion Date,Duration,Flagged,Notes\n"
                       "1,Project,Garden,Garden,,,,,,,\n1.1,Action,Cut the hedge,Garden,Outside,,,,,,\n");
        }
        MainWindow window;
        KyFirstRunWelcomeWindow welcome(&window);
        {
            ModalAnswerer answers(KyMessageBox::Confirmed, path);
            welcome.setupImportButtonPressed();
            QVERIFY(answers.titles.isEmpty());
        }
        const QString root = TestSql::value(tdb.db(), QStringLiteral("select uid from nuprojects where name = ?"),
                                            { QStringLiteral("CSV Import - export.csv") }).toString();
        QVERIFY(!root.isEmpty());
        QVERIFY(window.projectDock()->projectModel()->indexForUID(root).isValid());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems where name = ?"),
                                { QStringLiteral("Cut the hedge") }).toInt(), 1);

        // A file of another kind: the user is told what Merivon reads.
        const QString other = dir.filePath(QStringLiteral("outline.mlo"));
        QFile(other).open(QIODevice::WriteOnly);
        ModalAnswerer answers(KyMessageBox::Confirmed, other);
        QAction* import = menuEntry(window, { "&File", "Import..." });
        QVERIFY(import);
        import->trigger();
        QCOMPARE(answers.titles, QStringList{ QStringLiteral("This file cannot be imported") });
    }

private:
    UrlCatcher m_urls;
};

MERIVON_TEST_MAIN(TestOutputCommands)
#include "tst_outputcommands.moc"
