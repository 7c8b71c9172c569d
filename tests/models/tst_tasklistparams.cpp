#include "fixturetree.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "storage/kylistids.h"

#include <QAbstractItemModelTester>

namespace {

QStringList topUids(const ActionModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, ActionModel::ColUid).data().toString();
    return uids;
}

// Tasks of the list P (no project row), named after their uid, not deleted.
const char* const kTaskDefaults = "defaults task  project=P deleted_flag=0\n";

} // namespace

class TestTaskListParams : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreThoseOfAPlainProjectList()
    {
        const TaskListParams p;
        QVERIFY(p.listUID.isEmpty());
        QCOMPARE(p.kind, TaskListParams::ProjectList);
        QCOMPARE(p.aidFilter, int(TaskListParams::AllTypes));
        QCOMPARE(p.completedFilter, TaskListParams::OpenTasks);
        QCOMPARE(p.structure, TaskListParams::Tree);
        QCOMPARE(p.sortOrder, TaskListParams::SortFlagged);
        QCOMPARE(p.protectionLevel, 0);
        QVERIFY(!p.windowStart.isValid() && !p.windowEnd.isValid());
        QVERIFY(p.searchText.isEmpty() && p.projectScope.isEmpty() && p.contextScope.isEmpty());
        QVERIFY(p.parentUID.isEmpty());
    }

    void equality()
    {
        TaskListParams a;
        TaskListParams b;
        QVERIFY(a == b);
        b.sortOrder = TaskListParams::SortDueNext;
        QVERIFY(a != b);
        b = a;
        b.windowEnd = TaskListParams::openWindowEnd();
        QVERIFY(a != b);
        QVERIFY(b.hasOpenWindowEnd());
        QVERIFY(!a.hasOpenWindowEnd());
    }

    // Both constructors make the same list; the long one is a forward.
    void bothConstructorsLoadTheSameList_data() { TestDatabase::addDriverColumn(); }
    void bothConstructorsLoadTheSameList()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task a  flagged=0 priority=1
            task b  flagged=1 priority=0
            task c  flagged=0 priority=3
            task d  flagged=0 priority=3 completed='2026-01-01 10:00:00 +0000'
        )"));

        TaskListParams p;
        p.listUID = QStringLiteral("P");
        p.sortOrder = TaskListParams::SortPrioritized;
        p.completedFilter = TaskListParams::AllTasks;
        ActionModel byParams(tdb.db(), p);
        QAbstractItemModelTester tester(&byParams, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ActionModel byArguments(tdb.db(), "P", 0, QString(), QDateTime(), QDateTime(), 7, 0, 0,
                                QString(), QString(), 1, 0);
        QCOMPARE(topUids(byParams), QStringList({"c", "a", "b", "d"}));
        QCOMPARE(topUids(byArguments), topUids(byParams));
        QVERIFY(byArguments.listParams() == p);
        QCOMPARE(byParams.listParams().listUID, QStringLiteral("P"));

        // The flagged order and the open-tasks default.
        ActionModel flagged(tdb.db(), [] { TaskListParams q; q.listUID = "P"; return q; }());
        QCOMPARE(topUids(flagged), QStringList({"b", "c", "a"}));
    }

    // A list starts at its top level whatever parent uid the parameters carry.
    void parentUidIsNotAModelParameter_data() { TestDatabase::addDriverColumn(); }
    void parentUidIsNotAModelParameter()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kTaskDefaults + QStringLiteral(R"(
            task a  flagged=0 priority=1
              task s  deleted_flag=null
        )"));
        TaskListParams p;
        p.listUID = QStringLiteral("P");
        p.parentUID = QStringLiteral("a");
        ActionModel model(tdb.db(), p);
        QCOMPARE(topUids(model), QStringList({"a"}));
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        QVERIFY(model.listParams().parentUID.isEmpty());
    }

    void listIdsKeepTheirStoredTexts()
    {
        // Stored in the database and exchanged with sync partners.
        QCOMPARE(QString(KyListIds::Inbox), QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(QString(KyListIds::Deleted), QStringLiteral("GLOBAL DELETED"));
        QCOMPARE(QString(KyListIds::ReviewNextSteps), QStringLiteral("INTERNAL REVIEW NEXT STEPS"));
        QVERIFY(QString(KyListIds::ReviewThisWeek).startsWith(KyListIds::ReviewPrefix));
        QVERIFY(QString(KyListIds::ProjectDashboard).startsWith(KyListIds::InternalPrefix));
    }
};

MERIVON_TEST_MAIN(TestTaskListParams)
#include "tst_tasklistparams.moc"
