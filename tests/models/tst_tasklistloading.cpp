// TEST_TIMEOUT: 300
#include "fixturetree.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "models/taskling.h"
#include "models/taskrowdecorations.h"
#include "models/tasktreebuilder.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>

namespace {

// The structure is left at its default, which the nested results below rely on; a test that wants
// flat rows sets Flat itself, as sharedUidTextsStayPerRow() does. The filter comes as an int
// because the data tables carry it in an int column. The cast checks nothing, so callers must pass
// a value of CompletedFilter.
TaskListParams projectList(const QString& project, int completedFilter = TaskListParams::AllTasks)
{
    TaskListParams p;
    p.listUID = project;
    p.completedFilter = static_cast<TaskListParams::CompletedFilter>(completedFilter);
    p.sortOrder = TaskListParams::SortAlphabetically;
    return p;
}

// Prints nothing but the uid column, so a comparison with ModelTreeText::block() covers the order
// and nesting of the rows and leaves names and other values out.
QString uidTree(const ActionModel& model)
{
    return ModelTreeText::print(model, {KyTaskColumns::ColUid});
}

// Every row of the model, walked with an explicit stack; the deepest level seen.
QStringList allUids(const ActionModel& model, int* deepest = nullptr)
{
    QStringList uids;
    // The invalid index stands for the root at depth 0, so a top-level row has depth 1 and a chain
    // of 4000 tasks reports 4000. Nothing here remembers visited rows: the walk ends because the
    // model presents a finite tree, and a ring left uncut would keep it going forever.
    QList<QPair<QModelIndex, int>> stack{{QModelIndex(), 0}};
    int maxDepth = 0;
    while (!stack.isEmpty()) {
        const auto [parent, depth] = stack.takeLast();
        maxDepth = qMax(maxDepth, depth);
        // Rows are taken from the last to the first, so the siblings in the result run backwards:
        // a flat list shown as u2, u1, u3 comes back as u3, u1, u2. Tests that compare this result
        // must expect that order or not depend on it.
        for (int row = model.rowCount(parent) - 1; row >= 0; --row) {
            // The index pushed for the next level is the one in column 0, since Qt models by
            // convention hang children below the first column. The uid itself is read from its own
            // column of the same row.
            const QModelIndex child = model.index(row, 0, parent);
            uids << model.index(row, KyTaskColumns::ColUid, parent).data().toString();
            stack.append({child, depth + 1});
        }
    }
    if (deepest)
        *deepest = maxDepth;
    return uids;
}

// A chain of count tasks in project P, c00000 at the top (or closing a cycle), each
// next one below the previous.
bool writeChain(QSqlDatabase db, int count, bool closed)
{
    // One transaction holds the whole chain, which spares a commit for each of the thousands of
    // rows and lets a failed insert take back the ones before it.
    if (!db.transaction())
        return false;
    for (int i = 0; i < count; ++i) {
        // The uid is padded to five digits so that text order equals number order: c00009 sorts
        // before c00010. Row 0 gets NULL as its parent in an open chain. In a closed one of 4000
        // rows it gets c03999, which makes c00000 both a member of the ring and its lowest uid.
        // With a count of 1, a closed chain is a task that is its own parent.
        const QVariant parent = i > 0 ? QVariant(QStringLiteral("c%1").arg(i - 1, 5, 10, QLatin1Char('0')))
                              : closed ? QVariant(QStringLiteral("c%1").arg(count - 1, 5, 10, QLatin1Char('0')))
                                       : TestSql::nullText();
        if (!TestSql::exec(db, "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged) "
                               "values (?, ?, 'P', ?, 1, 0)",
                           {QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i),
                            parent})) {
            // The rollback ends the transaction before returning, so the connection is not left
            // inside it for whatever the caller runs next.
            db.rollback();
            return false;
        }
    }
    // A commit that fails is reported like a failed insert, so a caller's QVERIFY stops before it
    // loads a list from missing rows.
    return db.commit();
}

} // namespace

