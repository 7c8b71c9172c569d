// TEST_TIMEOUT: 300
// Two instances of the program on one database: the test itself and a child
// program (modelwriter serve) that opens the same database from the same
// stored settings and writes through the models on its own connection.

#include "models/actionmodel.h"
#include "models/collectionfields.h"
#include "models/contextmodel.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/dbhandler.h"
#include "storage/kydberrornotifier.h"
#include "storage/kylistids.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "storage/kywritebatch.h"
#include "fixturetree.h"
#include "otherconnection.h"
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>

#include <memory>

namespace {

// The path of the child program is built in as a macro. initTestCase checks that the file is there
// before a test tries to start it.
const QString kChild = QStringLiteral(MERIVON_MODELWRITER);

// One other instance, driven line by line.
class Instance
{
public:
    // A failed QVERIFY returns from the test at once, so the destructor is what ends the child
    // then. The tests declare the database before the instances, so the children are gone before
    // the database object is destroyed.
    ~Instance() { quit(); }

    // May be called more than once: after an explicit quit the process is no longer running and
    // the destructor finds nothing to do.
    void quit()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            // The child gets ten seconds to close its connection in an orderly way. Killing it
            // after that keeps a stuck child from holding up the rest of the run.
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }

    // Most tests need a child that is ready for commands. The two halves are separate for
    // twoInstancesMakeTheLookupIndexesOnce, which has to start both children before either has
    // finished opening the database.
    bool start(QString* error) { return launch(error) && opened(error); }

    // Starts the other instance without waiting for it to open the database.
    bool launch(QString* error)
    {
        m_process.start(kChild, { QStringLiteral("serve") });
        // Only tells that the process runs. Whether it could open the database is known once
        // opened() has read its first line.
        if (!m_process.waitForStarted(10000)) {
            *error = QStringLiteral("cannot start %1: %2").arg(kChild, m_process.errorString());
            return false;
        }
        return true;
    }

    // Waits for a launched instance to tell that it opened the database.
    bool opened(QString* error)
    {
        // A child that ends or stays silent gives an empty list, whose value(0) is an empty text,
        // so it fails the same comparison as a wrong first line. Its error output is added to the
        // message, since the answer itself may then hold nothing.
        const QStringList first = readLine();
        if (first.value(0) != QLatin1String("ready")) {
            *error = QStringLiteral("the other instance did not open the database: ")
                + first.join(QLatin1Char(' ')) + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        return true;
    }

    // One command is one line with its parts separated by tabs, such as "contexts", "60" and
    // "one". No part may contain a tab or a line break, as nothing is escaped.
    void send(const QStringList& command)
    {
        m_process.write(command.join(QLatin1Char('\t')).toUtf8() + '\n');
        // QProcess only buffers what is written. The tests call this outside an event loop, so
        // waiting here is what pushes the command out to the child.
        m_process.waitForBytesWritten(5000);
    }

    // The next answer line, split on tabs; empty when none came.
    QStringList readLine(int timeoutMs = 60000)
    {
        // One deadline covers all the waits below, so a child that sends its line in small pieces
        // cannot stretch the timeout.
        QDeadlineTimer deadline(timeoutMs);
        // A complete line is looked for before the state of the process, so a last answer is still
        // read when the child has already ended.
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return {};
            // waitForReadyRead takes a negative time as waiting for ever. The lower limit of 1 ms
            // also leaves a real wait when the deadline runs out between the check above and this
            // call.
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        // chopped(1) takes off the line break, which would otherwise stick to the last part and
        // spoil comparisons with "ok" or "done".
        return QString::fromUtf8(m_process.readLine()).chopped(1).split(QLatin1Char('\t'));
    }

    // The "+ uid name" lines up to "done", as uid -> name; failures in failed.
    QList<QPair<QString, QString>> created(QStringList* failed)
    {
        // A list of pairs and not a hash, because a uid handed out twice has to stay visible to
        // the caller as two entries.
        QList<QPair<QString, QString>> rows;
        for (;;) {
            const QStringList line = readLine();
            // readLine gives an empty list only when no line came; a blank line would split into
            // one empty part. Without this exit the loop would go on for ever after the child has
            // died.
            if (line.isEmpty()) {
                *failed << QStringLiteral("the other instance stopped answering");
                break;
            }
            if (line.value(0) == QLatin1String("done"))
                break;
            // Any other line counts as a failure message, but reading goes on until "done". The
            // next command's answers then start at a clean place, and the test can report all
            // failures together.
            if (line.value(0) == QLatin1String("+"))
                rows << qMakePair(line.value(1), line.value(2));
            else
                *failed << line.join(QLatin1Char(' '));
        }
        return rows;
    }

private:
    QProcess m_process;
};

QString newProject(const QString& name)
{
    // The model lives for this one call and works on this program's own connection. The new row
    // reaches the child programs through the database alone.
    ProjectModel projects(QSqlDatabase::database(QStringLiteral("MASTER")), QString(), QString(), 5);
    return projects.appendRowAsChildReturningUID(0, QModelIndex(), name, QString(), QStringLiteral("P"));
}

// Gives a list loaded from the database at the time of the call. The tests build it before the
// other instance changes a row, so that it goes on showing the old state.
std::unique_ptr<ActionModel> projectList(const QString& projectUID)
{
    TaskListParams project;
    // Besides the uid of a project this takes the names of built-in lists; staleWriteIsRefused
    // passes "GLOBAL DELETED" and "GLOBAL COMPLETED" here.
    project.listUID = projectUID;
    project.protectionLevel = 5;
    return std::make_unique<ActionModel>(QSqlDatabase::database(DBHandler::masterConnectionName()), project);
}

// What this instance shows when the other one changes a row behind its back.
const char* const kShown = R"(
project Shown  uid=pS
  task Kept  uid=K
    link cHome
  task Parent  uid=K2
  task Done  uid=D  completed
  task Binned  uid=Bn  deleted
project Elsewhere  uid=pE
context Home  uid=cHome
context Work  uid=cWork
)";

