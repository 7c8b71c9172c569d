/*
 * Drives one task pane over a three-task project through sorting, completed tasks, type filter,
 * structure, protection level and search, and checks that its model carries the same parameters as
 * the pane. The changes pile up on a single pane, so each expected row list depends on the steps
 * before it and the order of calls matters. Rows are written to the database before the pane is
 * built, and the model is asked for afresh at each check.
 */
#include <QApplication>

#include "models/actionmodel.h"
#include "storage/kylistids.h"
#include "tasklist/nuactiondockwidget.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"
#include "widgets/kysearchfield.h"

namespace {
// Returns false when the insert fails. Project P1, priority 1 and the unflagged, undeleted state
// are fixed, so tasks differ only in uid, name, type and completion; a null completed value leaves
// the task open.
bool addTask(QSqlDatabase db, const QString& uid, const QString& name, int type, const QVariant& completed)
{
    return TestSql::exec(db,
                         "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, task_type, deleted_flag, "
                         "completed_dt) values (?, ?, ?, ?, ?, ?, ?, ?)",
                         { uid, "P1", name, 1, 0, type, 0, completed });
}

// Reads top-level rows only, in model order, so a comparison checks sorting as well as filtering.
QStringList names(const ActionModel* model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->index(row, KyTaskColumns::ColName).data().toString();
    return result;
}
} // namespace

// The pane keeps what its list is in one set of list parameters and makes each task
// model from exactly that set.
class TestActionDockParams : public QObject
{
    Q_OBJECT
private slots:
    void everyChangeMakesTheModelFromThePaneParameters_data() { TestDatabase::addDriverColumn(); }
    void everyChangeMakesTheModelFromThePaneParameters()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(TestSql::exec(db, "insert into nuprojects (uid, name) values (?, ?)", { "P1", "Garden" }));
        QVERIFY(addTask(db, "T1", "Water roses", 0, TestSql::nullText()));
        QVERIFY(addTask(db, "T2", "Buy seeds", 1, TestSql::nullText()));
        // The one completed task, and of type 1 like T2, so the completed switch and the type
        // filter each change the result differently.
        QVERIFY(addTask(db, "T3", "Autumn notes", 1, "2026-01-05 10:00:00 +0000"));

        NuActionDockWidget pane(db);
        pane.reloadItemsBySelection("P1", false, TaskListParams::Kind::ProjectList, TaskListParams::AllTypes,
                                    TaskListParams::SortFlagged);
        QCOMPARE(pane.actionModel()->listParams(), pane.listParams());
        QCOMPARE(pane.currentListUID(), QStringLiteral("P1"));
        QCOMPARE(pane.actionModel()->rowCount(), 2);

        // Alphabetical order is the reverse of the insertion order here, so unsorted rows would
        // not pass.
        pane.setItemSorting(TaskListParams::SortAlphabetically);
        QCOMPARE(pane.itemSorting(), int(TaskListParams::SortAlphabetically));
        QCOMPARE(names(pane.actionModel()), QStringList({ "Buy seeds", "Water roses" }));

        pane.updateCompletedByMenuSelection(true);
        QCOMPARE(pane.actionModel()->rowCount(), 3);
        // Drops T1, the only task of type 0: three rows become two.
        pane.updateAIDByMenuSelection(false, true, false);
        QCOMPARE(pane.listParams().aidFilter, int(TaskListParams::Information));
        // Open tasks come before completed ones.
        QCOMPARE(names(pane.actionModel()), QStringList({ "Buy seeds", "Autumn notes" }));
        pane.updateTaskStructureByMenuSelection(false);
        QCOMPARE(int(pane.listParams().structure), int(TaskListParams::Flat));
        pane.setAuthenticationLevel(2, true);
        QCOMPARE(pane.listParams().protectionLevel, 2);

        pane.searchField()->setText(QStringLiteral("seed"));
        QCOMPARE(pane.listParams().searchText, QStringLiteral("seed"));
        QCOMPARE(names(pane.actionModel()), QStringList({ "Buy seeds" }));

        // The model holds every parameter the pane holds.
        const TaskListParams& params = pane.actionModel()->listParams();
        QCOMPARE(params, pane.listParams());
        QCOMPARE(params.sortOrder, TaskListParams::SortAlphabetically);
        QCOMPARE(params.aidFilter, int(TaskListParams::Information));
        QCOMPARE(params.structure, TaskListParams::Flat);
        QCOMPARE(params.protectionLevel, 2);
        QCOMPARE(params.searchText, QStringLiteral("seed"));

        // Clears the search text alone: the type filter and completed tasks stay in force, so T2
        // and T3 return, not all three.
        pane.resetSearch(true);
        QCOMPARE(pane.actionModel()->listParams().searchText, QString());
        QCOMPARE(pane.actionModel()->rowCount(), 2);
    }
};

MERIVON_TEST_MAIN(TestActionDockParams)
#include "tst_actiondockparams.moc"
