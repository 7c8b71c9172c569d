// The Go commands land on their list by its identifier, wherever its library row sits.
#include "testdatabase.h"
#include "testenvironment.h"

#include "library/nuprojectdockwidget.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectmodel.h"
#include "shell/kylistnavigator.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "widgets/kydatesegmentcontrol.h"

#include <QSettings>

using GoCommand = void (KyListNavigator::*)();
// The test table stores its cells by meta-type, so the member function pointer type is declared
// here for addColumn and QFETCH to carry it.
Q_DECLARE_METATYPE(GoCommand)

class TestListNavigator : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettingsPastFirstRun(); }

    // Each command with its fixed rows in place, and with a fixed row above its own
    // taken out of the library (as a new fixed row would move it the other way).
    void goCommandsLandOnTheirList_data()
    {
        QTest::addColumn<GoCommand>("command");
        QTest::addColumn<QString>("takenOut"); // a fixed row gone from the library first
        QTest::addColumn<QString>("libraryRow");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("segment"); // -1: none selected

        const QString inbox = QStringLiteral("GLOBAL INBOX");
        const QString dashboard = QStringLiteral("INTERNAL PROJECT DASHBOARD");
        const QString nextSteps = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
        const QString flagged = QStringLiteral("INTERNAL REVIEW FLAGGED");
        const QString everything = QStringLiteral("INTERNAL REVIEW EVERYTHING");
        const QString completed = QStringLiteral("GLOBAL COMPLETED");
        const QString trash = QStringLiteral("GLOBAL DELETED");
        struct Command
        {
            const char* name;
            GoCommand command;
            // Checked against the library's current row, while list is checked against the pane.
            // The two are equal for all commands here, but either side could go wrong alone.
            QString libraryRow;
            QString list;
            int segment;
            // The fixed row to take out for the second run of the command; empty means there is no
            // second run.
            QString above;
        };
        // The two Next Steps commands share row and list and differ only in the date segment, 4
        // against 5, so the segment is what tells them apart.
        const Command commands[] = {
            { "Inbox", &KyListNavigator::goToInbox, inbox, inbox, -1, QString() },
            { "Project Dashboard", &KyListNavigator::goToProjectDashboard, dashboard, dashboard, -1, inbox },
            { "Review Next Steps", &KyListNavigator::goToReviewNextSteps, nextSteps, nextSteps, 4, dashboard },
            { "Review Next Steps Today", &KyListNavigator::goToReviewNextStepsToday, nextSteps, nextSteps, 5, inbox },
            { "Review Flagged", &KyListNavigator::goToReviewFlagged, flagged, flagged, -1, nextSteps },
            { "Review Everything", &KyListNavigator::goToReviewEverything, everything, everything, -1, dashboard },
            { "Completed", &KyListNavigator::goToCompleted, completed, completed, -1, QString() },
            { "Trash", &KyListNavigator::goToTrash, trash, trash, -1, completed },
        };
        // Eight commands, six of them with a row above to remove, give 14 test rows.
        for (const Command& c : commands) {
            QTest::addRow("%s", c.name) << c.command << QString() << c.libraryRow << c.list << c.segment;
            if (!c.above.isEmpty())
                QTest::addRow("%s, a row above gone", c.name)
                    << c.command << c.above << c.libraryRow << c.list << c.segment;
        }
    }
    void goCommandsLandOnTheirList()
    {
        QFETCH(GoCommand, command);
        QFETCH(QString, takenOut);
        QFETCH(QString, libraryRow);
        QFETCH(QString, list);
        QFETCH(int, segment);
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // Written before the window is built, so the value is already there for anything that
        // reads it during construction.
        QSettings().setValue(QStringLiteral("reviewTimeSelection"), 1);
        MainWindow window;
        ProjectModel* library = window.projectDock()->projectModel();
        if (!takenOut.isEmpty()) {
            const QModelIndex row = library->indexForUID(takenOut);
            QVERIFY(row.isValid());
            // Taking out a row moves the later ones up by one, so a command that went by row
            // number would land on a neighbour. With the Completed row gone, for example, Trash
            // sits one place higher.
            QVERIFY(library->removeRowFromView(row.row(), row.parent()));
        }
        // Start from a project-like list that is none of them.
        window.listNavigator()->goToProject(QStringLiteral("GLOBAL DELETED"));
        // The Trash command must not start on the trash, or it would pass without doing anything.
        // The inbox is there to go to, as this command's second run removes only the Completed
        // row.
        if (list == QLatin1String("GLOBAL DELETED"))
            window.listNavigator()->goToInbox();

        (window.listNavigator()->*command)();
        QCOMPARE(window.projectDock()->currentIndexUID(), libraryRow);
        // The index is looked up anew after the command, so it reflects the row's place after the
        // removal.
        QCOMPARE(window.projectDock()->projectTreeWidget()->currentIndex(), library->indexForUID(libraryRow));
        QCOMPARE(window.actionDock()->currentListUID(), list);
        QCOMPARE(window.actionDock()->dateSegmentControl()->selectedSegment(), segment);
    }
};

MERIVON_TEST_MAIN(TestListNavigator)
#include "tst_listnavigator.moc"