// Every row a write could touch, in a fixed order.
QList<QVariantList> storedRows(QSqlDatabase db)
{
    // Two results are compared as a whole, so each query has a fixed order; without one the
    // database may return the same rows in another sequence. The change log is included, so a
    // refused write that left nothing but a log row would still be noticed.
    QList<QVariantList> rows;
    for (const char* sql : { "select * from nuitems order by uid", "select * from nuprojects order by uid",
                             "select * from nucontexts order by uid", "select * from nuitemcontext order by uid",
                             "select * from nuattachments order by uid", "select * from nusynclog order by id" }) {
        // The query text goes in as a row of its own before the table's rows. It marks where each
        // table starts, so rows of one table cannot be taken for those of the next, and a failed
        // comparison is easier to place.
        rows << QVariantList{ QString::fromLatin1(sql) };
        rows += TestSql::rows(db, QString::fromLatin1(sql));
    }
    return rows;
}

// The other instance's change of a row, as its commands leave it.
enum class Elsewhere { Trash, Restore, Purge };

// The change is plain SQL on the other connection, past the models, so nothing tells the models of
// this instance about it. The table name goes into the statement as text and the uid is bound as a
// value.
bool changeElsewhere(QSqlDatabase other, Elsewhere change, const QString& table, const QString& uid)
{
    switch (change) {
    case Elsewhere::Trash:
        return TestSql::exec(other, QStringLiteral("update %1 set deleted_flag=1 where uid=?").arg(table), { uid });
    case Elsewhere::Restore:
        return TestSql::exec(other, QStringLiteral("update %1 set deleted_flag=0 where uid=?").arg(table), { uid });
    // For a task the context links and attachments go first and the row itself last, and each step
    // runs only if the one before succeeded. For projects and contexts the first half is true at
    // once and only the row is deleted.
    case Elsewhere::Purge:
        // Emptied from the Trash (or removed by a sync), with what belongs to it.
        return (table != QLatin1String("nuitems")
                || (TestSql::exec(other, QStringLiteral("delete from nuitemcontext where itemuid=?"), { uid })
                    && TestSql::exec(other, QStringLiteral("delete from nuattachments where itemuid=?"), { uid })))
            && TestSql::exec(other, QStringLiteral("delete from %1 where uid=?").arg(table), { uid });
    }
    // Reached only for a value outside the enumeration; the caller's QVERIFY then fails.
    return false;
}

// The writes a user aims at a row of a list, the library, a picker or an inspector.
enum class Stale {
    // The values pass through the test table as int and are cast back in staleWriteIsRefused. A
    // new one needs a case there, because without it ok stays true and the row fails.
    CheckBox, Complete, Reopen, Rename, Flag, Level, Reschedule, MoveToProject, MoveBelowTask, Delete,
    AssignContext, RemoveContext, Attach, LibraryMove, Restore, RestoreItem, DropOutOfTrash, PickContext,
    RenameProject, FlagProject, ProjectField, MoveProject, DeleteProject, RenameContext, DeleteContext
};

// Looks the context up by its uid, since its place in the picker depends on how the model orders
// its rows. Gives -1 when the picker does not list it, which the caller has to check before using
// the row.
int pickerRow(const ContextModel& picker, const QString& contextUID)
{
    for (int row = 0; row < picker.rowCount(); ++row) {
        if (picker.data(picker.index(row, 0), ContextModel::UidRole).toString() == contextUID)
            return row;
    }
    return -1;
}

// How many indexes of this name the database holds (any table, this schema).
int indexCount(QSqlDatabase db, const QString& driver, const QString& name)
{
    // PostgreSQL keeps index names apart per schema, so the count is limited to the current one
    // and an index of the same name elsewhere does not disturb it. An SQLite database lists its
    // indexes in sqlite_master.
    if (driver == QLatin1String("postgres")) {
        return TestSql::value(db, QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() "
                                                 "and indexname = ?"),
                              { name })
            .toInt();
    }
    return TestSql::value(db, QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = ?"),
                          { name })
        .toInt();
}

// Read before and after an edit, to show that a refused one left no entry in the change log.
int logRows()
{
    return KySqlRunner().value(QStringLiteral("select count(*) from nusynclog")).toInt();
}

} // namespace

// Checks that two programs can share one database: ids stay distinct, writes get through while the
// other reads, a write aimed at a row changed elsewhere is refused, and the lookup indexes are
// made once. A test opens its own database and then uses either child programs, driven by lines
// through Instance, or a second connection in this process where the exact moment of a change
// matters. What the models report is then held against the rows actually stored.
class TestTwoInstances : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // The tests that only differ by database take their rows from addDriverColumn. Those with
    // further columns fill their own tables below.
    void runnerIssuesDistinctIdsToTwoInstances_data() { TestDatabase::addDriverColumn(); }
    void runnerIssuesDistinctIdsToTwoInstances();
    void concurrentCreationsGetDistinctIds_data() { TestDatabase::addDriverColumn(); }
    void concurrentCreationsGetDistinctIds();
    void contextsMadeWithinASecondSurviveARestart_data() { TestDatabase::addDriverColumn(); }
    void contextsMadeWithinASecondSurviveARestart();
    void writeSucceedsWhileAnotherInstanceReads_data() { TestDatabase::addDriverColumn(); }
    void writeSucceedsWhileAnotherInstanceReads();
    void editOfTaskDeletedElsewhereFails_data();
    void editOfTaskDeletedElsewhereFails();
    void staleWriteIsRefused_data();
    void staleWriteIsRefused();
    void seenRowStaysAsSeenUntilCommit_data() { TestDatabase::addDriverColumn(); }
    void seenRowStaysAsSeenUntilCommit();
    void twoInstancesMakeTheLookupIndexesOnce_data();
    void twoInstancesMakeTheLookupIndexesOnce();
};

void TestTwoInstances::initTestCase()
{
    // Without the child program nearly every test would fail on starting it. Checking once up
    // front gives a single message and skips the rest.
    QVERIFY2(QFile::exists(kChild), qPrintable(QStringLiteral("the child program %1 is missing").arg(kChild)));
}

void TestTwoInstances::init()
{
    // The child finds its database through the stored settings, so what an earlier row left there
    // must not lead it to the wrong one.
    TestEnvironment::clearSettings();
}

