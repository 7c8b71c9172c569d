// TEST_TIMEOUT: 300
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kylistids.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace StagedListFixture;

class TestScopeBarProjects : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestEnvironment::clearSettings(); }
    // Nothing of a load may outlive the test's database.
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // The projects the scope bar offers after a long list's load follow its rows, in the
    // order of their first rows, as a walk over every row finds them: a project's first
    // row edited or taken out (its next row near the top, or far down), its only row
    // taken out, a row far down moved to another project, a new row, a task moved below
    // another, and rows nested under parents in a tree. Then the top row goes as well.
    void projectsFollowChanges_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("notOffered");
        const QList<QStringList> changes {
            { "first row out, next far down", "FARP", "" },
            { "first row out, next near", "NEARP", "" },
            { "only row out", "LP1", "ONEP" },
            { "far row to a new project", "NEWP", "" },
            { "first row to another project", "FARP", "" },
            { "far row's cell to a new project", "NEWP", "" },
            { "new row of a new project", "NEWP", "" },
            { "task moved below another", "FARP", "" },
            { "nested row to another project", "LP3", "" },
            { "parent with nested rows out", "LP0", "LP3" },
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const QStringList& change : changes)
                QTest::newRow(qPrintable(driver + QStringLiteral(": ") + change.at(0)))
                    << driver << change.at(0) << change.at(1) << change.at(2);
        }
    }
    void projectsFollowChanges()
    {
        QFETCH(QString, change);
        QFETCH(QString, offered);
        QFETCH(QString, notOffered);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 12000));
        const bool tree = change.startsWith(QLatin1String("nested")) || change.startsWith(QLatin1String("parent"));
        // A tree: one long project whose sub-tasks hang below their parents.
        if (tree)
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        const TaskListParams params = listParams(tree ? QStringLiteral("LP0") : QString(KyListIds::ReviewEverything));
        for (const QStringList& project : QList<QStringList> { { "FARP", "Weit" }, { "NEARP", "Nah" },
                                                                { "ONEP", "Einzeln" }, { "NEWP", "Neu" } })
            QVERIFY(TestSql::exec(tdb.db(), "insert into nuprojects (uid, name) values (?, ?)", { project.at(0), project.at(1) }));
        // Projects of their own for the tasks at these rows of the list as loaded: one with
        // a row at the top and one far down (beyond the first rows looked at), one with
        // two rows near the top, one with a single row.
        QStringList atRow;
        QString nested;
        {
            ActionModel whole(tdb.db(), params);
            QVERIFY(whole.rowCount() > 10000);
            for (int row : { 0, 10500, 2, 40, 9000, 10000, 9500, 3 })
                atRow << whole.index(row, KyTaskColumns::ColUid).data().toString();
            for (int row = 9000; row < whole.rowCount() && nested.isEmpty(); ++row) {
                if (whole.rowCount(whole.index(row, 0)) > 0)
                    nested = whole.index(0, KyTaskColumns::ColUid, whole.index(row, 0)).data().toString();
            }
        }
        QVERIFY(!tree || !nested.isEmpty());
        const QStringList ownProjects { "FARP", "FARP", "NEARP", "NEARP", "ONEP" };
        for (int i = 0; !tree && i < ownProjects.size(); ++i)
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=? where uid=?", { ownProjects.at(i), atRow.at(i) }));

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        if (!tree) {
            QCOMPARE(staged.indexForUID(atRow.at(0)).row(), 0);
            QVERIFY(staged.indexForUID(atRow.at(1)).row() > 8192);
            QVERIFY(staged.indexForUID(atRow.at(3)).row() < 100);
        }
        const auto removeRowOf = [&staged](const QString& uid) {
            const QModelIndex index = staged.indexForUID(uid);
            return index.isValid() && staged.removeRowFromView(index.row(), index.parent());
        };
        if (change == QLatin1String("first row out, next far down")) {
            QVERIFY(removeRowOf(atRow.at(0)));
        } else if (change == QLatin1String("first row out, next near")) {
            QVERIFY(removeRowOf(atRow.at(2)));
        } else if (change == QLatin1String("only row out")) {
            QVERIFY(removeRowOf(atRow.at(4)));
        } else if (change == QLatin1String("far row to a new project")) {
            QVERIFY(staged.moveNuItemToNuProject(atRow.at(5), QStringLiteral("NEWP")));
        } else if (change == QLatin1String("first row to another project")) {
            QVERIFY(staged.moveNuItemToNuProject(atRow.at(0), QStringLiteral("LP5")));
        } else if (change == QLatin1String("far row's cell to a new project")) {
            const QModelIndex cell = staged.indexForUID(atRow.at(6)).siblingAtColumn(KyTaskColumns::ColProjectUid);
            QVERIFY(staged.setData(cell, QStringLiteral("NEWP")));
        } else if (change == QLatin1String("new row of a new project")) {
            QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("NEWP")));
        } else if (change == QLatin1String("task moved below another")) {
            QVERIFY(staged.setSuperUIDForUID(atRow.at(7), atRow.at(1)));
        } else if (change == QLatin1String("nested row to another project")) {
            QVERIFY(staged.moveNuItemToNuProject(nested, QStringLiteral("LP3")));
            QVERIFY(staged.indexForUID(nested).parent().isValid());
        } else if (change == QLatin1String("parent with nested rows out")) {
            QVERIFY(staged.moveNuItemToNuProject(nested, QStringLiteral("LP3")));
            QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
            const QModelIndex parent = staged.indexForUID(nested).parent();
            QVERIFY(staged.removeRowFromView(parent.row(), parent.parent()));
        } else {
            QFAIL(qPrintable(change));
        }
        const auto uids = [](const QList<QPair<QString, QString>>& projects) {
            QStringList list;
            for (const auto& project : projects)
                list << project.first;
            return list;
        };
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QVERIFY2(uids(staged.shownProjects()).contains(offered), qPrintable(offered));
        QVERIFY(notOffered.isEmpty() || !uids(staged.shownProjects()).contains(notOffered));
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
    }
};

MERIVON_TEST_MAIN(TestScopeBarProjects)
#include "tst_scopebarprojects.moc"
