#include "fixturetree.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testenvironment.h"

#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "models/taskling.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"

#include <QAbstractItemModelTester>

Q_DECLARE_METATYPE(TaskListParams)

namespace {

// Wednesday 25 March 2026, 10:00 (the test runs in UTC).
const QDateTime kNow(QDate(2026, 3, 25), QTime(10, 0));

// Home holds a task of every review state, a deleted task with a deleted and an
// undeleted sub-task, and a task moved into the Trash; Away two tasks at the
// context Desk, one of them in a role. The Inbox holds one task of its own and
// three an earlier version filed under a list id or a context's uid.
const char* const kFixture = R"(
    project Home  uid=pH
      task a  review=2026-03-25T09:00 flagged
        task a1  review=2026-03-26T09:00
      task b  review=2026-03-29T23:00
      task c  review=2026-03-30T00:00
      task d  review=2026-03-20 completed=2026-03-21
      task e  review=2026-03-10 task_type=1
      task f  task_type=2
      task g  deleted
        task g1  deleted
        task g2
      task h  parent='GLOBAL DELETED'
    project Away  uid=pA
      task w  review=2026-04-02
        link cDesk
      task x1
        link cDesk  role=R
    task i  project='GLOBAL INBOX'
    task s1  project='GLOBAL COMPLETED'
    task s2  project=cDesk
    task s3  project='INTERNAL REVIEW TOMORROW'
    context Desk  uid=cDesk
)";

// Open tasks of every type, flat, in alphabetical order.
TaskListParams listOf(const QString& listUID, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
{
    TaskListParams p;
    p.listUID = listUID;
    p.kind = kind;
    p.structure = TaskListParams::Flat;
    p.sortOrder = TaskListParams::SortAlphabetically;
    return p;
}

} // namespace

// The list kinds the other list tests leave out, each loaded from one fixture and
// compared as printed text; each with the count the date bar and the badge show
// (open tasks of the list without its scope, at level 0).
class TestTaskListComposer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(kNow);
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void listKinds_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("count");
        for (const QString& driver : TestDatabase::drivers()) {
            const auto row = [&](const char* name, const TaskListParams& params, const char* expected, int count) {
                QTest::addRow("%s: %s", qPrintable(driver), name)
                    << driver << params << ModelTreeText::block(QString::fromUtf8(expected)) << count;
            };

            // The Trash: deleted tasks, sub-tasks too, and the task moved into it.
            row("trash", listOf(KyListIds::Deleted), R"(
                g
                g1
                h
            )", 3);

            TaskListParams inbox = listOf(KyListIds::Inbox);
            inbox.structure = TaskListParams::Tree;
            row("inbox with the tasks filed under list ids and contexts", inbox, R"(
                i
                s1
                s2
                s3
            )", 4);

            TaskListParams inboxScope = listOf(KyListIds::ReviewEverything);
            inboxScope.projectScope = KyListIds::Inbox;
            row("scope bar on the Inbox", inboxScope, R"(
                i
                s1
                s2
                s3
            )", 14);

            TaskListParams untagged = listOf(KyListIds::ReviewEverything);
            untagged.searchText = QStringLiteral("1");
            untagged.contextScope = KyListIds::DisplayNone;
            row("search, tasks without a context", untagged, R"(
                a1
                s1
            )", 3);

            TaskListParams deskWithout = listOf(QStringLiteral("cDesk"), TaskListParams::Kind::ContextList);
            deskWithout.contextScope = KyListIds::DisplayNone;
            row("context list, tasks without a context", deskWithout, "", 2);

            TaskListParams everythingWithout = listOf(KyListIds::ReviewEverything);
            everythingWithout.contextScope = KyListIds::DisplayNone;
            row("review list, tasks without a context", everythingWithout, R"(
                a
                a1
                b
                c
                e
                f
                g2
                h
                i
                s1
                s2
                s3
            )", 14);

            TaskListParams fromStart = listOf(KyListIds::ReviewNextSteps);
            fromStart.windowStart = QDateTime(QDate(2026, 3, 26), QTime(0, 0));
            row("next steps from a start on, without end", fromStart, R"(
                a1
                b
                c
                w
            )", 4);

            TaskListParams noTypeBits = listOf(QStringLiteral("pH"));
            noTypeBits.aidFilter = TaskListParams::NoTypeFilter;
            row("no type bits: every type", noTypeBits, R"(
                a
                a1
                b
                c
                e
                f
                g2
                h
            )", 8);

            TaskListParams unknownTypeBits = listOf(QStringLiteral("pH"));
            unknownTypeBits.aidFilter = 8;
            row("only a bit that names no type: no task", unknownTypeBits, "", 0);
        }
    }
    void listKinds()
    {
        QFETCH(TaskListParams, params);
        QFETCH(QString, expected);
        QFETCH(int, count);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        ActionModel model(tdb.db(), params);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.loadFailureText(), QString());
        QCOMPARE(ModelTreeText::print(model, {KyTaskColumns::ColUid}), expected);
        TaskListLoader loader(tdb.db());
        QCOMPARE(loader.count(params), count);
        QCOMPARE(loader.failureText(), QString());
    }

    // Which lists pick their rows by the tasks' parent links (a task given another parent
    // may enter or leave them) and which only read the link, at every protection level
    // (whose hidden projects follow the projects' links).
    void listsSelectingByParentLink_data()
    {
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<bool>("selects");
        for (int level : { 0, 5 }) {
            const auto row = [level](const char* name, TaskListParams params, bool selects) {
                params.protectionLevel = level;
                QTest::addRow("%s, level %d", name, level) << params << selects;
            };
            row("Review Everything", listOf(KyListIds::ReviewEverything), false);
            row("a project, flat", listOf(QStringLiteral("P")), false);
            TaskListParams tree = listOf(QStringLiteral("P"));
            tree.structure = TaskListParams::Tree;
            row("a project as a tree", tree, true);
            tree.searchText = QStringLiteral("call");
            row("a project as a tree, searched", tree, false);
            row("a context", listOf(QStringLiteral("C"), TaskListParams::Kind::ContextList), false);
            row("the Trash", listOf(KyListIds::Deleted), true);
        }
    }
    void listsSelectingByParentLink()
    {
        QFETCH(TaskListParams, params);
        QFETCH(bool, selects);
        QCOMPARE(TaskListComposer::selectsByParentLink(params), selects);
    }

    // A deleted task's sub-tasks in the Trash are its deleted ones.
    void trashSubtasksOfADeletedTask_data() { TestDatabase::addDriverColumn(); }
    void trashSubtasksOfADeletedTask()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kFixture);
        TaskListParams params = listOf(KyListIds::Deleted);
        params.parentUID = QStringLiteral("g");
        Taskling root(KyTaskColumns::TaskColumnCount);
        TaskListLoader loader(tdb.db());
        loader.load(params, &root, &root);
        QCOMPARE(loader.failureText(), QString());
        QStringList uids;
        for (int row = 0; row < root.childCount(); ++row)
            uids << root.child(row)->text(KyTaskColumns::ColUid);
        QCOMPARE(uids, QStringList({"g1"}));
    }
};

MERIVON_TEST_MAIN(TestTaskListComposer)
#include "tst_tasklistcomposer.moc"
