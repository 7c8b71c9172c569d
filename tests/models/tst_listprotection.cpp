/*
 * Checks which tasks lists and counts give at different unlocked levels, on databases built from a
 * small text fixture. The data-driven test fills that fixture once per driver and level, loads a
 * series of lists through ActionModel, then compares separate counts and the completed tasks with
 * the same expected strings. Two shorter tests cover a level 0 count beside a fully unlocked list,
 * and parent links that form a loop. Expected values are comma-joined uids in sorted order, so a
 * change to the fixture has to be carried into the data rows and the literal counts.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/tasklistloader.h"
#include "models/projectmodel.h"
#include "models/projecttrash.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"

#include <QAbstractItemModelTester>

namespace {

// Locked is protected at level 4 and hides its sub-project; Odd's level is no
// number. Tasks of both were there before the protection, moved in or synced:
// their own level is none. Open holds a task of its own level 3.
const char* const kFixture = R"(
    project Open  uid=pO
      task open task  uid=open review=2026-03-25T09:00
        link c
      task own level task  uid=own level=3 flagged
        link c  role=R
      task done open  uid=doneO completed
    project Locked  uid=pL level=4
      task locked task  uid=locked flagged
        link c
        link c  role=R
      task done locked  uid=doneL completed
      project Sub  uid=pS
        task sub task  uid=sub review=2026-03-25T10:00
          link c
    task inbox task  uid=inbox project='GLOBAL INBOX'
    context Desk  uid=c
)";

// Sorts the uids, so a comparison says nothing about row order. Duplicates stay: a task that fills
// two rows appears twice.
QString uids(const ActionModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, KyTaskColumns::ColUid).data().toString();
    list.sort();
    return list.join(QLatin1Char(','));
}

TaskListParams list(const QString& uid, int level)
{
    TaskListParams p;
    p.listUID = uid;
    p.protectionLevel = level;
    p.structure = TaskListParams::Flat;
    return p;
}

} // namespace

// One rule for every list and count: a task is shown only when its own level and
// the level of its project, with the projects above it, are at or below the
// unlocked level.
class TestListProtection : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each data row. The fixed day is the one the fixture's review dates
    // fall on, which is what puts open and sub in the Today list.
    void init()
    {
        TestEnvironment::clearSettings();
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 25), QTime(12, 0), Qt::UTC));
    }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void listsFollowProjectLevels_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("everything");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("completed");
        for (const QString& driver : TestDatabase::drivers()) {
            // Streams the driver first, so each call below continues with level, everything,
            // context and completed, in the order the columns were added.
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(driver + QLatin1String(", ") + QLatin1String(name))) << driver;
            };
            row("level 0") << 0 << "inbox,open" << "open" << "doneO";
            // A level equal to the unlocked one is enough: own, at level 3, appears here, while
            // the level 4 project stays hidden.
            row("level 3") << 3 << "inbox,open,own" << "open,own" << "doneO";
            // The context lists locked twice because the fixture links it to c twice, once with
            // role=R. The sub-project has no level of its own, so sub appears only now, through
            // the level of pL.
            row("level 4") << 4 << "inbox,locked,open,own,sub" << "locked,locked,open,own,sub" << "doneL,doneO";
            row("universal") << 99 << "inbox,locked,open,own,sub" << "locked,locked,open,own,sub" << "doneL,doneO";
        }
    }
    void listsFollowProjectLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, everything);
        QFETCH(QString, context);
        QFETCH(QString, completed);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);

        const QString locked = QStringLiteral("locked");
        const bool lockedShown = everything.contains(locked);
        // Keeps the order of shown, so the result stays sorted as uids() returns it. At level 3,
        // "inbox,open,own" among inbox, locked and own gives "inbox,own"; with no match the result
        // is empty.
        const auto only = [&](const QString& shown, const QStringList& among) {
            QStringList result;
            for (const QString& uid : shown.split(QLatin1Char(',')))
                if (among.contains(uid))
                    result << uid;
            return result.join(QLatin1Char(','));
        };

        TaskListParams contextList = list(QStringLiteral("c"), level);
        contextList.kind = TaskListParams::Kind::ContextList;
        TaskListParams search = list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), level);
        search.searchText = QStringLiteral("task");
        TaskListParams tile = list(QStringLiteral("pL"), level);
        tile.kind = TaskListParams::Kind::DashboardTile;
        TaskListParams nextSteps = list(QStringLiteral("INTERNAL REVIEW NEXT STEPS"), level);
        // The pL list and tile expect just locked, since doneL is completed and sub belongs to pS.
        // Below level 4 they expect QString(), which compares equal to the empty text of a list
        // without rows.
        const struct
        {
            const char* name;
            TaskListParams params;
            QString expected;
        } cases[] = {
            { "everything", list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), level), everything },
            { "next steps", nextSteps, everything },
            { "someday", list(QStringLiteral("INTERNAL REVIEW SOMEDAY"), level), only(everything, { "inbox", "locked", "own" }) },
            { "flagged", list(QStringLiteral("INTERNAL REVIEW FLAGGED"), level), only(everything, { "locked", "own" }) },
            { "today", list(QStringLiteral("INTERNAL REVIEW TODAY"), level), only(everything, { "open", "sub" }) },
            { "context", contextList, context },
            { "search", search, everything },
            { "project list", list(QStringLiteral("pL"), level), lockedShown ? locked : QString() },
            { "sub-project list", list(QStringLiteral("pS"), level), lockedShown ? QStringLiteral("sub") : QString() },
            { "dashboard tile", tile, lockedShown ? locked : QString() },
            { "completed", list(QStringLiteral("GLOBAL COMPLETED"), level), completed },
        };
        for (const auto& c : cases) {
            TaskListParams params = c.params;
            // The filter is chosen by the case's name, so renaming that case would also drop its
            // filter.
            if (qstrcmp(c.name, "completed") == 0)
                params.completedFilter = TaskListParams::AllTasks;
            ActionModel model(db, params);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            QVERIFY2(uids(model) == c.expected, qPrintable(QLatin1String(c.name) + QLatin1String(": ") + uids(model)));
        }

        // The numbers say what the lists show. A list's own count (the date bar's numbers)
        // is taken at the level its list shows; the launcher badge asks for level 0.
        ActionModel everythingModel(db, list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), level));
        // Splitting an empty string would still give one part; the size is right because
        // everything names at least two tasks in each data row.
        QCOMPARE(TaskListLoader(everythingModel.connection()).count(list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), level)),
                 int(everything.split(QLatin1Char(',')).size()));
        // The level comes from the params passed to count(), not from the model's own: the answer
        // is 2, inbox and open, even when the model was loaded at 99.
        QCOMPARE(TaskListLoader(everythingModel.connection()).count(list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), 0)), 2);
        // Counts rows, not distinct tasks: at level 4 the expected number is 5, with locked
        // counted twice.
        QCOMPARE(ProjectModel::countItemsForContext(QStringLiteral("c"), level),
                 QString::number(context.split(QLatin1Char(',')).size()));
        ProjectModel library(db, QString(), QString(), level);
        QCOMPARE(library.indexForUID(QStringLiteral("c")).siblingAtColumn(3).data().toString(),
                 QString::number(context.split(QLatin1Char(',')).size()));

        // Commands on the Completed list take what it shows.
        QStringList done = ProjectTrash(KySqlRunner(db), level).completedTasks();
        // Sorted to match the expected string, so the order completedTasks() returns is not
        // checked.
        done.sort();
        QCOMPARE(done.join(QLatin1Char(',')), completed);
    }

    // The launcher badge counts at level 0: a protected project's tasks stay out.
    void badgeLeavesProtectedProjectsOut_data() { TestDatabase::addDriverColumn(); }
    // The list at level 99 has two rows, open and sub. The count at level 0 is 1, because sub lies
    // under pL at level 4 although neither sub nor pS has a level.
    void badgeLeavesProtectedProjectsOut()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, kFixture);
        ActionModel model(db, list(QStringLiteral("INTERNAL REVIEW TODAY"), 99));
        QCOMPARE(model.rowCount(), 2);
        const QDate today(2026, 3, 25);
        TaskListParams badge;
        badge.listUID = QStringLiteral("INTERNAL REVIEW NEXT STEPS");
        badge.windowStart = QDateTime(today, QTime(0, 0));
        badge.windowEnd = QDateTime(today, QTime(23, 59));
        badge.aidFilter = TaskListParams::AllTypes;
        badge.protectionLevel = 0;
        QCOMPARE(TaskListLoader(db).count(badge), 1);
    }

    // A cycle of parent links between protected projects still ends.
    void projectCycleEnds_data() { TestDatabase::addDriverColumn(); }
    void projectCycleEnds()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, R"(
            project A  uid=pA level=2
              task a
            project B  uid=pB
              task b
            project Free  uid=pF
              task f
        )");
        // The loop is closed with direct updates, as nesting in the fixture text can only describe
        // a tree. Afterwards pA and pB are each other's parent.
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuprojects set super_uid='pB' where uid='pA'")));
        QVERIFY(TestSql::exec(db, QStringLiteral("update nuprojects set super_uid='pA' where uid='pB'")));
        // At level 1, a is hidden by pA's level 2 and b by having pA above it, so only f remains.
        // A walk up the parents that did not stop at a repeated project would never finish here.
        ActionModel model(db, list(QStringLiteral("INTERNAL REVIEW EVERYTHING"), 1));
        QCOMPARE(uids(model), QStringLiteral("f"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included after it.
MERIVON_TEST_MAIN(TestListProtection)
#include "tst_listprotection.moc"