// Both instances take ids in the seconds form from the runner and insert rows
// with them at the same time: each id is handed out once.
void TestTwoInstances::runnerIssuesDistinctIdsToTwoInstances()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const int count = 40;
    // Declared after the database, so the children are ended before it is destroyed, on an early
    // return as well.
    Instance one;
    Instance two;
    QString error;
    // Both children are ready before the first command goes out. Otherwise the time the second one
    // needs to start could let the first finish alone, and the two would not compete for ids.
    QVERIFY2(one.start(&error), qPrintable(error));
    QVERIFY2(two.start(&error), qPrintable(error));
    QStringList failed;
    // Both commands are sent before any answer is read. Reading the first one's answers in between
    // would run the two one after the other.
    one.send({ QStringLiteral("runnercontexts"), QString::number(count), QStringLiteral("one") });
    two.send({ QStringLiteral("runnercontexts"), QString::number(count), QStringLiteral("two") });
    // Each call reads from its own process until that one is done, so it does not matter which of
    // the two is evaluated first. Both add their failures to the same list.
    const auto rows = one.created(&failed) + two.created(&failed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    // Checked before the ids: with fewer rows than the expected 80, a missing duplicate would
    // prove little.
    QCOMPARE(rows.size(), 2 * count);
    QSet<QString> uids;
    QStringList twice;
    for (const auto& row : rows) {
        if (uids.contains(row.first))
            twice << row.first;
        uids.insert(row.first);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("%1 of %2 ids handed out twice, e.g. %3")
                                             .arg(twice.size()).arg(rows.size()).arg(twice.value(0))));
    // The answers tell which ids were handed out, this tells which were stored. 80 distinct uids
    // in the table mean that none of the inserts was lost or went onto another one's row.
    QCOMPARE(KySqlRunner().value(QStringLiteral("select count(distinct uid) from nucontexts")).toInt(), 2 * count);
}

// Both instances create contexts (seconds form) and tasks at the same time;
// afterwards every row has its own uid, and renaming the contexts of one
// instance leaves every context of the other as it was.
void TestTwoInstances::concurrentCreationsGetDistinctIds()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    // Made here before the children start, so both can put their tasks into the same project.
    const QString project = newProject(QStringLiteral("Shared"));
    QVERIFY(!project.isEmpty());

    const int count = 60;
    Instance one;
    Instance two;
    QString error;
    QVERIFY2(one.start(&error), qPrintable(error));
    QVERIFY2(two.start(&error), qPrintable(error));

    QStringList failed;
    // Contexts and tasks are made in two rounds, each sent to both children before reading. The
    // answers of the first round are read to their end before the second starts, since both use
    // the same line by line exchange.
    one.send({ QStringLiteral("contexts"), QString::number(count), QStringLiteral("one") });
    two.send({ QStringLiteral("contexts"), QString::number(count), QStringLiteral("two") });
    const auto contextsOne = one.created(&failed);
    const auto contextsTwo = two.created(&failed);
    one.send({ QStringLiteral("tasks"), QString::number(count), QStringLiteral("one"), project });
    two.send({ QStringLiteral("tasks"), QString::number(count), QStringLiteral("two"), project });
    const auto tasksOne = one.created(&failed);
    const auto tasksTwo = two.created(&failed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(contextsOne.size() + contextsTwo.size(), 2 * count);
    QCOMPARE(tasksOne.size() + tasksTwo.size(), 2 * count);

    KySqlRunner runner;
    // The two kinds are checked alike, but a context keeps its name in the subject column and a
    // task in the name column.
    const struct
    {
        const char* table;
        const char* nameColumn;
        QList<QPair<QString, QString>> rows;
    } kinds[] = { { "nucontexts", "subject", contextsOne + contextsTwo },
                  { "nuitems", "name", tasksOne + tasksTwo } };
    // First looks for a uid among the answers twice, then asks the database what is stored under
    // each one. The first finds an id issued twice, the second a row that was overwritten or lost.
    for (const auto& kind : kinds) {
        QSet<QString> uids;
        QStringList collisions;
        for (const auto& row : kind.rows) {
            if (uids.contains(row.first))
                collisions << row.first;
            uids.insert(row.first);
        }
        QVERIFY2(collisions.isEmpty(), qPrintable(QStringLiteral("%1 of %2 new %3 ids were issued twice, e.g. %4")
                                                       .arg(collisions.size()).arg(kind.rows.size())
                                                       .arg(QLatin1String(kind.table), collisions.value(0))));
        // Each uid names exactly the one row its instance made.
        for (const auto& row : kind.rows) {
            // column() is used and not value(), because it returns every match: two rows sharing a
            // uid give a list of two names and fail the comparison below, where a single value
            // would hide the second.
            const QVariantList names = runner.column(QStringLiteral("select %1 from %2 where uid=?")
                                                         .arg(QLatin1String(kind.nameColumn),
                                                              QLatin1String(kind.table)),
                                                     { row.first });
            QCOMPARE(names, QVariantList{ row.second });
        }
    }

    // Renaming the first instance's contexts through the library touches no other row.
    ProjectModel library(tdb.db(), QString(), QString(), 5);
    // If contexts of both instances shared a uid, renaming one would rename the other too. The
    // loop after this one would then find a subject ending in " renamed" among the second
    // instance's contexts.
    for (const auto& row : contextsOne) {
        const QModelIndex index = library.indexForUID(row.first);
        QVERIFY2(index.isValid(), qPrintable(row.first));
        // Goes through the model as an edit in the library does, so the test covers the statement
        // the program itself uses to find the row.
        QVERIFY(library.setData(index, row.second + QStringLiteral(" renamed"), Qt::EditRole));
    }
    for (const auto& row : contextsTwo)
        QCOMPARE(runner.value(QStringLiteral("select subject from nucontexts where uid=?"), { row.first }).toString(),
                 row.second);
}

