// TEST_TIMEOUT: 420
#include "firstbatchhold.h"
#include "modeltreetext.h"
#include "stagedlistfixture.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/kyheappolicy.h"
#include "models/stagedlistload.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "models/tasklistthreads.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kywritebatch.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QThreadPool>

Q_DECLARE_METATYPE(TaskListParams)

using namespace StagedListFixture;

namespace {

QStringList topUids(const ActionModel& model)
{
    QStringList uids;
    for (int row = 0; row < model.rowCount(); ++row)
        uids << model.index(row, KyTaskColumns::ColUid).data().toString();
    return uids;
}

// The open tasks among a list's rows, at every level: what its count counts, as the
// library counts a project's open tasks.
int countedRows(const ActionModel& model, const QModelIndex& parent = QModelIndex())
{
    int rows = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex at = model.index(row, 0, parent);
        const bool open = at.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty();
        rows += (open ? 1 : 0) + countedRows(model, at);
    }
    return rows;
}

} // namespace

class TestStagedListLoad : public QObject
{
    Q_OBJECT

private slots:
    // The heap kept as the program keeps it.
    void initTestCase() { KyHeapPolicy::install(); }
    void init() { TestEnvironment::clearSettings(); }
    // Nothing of a load may outlive the test's database.
    void cleanup() { TaskListThreads::pool()->waitForDone(); }

