/*
 * Checks a tree model of projects and contexts against real test databases, on the drivers the
 * data functions list. A test fills the tables from an indented fixture text, builds the model,
 * calls it, and then compares two sides: what the model shows and signals, and what plain SQL and
 * the change log say was stored. The order matters, since the model reads the tables when it is
 * built: rows added to the tables afterwards stay unseen until a reload or a recount. Cells are
 * addressed by number throughout: 0 name, 1 row type, 2 uid, 3 count, 4 category, 5 flagged, 6
 * status, 7 run status, 8 priority, 9 task type.
 */
#include <QAbstractItemModelTester>
#include <QFont>
#include <QIcon>
#include <QSignalSpy>
#include <functional>

#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/kyclock.h"
#include "fixturetree.h"
#include "modeltreetext.h"
#include "testdatabase.h"
#include "testsql.h"
#include "testenvironment.h"

namespace {

// Tasks are named "task"; tasks and contexts are stored as not deleted (0), not NULL.
const QString kDefaults = QStringLiteral("defaults task  name=task deleted_flag=0\ndefaults context  deleted_flag=0\n");

// Gives the display text of one column for the direct children of a row, in the order the model
// holds them, so a comparison checks the sorting too. An invalid parent gives the header rows;
// column 2 gives uids in place of names.
QStringList childTexts(const QAbstractItemModel& model, const QModelIndex& parent, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < model.rowCount(parent); ++i)
        texts << model.index(i, column, parent).data().toString();
    return texts;
}

// Reads a whole row, whichever of its cells the index points at. A cell without a value turns into
// an empty string here, so "" in an expected list also stands for a stored NULL.
QStringList rowTexts(const QAbstractItemModel& model, const QModelIndex& index)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(index.parent()); ++c)
        texts << model.index(index.row(), c, index.parent()).data().toString();
    return texts;
}

// The four header rows have fixed places: 0 FOCUS, 1 PROJECTS, 2 CONTEXTS, 3 ARCHIVE. The tests
// reach every branch through these numbers, so a change of the order in the model breaks nearly
// all of them at once.
QModelIndex header(const ProjectModel& model, int row)
{
    return model.index(row, 0);
}

} // namespace