// One run makes several contexts within a second (their ids run ahead of the
// clock), the next run starts at once and makes more: no id repeats.
void TestTwoInstances::contextsMadeWithinASecondSurviveARestart()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    QStringList failed;
    QList<QPair<QString, QString>> rows;
    // Three runs of six contexts each make the 18 expected below. A run that started counting from
    // the clock alone could repeat ids the one before had already taken in advance.
    for (const char* run : { "first", "second", "third" }) {
        // Declared inside the loop, so its destructor ends the child at the end of each pass. The
        // next pass therefore starts a new process that remembers nothing of the ids handed out
        // before.
        Instance instance;
        QString error;
        QVERIFY2(instance.start(&error), qPrintable(error));
        instance.send({ QStringLiteral("contexts"), QStringLiteral("6"), QLatin1String(run) });
        // Reads up to "done" before the child is ended, so all six contexts are made by the time
        // the next run starts.
        rows += instance.created(&failed);
    }
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(rows.size(), 18);
    QSet<QString> uids;
    QStringList twice;
    for (const auto& row : rows) {
        if (uids.contains(row.first))
            twice << row.first;
        uids.insert(row.first);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("%1 of 18 context ids issued twice: %2")
                                             .arg(twice.size()).arg(twice.join(QStringLiteral(", ")))));
    KySqlRunner runner;
    // Distinct ids in the answers are not enough: each has to lead to exactly one stored context
    // with the subject its run was told.
    for (const auto& row : rows) {
        QCOMPARE(runner.column(QStringLiteral("select subject from nucontexts where uid=?"), { row.first }),
                 QVariantList{ row.second });
    }
}

// While the other instance is in the middle of reading a long list, this one
// adds and edits a task.
void TestTwoInstances::writeSucceedsWhileAnotherInstanceReads()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const QString project = newProject(QStringLiteral("Long list"));
    QVERIFY(!project.isEmpty());
    // Long enough that the list is not a matter of a few rows; the count the reader gives at the
    // end is held against it.
    const int rows = 3000;
    KySqlRunner runner;
    // A single transaction for all the rows, because committing 3000 inserts one by one would take
    // far longer, above all with SQLite. A failed insert ends the loop and makes the QVERIFY fail.
    QVERIFY(runner.transaction([&] {
        for (int i = 0; i < rows; ++i) {
            if (!runner.run(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name) values (?, ?, ?)"),
                            { QStringLiteral("long-%1").arg(i), project, QStringLiteral("row %1").arg(i) }))
                return false;
        }
        return true;
    }));

    Instance reader;
    QString error;
    QVERIFY2(reader.start(&error), qPrintable(error));
    reader.send({ QStringLiteral("read") });
    // The write below may start only when the child has its query open, and this answer says so.
    // An unfinished SQLite query keeps its read lock, which in rollback-journal mode would stop
    // another connection from committing.
    QCOMPARE(reader.readLine().value(0), QStringLiteral("reading"));

    // Connected before the write, so that a refusal announced during it is counted even if the
    // call itself returns a uid.
    QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
    std::unique_ptr<ActionModel> list = projectList(project);
    const QString uid = list->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("written meanwhile"),
                                                 QString(), QString(), project, true);
    // The message of the notifier is added because the empty uid alone does not tell why the
    // database refused the task.
    QVERIFY2(!uid.isEmpty(), qPrintable(QStringLiteral("new task refused while another instance reads: ")
                                        + KyDBErrorNotifier::instance()->lastMessage()));
    QCOMPARE(refused.count(), 0);

    // The child keeps its query open until this command, so the new task above was stored in the
    // middle of the read.
    reader.send({ QStringLiteral("release") });
    const QStringList done = reader.readLine();
    QCOMPARE(done.value(0), QStringLiteral("read"));
    // At least and not exactly: whether the task added meanwhile is part of what the reader sees
    // is left open. Fewer than 3000 would mean that the write broke the read off.
    QVERIFY(done.value(1).toInt() >= rows);
    QCOMPARE(runner.value(QStringLiteral("select name from nuitems where uid=?"), { uid }).toString(),
             QStringLiteral("written meanwhile"));
}

// Three kinds of edit, since a name, a comment and a review date do not all take the same way: the
// first two go through setData with an index, the last by uid through setReviewDateForUID.
enum class Edit { Name, Comment, Review };

void TestTwoInstances::editOfTaskDeletedElsewhereFails_data()
{
    // Each of the two databases gets the three edits, six rows in all. The edit is stored as an
    // int and cast back in the test.
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("edit");
    for (const char* driver : { "sqlite", "postgres" }) {
        QTest::addRow("%s name", driver) << QString::fromLatin1(driver) << int(Edit::Name);
        QTest::addRow("%s comment", driver) << QString::fromLatin1(driver) << int(Edit::Comment);
        QTest::addRow("%s review date", driver) << QString::fromLatin1(driver) << int(Edit::Review);
    }
}

// This instance shows a task; the other deletes it for good (trash emptied).
// An edit of it here then fails, writes no change-log row, brings back no row
// and is announced.
void TestTwoInstances::editOfTaskDeletedElsewhereFails()
{
    QFETCH(QString, driver);
    QFETCH(int, edit);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    const QString project = newProject(QStringLiteral("Shown here"));
    // Loaded before the other instance deletes anything. The list is not told of the deletion and
    // still offers the task for editing, which is the situation under test.
    std::unique_ptr<ActionModel> list = projectList(project);
    const QString uid = list->appendRowAsSibling(0, QModelIndex(), -1, QStringLiteral("doomed"), QString(),
                                                 QString(), project, true);
    QVERIFY(!uid.isEmpty());
    // Taken while the task still exists; the edits of the name and the comment are made through
    // this index later.
    const QModelIndex row = list->indexForUID(uid);
    QVERIFY(row.isValid());

    {
        // The block ends the child before the edit is tried. A refusal afterwards can then come
        // only from the missing row and not from a lock the other program still holds.
        Instance other;
        QString error;
        QVERIFY2(other.start(&error), qPrintable(error));
        other.send({ QStringLiteral("purge"), uid });
        const QStringList answer = other.readLine();
        // Waiting for the answer makes sure the deletion is finished, and "ok" that it worked,
        // before the block ends the child.
        QCOMPARE(answer.join(QLatin1Char(' ')), QStringLiteral("ok"));
    }
    KySqlRunner runner;
    // Checks the starting point: if the row were still there, the edit below would rightly succeed
    // and the failure would point at the wrong place.
    QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { uid }));

    // Counted after the deletion, so log rows the other instance may have written for it are not
    // put down to the edit.
    const int logBefore = logRows();
    QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);
    // Starts as true, so a kind of edit without a case below makes the test fail and does not pass
    // unnoticed.
    bool ok = true;
    switch (Edit(edit)) {
    case Edit::Name:
        ok = list->setData(row.siblingAtColumn(KyTaskColumns::ColName), QStringLiteral("edited"), Qt::EditRole);
        break;
    case Edit::Comment:
        ok = list->setData(row.siblingAtColumn(KyTaskColumns::ColComment), QStringLiteral("edited"), Qt::EditRole);
        break;
    case Edit::Review:
        ok = list->setReviewDateForUID(QDateTime(QDate(2027, 3, 1), QTime(8, 0), Qt::UTC), uid);
        break;
    }
    QVERIFY2(!ok, "an edit of a task deleted by another instance reported success");
    QCOMPARE(logRows(), logBefore);
    // Exactly one: none would leave the user without a word, and two would announce the same
    // refusal twice.
    QCOMPARE(refused.count(), 1);
    QVERIFY(!refused.at(0).at(0).toString().isEmpty());
    // An edit that inserts the row when it finds none to update would bring the deleted task back;
    // this would find it.
    QVERIFY(!runner.exists(QStringLiteral("select 1 from nuitems where uid=?"), { uid }));
}

