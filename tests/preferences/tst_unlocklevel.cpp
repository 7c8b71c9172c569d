#include "dialogdriver.h"
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "preferences/kyauthenticatedialog.h"
#include "preferences/kylevelpasswords.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"

#include <QAction>
#include <QSettings>

// Unlocking a protection level from the main window: the task list and the
// library show what lies at or below the unlocked level.
class TestUnlockLevel : public QObject
{
    Q_OBJECT

private:
    static QStringList shownTaskNames(MainWindow& window)
    {
        QStringList names;
        ActionModel* model = window.actionDock()->actionModel();
        if (!model)
            return names;
        for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
            names.append(model->index(row, 0, QModelIndex()).data().toString());
        names.sort();
        return names;
    }

    // Runs the authorise command and answers its prompt with password; a prompt
    // that stays open (wrong password) is cancelled.
    static bool authorize(MainWindow& window, const QString& password)
    {
        bool refused = false;
        whenDialogShows<KyAuthenticateDialog>(&window, [&](KyAuthenticateDialog* dialog) {
            typeInto(dialog, "password", password);
            buttonInRole(dialog, QDialogButtonBox::AcceptRole)->click();
            if (dialog->isVisible()) {
                refused = true;
                dialog->reject();
            }
        });
        window.action("authorize")->trigger();
        return !refused;
    }

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
    }

    void unlockShowsProtectedTasks_data() { TestDatabase::addDriverColumn(); }
    void unlockShowsProtectedTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
defaults task  project='GLOBAL INBOX'
task Open note  level=0
task Restricted plan  level=2
task Secret file  level=4
project Vault  uid=pVault level=3
  task Inside  level=0 project=pVault
)");
        KyLevelPasswords::setPassword(2, QStringLiteral("zwei"));
        KyLevelPasswords::setPassword(4, QStringLiteral("vier"));

        MainWindow window;
        window.show();
        QCOMPARE(window.actionDock()->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(shownTaskNames(window), QStringList{ QStringLiteral("Open note") });
        QVERIFY(!window.projectDock()->projectModel()->indexForUID(QStringLiteral("pVault")).isValid());

        // A wrong password changes nothing.
        QVERIFY(!authorize(window, QStringLiteral("drei")));
        QCOMPARE(window.actionDock()->listParams().protectionLevel, 0);
        QCOMPARE(shownTaskNames(window), QStringList{ QStringLiteral("Open note") });

        // Level 4's password shows everything up to level 4, in the list and the library.
        QVERIFY(authorize(window, QStringLiteral("vier")));
        QCOMPARE(window.actionDock()->listParams().protectionLevel, 4);
        QCOMPARE(window.projectDock()->projectModel()->authenticationLevel(), 4);
        // The library lists the level-3 project now.
        QVERIFY(window.projectDock()->projectModel()->indexForUID(QStringLiteral("pVault")).isValid());
        QCOMPARE(shownTaskNames(window), (QStringList{ QStringLiteral("Open note"), QStringLiteral("Restricted plan"),
                                                       QStringLiteral("Secret file") }));

        // Level 2's password locks level 4 again.
        QVERIFY(authorize(window, QStringLiteral("zwei")));
        QCOMPARE(window.actionDock()->listParams().protectionLevel, 2);
        QCOMPARE(shownTaskNames(window), (QStringList{ QStringLiteral("Open note"), QStringLiteral("Restricted plan") }));
        QVERIFY(!window.projectDock()->projectModel()->indexForUID(QStringLiteral("pVault")).isValid());
        window.close();
    }
};

MERIVON_TEST_MAIN(TestUnlockLevel)
#include "tst_unlocklevel.moc"