// Checks how stored rows become list rows: their nesting, order, values and number of SQL
// statements. Most tests fill a test database and read it back through ActionModel; others call
// the builder, the node, the loader or the composer directly, to pin one step without the rest. Qt
// Test runs a slot once for each row of the slot of the same name ending in _data, so the drivers
// and cases are set there and the checks in the plain slot.
class TestTaskListLoading : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not once for each test function, so a setting
    // changed while one case runs cannot reach the next.
    void init() { TestEnvironment::clearSettings(); }

    // A stored cycle of parents: its member with the lowest uid stands at the top,
    // every row shows exactly once.
    void cyclesShowOnce_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("completedFilter");
        QTest::addColumn<QString>("expected");
        const QStringList drivers = TestDatabase::drivers();
        for (const QString& driver : drivers) {
            const QByteArray d = driver.toUtf8();
            // The links form the ring t1, t6, t5, t4, t3, t2 and back to t1. Cutting the link of
            // t1, the lowest uid, leaves one line from t1 down to t6. x hangs on t4 from outside
            // the ring and so becomes a sibling of t5, sorted after it. The fixture lists the
            // tasks out of order, so the result cannot come from the order of storage.
            QTest::newRow(d + ": six in a ring, one hanging below") << driver << QString(R"(
                project P
                  task t4  parent=t3
                  task t2  parent=t1
                  task t6  parent=t5
                  task t1  parent=t6
                  task t5  parent=t4
                  task t3  parent=t2
                  task x  parent=t4
                  task a
            )") << int(TaskListParams::AllTasks) << ModelTreeText::block(R"(
                a
                t1
                  t2
                    t3
                      t4
                        t5
                          t6
                        x
            )");
            // A ring of one member: s is its own lowest uid, so its link to itself is dropped and
            // s1 stays below it.
            QTest::newRow(d + ": its own parent") << driver << QString(R"(
                project P
                  task s  parent=s
                    task s1
            )") << int(TaskListParams::AllTasks) << ModelTreeText::block(R"(
                s
                  s1
            )");
            // Each ring is cut by itself: k heads k and m, y heads y and z. Cutting only at the
            // lowest uid of the whole list would leave y and z without a place at the top.
            QTest::newRow(d + ": two rings, lowest uid wins in each") << driver << QString(R"(
                project P
                  task m  parent=k
                  task k  parent=m
                  task z  parent=y
                  task y  parent=z
            )") << int(TaskListParams::AllTasks) << ModelTreeText::block(R"(
                k
                  m
                y
                  z
            )");
            // The ring runs through a completed task the list does not show: its listed
            // member stands at the top by its own link, as a task below a completed one does.
            QTest::newRow(d + ": ring through a row off the list") << driver << QString(R"(
                project P
                  task j  parent=k
                  task k  parent=j completed
                  task q  parent=r
                  task r  completed
                  task q2  parent=q
            )") << int(TaskListParams::OpenTasks) << ModelTreeText::block(R"(
                j
                q
                  q2
            )");
            // Going up from j the links run m, l, k and back to j, and of these only j is open. As
            // its parent m is not listed, j stands at the top by that alone, and j1 keeps its
            // place below it.
            QTest::newRow(d + ": ring through three rows off the list") << driver << QString(R"(
                project P
                  task m  parent=l completed
                  task l  parent=k completed
                  task k  parent=j completed
                  task j  parent=m
                    task j1
            )") << int(TaskListParams::OpenTasks) << ModelTreeText::block(R"(
                j
                  j1
            )");
            // An apostrophe ends a text literal in SQL, so uids that hold one would break a
            // statement that had them written into its text instead of bound.
            QTest::newRow(d + ": quotes in a ring through a row off the list") << driver << QString(R"(
                project P
                  task j'1  parent=k'1
                  task k'1  parent=j'1 completed
            )") << int(TaskListParams::OpenTasks) << ModelTreeText::block(R"(
                j'1
            )");
            // The lowest member of the ring is off the list: the listed one stands at the top.
            QTest::newRow(d + ": lowest member off the list") << driver << QString(R"(
                project P
                  task b  parent=a
                  task a  parent=b completed
            )") << int(TaskListParams::OpenTasks) << ModelTreeText::block(R"(
                b
            )");
        }
    }
    void cyclesShowOnce()
    {
        QFETCH(QString, fixture);
        QFETCH(int, completedFilter);
        QFETCH(QString, expected);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), fixture);
        ActionModel model(tdb.db(), projectList("P", completedFilter));
        // The tester stays attached to the model until the test returns, so it checks the
        // consistency of indexes, parents and row counts during the reload below as well. In
        // QtTest mode an inconsistency is reported as a failure of the test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(uidTree(model), expected);
        const QStringList uids = allUids(model);
        // A set drops repeats, so the two sizes differ as soon as one uid appears in two places,
        // wherever in the tree that happens.
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
        // The second load starts from a filled model. It must pick the same heads for the rings
        // and must not add to the rows already there.
        model.reloadItems();
        QCOMPARE(uidTree(model), expected);
    }

    // The builder alone: where each row goes, whether rows share their parent's text or
    // not, with repeated uids, under a given top, in rings, and below rows off the list.
    void builderPlacesRows_data()
    {
        // The four columns are the arguments of place() and its result. uids and parents run in
        // parallel, one entry for each row. The result has one entry for each row too: the index
        // in uids of the row it goes below, or one of the two markers Top and Hidden.
        QTest::addColumn<QStringList>("uids");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QList<int>>("expected");
        const int T = TaskTreeBuilder::Top;
        const int H = TaskTreeBuilder::Hidden;
        // One text held by two rows, and an equal text of its own in a third.
        const QString shared = QStringLiteral("p");
        // The rows c1 and c2 hold the very text object shared, while c3 holds an equal text in its
        // own memory. All three must land below row 0, so a shortcut that compares the memory of
        // two texts still has to fall back on their contents.
        QTest::newRow("shared and separate parent texts")
            << QStringList({"p", "c1", "c2", "c3"}) << QStringList({"", shared, shared, QString::fromLatin1("p")})
            << QString() << QList<int>({T, 0, 0, 0});
        // c at index 0 names p, which comes later at index 1, and g names c. A row may therefore
        // point forwards or backwards, and parents cannot be resolved in a single pass that knows
        // only the rows already seen.
        QTest::newRow("children before their parents")
            << QStringList({"c", "p", "g", "c2"}) << QStringList({"p", "", "c", "p"}) << QString()
            << QList<int>({1, T, 0, 1});
        // Both rows named d stand at the top: the one at index 0 because its parent is not listed,
        // the one at index 1 because it has none. The child k goes to index 1, so the row without
        // a parent counts as placed before the one whose parent is missing.
        QTest::newRow("a uid twice: both show, the first placed takes the children")
            << QStringList({"d", "d", "k"}) << QStringList({"gone", "", "d"}) << QString() << QList<int>({T, T, 1});
        // With T given as the top, a and c, which name T as their parent, become top rows and b
        // goes below a at index 0. Rows whose own uid is T are hidden, both of them here, since
        // the given top is not shown inside its own list.
        QTest::newRow("a given top")
            << QStringList({"a", "b", "T", "c", "T"}) << QStringList({"T", "a", "", "T", "a"}) << QString("T")
            << QList<int>({T, 0, H, T, H});
        // m and k name each other. k is the lower uid and goes to the top although it comes
        // second, m goes below it at index 1, and t keeps its place below m at index 0.
        QTest::newRow("ring on the list with a branch")
            << QStringList({"m", "k", "t"}) << QStringList({"k", "m", "m"}) << QString() << QList<int>({1, T, 0});
        QTest::newRow("ring through rows off the list")
            << QStringList({"j", "j1", "x"}) << QStringList({"k", "j", "y"}) << QString() << QList<int>({T, 0, T});
        // v and q name parents that are not listed and go to the top. w and v1 both name v and go
        // below index 1, w although it comes before v. A row moved to the top brings its own rows
        // along.
        QTest::newRow("below a row off the list, with its own rows below")
            << QStringList({"w", "v", "q", "v1"}) << QStringList({"v", "h1", "gone", "v"}) << QString()
            << QList<int>({1, T, T, 1});
        // The parent of a is x, which is not among the uids, so the rows passed in hold no ring: a
        // goes to the top by its missing parent and b below it, at index 1.
        QTest::newRow("ring through a row off the list, its lowest member listed")
            << QStringList({"b", "a"}) << QStringList({"a", "x"}) << QString() << QList<int>({1, T});
        // One call has to settle two different reasons for the top: s is a ring of one and t has a
        // parent that is not listed. Handling one must not swallow the other.
        QTest::newRow("its own parent, beside a row below one off the list")
            << QStringList({"s", "s1", "t"}) << QStringList({"s", "s", "a"}) << QString() << QList<int>({T, 0, T});
        // The same mix with a ring of two: r1 is the lower uid and heads it, z stands at the top
        // because its parent is not listed, and z1 goes below r1 at index 1, not below its
        // neighbour z.
        QTest::newRow("a ring beside a row below one off the list")
            << QStringList({"r2", "r1", "z", "z1"}) << QStringList({"r1", "r2", "off", "r1"}) << QString()
            << QList<int>({1, T, T, 1});
        // An empty parent means no parent. The second row must not be matched with the first one
        // just because that row's uid is empty too; that would give 0 instead of the top.
        QTest::newRow("a row without uid below a row off the list")
            << QStringList({"", "top"}) << QStringList({"gone", ""}) << QString() << QList<int>({T, T});
    }
    void builderPlacesRows()
    {
        QFETCH(QStringList, uids);
        QFETCH(QStringList, parents);
        QFETCH(QString, top);
        QFETCH(QList<int>, expected);
        QCOMPARE(TaskTreeBuilder::place(uids, parents, top), expected);
    }

    // The builder alone: rows below rows off the list stand at the top in their own order,
    // each with the rows below it; the lowest uid heads a ring.
    void builderPutsRowsBelowRowsOffTheListAtTheTop()
    {
        // v and o name parents that are not listed, top has none, and w goes below v at index 0.
        // The three top rows keep the order they were given in.
        const QList<int> placement = TaskTreeBuilder::place({"v", "w", "o", "top"}, {"x1", "v", "zgone", ""},
                                                            QString());
        QCOMPARE(placement, QList<int>({TaskTreeBuilder::Top, 0, TaskTreeBuilder::Top, TaskTreeBuilder::Top}));
        QCOMPARE(TaskTreeBuilder::place({"a", "b"}, {"", "a"}, QString()), QList<int>({TaskTreeBuilder::Top, 0}));
        // b, c and a link to one another in a ring and d leads into it from outside. Starting from
        // d alone, the search has to report a, the lowest member of the ring, and neither d itself
        // nor the member it reaches first for that reason.
        QCOMPARE(TaskTreeBuilder::cycleHeads({{"b", "c"}, {"c", "a"}, {"a", "b"}, {"d", "a"}}, {"d"}),
                 QSet<QString>({"a"}));
    }

    // A chain thousands deep loads, walks, answers its sub-task list and is torn down
    // without recursion; closed into a ring it still shows every row once.
    void deepChains_data() { TestDatabase::addDriverColumn(); }
    void deepChains()
    {
        MERIVON_TEST_DATABASE(tdb);
        const int depth = 4000;
        QVERIFY(writeChain(tdb.db(), depth, false));
        {
            // The model is made on the heap so that the delete at the end of this block runs
            // inside the test: taking down a tree of 4000 levels is one of the things being
            // tested. The block also ends this model before the stored links change.
            auto* model = new ActionModel(tdb.db(), projectList("P"));
            int deepest = 0;
            const QStringList uids = allUids(*model, &deepest);
            QCOMPARE(uids.size(), depth);
            // As many levels as rows, together with a single top row, proves that the chain was
            // not broken anywhere and that no row became a sibling of another.
            QCOMPARE(deepest, depth);
            QCOMPARE(model->rowCount(), 1);
            // The list leaves out the task asked for: 3999 uids for a chain of 4000, from c00001
            // down to c03999.
            const QStringList below = model->getSubtasksUIDListForTaskUID("c00000");
            QCOMPARE(below.size(), depth - 1);
            QCOMPARE(below.first(), QStringLiteral("c00001"));
            QCOMPARE(below.last(), QStringLiteral("c%1").arg(depth - 1, 5, 10, QLatin1Char('0')));
            QModelIndex last = model->indexForUID(below.last());
            QVERIFY(last.isValid());
            int levels = 0;
            // The loop counts the last row itself and then each of its parents up to the top row,
            // whose parent is invalid, so the result is 4000 and not 3999.
            for (QModelIndex up = last; up.isValid(); up = up.parent())
                ++levels;
            QCOMPARE(levels, depth);
            delete model;
        }
        // Giving the first task the last one as its parent closes the chain into a ring. The two
        // models differ in nothing but this one link.
        QVERIFY(TestSql::exec(tdb.db(), "update nuitems set super_uid=? where uid='c00000'",
                              {QStringLiteral("c%1").arg(depth - 1, 5, 10, QLatin1Char('0'))}));
        ActionModel ring(tdb.db(), projectList("P"));
        int deepest = 0;
        QCOMPARE(allUids(ring, &deepest).size(), depth);
        QCOMPARE(deepest, depth);
        // The cut has to fall exactly at c00000, the lowest uid, which is the link just written,
        // so the ring shows the same tree as the open chain did.
        QCOMPARE(ring.index(0, KyTaskColumns::ColUid).data().toString(), QStringLiteral("c00000"));
        // The walk below a ring member ends, without the member itself.
        QCOMPARE(ring.getSubtasksUIDListForTaskUID("c00010").size(), depth - 1);
    }

    // Rows below parents the list does not hold stand at its top, however many such
    // parents there are and however high their chain, and cost no statement beyond the
    // list's own; their uids are read as they are, quotes and backslashes too.
    void rowsBelowParentsOffTheListCostNoStatement_data() { TestDatabase::addDriverColumn(); }
    void rowsBelowParentsOffTheListCostNoStatement()
    {
        MERIVON_TEST_DATABASE(tdb);
        // 600 completed parents make 600 different uids missing from the list, and 40 levels above
        // them make a long way up. A loader that asked the database for each parent or each level
        // would show it in the statement count further down.
        const int completedParents = 600;
        const int completedLevels = 40;
        QSqlDatabase db = tdb.db();
        QVERIFY(db.transaction());
        const QString insert = QStringLiteral("insert into nuitems (uid, name, nuprojects_uid, super_uid, "
                                              "completed_dt, priority, flagged) values (?, ?, 'P', ?, ?, 1, 0)");
        const QString done = QStringLiteral("2026-01-01 10:00:00 +0000");
        // Starts as NULL for g00 and then holds the uid of the level before, so g01 goes below g00
        // and so on. After the loop it is g39, the parent of each of the 600 completed tasks.
        QVariant above = TestSql::nullText();
        for (int level = 0; level < completedLevels; ++level) {
            const QString uid = QStringLiteral("g%1").arg(level, 2, 10, QLatin1Char('0'));
            QVERIFY(TestSql::exec(db, insert, {uid, uid, above, done}));
            above = uid;
        }
        QStringList expected;
        for (int i = 0; i < completedParents; ++i) {
            const QString parent = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(TestSql::exec(db, insert, {parent, parent, above, done}));
            // The open task op000 lies below the completed p000, so the list holds the child and
            // not its parent. The uid doubles as the name, which makes the alphabetical order of
            // the list the order in which the uids are appended to expected.
            QVERIFY(TestSql::exec(db, insert, {"o" + parent, "o" + parent, parent, TestSql::nullText()}));
            expected << "o" + parent;
        }
        // A ring through a completed row: its open member stands at the top.
        const QString openInRing = QStringLiteral("j\"\\1");
        const QString doneInRing = QStringLiteral("k\"\\1");
        // The name differs from the uid here because the list sorts by name: ring falls between
        // op599 and top, which is where the uid is appended to expected. Sorted by its uid, this
        // row would come first.
        QVERIFY(TestSql::exec(db, insert, {openInRing, "ring", doneInRing, TestSql::nullText()}));
        QVERIFY(TestSql::exec(db, insert, {doneInRing, "ring done", openInRing, done}));
        QVERIFY(TestSql::exec(db, insert, {"top", "top", TestSql::nullText(), TestSql::nullText()}));
        QVERIFY(db.commit());
        expected << openInRing << QStringLiteral("top");

        // What the shown rows paint beside their columns is read afterwards, a fixed few statements.
        quint64 before = KySqlRunner::statementCount();
        // The counter only ever gives a running total, so a part is measured as the difference
        // between two readings. Loading the decorations once on their own, for the same uids and
        // project the model will show, gives the share to subtract from the model's total.
        TaskRowDecorations decorations(db);
        QVERIFY(decorations.load(expected, {"P"}));
        const quint64 decorationStatements = KySqlRunner::statementCount() - before;

        before = KySqlRunner::statementCount();
        ActionModel model(db, projectList("P", TaskListParams::OpenTasks));
        QVERIFY(model.loadFailureText().isEmpty());
        // The 1 is the statement of the list itself. Any look-up of a missing parent would raise
        // the left side, by up to 600 for the parents alone.
        QCOMPARE(KySqlRunner::statementCount() - before, 1 + decorationStatements);
        // The uids are joined without any indentation, so this also demands that all 602 open rows
        // stand at the top level.
        QCOMPARE(uidTree(model), ModelTreeText::block(expected.join(QLatin1Char('\n'))));
    }

    // A row below a parent the list does not hold (completed, whether its uid sorts
    // before or after its own) stands at the top with the rows below it, and no parent
    // chain is read.
    void rowsBelowParentsOffTheListStandAtTheTop_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expected");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            // b1 lies below the completed a1, which lies below the open a0. b1 goes to the top and
            // not below a0: the nearest listed ancestor is not looked for. c1, which names a0
            // directly, stays below it.
            QTest::newRow(d + ": parents sorting first") << driver << QString(R"(
                project P
                  task a0
                  task a1  parent=a0 completed
                  task b1  parent=a1
                  task b2  parent=b1
                  task c1  parent=a0
            )") << ModelTreeText::block(R"(
                a0
                  c1
                b1
                  b2
            )");
            // Only j and m are open. j goes to the top because k is not listed, and m, outside the
            // ring, stays below j.
            QTest::newRow(d + ": a ring through a completed row, its lowest member open") << driver << QString(R"(
                project P
                  task j  parent=k
                  task k  parent=j completed
                  task m  parent=j
            )") << ModelTreeText::block(R"(
                j
                  m
            )");
            // The parent's uid z sorts after b, the opposite of the first case, so the outcome
            // cannot hang on whether a parent comes before or after its child.
            QTest::newRow(d + ": a completed parent sorting after its row") << driver << QString(R"(
                project P
                  task z  completed
                  task b  parent=z
                  task b0  parent=b
            )") << ModelTreeText::block(R"(
                b
                  b0
            )");
        }
    }
    void rowsBelowParentsOffTheListStandAtTheTop()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expected);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), fixture);
        // The count is taken right around the constructor, which does the whole load. The
        // decorations can only be measured afterwards here, because the uids to load them for are
        // those the model turns out to show.
        quint64 before = KySqlRunner::statementCount();
        ActionModel model(tdb.db(), projectList("P", TaskListParams::OpenTasks));
        const quint64 loaded = KySqlRunner::statementCount() - before;
        QVERIFY(model.loadFailureText().isEmpty());
        QCOMPARE(uidTree(model), expected);
        // The decorations of the rows shown take their own few statements.
        const QStringList shown = allUids(model);
        before = KySqlRunner::statementCount();
        TaskRowDecorations decorations(tdb.db());
        QVERIFY(decorations.load(shown, QStringList({"P"})));
        const quint64 decorationStatements = KySqlRunner::statementCount() - before;
        // One statement for the list and nothing for the missing parents. allUids() gives the uids
        // in another order than the list, which does not matter, as only the number of statements
        // is compared.
        QCOMPARE(loaded, 1 + decorationStatements);
    }

    // Sub-tasks depth first, each followed by its own, siblings as they were stored;
    // deleted ones too.
    void subtaskWalkOrder_data() { TestDatabase::addDriverColumn(); }
    void subtaskWalkOrder()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Z is stored before B and B2 before B1, against the alphabet, while the list itself sorts
        // by name. The two orders differ, so the test can tell which one the walk follows.
        MERIVON_FIXTURE(tdb.db(), R"(
            project P
              task T
                task Z
                  task Z1  deleted
                task B
                  task B2
                    task B1
              task U
        )");
        ActionModel model(tdb.db(), projectList("P"));
        // From T the walk takes Z and what lies below it, Z1, before it goes on to B, then B2,
        // then B1. Going level by level would give Z, B, Z1, B2, B1 instead.
        QCOMPARE(model.getSubtasksUIDListForTaskUID("T"), QStringList({"Z", "Z1", "B", "B2", "B1"}));
        QVERIFY(model.getSubtasksUIDListForTaskUID("U").isEmpty());
        // A null uid gives an empty list, not the tasks that have no parent.
        QVERIFY(model.getSubtasksUIDListForTaskUID(QString()).isEmpty());
    }

    // Values held by kind read back exactly as they were stored, whatever their form.
    void nodeValuesReadBackUnchanged_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        // A null of type QString, as a NULL column yields. It differs from the default QVariant in
        // the last case, which has no type at all, and the checks below keep the two apart.
        const QVariant nullText(QMetaType::fromType<QString>());
        // The cases sit on the edges where a more compact form would lose something. Kept as the
        // number 3, the text 03 would come back as 3. 2147483647 and 32767 are the largest signed
        // values of 32 and 16 bits, and the cases one beyond them must not wrap round. A date with
        // another form or an odd offset has to stay the text it was.
        const struct { const char* name; int column; QVariant value; } rows[] = {
            {"date", KyTaskColumns::ColReviewDt, QStringLiteral("2026-03-25 09:00:00 +0000")},
            {"date, local offset", KyTaskColumns::ColStartDt, QStringLiteral("2011-06-08 14:30:00 +0200")},
            {"date, negative offset", KyTaskColumns::ColEndDt, QStringLiteral("2011-06-08 14:30:00 -0930")},
            {"date without offset", KyTaskColumns::ColCompletedDt, QStringLiteral("2011-06-08 14:30:00")},
            {"date, other form", KyTaskColumns::ColReviewDt, QStringLiteral("2011-6-8 14:30")},
            {"date, letters", KyTaskColumns::ColReviewDt, QStringLiteral("2011-06-08 14:30:00 +00x0")},
            {"date, empty", KyTaskColumns::ColCompletedDt, QStringLiteral("")},
            {"date, null", KyTaskColumns::ColCompletedDt, nullText},
            {"number", KyTaskColumns::ColPriority, QStringLiteral("3")},
            {"number, negative", KyTaskColumns::ColCategory, QStringLiteral("-7")},
            {"number, zero", KyTaskColumns::ColFlagged, QStringLiteral("0")},
            {"number, leading zero", KyTaskColumns::ColPriority, QStringLiteral("03")},
            {"number, minus zero", KyTaskColumns::ColPriority, QStringLiteral("-0")},
            {"number, plus", KyTaskColumns::ColPriority, QStringLiteral("+3")},
            {"number, too large", KyTaskColumns::ColProgressPercent, QStringLiteral("2147483648")},
            {"number, largest", KyTaskColumns::ColProgressPercent, QStringLiteral("2147483647")},
            {"number, small largest", KyTaskColumns::ColCategory, QStringLiteral("32767")},
            {"number, small smallest", KyTaskColumns::ColCategory, QStringLiteral("-32768")},
            {"number, beyond small", KyTaskColumns::ColCategory, QStringLiteral("32768")},
            {"number, fraction", KyTaskColumns::ColProgressPercent, QStringLiteral("2.5")},
            {"number, empty", KyTaskColumns::ColProtectionLevel, QStringLiteral("")},
            {"number as int", KyTaskColumns::ColPriority, QVariant(5)},
            {"text", KyTaskColumns::ColName, QStringLiteral("Müller's list")},
            {"text, empty", KyTaskColumns::ColComment, QStringLiteral("")},
            {"text, null", KyTaskColumns::ColComment, nullText},
            {"rare text", KyTaskColumns::ColLocation, QStringLiteral("Straße")},
            {"rare text, null", KyTaskColumns::ColRepeat, nullText},
            {"date-time value", KyTaskColumns::ColReviewDt, QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4)))},
            {"invalid", KyTaskColumns::ColProgressPercent, QVariant()},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.column << row.value;
    }
    void nodeValuesReadBackUnchanged()
    {
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QList<QVariant> values;
        // The other columns start as nulls, so that a value written into the wrong one can be
        // noticed in the loop at the end.
        for (int c = 0; c < KyTaskColumns::TaskColumnCount; ++c)
            values << QVariant(QMetaType::fromType<QString>());
        values[column] = value;
        Taskling node(values);
        QCOMPARE(node.data(column), value);
        QCOMPARE(node.data(column).metaType(), value.metaType());
        // Comparing two QVariants ignores whether either is null, so an empty text would pass for
        // a null one. The type and the null state are therefore compared on their own.
        QCOMPARE(node.data(column).isNull(), value.isNull());
        // Replacing it leaves no trace of the earlier value.
        node.setData(column, QStringLiteral("9"));
        // The text 9 is no date and no negative or large number, so for most columns it is held
        // differently from the value it replaces. Reading it back shows that the old form is no
        // longer consulted, and setting the first value again tests the way back.
        QCOMPARE(node.data(column), QVariant(QStringLiteral("9")));
        node.setData(column, value);
        QCOMPARE(node.data(column), value);
        QCOMPARE(node.data(column).isNull(), value.isNull());
        for (int c = 0; c < KyTaskColumns::TaskColumnCount; ++c) {
            if (c != column)
                QVERIFY(node.data(c).isNull());
        }
    }

    // The repeating tasks of a window follow the list's rows in the list's order, as
    // the database sorts them (open before completed, flagged and priority descending,
    // the review date with NULL first, then the order they were made in), also where
    // one row holds a value that only SQLite knows how to sort.
    void repeatingRowsInListOrder_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("odd");
        for (const QString& driver : TestDatabase::drivers()) {
            const QByteArray d = driver.toUtf8();
            QTest::newRow(d + ": plain values") << driver << QString() << QVariant();
            // A column type in SQLite is only a preference, so a word or a fraction can be stored
            // in a number column. The odd values are therefore tried with that driver alone.
            if (driver != QLatin1String("sqlite"))
                continue;
            QTest::newRow(d + ": a word as priority") << driver << "priority" << QVariant("high");
            QTest::newRow(d + ": a real as flagged") << driver << "flagged" << QVariant(0.5);
            QTest::newRow(d + ": a number as review date") << driver << "review_dt" << QVariant(5);
            // An é takes the place of a zero in the offset, so the text keeps the length and
            // outline of a stored date and only its characters tell that it is none.
            QTest::newRow(d + ": a review date beyond ASCII")
                << driver << "review_dt" << QVariant(QString::fromUcs4(U"2030-01-02 09:00:00 +00\u00E90"));
        }
    }
    void repeatingRowsInListOrder()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, odd);
        MERIVON_TEST_DATABASE(tdb);
        const KySqlRunner runner(tdb.db());
        // Daily series begun long ago: each occurs in the window. Many share their
        // flag, priority and review date, so the order they were made in tells them apart.
        for (int i = 0; i < 40; ++i) {
            // Every fifth row has no review date; the others fall on the first three days of
            // January 2030, far outside the window asked for, so no row gets into the list by its
            // review date.
            const QVariant review = i % 5 == 0 ? TestSql::nullText()
                                               : QVariant(QStringLiteral("2030-01-0%1 09:00:00 +0000").arg(1 + i % 3));
            // Six of the forty are completed: 3, 10, 17, 24, 31 and 38. That leaves 34 open
            // series, which is why at least 30 are demanded for the open list and all 40 for the
            // other.
            const QVariant completed = i % 7 == 3 ? QVariant(QStringLiteral("2026-0%1-01 10:00:00 +0000").arg(1 + i % 2))
                                                  : TestSql::nullText();
            // The uids count down from r39 while the rows are made, so sorting ties by uid would
            // give the reverse of the order they were made in, and the mistake would show.
            QVERIFY(TestSql::exec(tdb.db(),
                                  "insert into nuitems (uid, name, nuprojects_uid, priority, flagged, review_dt, "
                                  "completed_dt, start_dt, repeat) values (?, ?, 'P', ?, ?, ?, ?, "
                                  "'2020-01-01 08:00:00 +0000', 'd01')",
                                  { QStringLiteral("r%1").arg(39 - i, 2, 10, QLatin1Char('0')),
                                    QStringLiteral("n%1").arg(i), i % 4, (i / 4) % 2, review, completed }));
        }
        // r07 is the row made with i = 32. It is open and has a review date, so the odd value
        // takes part in the sorting under both filters.
        if (!column.isEmpty())
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set " + column + "=? where uid='r07'", { odd }));

        TaskListParams p;
        p.listUID = QString(KyListIds::ReviewNextSteps);
        p.windowStart = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        p.windowEnd = QDateTime(QDate(2026, 3, 17), QTime(0, 0));
        p.windowEndExclusive = true;
        for (int filter : { int(TaskListParams::OpenTasks), int(TaskListParams::AllTasks) }) {
            p.completedFilter = static_cast<TaskListParams::CompletedFilter>(filter);
            // The list's own rows, then the series the database sorts in the list's order.
            const auto uids = [&runner](const TaskListStatement& st) {
                QStringList read;
                KySqlRows rows = runner.select(st.sql, st.values);
                while (rows.next())
                    read << rows.text(TaskListComposer::statementPosition(KyTaskColumns::ColUid));
                return read;
            };
            // The second argument asks for the rows and not for their count. These rows come first
            // in the expected list, before any series.
            QStringList expected = uids(TaskListComposer::listStatement(p, false));
            const int listed = int(expected.size());
            // Every series occurs: their tasks, as the database sorts them.
            QList<qint64> series;
            // This statement gives the series that may occur in the window; the fifth value of
            // each row is the id by which byIdStatement() then reads the tasks. The database thus
            // does the sorting of the expected list, and the model has to match it.
            const TaskListStatement candidates = TaskListComposer::repeatSeriesStatement(
                p.windowStart, p.windowEnd, p.protectionLevel, p.completedFilter);
            KySqlRows found = runner.select(candidates.sql, candidates.values);
            while (found.next())
                series << found.value(4).toLongLong();
            for (const QString& uid : uids(TaskListComposer::byIdStatement(series, p.sortOrder, TaskListComposer::databaseOf(tdb.db())))) {
                // A series that is among the list's own rows already keeps its place there and is
                // not added a second time.
                if (!expected.contains(uid))
                    expected << uid;
            }
            // Without this floor, a candidate statement that found nothing would leave an empty
            // list on both sides, and the comparison would pass without testing any order.
            QVERIFY2(expected.size() - listed >= (filter == TaskListParams::OpenTasks ? 30 : 40),
                     qPrintable(expected.join(QLatin1Char(','))));

            ActionModel model(tdb.db(), p);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QStringList shown;
            for (int row = 0; row < model.rowCount(); ++row)
                shown << model.index(row, KyTaskColumns::ColUid).data().toString();
            // Compared without sorting: the order is what this test is about.
            QCOMPARE(shown, expected);
            QVERIFY(model.loadFailureText().isEmpty());
        }
    }

    // A task shows once in a window's list, however its rows meet: listed by its review
    // date and repeating, listed by one row and repeating by another row of its uid
    // (with no rule, an empty one or a rule), or repeating in several rows of one uid.
    void repeatingTaskShownOnce_data()
    {
        QTest::addColumn<QString>("driver");
        // Rows "uid:review:rule" (review "in" for a date in the window, "-" for none; rule
        // "-" for NULL, "0" for empty text), and how often each uid shows.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("shown");
        // The same uid may stand in several rows of the table, so b:in:- and b:-:d01 are two rows
        // for the task b. The first is listed by its date, the second brings the rule, and b must
        // show once.
        const struct { const char* name; QStringList rows; QStringList shown; } cases[] = {
            {"repeating only", {"e:-:d01"}, {"e"}},
            {"listed and repeating", {"a:in:d01"}, {"a"}},
            {"listed, another row of its uid repeating", {"b:in:-", "b:-:d01"}, {"b"}},
            {"listed with an empty rule, another row repeating", {"c:in:0", "c:-:d01"}, {"c"}},
            {"repeating row first, listed row after", {"f:-:d01", "f:in:-"}, {"f"}},
            {"two repeating rows of one uid", {"d:-:d01", "d:-:d02"}, {"d"}},
            {"listed without a rule, no series", {"g:in:-", "h:in:0"}, {"g", "h"}},
        };
        for (const QString& driver : TestDatabase::drivers()) {
            for (const auto& c : cases)
                QTest::addRow("%s: %s", qPrintable(driver), c.name) << driver << c.rows << c.shown;
            // Many series, every third uid in two rows and every fifth listed as well.
            QStringList rows;
            QStringList shown;
            for (int i = 0; i < 300; ++i) {
                // Three rows share two uids: i = 0 and 1 give m000, i = 2 gives m001, then 3 and 4
                // give m002. The 300 rows thus make 200 uids. Row 0 is listed by its date while
                // row 1, of the same uid, repeats, so both ways of meeting occur in one long list.
                const QString uid = QStringLiteral("m%1").arg(i / 3 * 2 + (i % 3 == 2 ? 1 : 0), 3, 10, QLatin1Char('0'));
                rows << uid + (i % 5 == 0 ? QStringLiteral(":in:-") : QStringLiteral(":-:d01"));
                if (!shown.contains(uid))
                    shown << uid;
            }
            QTest::addRow("%s: many series", qPrintable(driver)) << driver << rows << shown;
        }
    }
    void repeatingTaskShownOnce()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, shown);
        MERIVON_TEST_DATABASE(tdb);
        for (const QString& row : rows) {
            const QStringList parts = row.split(QLatin1Char(':'));
            // 12 March lies inside the window from 10 to 17 March. Rows without a date can only
            // appear through their rule.
            const QVariant review = parts.at(1) == QLatin1String("in") ? QVariant(QStringLiteral("2026-03-12 09:00:00 +0000"))
                                                                      : TestSql::nullText();
            // NULL and empty text are kept apart on purpose, as both mean no rule but are stored
            // differently. Anything else is written as it stands, d01 for instance.
            const QVariant rule = parts.at(2) == QLatin1String("-") ? TestSql::nullText()
                : parts.at(2) == QLatin1String("0")                 ? QVariant(QStringLiteral(""))
                                                                    : QVariant(parts.at(2));
            QVERIFY(TestSql::exec(tdb.db(),
                                  "insert into nuitems (uid, name, nuprojects_uid, review_dt, start_dt, repeat) "
                                  "values (?, ?, 'P', ?, '2020-01-01 08:00:00 +0000', ?)",
                                  { parts.at(0), row, review, rule }));
        }
        TaskListParams p;
        p.listUID = QString(KyListIds::ReviewNextSteps);
        p.windowStart = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        p.windowEnd = QDateTime(QDate(2026, 3, 17), QTime(0, 0));
        p.windowEndExclusive = true;
        ActionModel model(tdb.db(), p);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.loadFailureText().isEmpty());
        QStringList uids;
        for (int row = 0; row < model.rowCount(); ++row)
            uids << model.index(row, KyTaskColumns::ColUid).data().toString();
        // Sorting leaves the order to repeatingRowsInListOrder() but keeps repeats, so a task
        // shown twice still makes the lists differ. A set would hide exactly that.
        QStringList sortedUids = uids;
        sortedUids.sort();
        QStringList expected = shown;
        expected.sort();
        QCOMPARE(sortedUids, expected);
    }

    // The repeating tasks a window shows beside its own rows are read by their ids alone:
    // exactly those that occur, open, live and outside a hidden project, in the list's order,
    // with their contexts and their projects' names; the look-ups beside the list's
    // connection or on it (in a transaction), a list short enough to join its links to
    // their contexts in SQL and one long enough to join them in the program.
    void occurringTasksReadById_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("series");
        for (const QString& driver : TestDatabase::drivers()) {
            for (int series : { 20, 300 }) {
                for (bool inTransaction : { false, true })
                    QTest::addRow("%s: %d series %s", qPrintable(driver), series,
                                  inTransaction ? "in a transaction" : "beside")
                        << driver << inTransaction << series;
            }
        }
    }
    void occurringTasksReadById()
    {
        QFETCH(bool, inTransaction);
        QFETCH(int, series);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(db.transaction());
        // The project H has protection level 5 and the list is loaded at its default level, so H
        // is the hidden project whose series must stay out.
        QVERIFY(TestSql::exec(db, "insert into nuprojects (uid, name, protectionlevel) values "
                                  "('P', 'Plain', 0), ('Q', 'Quiet', 0), ('H', 'Hidden', 5)"));
        QVERIFY(TestSql::exec(db, "insert into nucontexts (uid, subject) values ('C1', 'Alpha'), ('C2', 'Beta')"));
        // Inserts a daily series that would occur in the window, then applies rest, a piece of SQL
        // that changes one thing about it. Each excluded task thereby differs from a shown one in
        // a single respect. rest goes into the statement as text, so it must be a fixed
        // assignment, as in the calls below.
        const auto task = [&db](const QString& uid, const QString& project, const QVariant& review, int priority,
                                int flagged, const QString& rest = QString()) {
            return TestSql::exec(db,
                                 "insert into nuitems (uid, name, nuprojects_uid, review_dt, priority, flagged, "
                                 "start_dt, repeat) values (?, ?, ?, ?, ?, ?, '2020-01-01 08:00:00 +0000', 'd01')",
                                 { uid, uid, project, review, priority, flagged })
                && (rest.isEmpty() || TestSql::exec(db, "update nuitems set " + rest + " where uid=?", { uid }));
        };
        // Daily series begun long ago, each occurring; in the list's order by flag and
        // priority descending, then as made.
        struct Shown { int flagged; int priority; int made; QString uid; };
        std::vector<Shown> shown;
        for (int i = 0; i < series; ++i) {
            const QString uid = QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(task(uid, i % 2 ? "Q" : "P", TestSql::nullText(), i % 4, (i / 4) % 2));
            shown.push_back({ (i / 4) % 2, i % 4, i, uid });
            // The links follow i modulo 3: 0 gets both contexts, 1 only C1 and 2 none. C2 is
            // written before C1 and has the type R, while C1 has an empty one, so the order and
            // the type of the tokens can be told apart later.
            if (i % 3 == 0)
                QVERIFY(TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, 'C2', 'R')",
                                      { "lr" + uid, uid }));
            if (i % 3 != 2)
                QVERIFY(TestSql::exec(db, "insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, 'C1', '')",
                                      { "lp" + uid, uid }));
        }
        // Series the window does not show.
        QVERIFY(task("x-hidden", "H", TestSql::nullText(), 3, 1));
        // These rows have priority 3 and are flagged, the highest values used here. One that
        // slipped through would therefore sort among the first series.
        QVERIFY(task("x-done", "P", TestSql::nullText(), 3, 1, "completed_dt='2026-03-01 10:00:00 +0000'"));
        QVERIFY(task("x-deleted", "P", TestSql::nullText(), 3, 1, "deleted_flag=1"));
        QVERIFY(task("x-ended", "P", TestSql::nullText(), 3, 1, "end_dt='2021-01-01 08:00:00 +0000'"));
        QVERIFY(task("x-norule", "P", TestSql::nullText(), 3, 1, "repeat=''"));
        // A row of the list's own, repeating as well: shown once, first.
        QVERIFY(task("l-own", "P", QStringLiteral("2026-03-12 09:00:00 +0000"), 0, 0));
        QVERIFY(db.commit());
        // The sort must be a stable one, since ties have to stay in the order they were made in.
        // With 20 series the flagged rows are 4 to 7 and 12 to 15, so the order begins s007, s015,
        // s006, s014.
        std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
            return a.flagged != b.flagged ? a.flagged > b.flagged : a.priority > b.priority;
        });
        QStringList expected { "l-own" };
        for (const Shown& row : shown)
            expected << row.uid;

        TaskListParams p;
        p.listUID = QString(KyListIds::ReviewNextSteps);
        p.windowStart = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        p.windowEnd = QDateTime(QDate(2026, 3, 17), QTime(0, 0));
        p.windowEndExclusive = true;
        // The transaction has to be open before the model is made, as the model loads in its
        // constructor and the look-ups depend on whether the connection is inside one.
        if (inTransaction)
            QVERIFY(db.transaction());
        // A failed check returns from the test at once. The guard ends the transaction on that way
        // out too, and being declared before the model, it runs after the model is gone.
        auto rollback = qScopeGuard([&] {
            if (inTransaction)
                db.rollback();
        });
        ActionModel model(db, p);
        QVERIFY(model.loadFailureText().isEmpty());
        QVERIFY(model.decorationFailureText().isEmpty());
        QStringList uids;
        for (int row = 0; row < model.rowCount(); ++row)
            uids << model.index(row, KyTaskColumns::ColUid).data().toString();
        QCOMPARE(uids, expected);
        // Starts at 1 because row 0 is l-own, whose uid holds no number. For the others the number
        // in the uid tells what was stored: s007 gives 7, so its project is Quiet, and 7 % 3 = 1
        // leaves C1 as its only context.
        for (int row = 1; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const int made = uids.at(row).mid(1).toInt();
            QCOMPARE(index.data(ActionModel::ProjectNameRole).toString(), made % 2 ? QString("Quiet") : QString("Plain"));
            QList<QStringList> tokens;
            if (made % 3 == 0)
                tokens << QStringList { "C2", "R", "Beta" };
            if (made % 3 != 2)
                tokens << QStringList { "C1", QString(), "Alpha" };
            // Each token is the context's uid, the type of the link and the subject. The
            // comparison is strict about order: for s006 it wants C2 and then C1.
            QCOMPARE(index.data(ActionModel::ContextTokensRole).value<QList<QStringList>>(), tokens);
            QCOMPARE(model.index(row, KyTaskColumns::ColRepeat).data().toString(), QStringLiteral("d01"));
        }
    }

    // Loaded values are the database's texts, also where a text column holds an
    // odd form (SQLite keeps text in an integer column as it was written).
    void loadedValuesAreTheStoredTexts_data() { TestDatabase::addDriverColumn(); }
    void loadedValuesAreTheStoredTexts()
    {
        MERIVON_TEST_DATABASE(tdb);
        QVERIFY(TestSql::exec(tdb.db(),
                              "insert into nuitems (uid, name, nuprojects_uid, priority, flagged, review_dt, "
                              "start_dt, repeat, comment, category) values ('u', 'n', 'P', 3, 1, "
                              "'2026-03-25 09:00:00 +0000', '2026-03-25 09:00', 'd01', '', -2)"));
        // SQLite takes the text into the number column unchanged, so the loader must not turn it
        // into 7 or 0. With another driver the column stays NULL, which the last check expects.
        if (tdb.driver() == QLatin1String("sqlite"))
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set progresspercent='7 %' where uid='u'"));
        ActionModel model(tdb.db(), projectList("P"));
        QCOMPARE(model.rowCount(), 1);
        auto cell = [&](int column) { return model.index(0, column).data(); };
        QCOMPARE(cell(KyTaskColumns::ColPriority), QVariant(QStringLiteral("3")));
        QCOMPARE(cell(KyTaskColumns::ColFlagged), QVariant(QStringLiteral("1")));
        QCOMPARE(cell(KyTaskColumns::ColCategory), QVariant(QStringLiteral("-2")));
        QCOMPARE(cell(KyTaskColumns::ColReviewDt), QVariant(QStringLiteral("2026-03-25 09:00:00 +0000")));
        QCOMPARE(cell(KyTaskColumns::ColStartDt), QVariant(QStringLiteral("2026-03-25 09:00")));
        QCOMPARE(cell(KyTaskColumns::ColRepeat), QVariant(QStringLiteral("d01")));
        QCOMPARE(cell(KyTaskColumns::ColComment), QVariant(QStringLiteral("")));
        // An empty text and a null one compare as equal, so the stored empty comment needs this
        // second check to be told from NULL.
        QVERIFY(!cell(KyTaskColumns::ColComment).isNull());
        QVERIFY(cell(KyTaskColumns::ColDuration).isNull());
        // A NULL still arrives typed as text, so a reader of the cell gets the same type whether
        // or not a value is stored.
        QCOMPARE(cell(KyTaskColumns::ColDuration).metaType(), QMetaType::fromType<QString>());
        if (tdb.driver() == QLatin1String("sqlite"))
            QCOMPARE(cell(KyTaskColumns::ColProgressPercent), QVariant(QStringLiteral("7 %")));
        else
            QVERIFY(cell(KyTaskColumns::ColProgressPercent).isNull());
    }

    // Rows read into nodes keep every value and their order: texts in any script (a
    // project uid shared by the rows among them), empty text apart from NULL, dates
    // that only look like one, numbers beyond the small ones; a search finds text in
    // any script regardless of case.
    void loadedRowsKeepValuesAndOrder_data() { TestDatabase::addDriverColumn(); }
    void loadedRowsKeepValuesAndOrder()
    {
        MERIVON_TEST_DATABASE(tdb);
        const bool sqlite = tdb.driver() == QLatin1String("sqlite");
        const QString project = QString::fromUcs4(U"P\u00E9 \u65E5");
        // The last character lies beyond the 16-bit range and takes two units in a QString, so
        // lengths counted in characters and in units differ for this name.
        const QString wide = QString::fromUcs4(U"a Gr\u00FC\u00DFe \u65E5\u672C \U0001F600");
        const QString lookalike = QString::fromUcs4(U"2026-03-25 09:00:00 +00\u00E90");
        // more continues the column list and must begin with a comma. One placeholder is added for
        // each of values, so the two have to match in number and order: three further columns need
        // three further values, after priority and flagged.
        const auto insert = [&](const QString& uid, const QString& name, const QString& more, const QVariantList& values) {
            return TestSql::exec(tdb.db(), "insert into nuitems (uid, name, nuprojects_uid, priority, flagged" + more
                                               + ") values (?, ?, ?" + QString(", ?").repeated(int(values.size()))
                                               + ")",
                                 QVariantList{ uid, name, project } + values);
        };
        QVERIFY(insert("u1", "b plain", ", category, review_dt, start_dt, comment",
                       { 3, 0, 70000, "2026-03-25 09:00:00 +0000", lookalike, "" }));
        QVERIFY(insert("u2", wide, ", location", { -32768, 1, QString::fromUcs4(U"Stra\u00DFe") }));
        QVERIFY(insert("u3", "c last", ", comment, start_dt, end_dt, progresspercent",
                       { 2, 0, "x", "2026-03-26 09:00:00 +0000", "2011-06-08 14:30:00 +0000", 100 }));
        if (sqlite) {
            // SQLite keeps a real, a word and a large integer in number columns as they are.
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set progresspercent=2.5, category=9007199254740993 "
                                            "where uid='u3'"));
            QVERIFY(TestSql::exec(tdb.db(), "update nuitems set priority='high' where uid='u1'"));
        }

        const QVariant null(QMetaType::fromType<QString>());
        const auto text = [](const QString& value) { return QVariant(value); };
        // Columns that were never written are listed with null, so a value carried over from a
        // neighbouring row would be noticed: u2 has no comment, while the row after it by name has
        // an empty one.
        const QHash<QString, QList<QPair<int, QVariant>>> expected = {
            { "u1", { { KyTaskColumns::ColName, text("b plain") }, { KyTaskColumns::ColProjectUid, text(project) },
                      { KyTaskColumns::ColPriority, text(sqlite ? "high" : "3") }, { KyTaskColumns::ColFlagged, text("0") },
                      { KyTaskColumns::ColCategory, text("70000") },
                      { KyTaskColumns::ColReviewDt, text("2026-03-25 09:00:00 +0000") },
                      { KyTaskColumns::ColStartDt, text(lookalike) }, { KyTaskColumns::ColComment, text("") },
                      { KyTaskColumns::ColEndDt, null }, { KyTaskColumns::ColLocation, null } } },
            { "u2", { { KyTaskColumns::ColName, text(wide) }, { KyTaskColumns::ColProjectUid, text(project) },
                      { KyTaskColumns::ColPriority, text("-32768") }, { KyTaskColumns::ColFlagged, text("1") },
                      { KyTaskColumns::ColLocation, text(QString::fromUcs4(U"Stra\u00DFe")) },
                      { KyTaskColumns::ColComment, null }, { KyTaskColumns::ColReviewDt, null } } },
            { "u3", { { KyTaskColumns::ColName, text("c last") }, { KyTaskColumns::ColComment, text("x") },
                      { KyTaskColumns::ColStartDt, text("2026-03-26 09:00:00 +0000") },
                      { KyTaskColumns::ColEndDt, text("2011-06-08 14:30:00 +0000") },
                      { KyTaskColumns::ColProgressPercent, text(sqlite ? "2.5" : "100") },
                      { KyTaskColumns::ColCategory, sqlite ? text("9007199254740993") : null } } },
        };
        ActionModel model(tdb.db(), projectList(project));
        QAbstractItemModelTester tester(&model);
        QVERIFY2(model.loadFailureText().isEmpty(), qPrintable(model.loadFailureText()));
        QCOMPARE(allUids(model), QStringList({ "u3", "u1", "u2" }));   // by name, walked from the end
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString uid = model.index(row, KyTaskColumns::ColUid).data().toString();
            // A uid that is missing from the table would give an empty list here and so check
            // nothing. The comparison of the uids before the loop rules that out.
            for (const auto& [column, want] : expected.value(uid)) {
                const QVariant cell = model.index(row, column).data();
                QVERIFY2(cell == want && cell.isNull() == want.isNull(),
                         qPrintable(QStringLiteral("%1 column %2: %3").arg(uid).arg(column).arg(cell.toString())));
            }
        }

        TaskListParams search = projectList(project);
        search.searchText = QString::fromUcs4(U"GR\u00DCSSE").left(3);   // "GRÜ"
        // The name holds Grüße with a small ü and the search a capital Ü. SQLite's built-in LIKE
        // ignores case for ASCII letters only, so this match needs more than that.
        ActionModel found(tdb.db(), search);
        QCOMPARE(allUids(found), QStringList({ "u2" }));
        QCOMPARE(found.index(0, KyTaskColumns::ColName).data(), QVariant(wide));
    }

    // Every row of a long list is found by its uid, sub-tasks too, and no other uid
    // finds a row, after the load and after a reload.
    void everyRowIsFoundByItsUid_data() { TestDatabase::addDriverColumn(); }
    void everyRowIsFoundByItsUid()
    {
        MERIVON_TEST_DATABASE(tdb);
        const int tasks = 3000;
        // Five digits with leading zeros give all uids the same length, which lets the near misses
        // further down differ in length, case or one character alone.
        const auto uidOf = [](int i) { return QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')); };
        QSqlDatabase db = tdb.db();
        QVERIFY(db.transaction());
        for (int i = 0; i < tasks; ++i) {
            // Every tenth task lies below the task before it.
            const QVariant parent = i % 10 == 9 ? QVariant(uidOf(i - 1)) : TestSql::nullText();
            QVERIFY(TestSql::exec(db, "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, flagged) "
                                      "values (?, ?, 'P', ?, 1, 0)",
                                  { uidOf(i), uidOf(i), parent }));
        }
        QVERIFY(db.commit());
        ActionModel model(db, projectList("P"));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto check = [&](const char* when) {
            for (int i = 0; i < tasks; ++i) {
                const QModelIndex found = model.indexForUID(uidOf(i));
                QVERIFY2(found.isValid(), qPrintable(uidOf(i) + " " + when));
                // The uid is read again through the row and parent of the index found. An index
                // that is valid but points to another row is thus caught as well.
                QCOMPARE(model.index(found.row(), KyTaskColumns::ColUid, found.parent()).data().toString(), uidOf(i));
                // Task 9 lies below task 8, 19 below 18 and so on; the others are top rows. This
                // shows that the rows are found at their place in the tree.
                QCOMPARE(found.parent().isValid(), i % 10 == 9);
            }
            // Near misses: the uid after the last one, one in another case, one with a digit less
            // and one with a digit more. The null and the empty uid must not find a row either.
            for (const QString& stranger : { uidOf(tasks), uidOf(-1), QStringLiteral("C00001"), QStringLiteral("c0001"),
                                             QStringLiteral("c000010"), QString(), QStringLiteral("") })
                QVERIFY2(!model.indexForUID(stranger).isValid(), qPrintable(stranger + " " + when));
        };
        check("loaded");
        // 300 of the 3000 tasks are sub-tasks, which leaves 2700 rows at the top.
        QCOMPARE(model.rowCount(), tasks - tasks / 10);
        model.reloadItems();
        check("reloaded");
    }

    // Rows that repeat the previous row's project or parent uid share its text; an
    // empty uid stays apart from NULL and from the text before it, a non-ASCII uid is
    // shared as well, and a new text in one row leaves the rows it shared with alone.
    void sharedUidTextsStayPerRow_data() { TestDatabase::addDriverColumn(); }
    void sharedUidTextsStayPerRow()
    {
        MERIVON_TEST_DATABASE(tdb);
        const QString wide = QString::fromUcs4(U"p\u00E9\u65E5");
        const QVariant null(QMetaType::fromType<QString>());
        // name, parent uid: read in the order of the names.
        const QList<QPair<QString, QVariant>> stored = {
            { "a", "p" }, { "b", "p" }, { "c", null }, { "d", "p" }, { "e", "" }, { "f", wide }, { "g", wide },
        };
        for (const auto& [name, parent] : stored) {
            QVERIFY(TestSql::exec(tdb.db(), "insert into nuitems (uid, name, nuprojects_uid, super_uid, priority, "
                                            "flagged) values (?, ?, 'P', ?, 1, 0)",
                                  { "u" + name, name, parent }));
        }
        TaskListParams params = projectList("P");
        // A flat list gives one node for each stored row in the order of the names, so the node at
        // an index can be compared with the entry of stored at the same index.
        params.structure = TaskListParams::Flat;
        QList<Taskling*> nodes;
        // The callback takes the nodes over: it copies the pointers and empties the batch it was
        // handed. From then on the test has to delete them, which the guard below does even when a
        // check returns early.
        TaskListLoader(tdb.db()).stream(params, [&nodes](QList<Taskling*>& rows) {
            nodes += rows;
            rows.clear();
            return true;
        });
        const auto cleanup = qScopeGuard([&nodes] { qDeleteAll(nodes); });
        QCOMPARE(nodes.size(), stored.size());
        for (int row = 0; row < nodes.size(); ++row) {
            const QVariant parent = nodes.at(row)->data(KyTaskColumns::ColSuperUid);
            QVERIFY2(parent == stored.at(row).second && parent.isNull() == stored.at(row).second.isNull(),
                     qPrintable(stored.at(row).first));
        }
        const auto parentText = [&nodes](int row) { return nodes.at(row)->text(KyTaskColumns::ColSuperUid); };
        // isSharedWith() asks whether two strings use the same memory; equal contents are not
        // enough. Row 3 is expected to share with row 0 although a NULL lies between them, so a
        // NULL does not end the sharing.
        QVERIFY(parentText(1).isSharedWith(parentText(0)));
        QVERIFY(parentText(3).isSharedWith(parentText(0)));
        QVERIFY(parentText(6).isSharedWith(parentText(5)));
        QVERIFY(parentText(2).isNull());
        QVERIFY(!parentText(4).isNull());
        const QString project = nodes.at(0)->text(KyTaskColumns::ColProjectUid);
        QCOMPARE(project, QStringLiteral("P"));
        for (Taskling* node : std::as_const(nodes))
            QVERIFY(node->text(KyTaskColumns::ColProjectUid).isSharedWith(project));

        // Row 1 shared its parent text with rows 0 and 3, and row 4 its project text with all the
        // others. Writing the new text into the shared memory would change those rows too, so
        // their old values are read again afterwards.
        nodes.at(1)->setText(KyTaskColumns::ColSuperUid, QStringLiteral("q"));
        nodes.at(4)->setText(KyTaskColumns::ColProjectUid, QStringLiteral("Q"));
        QCOMPARE(parentText(0), QStringLiteral("p"));
        QCOMPARE(parentText(1), QStringLiteral("q"));
        QCOMPARE(parentText(3), QStringLiteral("p"));
        QCOMPARE(nodes.at(3)->text(KyTaskColumns::ColProjectUid), QStringLiteral("P"));
        QCOMPARE(nodes.at(4)->text(KyTaskColumns::ColProjectUid), QStringLiteral("Q"));
        QCOMPARE(nodes.at(5)->text(KyTaskColumns::ColProjectUid), QStringLiteral("P"));
    }

    // Only fixed clause text is composed: ids, scopes, search texts and window bounds
    // are bound, in every kind of list.
    void statementsBindEveryValue()
    {
        // Written into a statement instead of bound, this value would leave '1' in the SQL text,
        // which makes it easy to search for. It serves as list id, as search text and, with a
        // suffix, as each scope and parent.
        const QString hostile = QStringLiteral("P' or '1'='1");
        const QStringList lists = {hostile, KyListIds::Inbox, KyListIds::Deleted, KyListIds::Completed,
                                   KyListIds::ReviewNextSteps, KyListIds::ReviewOverdue, KyListIds::ReviewToday,
                                   KyListIds::ReviewThisWeek, KyListIds::ReviewSomeday, KyListIds::ReviewFlagged,
                                   KyListIds::ReviewEverything};
        const QDateTime day(QDate(2026, 3, 25), QTime(0, 0));
        // The five pairs are no window, a single day, a start with the open end, a start alone and
        // an end alone. The year 2026 appears in each bound given by day, so finding it in the SQL
        // text means that a date was written into it.
        const QList<QPair<QDateTime, QDateTime>> windows = {
            {QDateTime(), QDateTime()}, {day, day.addDays(1)}, {day, TaskListParams::openWindowEnd()},
            {day, QDateTime()}, {QDateTime(), day}};
        for (const QString& list : lists) {
            TaskListParams p = projectList(list);
            p.projectScope = hostile + "scope";
            p.contextScope = hostile + "context";
            p.parentUID = hostile + "parent";
            for (TaskListParams::Kind kind : { TaskListParams::Kind::ProjectList, TaskListParams::Kind::ContextList,
                                               TaskListParams::Kind::DashboardTile }) {
                // With 11 lists, 3 kinds, 5 windows, 2 searches and both forms of the statement,
                // 660 statements are composed. None of them is run, so no database is needed.
                p.kind = kind;
                for (const auto& [start, end] : windows) {
                    p.windowStart = start;
                    p.windowEnd = end;
                    for (const QString& search : {QString(), hostile}) {
                        p.searchText = search;
                        for (bool count : {false, true}) {
                            const TaskListStatement st = TaskListComposer::listStatement(p, count);
                            QVERIFY2(!st.isEmpty(), qPrintable(list));
                            QVERIFY2(!st.sql.contains(QLatin1String("'1'")), qPrintable(st.sql));
                            QVERIFY2(!st.sql.contains(QLatin1String("2026")), qPrintable(st.sql));
                            // The values are bound by position, so there must be exactly one for
                            // each placeholder. A clause added without its value, or the other way
                            // round, is caught here for the combination that causes it.
                            QCOMPARE(st.sql.count(QLatin1Char('?')), st.values.size());
                        }
                    }
                }
            }
        }
        // Counting by the separator works as long as no entry contains a comma and a space itself,
        // as a function call with two arguments would.
        QCOMPARE(TaskListComposer::rowSelectList().split(", ").size(), int(KyTaskColumns::TaskColumnCount));
        // The one list of task fields: every one a column of the schema's task table.
        for (int column = 0; column < KyTaskColumns::TaskColumnCount; ++column)
            QVERIFY(KySchema::isColumn("nuitems", ActionModel::getFieldNameFromColumn(column)));
        // The count alone would not notice two columns that changed places, so the beginning of
        // the list is pinned by name.
        QVERIFY(TaskListComposer::rowSelectList().startsWith("uid, name, type, nuprojects_uid, priority"));
    }
};

MERIVON_TEST_MAIN(TestTaskListLoading)
#include "tst_tasklistloading.moc"