void TestTwoInstances::staleWriteIsRefused_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<int>("write");
    QTest::addColumn<QString>("list");   // what this instance shows: a list, or the library
    QTest::addColumn<QString>("table");  // the row the other instance changes
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("message"); // a part of the refusal shown
    const QString trashed = QStringLiteral("moved to the Trash meanwhile");
    const QString restored = QStringLiteral("taken out of the Trash meanwhile");
    const QString gone = QStringLiteral("not found");
    // Each row names the write, the list shown and the row changed elsewhere. That changed row
    // need not be the task itself: "move below a trashed task" moves K while K2, its new parent,
    // goes to the Trash.
    const struct
    {
        const char* name;
        Stale write;
        const char* list;
        const char* table;
        const char* uid;
        Elsewhere change;
    } rows[] = {
        // Shown live, trashed meanwhile.
        { "check box", Stale::CheckBox, "pS", "nuitems", "K", Elsewhere::Trash },
        { "complete", Stale::Complete, "pS", "nuitems", "K", Elsewhere::Trash },
        { "reopen", Stale::Reopen, "GLOBAL COMPLETED", "nuitems", "D", Elsewhere::Trash },
        { "rename", Stale::Rename, "pS", "nuitems", "K", Elsewhere::Trash },
        { "flag", Stale::Flag, "pS", "nuitems", "K", Elsewhere::Trash },
        { "level", Stale::Level, "pS", "nuitems", "K", Elsewhere::Trash },
        { "reschedule", Stale::Reschedule, "pS", "nuitems", "K", Elsewhere::Trash },
        { "move to project", Stale::MoveToProject, "pS", "nuitems", "K", Elsewhere::Trash },
        { "move below a task", Stale::MoveBelowTask, "pS", "nuitems", "K", Elsewhere::Trash },
        { "move below a trashed task", Stale::MoveBelowTask, "pS", "nuitems", "K2", Elsewhere::Trash },
        { "delete", Stale::Delete, "pS", "nuitems", "K", Elsewhere::Trash },
        { "assign context", Stale::AssignContext, "pS", "nuitems", "K", Elsewhere::Trash },
        { "assign a trashed context", Stale::AssignContext, "pS", "nucontexts", "cWork", Elsewhere::Trash },
        { "remove context", Stale::RemoveContext, "pS", "nuitems", "K", Elsewhere::Trash },
        { "attach", Stale::Attach, "pS", "nuitems", "K", Elsewhere::Trash },
        { "drag onto a project", Stale::LibraryMove, "pS", "nuitems", "K", Elsewhere::Trash },
        { "drag onto a trashed project", Stale::LibraryMove, "pS", "nuprojects", "pE", Elsewhere::Trash },
        { "pick a trashed context", Stale::PickContext, "pS", "nucontexts", "cWork", Elsewhere::Trash },
        // Shown in the Trash, taken out meanwhile.
        { "restore", Stale::Restore, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Restore },
        { "restore item", Stale::RestoreItem, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Restore },
        { "drag out of the trash", Stale::DropOutOfTrash, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Restore },
        { "rename in the trash", Stale::Rename, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Restore },
        // Removed for good meanwhile.
        { "check box, emptied", Stale::CheckBox, "pS", "nuitems", "K", Elsewhere::Purge },
        { "flag, emptied", Stale::Flag, "pS", "nuitems", "K", Elsewhere::Purge },
        { "delete, emptied", Stale::Delete, "pS", "nuitems", "K", Elsewhere::Purge },
        { "assign context, emptied", Stale::AssignContext, "pS", "nuitems", "K", Elsewhere::Purge },
        { "remove context, emptied", Stale::RemoveContext, "pS", "nuitems", "K", Elsewhere::Purge },
        { "attach, emptied", Stale::Attach, "pS", "nuitems", "K", Elsewhere::Purge },
        { "pick context, emptied", Stale::PickContext, "pS", "nuitems", "K", Elsewhere::Purge },
        { "restore, emptied", Stale::Restore, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Purge },
        { "restore item, emptied", Stale::RestoreItem, "GLOBAL DELETED", "nuitems", "Bn", Elsewhere::Purge },
        // The library's rows, trashed or removed meanwhile.
        { "rename project", Stale::RenameProject, "library", "nuprojects", "pE", Elsewhere::Trash },
        { "flag project", Stale::FlagProject, "library", "nuprojects", "pE", Elsewhere::Trash },
        { "project field", Stale::ProjectField, "library", "nuprojects", "pE", Elsewhere::Trash },
        // Elsewhere below Shown.
        { "move project", Stale::MoveProject, "library", "nuprojects", "pE", Elsewhere::Trash },
        { "move below a trashed project", Stale::MoveProject, "library", "nuprojects", "pS", Elsewhere::Trash },
        { "delete project", Stale::DeleteProject, "library", "nuprojects", "pE", Elsewhere::Trash },
        { "rename context", Stale::RenameContext, "library", "nucontexts", "cWork", Elsewhere::Trash },
        { "delete context", Stale::DeleteContext, "library", "nucontexts", "cWork", Elsewhere::Trash },
        { "rename project, removed", Stale::RenameProject, "library", "nuprojects", "pE", Elsewhere::Purge },
    };
    // Every row runs on each database the test setup offers, as the check of a row relies on
    // different locking in the two.
    for (const QString& driver : TestDatabase::drivers()) {
        for (const auto& row : rows) {
            // The expected message follows from the change alone, whatever the write: a purged row
            // is "not found", one put back was "taken out of the Trash meanwhile", and one trashed
            // was "moved to the Trash meanwhile".
            const QString message = row.change == Elsewhere::Purge ? gone
                : row.change == Elsewhere::Restore                ? restored
                                                                  : trashed;
            QTest::addRow("%s %s", qPrintable(driver), row.name)
                << driver << int(row.write) << QString::fromLatin1(row.list) << QString::fromLatin1(row.table)
                << QString::fromLatin1(row.uid) << int(row.change) << message;
        }
    }
}

