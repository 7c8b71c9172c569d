// The task list's filters as the running window offers them: the View menu's
// type filters and their keys, the completed and structure toggles of the menu
// and of the pane's action bar, the sort entries; what the list then shows.
#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "shell/mainwindow.h"
#include "tasklist/nuactiondockwidget.h"
#include "tasklist/nuactiontreewidget.h"
#include "widgets/kyactionbarbutton.h"
#include "windowfocus.h"

#include <QAction>

namespace {

// The top-level rows in the order shown.
QStringList shown(MainWindow& window)
{
    QStringList names;
    const ActionModel* model = window.actionDock()->actionModel();
    for (int row = 0; row < model->rowCount(QModelIndex()); ++row)
        names << model->index(row, KyTaskColumns::ColName).data().toString();
    return names;
}

} // namespace

class TestFilterMenus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettingsPastFirstRun();
    }

    void menusKeysAndButtonsFilterTheList_data() { TestDatabase::addDriverColumn(); }
    void menusKeysAndButtonsFilterTheList()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), QStringLiteral(R"(
            task Bake bread  uid=T1 project='GLOBAL INBOX' task_type=0 priority=3
              task Buy flour  uid=T1a project='GLOBAL INBOX' task_type=0
            task Note recipe  uid=T2 project='GLOBAL INBOX' task_type=1 priority=2
            task Choose oven  uid=T3 project='GLOBAL INBOX' task_type=2 priority=1
            task Ate cake  uid=T4 project='GLOBAL INBOX' task_type=0 priority=0 completed
        )"));
        MainWindow window;
        NuActionDockWidget* pane = window.actionDock();
        QVERIFY(giveFocus(&window, pane->actionTreeWidget()));
        QCOMPARE(pane->currentListUID(), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(shown(window), QStringList({ "Bake bread", "Note recipe", "Choose oven" }));

        // Ctrl+Shift+A ticks "Filter Actions": actions are hidden.
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(window.action("filterActions")->isChecked());
        QCOMPARE(shown(window), QStringList({ "Note recipe", "Choose oven" }));
        window.action("filterDecisions")->trigger();
        QCOMPARE(shown(window), QStringList({ "Note recipe" }));
        // Hiding every type shows them all.
        window.action("filterInformation")->trigger();
        QCOMPARE(shown(window), QStringList({ "Bake bread", "Note recipe", "Choose oven" }));
        window.action("filterInformation")->trigger();
        window.action("filterDecisions")->trigger();
        QCOMPARE(shown(window), QStringList({ "Note recipe", "Choose oven" }));

        // The action bar's Completed button flips the menu entry and the list.
        KyActionBarButton* completed = pane->actionBar()->completedButton();
        QTest::mouseClick(completed, Qt::LeftButton, Qt::NoModifier, completed->rect().center());
        QVERIFY(window.action("showCompleted")->isChecked());
        QCOMPARE(completed->label(), QStringLiteral("Hide Completed"));
        QCOMPARE(shown(window), QStringList({ "Note recipe", "Choose oven" }));
        window.action("filterActions")->trigger();
        QCOMPARE(shown(window), QStringList({ "Bake bread", "Note recipe", "Choose oven", "Ate cake" }));

        // The structure button flattens the list: the sub-task comes up.
        KyActionBarButton* structure = pane->actionBar()->structureButton();
        QTest::mouseClick(structure, Qt::LeftButton, Qt::NoModifier, structure->rect().center());
        QVERIFY(!window.action("showStructure")->isChecked());
        QVERIFY(shown(window).contains("Buy flour"));
        window.action("showStructure")->trigger();
        QVERIFY(!shown(window).contains("Buy flour"));

        window.action("sortAlphabetically")->trigger();
        // Open tasks first, each part by name.
        QCOMPARE(shown(window), QStringList({ "Bake bread", "Choose oven", "Note recipe", "Ate cake" }));

        // Another list: the type filter and the sort order start again, the
        // completed filter stays.
        // The sort order holds until the list switch.
        window.action("filterActions")->trigger();
        QCOMPARE(shown(window), QStringList({ "Choose oven", "Note recipe" }));
        window.action("goInbox")->trigger();
        QVERIFY(!window.action("filterActions")->isChecked());
        QCOMPARE(shown(window), QStringList({ "Bake bread", "Note recipe", "Choose oven", "Ate cake" }));
        window.close();
    }
};

MERIVON_TEST_MAIN(TestFilterMenus)
#include "tst_filtermenus.moc"