    // A list read in stages ends with exactly the rows, order, nesting, values and
    // decorations of the same list read at once, every list kind on both databases;
    // a long list comes in several batches, the first one a screenful.
    void stagedLoadEqualsWholeLoad_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<int>("leastRows");
        const QDateTime now = KyClock::currentDateTime();
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            TaskListParams everything = listParams(QString(KyListIds::ReviewEverything));
            QTest::newRow(d + ": Review Everything") << driver << everything << 500;
            TaskListParams open = listParams(QString(KyListIds::ReviewEverything));
            open.completedFilter = TaskListParams::OpenTasks;
            open.sortOrder = TaskListParams::SortAlphabetically;
            QTest::newRow(d + ": open tasks by name") << driver << open << 500;
            QTest::newRow(d + ": a project as a tree") << driver << listParams(QStringLiteral("P0")) << 150;
            TaskListParams flat = listParams(QStringLiteral("P0"));
            flat.structure = TaskListParams::Flat;
            QTest::newRow(d + ": a project flat") << driver << flat << 250;
            TaskListParams window = listParams(QString(KyListIds::ReviewNextSteps));
            window.windowStart = now.addDays(-8);
            window.windowEnd = now.addDays(8);
            QTest::newRow(d + ": Review Next Steps with repeating tasks") << driver << window << 150;
            TaskListParams search = listParams(QString(KyListIds::ReviewEverything));
            search.searchText = QStringLiteral("BUDGET");
            QTest::newRow(d + ": a search") << driver << search << 200;
            QTest::newRow(d + ": a context") << driver << listParams(QStringLiteral("C1"), TaskListParams::Kind::ContextList)
                                             << 100;
        }
    }
    void stagedLoadEqualsWholeLoad()
    {
        QFETCH(TaskListParams, params);
        QFETCH(int, leastRows);
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));

        ActionModel whole(tdb.db(), params);
        QVERIFY(!whole.isLoading());
        QVERIFY2(whole.rowCount() >= leastRows, qPrintable(QString::number(whole.rowCount())));

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(staged.isLoading());
        QCOMPARE(staged.rowCount(), 0);
        QList<int> batches;
        // Each batch comes in with the decorations of its rows, not with a later one.
        QStringList undecorated;
        connect(&staged, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex& parent, int first, int last) {
                    if (parent.isValid())
                        return;
                    batches << last - first + 1;
                    for (int row = first; row <= last; ++row)
                        noteUndecorated(whole, staged.index(row, 0), &undecorated);
                });
        QVERIFY(waitUntilLoaded(staged));

        QVERIFY2(undecorated.isEmpty(), qPrintable(undecorated.mid(0, 5).join(QLatin1Char('\n'))));
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QCOMPARE(staged.rowCount(), whole.rowCount());
        QVERIFY(staged.loadFailureText().isEmpty());
        QVERIFY2(batches.size() >= 2, qPrintable(QString::number(batches.size())));
        // A search drops rows of its first screenful that only the program tells apart.
        if (params.searchText.isEmpty())
            QCOMPARE(batches.first(), TaskListLoader::FirstBatchRows);
        else
            QVERIFY(batches.first() <= TaskListLoader::FirstBatchRows);
        // The list's count is the open tasks the load brought in.
        QCOMPARE(TaskListLoader(staged.connection()).count(params), countedRows(staged));
        // The scope bar's projects, taken from the batches, are those a walk over the rows finds.
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        // So are its contexts, and those of the list read at once.
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));
        QCOMPARE(whole.plainContexts(), rowsPlainContexts(whole));
    }

    // The contexts the scope bar offers follow what the list holds after its load: a
    // plain link added or taken off, a link in a role, a new task, a row taken out.
    void plainContextsFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void plainContextsFollowChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        QVERIFY(TestSql::exec(tdb.db(), "insert into nucontexts (uid, subject) values (?, ?)",
                              { QStringLiteral("C9"), QStringLiteral("Errands") }));
        ActionModel staged(tdb.db(), listParams(QString(KyListIds::ReviewEverything)), ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.plainContexts().size(), 4);
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(staged));

        const QPair<QString, QString> errands { QStringLiteral("C9"), QStringLiteral("Errands") };
        // Two tasks not in the Trash, whose links may change.
        QStringList live;
        for (int row = 0; row < staged.rowCount() && live.size() < 2; ++row) {
            if (staged.index(row, KyTaskColumns::ColDeletedFlag).data().toInt() != 1)
                live << staged.index(row, KyTaskColumns::ColUid).data().toString();
        }
        QCOMPARE(live.size(), 2);
        const QString task = live.at(0);
        const QString other = live.at(1);
        const auto offersErrands = [&] {
            const auto offered = staged.plainContexts();
            if (offered != rowsPlainContexts(staged))
                return -1;
            return int(offered.contains(errands));
        };
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), other, QStringLiteral("R")));
        QCOMPARE(offersErrands(), 0);
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), task, QString()));
        QCOMPARE(offersErrands(), 1);
        QVERIFY(staged.removeContextFromUID(QStringLiteral("C9"), task, QString()));
        QCOMPARE(offersErrands(), 0);

        QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("P1")));
        const int added = staged.rowCount() - 1;
        const QString addedUid = staged.index(added, KyTaskColumns::ColUid).data().toString();
        QVERIFY(staged.addContextToUID(QStringLiteral("C9"), addedUid, QString()));
        QCOMPARE(offersErrands(), 1);
        QVERIFY(staged.removeRowFromView(added, QModelIndex()));
        QCOMPARE(offersErrands(), 0);
    }

    // Contexts whose first rows lie far down a long list (beyond the rows looked at
    // first), on a sub-task row, two on one row: the offer keeps the order of their first
    // rows as rows go and links change.
    void contextsFarDownFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void contextsFarDownFollowChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        // One long project, its sub-tasks below their parents.
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set nuprojects_uid=?", { QStringLiteral("LP0") }));
        const TaskListParams params = listParams(QStringLiteral("LP0"));
        // The tasks at these rows of the list as loaded: the top, far down, the last, and
        // a sub-task far down.
        QString top, far, farther, last, nested;
        {
            ActionModel whole(tdb.db(), params);
            const auto uidAt = [&whole](int row) { return whole.index(row, KyTaskColumns::ColUid).data().toString(); };
            top = uidAt(0);
            far = uidAt(12000);
            farther = uidAt(15000);
            last = uidAt(whole.rowCount() - 1);
            for (int row = 10000; row < whole.rowCount() && nested.isEmpty(); ++row) {
                if (whole.rowCount(whole.index(row, 0)) > 0)
                    nested = whole.index(0, KyTaskColumns::ColUid, whole.index(row, 0)).data().toString();
            }
        }
        QVERIFY(!nested.isEmpty());
        const QList<QStringList> links { { "FAR1", "Sp\u00e4t", top, "" },     { "FAR1", "Sp\u00e4t", farther, "" },
                                         { "FAR2", "Ende", last, "" },          { "FAR3", "Aaa", far, "" },
                                         { "FAR4", "Zzz", far, "" },            { "FAR5", "Unten", nested, "" },
                                         { "FAR6", "Rolle", far, "R" } };
        QSet<QString> made;
        for (const QStringList& link : links) {
            if (!made.contains(link.at(0))) {
                made.insert(link.at(0));
                QVERIFY(TestSql::exec(tdb.db(), "insert into nucontexts (uid, subject) values (?, ?)",
                                      { link.at(0), link.at(1) }));
            }
            QVERIFY(TestSql::exec(tdb.db(), "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)",
                                  { link.at(0) + link.at(2), link.at(2), link.at(0), link.at(3) }));
        }

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(waitUntilLoaded(staged));
        const auto uids = [](const QList<QPair<QString, QString>>& contexts) {
            QStringList list;
            for (const auto& context : contexts)
                list << context.first;
            return list;
        };
        const auto offersAsRowsShow = [&] { return staged.plainContexts() == rowsPlainContexts(staged); };
        QVERIFY(offersAsRowsShow());
        const QStringList offered = uids(staged.plainContexts());
        for (const char* uid : { "FAR1", "FAR2", "FAR3", "FAR4", "FAR5" })
            QVERIFY2(offered.contains(QLatin1String(uid)), uid);
        QVERIFY(!offered.contains(QStringLiteral("FAR6")));
        // Two new on one row come in the order the row shows them.
        QVERIFY(offered.indexOf(QStringLiteral("FAR3")) + 1 == offered.indexOf(QStringLiteral("FAR4")));

        // The first row of FAR1 goes: its next one, far down, places it.
        QCOMPARE(staged.index(0, KyTaskColumns::ColUid).data().toString(), top);
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(uids(staged.plainContexts()).indexOf(QStringLiteral("FAR1"))
                > uids(staged.plainContexts()).indexOf(QStringLiteral("FAR4")));
        // A link on a row near the top brings FAR2 up; taken off, it goes back down.
        const QString near = staged.index(3, KyTaskColumns::ColUid).data().toString();
        QVERIFY(staged.addContextToUID(QStringLiteral("FAR2"), near, QString()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(uids(staged.plainContexts()).indexOf(QStringLiteral("FAR2"))
                < uids(staged.plainContexts()).indexOf(QStringLiteral("FAR3")));
        QVERIFY(staged.removeContextFromUID(QStringLiteral("FAR2"), near, QString()));
        QVERIFY(offersAsRowsShow());
        // The only rows of FAR3, FAR4 and FAR2 go, and FAR6 is linked plainly.
        QVERIFY(staged.addContextToUID(QStringLiteral("FAR6"), farther, QString()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(staged.removeRowFromView(staged.indexForUID(far).row(), staged.indexForUID(far).parent()));
        QVERIFY(offersAsRowsShow());
        QVERIFY(staged.removeRowFromView(staged.rowCount() - 1, QModelIndex()));
        QVERIFY(offersAsRowsShow());
        const QStringList left = uids(staged.plainContexts());
        for (const char* uid : { "FAR2", "FAR3", "FAR4" })
            QVERIFY2(!left.contains(QLatin1String(uid)), uid);
        for (const char* uid : { "FAR1", "FAR5", "FAR6" })
            QVERIFY2(left.contains(QLatin1String(uid)), uid);
    }

    // A context and a project renamed while a long list still comes: the rows shown and
    // those still to come (read under the old names) end as a load after the rename
    // shows them, tokens in the order the new name gives, and nothing waited for the rest.
    void renameWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void renameWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FirstBatchHold hold(&staged);
        // Every row is read by now under the old names.
        QVERIFY(firstBatchTaken(staged));

        // "Zuhause" comes first among its role now; a project of the first rows is renamed.
        QVERIFY(TestSql::exec(tdb.db(), "update nucontexts set subject=? where uid=?",
                              { QStringLiteral("Aaa Heim"), QStringLiteral("LC4") }));
        const QString project = staged.index(0, KyTaskColumns::ColProjectUid).data().toString();
        QVERIFY(TestSql::exec(tdb.db(), "update nuprojects set name=? where uid=?",
                              { QStringLiteral("Umbenannt"), project }));
        QVERIFY(staged.renameInRowDecorations(QStringLiteral("LC4")));
        QVERIFY(staged.renameInRowDecorations(project));
        QVERIFY(!staged.renameInRowDecorations(QStringLiteral("no such uid")));
        QVERIFY(staged.isLoading());
        QCOMPARE(staged.index(0, 0).data(ActionModel::ProjectNameRole).toString(), QStringLiteral("Umbenannt"));

        hold.release();
        QVERIFY(waitUntilLoaded(staged));
        ActionModel whole(tdb.db(), params);
        QCOMPARE(rowsSeen(staged), rowsSeen(whole));
        QCOMPARE(staged.plainContexts(), rowsPlainContexts(whole));
        QCOMPARE(staged.shownProjects(), whole.shownProjects());
        QVERIFY(rowsSeen(staged).contains(QStringLiteral("LC4//Aaa Heim")));
    }

    // A task changed after its row was read, but before the row reached the model,
    // shows its change when the row comes in; a task added meanwhile stays at the end;
    // finishLoading takes in the rest at once.
    void changesWhileLoading_data() { TestDatabase::addDriverColumn(); }
    void changesWhileLoading()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Long enough that the list comes in several batches; the later ones wait to be
        // taken, held back however the threads run.
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        const QString lastUid = whole.index(whole.rowCount() - 1, KyTaskColumns::ColUid).data().toString();

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FirstBatchHold hold(&staged);
        QVERIFY(firstBatchTaken(staged));
        QVERIFY(!staged.indexForUID(lastUid).isValid());

        // A write through another model of the list, as a command makes it.
        QVERIFY(whole.setData(whole.indexForUID(lastUid).siblingAtColumn(KyTaskColumns::ColName),
                              QStringLiteral("renamed while loading")));
        // Of a project whose rows in the batches still to come lie before it.
        QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("LP2499")));
        const int added = staged.rowCount() - 1;
        const QString addedUid = staged.index(added, KyTaskColumns::ColUid).data().toString();

        staged.finishLoading();
        QVERIFY(!staged.isLoading());
        QCOMPARE(staged.rowCount(), whole.rowCount() + 1);
        QCOMPARE(staged.index(staged.rowCount() - 1, KyTaskColumns::ColUid).data().toString(), addedUid);
        QCOMPARE(staged.indexForUID(lastUid).siblingAtColumn(KyTaskColumns::ColName).data().toString(),
                 QStringLiteral("renamed while loading"));
        QCOMPARE(staged.indexForUID(lastUid).row(), whole.rowCount() - 1);
        // The scope bar's projects put that project where its first row from the batches is.
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
        QVERIFY(staged.removeRowFromView(0, QModelIndex()));
        QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
    }

    // While rows still come, a write carries the state of the row shown: a shown task
    // that another program put in the Trash meanwhile is refused, a task whose row has
    // not come yet need only be there, and its row then comes in as written.
    void writesWhileLoadingActOnRowsShown_data() { TestDatabase::addDriverColumn(); }
    void writesWhileLoadingActOnRowsShown()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Long enough that the list comes in several batches; the later ones wait to be
        // taken, held back however the threads run.
        QVERIFY(writeLongFixture(tdb.db(), 20000));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel whole(tdb.db(), params);
        auto openUidAt = [&whole](int from, int step) {
            for (int row = from; row >= 0 && row < whole.rowCount(); row += step) {
                const QModelIndex index = whole.index(row, 0);
                if (index.siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString().isEmpty())
                    return index.siblingAtColumn(KyTaskColumns::ColUid).data().toString();
            }
            return QString();
        };
        const QString shownUid = openUidAt(0, 1);
        const QString comingUid = openUidAt(whole.rowCount() - 1, -1);
        QVERIFY(!shownUid.isEmpty() && !comingUid.isEmpty());
        auto completedText = [&tdb](const QString& uid) {
            return TestSql::value(tdb.db(), "select completed_dt from nuitems where uid=?", { uid }).toString();
        };

        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        FirstBatchHold hold(&staged);
        QVERIFY(firstBatchTaken(staged));
        QVERIFY(staged.indexForUID(shownUid).isValid());
        QVERIFY(!staged.indexForUID(comingUid).isValid());

        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set deleted_flag=1 where uid=?", { shownUid }));
        QVERIFY(!staged.checkAndMarkAsCompleted(shownUid));
        QVERIFY(completedText(shownUid).isEmpty());

        bool changed = false;
        QVERIFY(staged.checkAndMarkAsCompleted(comingUid, &changed));
        QVERIFY(changed);
        QVERIFY(!completedText(comingUid).isEmpty());
        staged.finishLoading();
        QCOMPARE(staged.indexForUID(comingUid).siblingAtColumn(KyTaskColumns::ColCompletedDt).data().toString(),
                 completedText(comingUid));
    }

    // A task added the moment a long list starts to come, before any event is handled,
    // shows once, at the end, whether the reading's snapshot began before or after it was
    // written (many tries: either may come first); the projects and contexts the scope
    // bar offers count its row once.
    void taskAddedAtOnceShowsOnce_data() { TestDatabase::addDriverColumn(); }
    void taskAddedAtOnceShowsOnce()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Read in stages, in several batches, however few rows: only the start of the
        // reading meets the task added.
        QVERIFY(writeLongFixture(tdb.db(), 1500));
        QVERIFY(raiseTaskIds(tdb.db()));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        QStringList expected = topUids(ActionModel(tdb.db(), params));
        for (int attempt = 0; attempt < 10; ++attempt) {
            ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
            QAbstractItemModelTester tester(&staged, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QVERIFY(staged.isLoading());
            QVERIFY(staged.appendRowAsChild(0, QModelIndex(), QStringLiteral("LP7")));
            const QString added = staged.index(staged.rowCount() - 1, KyTaskColumns::ColUid).data().toString();
            QVERIFY(!added.isEmpty());
            QVERIFY(waitUntilLoaded(staged));

            const QStringList uids = topUids(staged);
            QCOMPARE(uids.count(added), 1);
            QCOMPARE(uids.last(), added);
            expected << added;
            QCOMPARE(uids.size(), expected.size());
            QCOMPARE(QSet<QString>(uids.begin(), uids.end()), QSet<QString>(expected.begin(), expected.end()));
            QCOMPARE(staged.shownProjects(), rowsShownProjects(staged));
            QCOMPARE(staged.plainContexts(), rowsPlainContexts(staged));
        }
    }

    // A list statement that fails ends the load with the database's reason and no
    // rows, not as an empty list.
    void failedReadIsReported_data() { TestDatabase::addDriverColumn(); }
    void failedReadIsReported()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems rename to nuitems_away")));
        ActionModel staged(tdb.db(), listParams(QString(KyListIds::ReviewEverything)), ActionModel::Loading::InStages);
        QVERIFY(staged.isLoading());
        QVERIFY(waitUntilLoaded(staged));
        QCOMPARE(staged.rowCount(), 0);
        QVERIFY2(staged.loadFailureText().contains(QStringLiteral("nuitems")), qPrintable(staged.loadFailureText()));
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("alter table nuitems_away rename to nuitems")));
    }

    // A model made while its connection holds an open transaction reads at once:
    // another connection would not see what the transaction wrote.
    void readsAtOnceInsideATransaction_data() { TestDatabase::addDriverColumn(); }
    void readsAtOnceInsideATransaction()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(writeFixture(tdb.db()));
        const TaskListParams params = listParams(QString(KyListIds::ReviewEverything));
        ActionModel writer(tdb.db(), listParams(QStringLiteral("P1")));
        const int before = ActionModel(tdb.db(), params).rowCount();
        KyWriteBatch batch(tdb.db());
        QVERIFY(batch.isOpen());
        QVERIFY(writer.appendRowAsChild(0, QModelIndex()));
        ActionModel staged(tdb.db(), params, ActionModel::Loading::InStages);
        QVERIFY(!staged.isLoading());
        QCOMPARE(staged.rowCount(), before + 1);
        QVERIFY(batch.commit());
    }
};

MERIVON_TEST_MAIN(TestStagedListLoad)
#include "tst_stagedlistload.moc"