// This instance shows a row; the other one trashes, restores or removes it (or a
// row the write also aims at). The write then stores nothing at all, no
// change-log row included, says why, and answers false, so no undo step is made.
void TestTwoInstances::staleWriteIsRefused()
{
    QFETCH(QString, driver);
    QFETCH(int, write);
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, uid);
    QFETCH(int, change);
    QFETCH(QString, message);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    MERIVON_FIXTURE(tdb.db(), kShown);
    const bool library = list == QLatin1String("library");
    // The library rows have no list of their own and get the one of project pS, so that shown is
    // never null in the code below.
    std::unique_ptr<ActionModel> shown = projectList(library ? QStringLiteral("pS") : list);
    // The list, this library and the picker below are all built before the other connection
    // changes a row. They have to hold the old state, as a model loaded afterwards would have
    // nothing stale to write.
    ProjectModel projects(tdb.db(), QString(), QString(), 5);
    // The task the write is aimed at, as the list shows it.
    const QString task = list == QLatin1String("GLOBAL DELETED") ? QStringLiteral("Bn")
        : list == QLatin1String("GLOBAL COMPLETED")              ? QStringLiteral("D")
                                                                 : QStringLiteral("K");
    const QModelIndex row = shown->indexForUID(task);
    // For the library rows the task does not matter. For the others a missing row would turn the
    // write into one on an invalid index, which could fail without any check of the stored row.
    QVERIFY2(library || row.isValid(), qPrintable(task));
    ContextModel picker(tdb.db(), task, QString());
    const QModelIndex projectRow = projects.indexForUID(QStringLiteral("pE"));
    const QModelIndex contextRow = projects.indexForUID(QStringLiteral("cWork"));
    QVERIFY(projectRow.isValid() && contextRow.isValid());

    {
        // A second connection in this process stands in for the other program here, as the change
        // is a few plain statements. It is closed at the end of the block, so no lock of it is
        // left when the write starts.
        OtherConnection other(tdb, QStringLiteral("elsewhere"));
        QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
        QVERIFY(changeElsewhere(other.db(), Elsewhere(change), table, uid));
    }
    // Taken after the other connection's change and right before the write, so any difference
    // found later comes from the write.
    const QList<QVariantList> before = storedRows(tdb.db());
    QSignalSpy refused(KyDBErrorNotifier::instance(), &KyDBErrorNotifier::writeFailed);

    // Starts as true, so a write that is not handled below fails the test.
    bool ok = true;
    switch (Stale(write)) {
    case Stale::CheckBox:
        ok = shown->setData(row.siblingAtColumn(KyTaskColumns::ColCompletedDt),
                            QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC), Qt::EditRole);
        break;
    // Completes the task by uid, while the check box case above sets the completion date through
    // an index. Both ways have to notice the change.
    case Stale::Complete:
        ok = shown->checkAndMarkAsCompleted(task);
        break;
    case Stale::Reopen:
        ok = shown->uncompleteItem(task);
        break;
    case Stale::Rename:
        ok = shown->setData(row.siblingAtColumn(KyTaskColumns::ColName), QStringLiteral("written meanwhile"),
                            Qt::EditRole);
        break;
    case Stale::Flag:
        ok = shown->setData(row.siblingAtColumn(KyTaskColumns::ColFlagged), 1, Qt::EditRole);
        break;
    case Stale::Level:
        ok = shown->setData(row.siblingAtColumn(KyTaskColumns::ColProtectionLevel), 2, Qt::EditRole);
        break;
    case Stale::Reschedule:
        ok = shown->setReviewDateForUID(QDateTime(QDate(2027, 3, 1), QTime(8, 0), Qt::UTC), task);
        break;
    case Stale::MoveToProject:
        ok = shown->moveNuItemToNuProject(task, QStringLiteral("pE"));
        break;
    case Stale::MoveBelowTask:
        // K2 is the new parent and K the task that moves. The table changes one or the other, so
        // both ends of the move have to be checked against the database.
        ok = shown->setSuperUIDForUID(shown->indexForUID(QStringLiteral("K2")), task);
        break;
    case Stale::Delete:
        ok = shown->removeRows(row.row(), 1, row.parent());
        break;
    case Stale::AssignContext:
        // Here too two rows are involved, and the table trashes either the task K or the context
        // cWork.
        ok = shown->addContextToUID(QStringLiteral("cWork"), task, QString());
        break;
    case Stale::RemoveContext:
        ok = shown->removeContextFromUID(QStringLiteral("cHome"), task, QString());
        break;
    case Stale::Attach:
        ok = shown->addAttachmentToUID(QStringLiteral("https://example.org/plan"), task);
        break;
    case Stale::LibraryMove:
        // The library is handed what the list last showed of the task through seenState. With a
        // state read at this moment the change would already be in it, and the write could not be
        // told from a current one.
        ok = projects.moveNuItemToNuProject(task, shown->seenState(task), QStringLiteral("pE"), true, false);
        break;
    case Stale::Restore:
        ok = shown->undeleteItem(task);
        break;
    case Stale::RestoreItem:
        ok = shown->restoreFromTrash(task);
        break;
    case Stale::DropOutOfTrash:
        // Differs from the drag onto a project only in the last argument, which is true for a task
        // that the list shows in the Trash.
        ok = projects.moveNuItemToNuProject(task, shown->seenState(task), QStringLiteral("pE"), true, true);
        break;
    // The result is not returned by the call, so it is read from the picker: after a refusal the
    // context must not appear as selected. The fixture links K to cHome only, so switching cWork
    // would select it if the write went through.
    case Stale::PickContext: {
        const int at = pickerRow(picker, QStringLiteral("cWork"));
        // The context may already be in the Trash by now, but the picker was loaded before and
        // still lists it.
        QVERIFY(at >= 0);
        picker.switchSelectionOnItem(at);
        ok = picker.data(picker.index(at, 0), ContextModel::IsSelectedRole).toBool();
        break;
    }
    case Stale::RenameProject:
        ok = projects.setData(projectRow, QStringLiteral("written meanwhile"), Qt::EditRole);
        break;
    case Stale::FlagProject:
        ok = projects.setData(projectRow.siblingAtColumn(ProjectItem::FlaggedColumn), QStringLiteral("1"),
                              Qt::EditRole);
        break;
    case Stale::ProjectField:
        // Writes by table and uid without any model or index, so the row's state has to be checked
        // in the database alone.
        ok = CollectionFields(KySqlRunner(tdb.db()))
                 .writeField(QStringLiteral("nuprojects"), QStringLiteral("category"), QStringLiteral("x"),
                             QStringLiteral("pE"));
        break;
    case Stale::MoveProject:
        // Moves Elsewhere from the top level, given as an empty parent, below Shown. The table
        // trashes either the project that moves or its new parent.
        ok = projects.moveNuProjectToNuProject(projectRow, QString(), QStringLiteral("pE"), QStringLiteral("pS"));
        break;
    case Stale::DeleteProject:
        ok = projects.removeRows(projectRow.row(), 1, projectRow.parent());
        break;
    case Stale::RenameContext:
        ok = projects.setData(contextRow, QStringLiteral("written meanwhile"), Qt::EditRole);
        break;
    case Stale::DeleteContext:
        ok = projects.removeRows(contextRow.row(), 1, contextRow.parent());
        break;
    }
    QVERIFY2(!ok, "a write aimed at a row another instance changed reported success");
    // Compares all the tables and not only the row aimed at, so a leftover link, attachment or
    // change-log row fails as well as a changed task.
    QCOMPARE(storedRows(tdb.db()), before);
    QCOMPARE(refused.count(), 1);
    const QString said = refused.at(0).at(0).toString();
    // The reason has to fit the change: a task that was trashed must not be reported as not found,
    // for the user could still get it back.
    QVERIFY2(said.contains(message), qPrintable(said));
}