// Qt Test runs a slot once per row that its twin ending in _data adds, and once if there is no
// twin. Where a QAbstractItemModelTester is attached, it checks the model's indexes, parents and
// row signals after every change and reports a breach as a test failure, even if the test compares
// nothing there.
class TestProjectModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data row, so a setting stored by one run cannot change what the next model
    // shows.
    void init() { TestEnvironment::clearSettings(); }

    void emptyDatabaseGivesTheFixedTree_data() { TestDatabase::addDriverColumn(); }
    void emptyDatabaseGivesTheFixedTree()
    {
        MERIVON_TEST_DATABASE(tdb);
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Only the headers are top-level rows. The five lists of FOCUS and the two of ARCHIVE hang
        // below them and come from the model itself, as the tables hold no task, project or
        // context of the user yet.
        QCOMPARE(model.rowCount(), 4);
        // The columns printed are name, type, uid and count. The Inbox is counted from the start
        // and shows 0, while the lists that have no count of their own carry -1.
        QCOMPARE(ModelTreeText::print(model, { 0, 1, 2, 3 }, header(model, 0)), ModelTreeText::block(R"(
            Inbox | F | GLOBAL INBOX | 0
            Project Dashboard | R | INTERNAL PROJECT DASHBOARD | -1
            Review Next Steps | R | INTERNAL REVIEW NEXT STEPS | -1
            Review Flagged | R | INTERNAL REVIEW FLAGGED | -1
            Review Everything | R | INTERNAL REVIEW EVERYTHING | -1
        )"));
        QCOMPARE(ModelTreeText::print(model), ModelTreeText::block(R"(
            FOCUS
              Inbox
              Project Dashboard
              Review Next Steps
              Review Flagged
              Review Everything
            PROJECTS
            CONTEXTS
            ARCHIVE
              COMPLETED
              TRASH
        )"));
        QCOMPARE(childTexts(model, QModelIndex(), 2),
                 QStringList({ "INTERNAL FOCUS", "INTERNAL PROJECTS", "INTERNAL CONTEXTS", "INTERNAL ARCHIVE" }));
        QCOMPARE(childTexts(model, header(model, 3), 2), QStringList({ "GLOBAL COMPLETED", "GLOBAL DELETED" }));
        // A header has no database row to read its fields from: its count is -1 and the six fields
        // after it are 0. The TRASH row below is filled the same way, though its type differs (F,
        // not I).
        QCOMPARE(rowTexts(model, header(model, 0)),
                 QStringList({ "FOCUS", "I", "INTERNAL FOCUS", "-1", "0", "0", "0", "0", "0", "0" }));
        QCOMPARE(rowTexts(model, model.index(1, 0, header(model, 3))),
                 QStringList({ "TRASH", "F", "GLOBAL DELETED", "-1", "0", "0", "0", "0", "0", "0" }));

        QCOMPARE(model.columnCount(), 10);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Project"));
        QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("task_type"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
        // Children belong to column 0 alone. FOCUS has five of them, yet its cell in column 1 must
        // report none, or a view could walk the same branch again from another column.
        QCOMPARE(model.rowCount(model.index(0, 1)), 0);
        // The flag says only that an editor may open, not that the edit is taken: setData refuses
        // a header and a fixed list, as editsProjectAndContextRows shows.
        QVERIFY(model.flags(header(model, 0)) & Qt::ItemIsEditable);
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    }

    // Without a usable connection the fixed rows stand alone and counts stay empty.
    void closedConnectionGivesTheFixedRowsOnly()
    {
        // A default-constructed QSqlDatabase has no driver, so every read and write on it fails.
        // The model must still come up with its headers and fixed lists.
        ProjectModel model(QSqlDatabase(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.rowCount(header(model, 0)), 5);
        QCOMPARE(model.rowCount(header(model, 1)), 0);
        QCOMPARE(model.rowCount(header(model, 2)), 0);
        // The Inbox could not be counted and shows an empty cell. A 0 here would claim that the
        // Inbox was read and found empty.
        QCOMPARE(model.index(0, 3, header(model, 0)).data().toString(), QString());
        QVERIFY(!model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.emptyTrash());
        QVERIFY(!model.moveAllCompletedToTrash());
        // The refused append must not leave a row in the view that was never stored.
        QCOMPARE(model.rowCount(header(model, 1)), 0);
    }

    void loadsTheTreeWithCounts_data() { TestDatabase::addDriverColumn(); }
    // One large fixture holds each reason for a row to be listed, left out or counted: levels,
    // deleted and completed flags, missing parents, a parent cycle and links in several roles. The
    // level is then raised and lowered again on the same model. Uids carry the meaning (p for
    // projects, c for contexts, l for links), so the expected numbers can be traced back to
    // fixture lines.
    void loadsTheTreeWithCounts()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project Beta  uid=pB
            project Alpha  uid=pA category=1 flagged status=2 runstatus=1 task_priority=3 task_type=2
              task t1
                link cHome  uid=l1
                link cHome  uid=l2 role=R
              task t2
                link cHome  uid=l3 role=A
              task t3  completed
                link cHome  uid=l4
              task t4  deleted
              task t5  level=3
                link cRoom  uid=l7
              project Alpha child  uid=pA1
                task t6
                project Alpha grandchild  uid=pA11
            task t7  project='GLOBAL INBOX'
            project First by order  uid=pZ colorder=1
            project Deleted  uid=pDel deleted
              project Below deleted  uid=pDelChild
            project Orphan  uid=pOrphan parent=missing
            project Cycle X  uid=pX parent=pY
              project Cycle Y  uid=pY
            project Secret  uid=pSecret level=3
              task t8
                link cHome  uid=l5
              project Below secret  uid=pSecretChild
                task t9
                  link cRoom  uid=l6
            context Home  uid=cHome
            context Zero parent  uid=cZero parent=0
            context Empty parent  uid=cEmpty parent=''
            context Room  uid=cRoom parent=cHome
            context Gone  uid=cGone deleted
              context Below gone  uid=cGoneChild
        )");
        // Puts the Inbox below Alpha in the table. The model must ignore that and keep the Inbox
        // under FOCUS; otherwise the tree printed below would show it as a child of Alpha.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuprojects set super_uid='pA' where uid='GLOBAL INBOX'")));

        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex projects = header(model, 1);
        // The stored cycle X <-> Y shows once, cut above its lowest uid (pX).
        QCOMPARE(ModelTreeText::print(model, { 0 }, projects), ModelTreeText::block(R"(
            Alpha
              Alpha child
                Alpha grandchild
            Beta
            Cycle X
              Cycle Y
            First by order
        )"));
        const QModelIndex alpha = model.index(0, 0, projects);
        // Alpha counts t1 and t2. Task t3 is completed, t4 deleted and t5 on level 3 while the
        // model stands at 0; t6 belongs to the child project, which shows it as its own 1. A
        // project's count does not include its sub-projects.
        QCOMPARE(rowTexts(model, alpha), QStringList({ "Alpha", "P", "pA", "2", "1", "1", "2", "1", "3", "2" }));
        QCOMPARE(model.index(0, 3, alpha).data().toString(), QStringLiteral("1"));
        // Beta was stored without these fields, and they stay empty instead of turning into 0. A
        // project made through the model shows 0 there, as createsProjectsAndContexts checks.
        QCOMPARE(rowTexts(model, model.index(1, 0, projects)),
                 QStringList({ "Beta", "P", "pB", "0", "", "", "", "", "", "" }));
        QCOMPARE(model.index(0, 3, header(model, 0)).data().toString(), QStringLiteral("1"));

        const QModelIndex contexts = header(model, 2);
        // A parent stored as '0' or as empty text means top level for a context, the same as NULL.
        // The deleted context is missing, and so is the one below it, though that one is not
        // deleted itself.
        QCOMPARE(ModelTreeText::print(model, { 0, 3 }, contexts), ModelTreeText::block(R"(
            Empty parent | 0
            Home | 3
              Room | 0
            Zero parent | 0
        )"));
        const QModelIndex home = model.index(1, 0, contexts);
        // Every link counts, as the context's list shows it: t1 twice and t2 once; the done
        // task and the secret project's task do not count.
        QCOMPARE(rowTexts(model, home), QStringList({ "Home", "C", "cHome", "3", "-1", "-1", "-1", "-1", "-1", "-1" }));
        // Room has two links, and neither counts at level 0: l7 leads to t5, which is on level 3
        // itself, and l6 to t9, whose own level is free but whose project lies below the secret
        // one.
        QCOMPARE(model.index(0, 3, home).data().toString(), QStringLiteral("0"));

        // A row is listed only if the chain of its parents reaches the top through listed rows.
        // That drops the secret project, the one whose parent does not exist, and the children of
        // a deleted project or context.
        QVERIFY(!model.indexForUID(QStringLiteral("pSecret")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("pOrphan")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("pDelChild")).isValid());
        QVERIFY(!model.indexForUID(QStringLiteral("cGoneChild")).isValid());

        // Unlocking level 3 lists the secret project and counts its tasks.
        QSignalSpy reloads(&model, &ProjectModel::projectListDidReload);
        // The new level changes which rows exist as well as the counts, so the model reloads, and
        // it tells that once. Indexes into the replaced branches are looked up again afterwards.
        model.setAuthenticationLevel(3, false);
        QCOMPARE(reloads.count(), 1);
        // Rows sort by their colorder first and by name second, and the one with colorder=1 comes
        // after those without one. So Secret joins the rows sorted by name and lands before "First
        // by order".
        QCOMPARE(childTexts(model, projects), QStringList({ "Alpha", "Beta", "Cycle X", "Secret", "First by order" }));
        // Task t5 on level 3 now counts as well: t1, t2 and t5 make 3.
        QCOMPARE(model.index(0, 3, projects).data().toString(), QStringLiteral("3"));
        const QModelIndex secret = model.indexForUID(QStringLiteral("pSecret"));
        // Only t8 is the secret project's own task; t9 counts for the project below it.
        QCOMPARE(secret.sibling(secret.row(), 3).data().toString(), QStringLiteral("1"));
        QCOMPARE(childTexts(model, secret), QStringList({ "Below secret" }));
        // The three links from before and l5, whose task lies in the secret project. Room gets
        // both of its links at once, l7 by the task's level and l6 by the project's.
        QCOMPARE(model.indexForUID(QStringLiteral("cHome")).siblingAtColumn(3).data().toString(), QStringLiteral("4"));
        QCOMPARE(model.indexForUID(QStringLiteral("cRoom")).siblingAtColumn(3).data().toString(), QStringLiteral("2"));

        // Back at level 0 the branch is pruned again.
        model.setAuthenticationLevel(0, false);
        // Lowering the level must take away what raising it brought. Home goes back from 4 to 3,
        // so the count does not keep the value from the higher level either.
        QVERIFY(!model.indexForUID(QStringLiteral("pSecret")).isValid());
        QCOMPARE(model.indexForUID(QStringLiteral("cHome")).siblingAtColumn(3).data().toString(), QStringLiteral("3"));
    }

    // The counts of a whole load: only open tasks at or below the level count,
    // whatever form their flags are stored in; a project without one shows 0.
    void loadedProjectCounts_data() { TestDatabase::addDriverColumn(); }
    // Checks that three ways to count agree: the count of a whole load, the recount of a loaded
    // tree and the static count of a single project.
    void loadedProjectCounts()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
            project Mixed  uid=pM
              task open  deleted_flag=0
              task open null flag  deleted_flag=null
              task done  completed
              task gone  deleted
              task level 3  level=3
              task level 5  level=5
            project Closed only  uid=pC
              task closed done  completed
              task closed gone  deleted
            task inbox  project='GLOBAL INBOX'
            task no project  project=null
        )");
        // SQLite may hold a level stored as empty text: it counts as unprotected.
        const int empties = driver == QLatin1String("sqlite") ? 1 : 0;
        // The row has an empty string as its level and no deleted flag at all. It adds 1 to the
        // count of pM at every level, which is why the expected numbers are built with this
        // variable.
        if (empties)
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, protectionlevel) values ('e', 'pM', '')")));

        // Each level adds to the one before. For pM: two open tasks at level 0, the task of level
        // 3 makes three, and at 99 the task of level 5 makes four. "Closed only" stays at 0, and
        // the task without a project adds to none of the three rows, so the Inbox stays at 1.
        const QList<QPair<int, QStringList>> expected = {
            { 0, { QString::number(2 + empties), "0", "1" } },
            { 3, { QString::number(3 + empties), "0", "1" } },
            { 99, { QString::number(4 + empties), "0", "1" } },
        };
        for (const auto& [level, counts] : expected) {
            // A new model for each level, so the count comes from the load itself and not from a
            // change of level on a loaded tree.
            ProjectModel model(tdb.db(), QString(), QString(), level);
            const auto count = [&model](const QString& uid) {
                return model.indexForUID(uid).siblingAtColumn(3).data().toString();
            };
            QCOMPARE(QStringList({ count(QStringLiteral("pM")), count(QStringLiteral("pC")),
                                   count(QStringLiteral("GLOBAL INBOX")) }),
                     counts);
            // A recount of the branch agrees with the load and with the one-row count.
            model.recountItemsForAllProjects();
            QCOMPARE(count(QStringLiteral("pM")), counts.at(0));
            QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pM"), level), counts.at(0));
        }
    }

    void countStatements_data() { TestDatabase::addDriverColumn(); }
    // Checks the static counts, which need no model object. The uids of the project and the
    // context hold an apostrophe, so a statement that pasted them in unescaped would break or find
    // nothing.
    void countStatements()
    {
        QFETCH(QString, driver);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project Quoted  uid=it's
              task a
                link c'1  uid=l1 role=R
                link c'1  uid=l2 role=I
              task b  level=3
                link c'1  uid=l3
              task c  level=5
              task d  completed
            project Hidden  uid=pHidden level=4
              task e
                link c'1  uid=l4
            context Quoted context  uid=c'1
        )");
        // Adds task f with an empty text as its level, with the apostrophe doubled since the uid
        // stands inside an SQL literal. It counts at every level, on SQLite only.
        if (driver == QLatin1String("sqlite"))
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitems (uid, nuprojects_uid, protectionlevel) values ('f', 'it''s', '')")));

        const int empties = driver == QLatin1String("sqlite") ? 1 : 0;
        // Task a alone counts at level 0, plus f on SQLite. Level 2 gives the same, since no task
        // lies between; level 3 adds b, level 99 adds c. Task d is completed and stays out at each
        // level.
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 0), QString::number(1 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 2), QString::number(1 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 3), QString::number(2 + empties));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("it's"), 99), QString::number(3 + empties));
        // An unknown uid is no error: it counts as "0", the same text as for an empty project.
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("nobody"), 0), QStringLiteral("0"));
        // Task e has no level of its own, but its project is on level 4. The count goes by the
        // project as well: 0 below level 4 and 1 from there on.
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pHidden"), 0), QStringLiteral("0"));
        QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pHidden"), 4), QStringLiteral("1"));
        // Every link counts, as the context's list shows every link: a is there twice.
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 0), QStringLiteral("2"));
        // Level 3 adds l3 through task b to the two links of a. At 99 the hidden project opens too
        // and l4 makes four.
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 3), QStringLiteral("3"));
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c'1"), 99), QStringLiteral("4"));
    }

    // A context counts no task of a project the level hides, whatever hides it: the
    // project's own level, a level stored as text that is no number (above every
    // level), or a project above it; where no project is hidden, every task counts.
    void contextCountsLeaveOutHiddenProjects_data()
    {
        QTest::addColumn<QString>("driver");
        // A null string leaves project T as the fixture made it. The test body asks isNull() for
        // that, so a row that wants to store a level must give a text that is not null.
        QTest::addColumn<QString>("textLevel"); // stored as the level of project T, if any
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("count");
        for (const QString& driver : TestDatabase::drivers()) {
            // A, B (level 3) with B1 below it, T: one task each, linked to the context.
            QTest::addRow("%s, level 0", qPrintable(driver)) << driver << QString() << 0 << "2";
            // At level 3 B is open, and with it B1, which has no level of its own: A, B, B1 and T
            // give 4. At level 0 both B and B1 drop out and 2 remain.
            QTest::addRow("%s, level 3", qPrintable(driver)) << driver << QString() << 3 << "4";
            QTest::addRow("%s, every level", qPrintable(driver)) << driver << QString() << 99 << "4";
        }
        // Only SQLite stores text in the level's column.
        QTest::addRow("sqlite, level no number, level 3") << "sqlite" << "high" << 3 << "3";
        // At 99 no project counts as hidden, so the text in T's level no longer matters and all
        // four links count. At level 0 the text hides T while level 3 hides B and B1, which leaves
        // the link of A.
        QTest::addRow("sqlite, level no number, every level") << "sqlite" << "high" << 99 << "4";
        QTest::addRow("sqlite, level no number, level 0") << "sqlite" << "high" << 0 << "1";
    }
    void contextCountsLeaveOutHiddenProjects()
    {
        QFETCH(QString, textLevel);
        QFETCH(int, level);
        QFETCH(QString, count);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project A  uid=pA
              task a
                link c  uid=la
            project B  uid=pB level=3
              task b
                link c  uid=lb
              project B1  uid=pB1
                task b1
                  link c  uid=lb1
            project T  uid=pT
              task t
                link c  uid=lt
            context Desk  uid=c
        )");
        // Binds the text into the level's column after the fixture is in place. The model is built
        // later, so its load already meets the odd value.
        if (!textLevel.isNull())
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("update nuprojects set protectionlevel=? where uid='pT'"),
                                  { textLevel }));
        // First the count of the single context, then the same number from the load of a whole
        // tree. Both have to apply the rule about hidden projects in the same way.
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c"), level), count);
        ProjectModel loaded(tdb.db(), QString(), QString(), level);
        QCOMPARE(loaded.indexForUID(QStringLiteral("c")).siblingAtColumn(ProjectItem::CountColumn).data().toString(),
                 count);
    }

    // Past a few hundred hidden projects the context counts take another path.
    void manyHiddenProjects_data() { TestDatabase::addDriverColumn(); }
    // Builds 520 hidden projects with one linked task each, enough to pass the limit. The numbers
    // must not show which path was taken.
    void manyHiddenProjects()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QString hidden = kDefaults;
        // Each round adds a project on level 5 with one task and one link to context c. Had the
        // hidden projects not been left out, the context would show 520 more.
        for (int i = 0; i < 520; ++i)
            hidden += QStringLiteral("project hidden%1  level=5\n  task thidden%1\n    link c  uid=lhidden%1\n").arg(i);
        FixtureTree tree(db);
        QVERIFY2(tree.add(hidden), qPrintable(tree.errorText()));
        QVERIFY2(tree.add(R"(
            project Open  uid=open
              task v1
                link c  uid=lv1
            task v2  project='GLOBAL INBOX'
              link c  uid=lv2 role=R
              link c  uid=lv3 role=A
            context Desk  uid=c
        )"), qPrintable(tree.errorText()));

        ProjectModel model(db, QString(), QString(), 0);
        // Of the 521 projects of the fixtures only Open is listed at level 0.
        QCOMPARE(model.rowCount(header(model, 1)), 1);
        // v2 is linked in two roles and counts twice, as its context's list shows it twice.
        QCOMPARE(model.indexForUID(QStringLiteral("c")).siblingAtColumn(3).data().toString(), QStringLiteral("3"));
        // The count of one context must pass the limit as well as the load does: lv1, lv2 and lv3
        // give 3.
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c"), 0), QStringLiteral("3"));
        // From here on no project is hidden, so the same model goes from the path for many hidden
        // projects to a level that leaves none out: 520 + 1 projects, and 520 + 3 links.
        model.setAuthenticationLevel(5);
        QCOMPARE(model.rowCount(header(model, 1)), 521);
        QCOMPARE(model.indexForUID(QStringLiteral("c")).siblingAtColumn(3).data().toString(), QStringLiteral("523"));
    }

    // The counts read the indexes they are meant to, or, in a file that lacks them (its user
    // may not create indexes), the tables: the same numbers either way, at every level.
    void countsWithAndWithoutTheirIndexes_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<bool>("indexes");
        for (const QString& driver : TestDatabase::drivers()) {
            // Every driver runs twice on the same fixture and the same expected numbers, so a
            // wrong result without the indexes cannot pass as a difference in the data.
            QTest::addRow("%s, with the indexes", qPrintable(driver)) << driver << true;
            QTest::addRow("%s, without them", qPrintable(driver)) << driver << false;
        }
    }
    void countsWithAndWithoutTheirIndexes()
    {
        QFETCH(bool, indexes);
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project Open  uid=pO
              task o1
                link cA  uid=l1
                link cA  uid=l2 role=R
              task o2  deleted_flag=null
                link cB  uid=l3
              task done  completed
                link cA  uid=l4
              task gone  deleted
                link cB  uid=l5
              task locked  level=3
                link cA  uid=l6
            project Secret  uid=pS level=4
              task s1
                link cA  uid=l7
              project Below secret  uid=pS1
                task s2
                  link cB  uid=l8
            task stray  project=cA
              link cB  uid=l9
            task in the inbox  project='GLOBAL INBOX'
            context A  uid=cA
            context B  uid=cB
        )");
        // A link whose task does not exist. A count that only read the links would give context A
        // one more at every level, 3 in place of 2 at level 0.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) "
                                                       "values ('l10', 'no such task', 'cA')")));
        if (!indexes) {
            // Dropping an index that is not there is an SQL error, so this loop also fails when a
            // new database lacks one of the three or names it differently.
            for (const char* index : { "nuitems_open_by_uid", "nuitemcontext_itemuid_contextuid_type", "nuitems_project_counts" })
                QVERIFY2(TestSql::exec(tdb.db(), QStringLiteral("drop index %1").arg(QLatin1String(index))), index);
        }

        // Per level: pO, pS, pS1, Inbox, cA, cB ("-" where the row is not listed). A hidden
        // project's tasks count for no context; o1 is linked to cA twice and counts twice;
        // the stray task, filed under a context's uid, counts for the Inbox.
        const QList<QPair<int, QStringList>> expected = {
            { 0, { "2", "-", "-", "2", "2", "2" } },
            { 3, { "3", "-", "-", "2", "3", "2" } },
            { 4, { "3", "1", "1", "2", "4", "3" } },
        };
        // The expected lists follow this order, so at(0) is project pO, at(4) context cA and at(5)
        // context cB in the checks below. A new uid belongs at the end, or those positions shift.
        const QStringList rows = { "pO", "pS", "pS1", "GLOBAL INBOX", "cA", "cB" };
        // At level 0, cA has l1 and l2, and cB has l3 and l9. Level 3 opens the locked task, which
        // adds 1 to pO and l6 to cA. Level 4 opens the secret project and the one below it with a
        // task each, and adds l7 to cA and l8 to cB.
        for (const auto& [level, counts] : expected) {
            // Built at level 0 and raised afterwards, so these counts come from a change of level.
            // The second model below is loaded at the level straight away, and both must show the
            // same.
            ProjectModel model(tdb.db(), QString(), QString(), 0);
            model.setAuthenticationLevel(level, false);
            const auto shown = [&model, &rows] {
                QStringList texts;
                for (const QString& uid : rows) {
                    const QModelIndex row = model.indexForUID(uid);
                    // The dash keeps a row that is not listed apart from a listed row that counts
                    // 0.
                    texts << (row.isValid() ? row.siblingAtColumn(3).data().toString() : QStringLiteral("-"));
                }
                return texts;
            };
            QCOMPARE(shown(), counts);
            // The load at the level, the one-row counts and a recount of both branches agree.
            ProjectModel loaded(tdb.db(), QString(), QString(), level);
            QCOMPARE(loaded.indexForUID(QStringLiteral("cA")).siblingAtColumn(3).data().toString(), counts.at(4));
            QCOMPARE(loaded.indexForUID(QStringLiteral("pO")).siblingAtColumn(3).data().toString(), counts.at(0));
            QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("cA"), level), counts.at(4));
            QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("cB"), level), counts.at(5));
            QCOMPARE(ProjectModel::countItemsForProject(QStringLiteral("pO"), level), counts.at(0));
            model.recountItemsForAllProjects();
            model.recountItemsForAllContexts();
            // The recounts run on counts that were right already, so they must change nothing.
            QCOMPARE(shown(), counts);
        }
    }

    void lookupsAndRoles()
    {
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project A hold  uid=p1 runstatus=1 category=1 flagged=0
              project B cancelled below hold  uid=p2 runstatus=2
            project C hold  uid=p3 runstatus=1 category=2 flagged
            context Desk  uid=c1
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QCOMPARE(model.indexForUID(QStringLiteral("INTERNAL PROJECTS")), header(model, 1));
        QVERIFY(!model.indexForUID(QString()).isValid());
        // Uids are compared with their case: the stored one is p1. An empty uid finds nothing
        // either, not the first row that lacks one.
        QVERIFY(!model.indexForUID(QStringLiteral("P1")).isValid());
        QCOMPARE(model.indexForUID(QStringLiteral("GLOBAL DELETED")).data().toString(), QStringLiteral("TRASH"));
        QStringList nonActive;
        // Both stored values, 1 and 2, count as not active. The list goes level by level, so the
        // two top-level projects come first and B, a child of the first, comes last.
        for (const QModelIndex& index : model.indexListForNonActiveRunstatus())
            nonActive << index.data().toString();
        QCOMPARE(nonActive, QStringList({ "A hold", "C hold", "B cancelled below hold" }));

        QCOMPARE(ProjectModel::getFieldNameFromColumn(3), QStringLiteral("COUNT"));
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("COUNT")), 3);
        // Field names map to columns by exact spelling and case, and -1 means no such column. The
        // protection level is a column of the table but not of the tree, so it has none. In the
        // other direction a column outside 0 to 9 gives an empty name.
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("runstatus")), 7);
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("Name")), -1);
        QCOMPARE(ProjectModel::getColumnFromFieldName(QStringLiteral("protectionlevel")), -1);
        QVERIFY(ProjectModel::getFieldNameFromColumn(-1).isEmpty());
        QVERIFY(ProjectModel::getFieldNameFromColumn(10).isEmpty());

        const QModelIndex focus = header(model, 0);
        const QModelIndex inbox = model.index(0, 0, focus);
        QCOMPARE(focus.data(Qt::FontRole).value<QFont>().weight(), QFont::Black);
        QCOMPARE(inbox.data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
        // Only the height is set, larger for a header than for a list. The width of -1 leaves that
        // side of the hint without a value.
        QCOMPARE(focus.data(Qt::SizeHintRole).toSize(), QSize(-1, 26));
        QCOMPARE(inbox.data(Qt::SizeHintRole).toSize(), QSize(-1, 20));
        QCOMPARE(focus.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
        QCOMPARE(inbox.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        QVERIFY(!inbox.data(Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        // A header has no image, so the cell gives a null pixmap. The walk below starts beneath
        // the headers for that reason.
        QVERIFY(focus.data(Qt::DecorationRole).value<QPixmap>().isNull());
        // Every other row shows its image, with a white form for the selected row.
        QStringList seen;
        // Held in a std::function because the lambda calls itself for the children. A failed
        // QVERIFY2 in here leaves only the current call, but Qt Test has recorded the failure by
        // then and the test still counts as failed.
        std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
            for (int i = 0; i < model.rowCount(parent); ++i) {
                const QModelIndex index = model.index(i, 0, parent);
                const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
                QVERIFY2(!icon.pixmap(22, 22).isNull(), qPrintable(index.data().toString()));
                const QImage normal = icon.pixmap(22, 22).toImage();
                const QImage selected = icon.pixmap(QSize(22, 22), QIcon::Selected).toImage();
                // Compares the pixels of both modes. An icon without an image of its own for the
                // selected mode could still differ by the style's tint, so this proves a
                // difference and not which image was used.
                QVERIFY2(normal != selected, qPrintable(index.data().toString()));
                seen << index.data().toString();
                visit(index);
            }
        };
        for (int h = 0; h < model.rowCount(); ++h)
            visit(header(model, h));
        // Five lists under FOCUS, three projects, one context and the two lists under ARCHIVE, 11
        // rows. The number makes sure that the walk reached the nested project too and did not
        // pass by visiting nothing.
        QCOMPARE(seen.size(), 5 + 3 + 1 + 2);
        // Project p3 has category 2 and the flag, p1 category 1 and no flag, and each must show
        // the image that goes with that pair. The expected file is converted to the format of the
        // rendered pixmap first, since QImage treats images of different formats as different.
        const QImage holdMeeting = model.indexForUID(QStringLiteral("p3")).data(Qt::DecorationRole).value<QIcon>().pixmap(22, 22).toImage();
        QCOMPARE(holdMeeting, QImage(QStringLiteral(":/icons2/FolderIconMonoMeetingFlagged22.png")).convertToFormat(holdMeeting.format()));
        const QImage folder = model.indexForUID(QStringLiteral("p1")).data(Qt::DecorationRole).value<QIcon>().pixmap(22, 22).toImage();
        QCOMPARE(folder, QImage(QStringLiteral(":/icons2/FolderIconMonoFolder22.png")).convertToFormat(folder.format()));
    }

    void createsProjectsAndContexts_data() { TestDatabase::addDriverColumn(); }
    void createsProjectsAndContexts()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), R"(
            project Top  uid=top
              project Sub  uid=sub
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex projects = header(model, 1);

        // No index: a top-level project, last under PROJECTS.
        QVERIFY(model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("It's 'quoted'"), QString(), QStringLiteral("P")));
        // Top was there before, so the new project is row 1. Sub lies below Top and does not count
        // here.
        QCOMPARE(model.rowCount(projects), 2);
        const QModelIndex created = model.index(1, 0, projects);
        const QString uid = created.siblingAtColumn(2).data().toString();
        // The new row shows 0 in its count and its fields right away, without a reload. The uid is
        // taken from the row itself, as the test cannot know it beforehand.
        QCOMPARE(rowTexts(model, created), QStringList({ "It's 'quoted'", "P", uid, "0", "0", "0", "0", "0", "0", "0" }));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuprojects where uid=?"), { uid }).toString(), QStringLiteral("It's 'quoted'"));
        // Top level is stored as NULL, not as an empty text or the uid of the header. The category
        // is NULL in the table as well, although the view shows 0 for it.
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid=?"), { uid }).isNull());
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select category from nuprojects where uid=?"), { uid }).isNull());

        // Beside a top-level project: top level again; under a sub-project: its child.
        QVERIFY(model.appendRowAsSibling(1, model.index(0, 0, projects), QStringLiteral("untitled"), QString(), QStringLiteral("P")));
        // The third top-level row, after Top and the quoted project: a sibling goes to the end,
        // not next to the row it was asked for.
        const QString sibling = model.index(2, 2, projects).data().toString();
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid=?"), { sibling }).isNull());
        const QModelIndex sub = model.indexForUID(QStringLiteral("sub"));
        // This variant returns the uid, so an empty string stands for failure.
        const QString child = model.appendRowAsChildReturningUID(1, sub, QStringLiteral("untitled"), QString(), QStringLiteral("P"));
        QVERIFY(!child.isEmpty());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid=?"), { child }).toString(), QStringLiteral("sub"));
        QCOMPARE(model.index(model.rowCount(sub) - 1, 2, sub).data().toString(), child);

        // Under the CONTEXTS header: a top-level context; under that context: its child.
        const QModelIndex contexts = header(model, 2);
        // The call asks for type P, but the place decides: below the CONTEXTS header or a context
        // the new row becomes a context, is stored in nucontexts and shows type C.
        QVERIFY(model.appendRowAsChild(1, contexts, QStringLiteral("Office"), QString(), QStringLiteral("P")));
        const QModelIndex office = model.index(0, 0, contexts);
        QCOMPARE(office.siblingAtColumn(1).data().toString(), QStringLiteral("C"));
        const QString officeUID = office.siblingAtColumn(2).data().toString();
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nucontexts where uid=?"), { officeUID }).isNull());
        const QString desk = model.appendRowAsChildReturningUID(1, office, QStringLiteral("Desk"), QString(), QStringLiteral("P"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nucontexts where uid=?"), { desk }).toString(), officeUID);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select subject from nucontexts where uid=?"), { desk }).toString(), QStringLiteral("Desk"));

        // Each creation writes one log entry, in the order of the calls. Entries for the fixture
        // do not appear, so the list holds only what the model wrote.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "INSERT nuprojects " + uid, "INSERT nuprojects " + sibling,
                                            "INSERT nuprojects " + child, "INSERT nucontexts " + officeUID,
                                            "INSERT nucontexts " + desk }));
        // The identifiers made in quick succession stay distinct.
        QCOMPARE(QSet<QString>({ uid, sibling, child, officeUID, desk }).size(), 5);

        // Beside the Inbox, a review list or a header row, and under the FOCUS header: nothing.
        const QModelIndex focus = header(model, 0);
        // New rows can go beside a project or a context, or under a header that holds such rows. A
        // place that fits neither is refused, not moved to the nearest one that would do.
        QVERIFY(!model.appendRowAsSibling(1, model.index(0, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsSibling(1, model.index(2, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsSibling(1, projects, QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(!model.appendRowAsChild(1, focus, QStringLiteral("x"), QString(), QStringLiteral("P")));
        QVERIFY(model.appendRowAsChildReturningUID(1, model.index(0, 0, focus), QStringLiteral("x"), QString(), QStringLiteral("P")).isEmpty());
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 5);
        // The fixture's two projects and the three made here are the five; the other three rows
        // are in nuprojects from the moment the database is made. A row stored by a refused call
        // would make it nine.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojects")).toInt(), 3 + 5);
    }

    void refusedWritesLeaveEverythingAsItWas_data() { TestDatabase::addDriverColumn(); }
    // Makes the database turn down the writes and checks that the model reports it and shows
    // nothing that was not stored. A model that changed its rows first and wrote afterwards would
    // fail here.
    void refusedWritesLeaveEverythingAsItWas()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project One  uid=p1
              task t1
            project Two  uid=p2
            context Desk  uid=c1
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Set after the fixture and the load, since the fixture has to write to the same three
        // tables.
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuprojects")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nucontexts")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuitems")));
        // The spies start after the load, so a single signal of any of the three kinds comes from
        // a refused call. Views would repaint or drop a row on it, although the table had not
        // changed.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

        const QModelIndex projects = header(model, 1);
        QVERIFY(!model.appendRowAsSibling(1, QModelIndex(), QStringLiteral("new"), QString(), QStringLiteral("P")));
        QVERIFY(model.appendRowAsChildReturningUID(1, header(model, 2), QStringLiteral("new"), QString(), QStringLiteral("C")).isEmpty());
        QVERIFY(!model.setData(model.index(0, 0, projects), QStringLiteral("Renamed")));
        QVERIFY(!model.setData(model.index(0, 6, projects), QStringLiteral("2")));
        QVERIFY(!model.setData(model.index(0, 0, header(model, 2)), QStringLiteral("Renamed")));
        QVERIFY(!model.removeRows(0, 1, projects));
        // The move is one that would be allowed otherwise, as p1 and p2 exist and form no cycle.
        // So the refusal comes from the database and not from the model's own checks.
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("p2"), QStringLiteral("p1")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("p1")));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("t1"), QStringLiteral("p2"), true, false));

        QCOMPARE(childTexts(model, projects), QStringList({ "One", "Two" }));
        QCOMPARE(childTexts(model, header(model, 2)), QStringList({ "Desk" }));
        // The status was never set, so the cell has to be empty again and must not show the 2 that
        // was refused.
        QCOMPARE(model.index(0, 6, projects).data().toString(), QString());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(inserts.count(), 0);
        QCOMPARE(removals.count(), 0);
        // The log entry must fail together with its write. An entry left behind would report a
        // change that never took place.
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select nuprojects_uid from nuitems where uid='t1'")).toString(), QStringLiteral("p1"));
    }

    void editsProjectAndContextRows_data() { TestDatabase::addDriverColumn(); }
    void editsProjectAndContextRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project One  uid=p1
            context Desk  uid=c1
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The same index is used for the whole test. That works only because an edit changes the
        // row in place; a reload in between would leave it pointing at nothing.
        const QModelIndex row = model.indexForUID(QStringLiteral("p1"));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(model.setData(row, QStringLiteral("Bob's plan")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(row.data().toString(), QStringLiteral("Bob's plan"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuprojects where uid='p1'")).toString(), QStringLiteral("Bob's plan"));

        changes.clear();
        QVERIFY(model.setData(row.siblingAtColumn(6), QStringLiteral("2")));
        // A field other than the name gives two signals: the second one spans columns 0 to 9, so
        // views paint the whole row again, the name cell included. A change of the name gives one.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.at(1).at(0).value<QModelIndex>(), row.siblingAtColumn(0));
        QCOMPARE(changes.at(1).at(1).value<QModelIndex>(), row.siblingAtColumn(9));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select status from nuprojects where uid='p1'")).toInt(), 2);
        // A number field takes an int as well as a text that reads as a number.
        QVERIFY(model.setData(row.siblingAtColumn(5), 1));
        QVERIFY(model.setData(row.siblingAtColumn(7), QStringLiteral("3")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select flagged from nuprojects where uid='p1'")).toInt(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select runstatus from nuprojects where uid='p1'")).toInt(), 3);
        // A run status of 3 is enough to put the project on the list of those not active, at once
        // and without a reload.
        QCOMPARE(model.indexListForNonActiveRunstatus().size(), 1);

        // The row type, uid and count are the tree's own; text in a number field is refused.
        changes.clear();
        QVERIFY(!model.setData(row.siblingAtColumn(3), QStringLiteral("9")));
        QVERIFY(!model.setData(row.siblingAtColumn(2), QStringLiteral("other")));
        QVERIFY(!model.setData(row.siblingAtColumn(1), QStringLiteral("C")));
        // Column 4 is the category, a number. The text is refused before anything is written, so
        // the log below has no entry for it.
        QVERIFY(!model.setData(row.siblingAtColumn(4), QStringLiteral("folder")));
        QVERIFY(!model.setData(header(model, 1), QStringLiteral("x")));
        QVERIFY(!model.setData(model.index(0, 0, header(model, 0)), QStringLiteral("x")));
        QVERIFY(!model.setData(QModelIndex(), QStringLiteral("x")));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(row.siblingAtColumn(3).data().toString(), QStringLiteral("0"));

        // Any column of a context row renames the context.
        const QModelIndex desk = model.indexForUID(QStringLiteral("c1"));
        // A context has no fields such as a flag or a status; those cells stay at -1. An edit that
        // arrives through one of them is taken as the new name.
        QVERIFY(model.setData(desk.siblingAtColumn(5), QStringLiteral("Bench")));
        QCOMPARE(desk.data().toString(), QStringLiteral("Bench"));
        QCOMPARE(desk.siblingAtColumn(5).data().toString(), QStringLiteral("-1"));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select subject from nucontexts where uid='c1'")).toString(), QStringLiteral("Bench"));

        // Name, status, flag and run status make four entries for the project, and the rename one
        // for the context. The seven refused edits left none.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuprojects p1", "UPDATE nuprojects p1", "UPDATE nuprojects p1",
                                            "UPDATE nuprojects p1", "UPDATE nucontexts c1" }));
    }

    void movesRefuseCyclesAndUnknownRows_data() { TestDatabase::addDriverColumn(); }
    void movesRefuseCyclesAndUnknownRows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project A  uid=a
              project B  uid=b
                project C  uid=c
            project D  uid=d
            project Gone  uid=gone deleted
            context CA  uid=ca
              context CB  uid=cb
                context CC  uid=cc
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The first uid is the supposed ancestor, the second the row below it. The answer goes
        // through every step of the chain, from c over b to a, and a row counts as above itself
        // too.
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("c")));
        QVERIFY(!model.isProjectUIDSuperOfProjectUID(QStringLiteral("c"), QStringLiteral("a")));
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(model.isContextUIDSuperOfContextUID(QStringLiteral("ca"), QStringLiteral("cc")));
        QVERIFY(!model.isContextUIDSuperOfContextUID(QStringLiteral("cc"), QStringLiteral("ca")));

        QSignalSpy reloads(&model, &ProjectModel::projectListDidReload);
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("a")));
        // The third argument is moved below the fourth. With A below C, the chain A, B, C would
        // close into a ring that no longer reaches the top, and all three would vanish from the
        // tree.
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("c")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("nowhere")));
        // The target exists in the table but is deleted, so the moved project would disappear
        // along with it. The refusals below cover a project that does not exist, the Inbox as the
        // row to move and a fixed list as the target.
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("gone")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("nobody"), QStringLiteral("d")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("GLOBAL INBOX"), QStringLiteral("d")));
        QVERIFY(!model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("a"), QStringLiteral("GLOBAL DELETED")));
        QVERIFY(!model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("ca"), QStringLiteral("cc")));
        // Eight refused moves and no reload: the checks come before both the write and the signal.
        QCOMPARE(reloads.count(), 0);
        QVERIFY(TestSql::changeLog(tdb.db()).isEmpty());

        // B takes its child C along, as only B's own parent changes. That leaves A without
        // children.
        QVERIFY(model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("b"), QStringLiteral("d")));
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid='b'")).toString(), QStringLiteral("d"));
        QCOMPARE(childTexts(model, model.indexForUID(QStringLiteral("d"))), QStringList({ "B" }));
        QCOMPARE(model.rowCount(model.indexForUID(QStringLiteral("a"))), 0);
        // The uid of the header stands for top level and is stored as NULL, not as the text of
        // that uid.
        QVERIFY(model.moveNuProjectToNuProject(QModelIndex(), QString(), QStringLiteral("c"), QStringLiteral("INTERNAL PROJECTS")));
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuprojects where uid='c'")).isNull());
        QCOMPARE(childTexts(model, header(model, 1)), QStringList({ "A", "C", "D" }));
        // These two moves depend on their order. CA below CC was refused above while CC was a
        // descendant of CA; once CC is at the top level the same move is allowed. Both end up as
        // one branch, CC with CA below it and CB below that.
        QVERIFY(model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("cc"), QStringLiteral("INTERNAL CONTEXTS")));
        QVERIFY(model.moveNuContextToNuContext(QModelIndex(), QString(), QStringLiteral("ca"), QStringLiteral("cc")));
        QCOMPARE(childTexts(model, header(model, 2)), QStringList({ "CC" }));
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuprojects b", "UPDATE nuprojects c", "UPDATE nucontexts cc",
                                            "UPDATE nucontexts ca" }));

        // A cycle stored by a sync partner hangs no walk and loads once, cut above its lowest uid.
        MERIVON_FIXTURE(tdb.db(), R"(
            project X  uid=x parent=y
              project Y  uid=y
        )");
        // The walk up from x goes to y and back to x without reaching a or the top, so it has to
        // stop at a row it has already seen. The next check finds y within the ring.
        QVERIFY(!model.isProjectUIDSuperOfProjectUID(QStringLiteral("a"), QStringLiteral("x")));
        QVERIFY(model.isProjectUIDSuperOfProjectUID(QStringLiteral("y"), QStringLiteral("x")));
        // The walk down meets x again below y. The list must not contain the project it started
        // from, nor run on.
        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("x")), QStringList({ "y" }));
        model.reloadProjects();
        // x sorts before y, so the ring is cut above x: x hangs below PROJECTS in spite of its
        // stored parent, and y stays its child.
        QCOMPARE(model.parent(model.indexForUID(QStringLiteral("x"))), header(model, 1));
        QCOMPARE(childTexts(model, model.indexForUID(QStringLiteral("x"))), QStringList({ "Y" }));
    }

    void listsAndLookups_data() { TestDatabase::addDriverColumn(); }
    void listsAndLookups()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project P  uid=p
              link c1  uid=l1 role=''
              link c2  uid=l2 role=null
              link c3  uid=l3 role=R
              project X  uid=x
              project Y  uid=y
              task t1
              task t2
            project Z  uid=z parent=x
            context Bravo  uid=c1
            context Alpha  uid=c2
            context Charlie  uid=c3 parent=c1
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        // Covers all levels below the project, each row followed by its own children: x, then z
        // below x, then y. The project itself is not in it.
        QCOMPARE(model.getSubprojectUIDListForProjectUID(QStringLiteral("p")), QStringList({ "x", "z", "y" }));
        QCOMPARE(model.getSubcontextUIDListForContextUID(QStringLiteral("c1")), QStringList({ "c3" }));
        // An empty role matches links stored with an empty role and with NULL alike. The names are
        // joined in alphabetical order, so Alpha (c2) comes before Bravo (c1).
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QString()), QStringLiteral("Alpha, Bravo"));
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QStringLiteral("R")), QStringLiteral("Charlie"));
        QCOMPARE(model.getContextsForUID(QStringLiteral("p"), QStringLiteral("A")), QString());
        QCOMPARE(model.getProjectUIDForActionUID(QStringLiteral("t1")), QStringLiteral("p"));
        // An unknown uid gives an empty string, as does a role that no link has.
        QCOMPARE(model.getProjectUIDForActionUID(QStringLiteral("none")), QString());
        QCOMPARE(model.getProjectNameForProjectUID(QStringLiteral("z")), QStringLiteral("Z"));
        QStringList tasks = model.getTasksUIDListForProjectUID(QStringLiteral("p"));
        // Sorted here, so the check does not depend on the order in which the tasks are returned.
        tasks.sort();
        QCOMPARE(tasks, QStringList({ "t1", "t2" }));
    }

    void deletesRowsAndAssignments_data() { TestDatabase::addDriverColumn(); }
    void deletesRowsAndAssignments()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project P  uid=p
              project Sub  uid=ps
              task t1
                link c  uid=l1
              task t2
                link c  uid=l2 role=R
              link c  uid=l3
            context Desk  uid=c
            row nuitemcontext  itemuid=t2 contextuid=c
            row nuitemcontext  uid=other itemuid=t1 contextuid=elsewhere
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        const QModelIndex projects = header(model, 1);
        // The lists under FOCUS and ARCHIVE and the headers are no stored rows that could be
        // marked as deleted, so removing them is refused.
        QVERIFY(!model.removeRows(0, 1, header(model, 0)));
        QVERIFY(!model.removeRows(1, 1, header(model, 0)));
        QVERIFY(!model.removeRows(0, 1, header(model, 3)));
        QVERIFY(!model.removeRows(0, 1, QModelIndex()));
        QVERIFY(model.removeRows(0, 1, projects));
        QCOMPARE(model.rowCount(projects), 0);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuprojects where uid='p'")).toInt(), 1);
        // Only the project itself is marked. Sub keeps its NULL and is out of the tree merely
        // because its parent is, so its mark below has to work by uid, without a row in the view.
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuprojects where uid='ps'")).isNull());
        QVERIFY(model.checkAndMarkProjectAsDeleted(QStringLiteral("ps")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("GLOBAL INBOX")));
        QVERIFY(!model.checkAndMarkProjectAsDeleted(QStringLiteral("unknown")));

        QVERIFY(model.removeRows(0, 1, header(model, 2)));
        // Removing the context leaves its links in place; this call takes them away, both from
        // tasks and from projects. The link to another context is the one row that remains.
        QVERIFY(model.removeContextAssignmentsForContextUID(QStringLiteral("c")));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where contextuid='c'")).toInt(), 0);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuprojectcontext")).toInt(), 0);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), 1);
        QVERIFY(!model.checkAndMarkContextAsDeleted(QStringLiteral("missing")));
        // Three links to the context stood in nuitemcontext, but the log names two: the third was
        // stored without a uid, so there is nothing to name it by. It is deleted all the same, as
        // the count of 0 shows.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuprojects p", "UPDATE nuprojects ps", "UPDATE nucontexts c",
                                            "DELETE nuitemcontext l1", "DELETE nuitemcontext l2",
                                            "DELETE nuprojectcontext l3" }));
        // Takes the row out of the view only, which is why it works on a fixed list that
        // removeRows refuses. Headers stay even so.
        QVERIFY(model.removeRowFromView(0, header(model, 3)));
        QCOMPARE(model.rowCount(header(model, 3)), 1);
        QVERIFY(!model.removeRowFromView(1, QModelIndex()));
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.removeRowFromView(0, header(model, 0)));
        model.setAuthenticationLevel(3);
        // The Inbox row was taken out just before. The reload for the new level keeps FOCUS at
        // four rows, so a row removed from the view does not come back with it.
        QCOMPARE(model.rowCount(header(model, 0)), 4);
    }

    void emptyTrashRemovesWhatTheTrashShows_data() { TestDatabase::addDriverColumn(); }
    // The fixture has open tasks below deleted ones and the reverse, a task whose parent is the
    // Trash itself, and a deleted task above the unlocked level. Links, attachments and
    // predecessor rows show what goes along with a task.
    void emptyTrashRemovesWhatTheTrashShows()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project P  uid=p
              task top  deleted
                link c  uid=l1
                task child
                  attachment a1  type=URL
                  task grandchild
                    link c  uid=l2
              task keep
                link c  uid=l3
                attachment a2  type=URL
                task deletedSub  deleted
              task trashed  parent='GLOBAL DELETED'
              task secret  deleted level=4
            row nuitempredecessors  uid=r1 itemuid=keep predecessoruid=top
            row nuitempredecessors  uid=r2 itemuid=deletedSub predecessoruid=keep
            row nuitempredecessors  uid=r3 itemuid=keep predecessoruid=secret
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QStringList shown = model.itemsInTrash();
        shown.sort();
        // Task "trashed" is in the list through its parent, without a deleted flag. The secret one
        // is left out at level 0, and the child of "top" is not in it since it is not deleted
        // itself.
        QCOMPARE(shown, QStringList({ "deletedSub", "top", "trashed" }));
        QVERIFY(model.emptyTrash());
        // The open sub-task of the trashed task stays, now at the top level of its project.
        QCOMPARE(TestSql::column(tdb.db(), QStringLiteral("select uid from nuitems order by uid")),
                 QStringList({ "child", "grandchild", "keep", "secret" }));
        // Its parent is gone, so a stored parent uid would point at nothing. Only this direct
        // child is lifted; the grandchild still has its parent and keeps it.
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuitems where uid='child'")).isNull());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuitems where uid='grandchild'")).toString(),
                 QStringLiteral("child"));
        // Link l1 goes with "top", while l2 and l3 belong to tasks that stay. Both attachments
        // hang on tasks that stay as well.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext")).toInt(), 2);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuattachments")).toInt(), 2);
        // A predecessor row goes when either end does: r1 names "top" as the predecessor and r2
        // belongs to deletedSub. In r3 both tasks still exist.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select uid from nuitempredecessors")).toString(), QStringLiteral("r3"));
        QStringList log = TestSql::changeLog(tdb.db());
        log.sort();
        // One entry for each deleted task and one for the lifted child; the links and predecessor
        // rows that went along have none. Sorted, since the order of the deletions is not part of
        // the check.
        QCOMPARE(log, QStringList({ "DELETE nuitems deletedSub", "DELETE nuitems top", "DELETE nuitems trashed",
                                    "UPDATE nuitems child" }));

        // An empty Trash writes nothing.
        QVERIFY(model.emptyTrash());
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 4);

        // A refused delete leaves every row of the Trash in place.
        model.setAuthenticationLevel(99);
        // At level 99 the secret task is in the Trash too, so there is something to delete again.
        // The link gives it a dependent row that must survive the refusal.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) values ('l9', 'secret', 'c')")));
        QVERIFY(TestSql::refuseWrites(tdb.db(), QStringLiteral("nuitems")));
        QVERIFY(!model.emptyTrash());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(), 4);
        // Only the tasks' table refuses writes; the link could have been deleted. That it is still
        // there shows that the whole emptying is taken back as one.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitemcontext where uid='l9'")).toInt(), 1);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitempredecessors")).toInt(), 1);
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 4);
    }

    void movesTasks_data() { TestDatabase::addDriverColumn(); }
    void movesTasks()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Fixes the time, so the completion date stored below can be compared as an exact text.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project P  uid=p
              task parent
                task t
              task d  deleted
              task done  completed
            project Q  uid=q
            project Gone  uid=gone deleted
        )");
        ProjectModel model(tdb.db(), QString(), QString(), 0);

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("t"), QStringLiteral("GLOBAL COMPLETED"), true, false));
        // Moving a task to the COMPLETED list completes it with the current time. The list is no
        // project, so the task keeps the project it had, but it leaves its parent task.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select completed_dt from nuitems where uid='t'")).toString(), QStringLiteral("2026-03-04 05:06:07 +0000"));
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select super_uid from nuitems where uid='t'")).isNull());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select nuprojects_uid from nuitems where uid='t'")).toString(), QStringLiteral("p"));

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("d"), QStringLiteral("q"), false, true));
        // A deleted task that is moved into a project is restored by that, with the flag set back
        // to NULL and not to 0.
        QVERIFY(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuitems where uid='d'")).isNull());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select nuprojects_uid from nuitems where uid='d'")).toString(), QStringLiteral("q"));

        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("done"), QStringLiteral("GLOBAL DELETED"), false, true));
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuitems where uid='done'")).toInt(), 1);
        // A completed task in the Trash keeps its completion date, so both marks can stand on one
        // task.
        QVERIFY(!TestSql::value(tdb.db(), QStringLiteral("select completed_dt from nuitems where uid='done'")).isNull());
        QVERIFY(model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("GLOBAL INBOX"), true, false));

        // Uids from a drag are looked up: unknown tasks and projects, deleted projects and the fixed lists' own uids.
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("nothing"), QStringLiteral("q"), true, false));
        // A target must be a project that exists and is not deleted, or one of the fixed lists the
        // model knows. A uid that merely starts like theirs is not enough.
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("nowhere"), true, false));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("gone"), true, false));
        QVERIFY(!model.moveNuItemToNuProject(QStringLiteral("parent"), QStringLiteral("GLOBAL SOMETHING"), true, false));
        // One entry per accepted move, although a move can change several fields of the task. The
        // refused ones left none.
        QCOMPARE(TestSql::changeLog(tdb.db()), QStringList({ "UPDATE nuitems t", "UPDATE nuitems d", "UPDATE nuitems done", "UPDATE nuitems parent" }));

        // All completed tasks to the Trash.
        QVERIFY(model.moveAllCompletedToTrash());
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select deleted_flag from nuitems where uid='t'")).toInt(), 1);
        QCOMPARE(TestSql::changeLog(tdb.db()).last(), QStringLiteral("UPDATE nuitems t"));
        // Only t was still to be moved: "done" is completed as well but lay in the Trash already,
        // and a second mark would have made a sixth entry.
        QCOMPARE(TestSql::changeLog(tdb.db()).size(), 5);
        KyClock::setFixedDateTime(QDateTime());
    }

    void recountsFollowChanges_data() { TestDatabase::addDriverColumn(); }
    void recountsFollowChanges()
    {
        MERIVON_TEST_DATABASE(tdb);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            project P  uid=p
            context Desk  uid=c
        )");
        // Built while there are no tasks, so every count starts at 0. The fixture that follows
        // writes past the model, which therefore shows old numbers until it is told to count.
        ProjectModel model(tdb.db(), QString(), QString(), 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        MERIVON_FIXTURE(tdb.db(), kDefaults + R"(
            task t1  project=p
              link c  uid=l1
            task t2  project='GLOBAL INBOX'
        )");

        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex p = model.indexForUID(QStringLiteral("p"));
        const QModelIndex c = model.indexForUID(QStringLiteral("c"));
        // Counts the branch below PROJECTS only. The context still shows 0 although its link is
        // stored, and the Inbox further down does too.
        model.recountItemsForAllProjects();
        QCOMPARE(p.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        QCOMPARE(c.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        model.recountItemsForAllContexts();
        QCOMPARE(c.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        // One signal for each recount, as one row changed in each branch.
        QCOMPARE(changes.count(), 2);

        const QModelIndex inbox = model.indexForUID(QStringLiteral("GLOBAL INBOX"));
        QCOMPARE(inbox.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        changes.clear();
        // Counts the one row it is given. The Inbox lies below FOCUS, outside both branch
        // recounts, and takes this way to its new number.
        model.updateCountForIndex(inbox);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(inbox.siblingAtColumn(3).data().toString(), QStringLiteral("1"));
        const QModelIndex review = model.indexForUID(QStringLiteral("INTERNAL REVIEW FLAGGED"));
        model.updateCountForIndex(review);
        // The review list loaded with -1 and shows 0 after it was asked to count. The Trash was
        // not asked and still has its -1.
        QCOMPARE(review.siblingAtColumn(3).data().toString(), QStringLiteral("0"));
        QCOMPARE(model.indexForUID(QStringLiteral("GLOBAL DELETED")).siblingAtColumn(3).data().toString(), QStringLiteral("-1"));
    }
};

MERIVON_TEST_MAIN(TestProjectModel)
#include "tst_projectmodel.moc"
