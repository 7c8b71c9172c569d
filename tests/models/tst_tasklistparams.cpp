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

bool addTask(QSqlDatabase db, const QString& uid, const QString& project, int flagged,
             const QVariant& completed, int priority)
{
    return TestSql::exec(db, QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, flagged, "
                                            "completed_dt, priority, deleted_flag) values (?,?,?,?,?,?,0)"),
                         {uid, uid, project, flagged, completed, priority});
}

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
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        const QVariant open = TestSql::nullText();
        QVERIFY(addTask(tdb.db(), "a", "P", 0, open, 1));
        QVERIFY(addTask(tdb.db(), "b", "P", 1, open, 0));
        QVERIFY(addTask(tdb.db(), "c", "P", 0, open, 3));
        QVERIFY(addTask(tdb.db(), "d", "P", 0, QStringLiteral("2026-01-01 10:00:00 +0000"), 3));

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
        QFETCH(QString, driver);
        TestDatabase tdb;
        QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
        QVERIFY(addTask(tdb.db(), "a", "P", 0, TestSql::nullText(), 1));
        QVERIFY(TestSql::exec(tdb.db(), "insert into nuitems (uid, name, nuprojects_uid, super_uid) "
                                        "values ('s', 's', 'P', 'a')"));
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