// The check of a row as seen holds until the write's transaction ends: another
// program that trashes the task meanwhile waits for it, and then finds the
// attachment in place.
void TestTwoInstances::seenRowStaysAsSeenUntilCommit()
{
    QFETCH(QString, driver);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    MERIVON_FIXTURE(tdb.db(), kShown);
    std::unique_ptr<ActionModel> shown = projectList(QStringLiteral("pS"));
    OtherConnection other(tdb, QStringLiteral("elsewhere"));
    QVERIFY2(other.isOpen(), qPrintable(other.errorText()));
    // The other program waits a moment for a lock, then gives up.
    QVERIFY(TestSql::exec(other.db(), driver == QLatin1String("postgres") ? QStringLiteral("set lock_timeout = 300")
                                                                          : QStringLiteral("pragma busy_timeout = 300")));
    // Written as a fixed text because it runs twice: once while the write is open, when it has to
    // fail, and once after the commit, when it has to work.
    const QString trash = QStringLiteral("update nuitems set deleted_flag=1 where uid='K'");
    {
        // The open batch keeps the transaction going after addAttachmentToUID has returned.
        // Without it the attachment would be committed at once, and there would be no moment for
        // the other connection to come in between.
        KyWriteBatch batch(tdb.db());
        QVERIFY(batch.isOpen());
        QVERIFY(shown->addAttachmentToUID(QStringLiteral("https://example.org/plan"), QStringLiteral("K")));
        // Both connections are used by this one thread, so the commit cannot happen while this
        // statement waits. The limit of 300 ms set above is what ends the wait; without a limit
        // the test would block itself.
        QVERIFY2(!TestSql::exec(other.db(), trash), "the task was trashed while a write aimed at it was open");
        QVERIFY(batch.commit());
    }
    // The same statement now goes through, which shows that it was the open write that held it up
    // and not a mistake in the statement.
    QVERIFY(TestSql::exec(other.db(), trash));
    QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuattachments where itemuid='K'")).toInt(), 1);
}

// Where the two instances are held until both wait on the server.
enum class IndexHold {
    // No other program is in the way and the two children simply start together.
    None,
    // Another program's long write holds the table of the first index.
    Table,
    // A program that does not wait for the others (an earlier version) is
    // making the first index and has not yet committed it.
    IndexBeingMade,
};

void TestTwoInstances::twoInstancesMakeTheLookupIndexesOnce_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<IndexHold>("hold");
    // An SQLite file's write lock takes them one after the other whatever the moment.
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << IndexHold::None;
    // In PostgreSQL the two could miss each other by chance, so both rows hold them up at a known
    // point. A table lock in exclusive mode lets others read but not write or make an index.
    QTest::newRow("postgres, table held") << QStringLiteral("postgres") << IndexHold::Table;
    QTest::newRow("postgres, index being made") << QStringLiteral("postgres") << IndexHold::IndexBeingMade;
}

// Two instances open, at the same moment, a database made before the lookup
// indexes: one makes them and drops the index they replace, the other finds
// them made. Neither fails, nor leaves the replaced index behind.
void TestTwoInstances::twoInstancesMakeTheLookupIndexesOnce()
{
    QFETCH(QString, driver);
    QFETCH(IndexHold, hold);
    TestDatabase tdb;
    QVERIFY2(tdb.open(driver), qPrintable(tdb.errorText()));
    // The names come from the schema code itself, so an index added there is covered here without
    // a change.
    const QStringList lookup = KySchema::lookupIndexNames();
    const QStringList retired = KySchema::retiredIndexNames();
    // With no retired index, the last check below would run over an empty list and pass without
    // testing anything.
    QVERIFY(!retired.isEmpty());
    // Opening the test database has already made the current indexes. Dropping them and making the
    // retired ones again brings back the state the children are meant to update.
    for (const QString& index : lookup)
        QVERIFY2(TestSql::exec(tdb.db(), QStringLiteral("drop index %1").arg(index)), qPrintable(index));
    for (const QString& index : retired) {
        // What the index covers does not matter for the result; the check at the end looks for its
        // name alone.
        QVERIFY2(TestSql::exec(tdb.db(), QStringLiteral("create index %1 on nuitemcontext (itemuid, contextuid)").arg(index)),
                 qPrintable(index));
    }

    // Destroyed in reverse order, the guard further down goes first, then the holder and then the
    // two children. A child still waiting for the lock could not answer "quit" in time otherwise.
    Instance one;
    Instance two;
    std::unique_ptr<OtherConnection> holder;
    // True as long as the holder's transaction is open. The guard, the counts and the wait below
    // all go by it.
    bool held = false;
    if (hold != IndexHold::None) {
        holder = std::make_unique<OtherConnection>(tdb, QStringLiteral("holder"));
        QVERIFY2(holder->isOpen(), qPrintable(holder->errorText()));
        // The lock lasts until this transaction ends. Without an explicit begin it would be
        // released, or the index committed, as soon as the statement was done.
        QVERIFY(TestSql::exec(holder->db(), QStringLiteral("begin")));
        held = true;
        const QString statement = hold == IndexHold::Table
            ? QStringLiteral("lock table nuitemcontext in exclusive mode")
            : KySchema::lookupIndexStatements().value(0);
        // The hold only works if the first index the children make is on this table. Should the
        // order in the schema change, this fails at once and not after a long wait for children
        // that nothing stops.
        QVERIFY(statement.contains(QLatin1String(" nuitemcontext")));
        QVERIFY(TestSql::exec(holder->db(), statement));
    }
    // Let go before the instances are asked to quit.
    const auto release = qScopeGuard([&] {
        // The guard sees the current value of held through the reference, so after a normal commit
        // it does nothing. After an early return it rolls back, which also undoes an index that
        // was only half made.
        if (held)
            TestSql::exec(holder->db(), QStringLiteral("rollback"));
    });
    const auto waiting = [&tdb] {
        // Counts the sessions of this database that wait for a lock at the moment. The holder has
        // its lock already and is not among them, so two means both children.
        return TestSql::value(tdb.db(), QStringLiteral("select count(*) from pg_stat_activity "
                                                       "where datname = current_database() and wait_event_type = ?"),
                              { QStringLiteral("Lock") })
            .toInt();
    };
    const auto connections = [&tdb] {
        // Counts client connections only; background workers of the server come and go on their
        // own and would disturb the comparison.
        return TestSql::value(tdb.db(), QStringLiteral("select count(*) from pg_stat_activity "
                                                       "where datname = current_database() and backend_type = ?"),
                              { QStringLiteral("client backend") })
            .toInt();
    };
    // A statement the server refused (the loser of two that make one index)
    // counts here once its connection has ended.
    const auto rollbacks = [&tdb] {
        // The server counts a failed statement outside a transaction block as a rolled back
        // transaction, so a refused statement in a child shows here even if the child passes over
        // the error.
        return TestSql::value(tdb.db(), QStringLiteral("select xact_rollback from pg_stat_database "
                                                       "where datname = current_database()"))
            .toLongLong();
    };
    // Taken before the children start, with the connections of this test and of the holder
    // included. Only asked while something is held, as these views exist in PostgreSQL and not in
    // SQLite.
    const int connectionsBefore = held ? connections() : 0;
    const qint64 rollbacksBefore = held ? rollbacks() : 0;

    QString error;
    // Only launched, not awaited: opened() on the first would wait for an answer that cannot come
    // while the holder keeps the lock.
    QVERIFY2(one.launch(&error), qPrintable(error));
    QVERIFY2(two.launch(&error), qPrintable(error));
    if (held) {
        // Asks again until both children wait, for up to 30 seconds. Letting go earlier could
        // allow one to finish before the other has begun, and the test would pass without the two
        // ever meeting.
        QTRY_COMPARE_WITH_TIMEOUT(waiting(), 2, 30000);
        // Cleared before the commit, so the guard no longer sends a rollback for a transaction
        // that is over.
        held = false;
        // In the table case this only releases the lock. In the other it also stores the first
        // index, so both children have to cope with finding it there.
        QVERIFY(TestSql::exec(holder->db(), QStringLiteral("commit")));
    }
    // A child that failed on an index made by the other would not report "ready", so both opening
    // is the first half of the result.
    QVERIFY2(one.opened(&error), qPrintable(error));
    QVERIFY2(two.opened(&error), qPrintable(error));

    // Counting goes over all the names, not only the first index that was held, so an instance
    // that stopped halfway is noticed.
    for (const QString& index : lookup)
        QVERIFY2(indexCount(tdb.db(), driver, index) == 1, qPrintable(index));
    for (const QString& index : retired)
        QVERIFY2(indexCount(tdb.db(), driver, index) == 0, qPrintable(index));
    // The second found the indexes made: nothing it ran was refused. (An earlier
    // version's index, made beside, can refuse the first one's.)
    if (hold == IndexHold::Table) {
        // The children are ended here and not by their destructors, because the figures read below
        // count their rollbacks only after their connections have closed.
        one.quit();
        two.quit();
        // The server may need a moment to end a session after the process is gone. The holder is
        // still connected, as it was at the first count, so the two numbers can be equal again.
        QTRY_COMPARE_WITH_TIMEOUT(connections(), connectionsBefore, 30000);
        // Equal counts mean that neither child ran into a refused statement; finding the indexes
        // made must not rest on trying to make them and failing.
        QCOMPARE(rollbacks(), rollbacksBefore);
    }
}

MERIVON_TEST_MAIN(TestTwoInstances)
#include "tst_twoinstances.moc"
