// TEST_TIMEOUT: 240
//
// A program killed at any moment leaves a sound database: every write it saw
// succeed is there, and every change has its change-log row and no change-log
// row names a change that was not made.
//
// A child program (modelwriter) writes through the models and reports each
// write before it starts and after it returned success; it is killed with
// SIGKILL at a random point. MERIVON_CRASH_RUNS sets the number of kills
// (default 30), MERIVON_CRASH_SEED the first seed (default: random, printed).

#include "storage/dbhandler.h"
#include "storage/kysqlrunner.h"
#include "testenvironment.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

namespace {

// Path of the child program, compiled in by the build.
const QString kChild = QStringLiteral(MERIVON_MODELWRITER);

// One write as the child reported it. With neither done nor failed set, it was announced but not
// answered, so the kill came while it was under way or before its answer was sent.
struct Op
{
    int n = 0;
    QStringList fields;   // op name, then its arguments
    bool done = false;    // reported success
    bool failed = false;
    // For a failed write this holds the error text, which runAndCheck() prints.
    QString value;        // what the child reported with its success
};

// The fields of a task that the child changes. A text that was never set stays null and compares
// equal to an empty one, so an unset column matches too.
struct TaskState
{
    QString name;
    QString comment;
    QString review;
    bool completed = false;
    bool deleted = false;
};

// What the database must hold after a run: the writes reported as committed,
// and perhaps the one write under way when the child died.
struct Expected
{
    QMap<QString, QString> projects;   // uid -> name
    QMap<QString, QString> contexts;   // uid -> subject
    QMap<QString, TaskState> tasks;
    QSet<QPair<QString, QString>> links; // task, context
    // Holds one entry for each applied write, repeats included, so two edits of one task need two
    // rows in the change log.
    QStringList log;                   // "TYPE table uid"; links as "link:<task>|<context>"

    // extra: the uid of a new row, or the stored text of a review date.
    void apply(const Op& op, const QString& extra)
    {
        const QString& newUID = extra;
        // What a and b mean depends on the operation: "newproject" has its text in a, while
        // "newtask" has the project in a and the text in b.
        const QString kind = op.fields.value(0);
        const QString a = op.fields.value(1);
        const QString b = op.fields.value(2);
        if (kind == QLatin1String("newproject")) {
            projects.insert(newUID, a);
            log << QStringLiteral("INSERT nuprojects ") + newUID;
        } else if (kind == QLatin1String("renameproject")) {
            projects[a] = b;
            log << QStringLiteral("UPDATE nuprojects ") + a;
        } else if (kind == QLatin1String("newcontext")) {
            contexts.insert(newUID, a);
            log << QStringLiteral("INSERT nucontexts ") + newUID;
        } else if (kind == QLatin1String("renamecontext")) {
            contexts[a] = b;
            log << QStringLiteral("UPDATE nucontexts ") + a;
        } else if (kind == QLatin1String("newtask")) {
            tasks[newUID].name = b;
            log << QStringLiteral("INSERT nuitems ") + newUID;
        } else if (kind == QLatin1String("assign")) {
            links.insert({ a, b });
            // The child does not report the uid of the link row, so the entry names the pair, and
            // compare() looks the uid up later.
            log << QStringLiteral("INSERT nuitemcontext link:%1|%2").arg(a, b);
        } else {
            // The rest are changes of an existing task, each logged as one UPDATE. Completing and
            // deleting belong here too, because they set a column and leave the row in place.
            TaskState& task = tasks[a];
            if (kind == QLatin1String("name"))
                task.name = b;
            else if (kind == QLatin1String("comment"))
                task.comment = b;
            else if (kind == QLatin1String("review"))
                task.review = extra;
            else if (kind == QLatin1String("complete"))
                task.completed = true;
            else if (kind == QLatin1String("delete"))
                task.deleted = true;
            log << QStringLiteral("UPDATE nuitems ") + a;
        }
    }
};

// Makes null and empty text compare as equal.
QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

class Checker
{
public:
    explicit Checker(QSqlDatabase db)
        : m_runner(db)
    {
    }

    // Gives an empty string when there is no such row as well as when the value is null.
    QString one(const QString& sql, const QVariantList& values = {})
    {
        return text(m_runner.value(sql, values));
    }
    bool exists(const QString& sql, const QVariantList& values = {}) { return m_runner.exists(sql, values); }
    QStringList column(const QString& sql, const QVariantList& values = {})
    {
        QStringList result;
        for (const QVariant& v : m_runner.column(sql, values))
            result << text(v);
        return result;
    }

    // Did the write under way reach the database? newUID: the uid of the row it
    // made, or the review date it stored.
    bool applied(const Op& op, const Expected& before, QString* newUID)
    {
        // New rows are searched by their text, which is possible because the child never uses a
        // text twice. For the same reason a rename or edit has happened exactly when the new text
        // is stored.
        const QString kind = op.fields.value(0);
        const QString a = op.fields.value(1);
        const QString b = op.fields.value(2);
        if (kind == QLatin1String("newproject"))
            *newUID = one(QStringLiteral("select uid from nuprojects where name=?"), { a });
        else if (kind == QLatin1String("newcontext"))
            *newUID = one(QStringLiteral("select uid from nucontexts where subject=?"), { a });
        else if (kind == QLatin1String("newtask"))
            *newUID = one(QStringLiteral("select uid from nuitems where name=?"), { b });
        // The three creations end here: an empty uid means that the row was not found.
        if (kind.startsWith(QLatin1String("new")))
            return !newUID->isEmpty();
        if (kind == QLatin1String("renameproject"))
            return one(QStringLiteral("select name from nuprojects where uid=?"), { a }) == b;
        if (kind == QLatin1String("renamecontext"))
            return one(QStringLiteral("select subject from nucontexts where uid=?"), { a }) == b;
        if (kind == QLatin1String("name") || kind == QLatin1String("comment"))
            return one(QStringLiteral("select %1 from nuitems where uid=?").arg(kind), { a }) == b;
        if (kind == QLatin1String("review")) {
            *newUID = one(QStringLiteral("select review_dt from nuitems where uid=?"), { a });
            // The announcement does not name the date, so the stored text is compared with the one
            // from the last committed review. Each review stores a different day, so a difference
            // means that the write arrived.
            return *newUID != before.tasks.value(a).review;
        }
        if (kind == QLatin1String("complete"))
            return exists(QStringLiteral("select 1 from nuitems where uid=? and completed_dt is not null"), { a });
        if (kind == QLatin1String("delete"))
            return exists(QStringLiteral("select 1 from nuitems where uid=? and deleted_flag=1"), { a });
        if (kind == QLatin1String("assign"))
            return exists(QStringLiteral("select 1 from nuitemcontext where itemuid=? and contextuid=?"), { a, b });
        return false;
    }

    // Returns one line for each fault and goes on after a fault, so a single run shows everything
    // that is wrong. Rows are checked both ways: each expected row must hold its values, and no
    // others may exist. An empty list means that the database matches.
    QStringList compare(const Expected& expected, const QSet<QString>& fixedProjects, int baseLogId)
    {
        QStringList problems;
        // SQLite's own check of the file's structure; it answers with the single row "ok" when it
        // finds nothing.
        const QString integrity = one(QStringLiteral("pragma integrity_check"));
        if (integrity != QLatin1String("ok"))
            problems << QStringLiteral("integrity_check: ") + integrity;

        for (auto it = expected.projects.cbegin(); it != expected.projects.cend(); ++it) {
            const QString name = one(QStringLiteral("select name from nuprojects where uid=?"), { it.key() });
            if (name != it.value())
                problems << QStringLiteral("project %1: name \"%2\", committed \"%3\"").arg(it.key(), name, it.value());
        }
        // Projects that the template already had are left out, since the child did not create
        // them.
        QSet<QString> projectRows;
        for (const QString& uid : column(QStringLiteral("select uid from nuprojects")))
            if (!fixedProjects.contains(uid))
                projectRows << uid;
        if (projectRows != QSet<QString>(expected.projects.keyBegin(), expected.projects.keyEnd()))
            problems << QStringLiteral("project rows differ from the committed creations");

        for (auto it = expected.contexts.cbegin(); it != expected.contexts.cend(); ++it) {
            const QString subject = one(QStringLiteral("select subject from nucontexts where uid=?"), { it.key() });
            if (subject != it.value())
                problems << QStringLiteral("context %1: subject \"%2\", committed \"%3\"")
                                .arg(it.key(), subject, it.value());
        }
        // The count is enough here: each expected context was looked up above, so an equal count
        // leaves no room for an extra one.
        if (one(QStringLiteral("select count(*) from nucontexts")).toInt() != expected.contexts.size())
            problems << QStringLiteral("context rows differ from the committed creations");

        for (auto it = expected.tasks.cbegin(); it != expected.tasks.cend(); ++it) {
            const TaskState& t = it.value();
            KySqlRows row = m_runner.select(QStringLiteral("select name, comment, review_dt, completed_dt, "
                                                           "deleted_flag from nuitems where uid=?"),
                                            { it.key() });
            if (!row.next()) {
                problems << QStringLiteral("task %1 (\"%2\") is missing").arg(it.key(), t.name);
                continue;
            }
            // True when anything differs. The completion test reads in reverse: a null date
            // together with a task expected to be completed is a mismatch, and so is a date on one
            // expected to be open.
            if (text(row.value(0)) != t.name || text(row.value(1)) != t.comment
                || text(row.value(2)) != t.review || row.value(3).isNull() == t.completed
                || (row.value(4).toInt() == 1) != t.deleted)
                problems << QStringLiteral("task %1: stored (%2|%3|%4|%5|%6), committed (%7|%8|%9|%10|%11)")
                                .arg(it.key(), text(row.value(0)), text(row.value(1)), text(row.value(2)),
                                     row.value(3).isNull() ? QStringLiteral("open") : QStringLiteral("done"),
                                     text(row.value(4)), t.name, t.comment, t.review,
                                     t.completed ? QStringLiteral("done") : QStringLiteral("open"))
                                .arg(t.deleted ? QStringLiteral("1") : QString());
        }
        if (one(QStringLiteral("select count(*) from nuitems")).toInt() != expected.tasks.size())
            problems << QStringLiteral("task rows differ from the committed creations");
        if (one(QStringLiteral("select count(*) from nuitemcontext")).toInt() != expected.links.size())
            problems << QStringLiteral("context assignments differ from the committed ones");

        // The change log, with each link named by its own row's uid.
        QStringList wanted;
        // Works on copies, because link entries are rewritten: "INSERT nuitemcontext link:T|C"
        // becomes "INSERT nuitemcontext " and the uid of the row that links T and C. If that row
        // is missing, the uid stays empty and the entry matches no logged row.
        for (QString entry : expected.log) {
            const int at = entry.indexOf(QLatin1String("link:"));
            if (at >= 0) {
                const QStringList pair = entry.mid(at + 5).split(QLatin1Char('|'));
                entry = entry.left(at)
                    + one(QStringLiteral("select uid from nuitemcontext where itemuid=? and contextuid=?"),
                          { pair.value(0), pair.value(1) });
            }
            wanted << entry;
        }
        QStringList logged;
        // Ids up to baseLogId come from the template and were not written by the child.
        KySqlRows log = m_runner.select(QStringLiteral("select changetype, tablename, uid from nusynclog "
                                                       "where id > ? order by id"),
                                        { baseLogId });
        while (log.next())
            logged << QStringLiteral("%1 %2 %3").arg(text(log.value(0)), text(log.value(1)), text(log.value(2)));
        // Both lists are sorted, so the order of the log is not compared, but the number of equal
        // entries is.
        std::sort(wanted.begin(), wanted.end());
        std::sort(logged.begin(), logged.end());
        if (wanted != logged) {
            QStringList missing = wanted;
            QStringList extra = logged;
            // Each call removes one equal entry only. If one update was made but logged twice, one
            // copy stays in extra and is reported.
            for (const QString& entry : logged)
                missing.removeOne(entry);
            for (const QString& entry : wanted)
                extra.removeOne(entry);
            if (!missing.isEmpty())
                problems << QStringLiteral("changes without their change-log row: ") + missing.join(QStringLiteral("; "));
            if (!extra.isEmpty())
                problems << QStringLiteral("change-log rows for changes not made: ") + extra.join(QStringLiteral("; "));
        }
        return problems;
    }

private:
    KySqlRunner m_runner;
};

struct RunResult
{
    // Keyed by the write's number, so going through the map gives the writes in the order they
    // were made.
    QMap<int, Op> ops;
    QString childError;
    bool killed = false;
};

// Starts the child on file and kills it right after it announced write killAt
// (0: let it finish).
RunResult runChild(const QString& file, quint32 seed, int writes, int killAt, int delayMicros)
{
    RunResult result;
    QProcess child;
    // Keeps the child's warnings on stderr out of the lines that are parsed below.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(kChild, { QStringLiteral("stream"), file, QString::number(seed), QString::number(writes) });
    if (!child.waitForStarted(10000)) {
        result.childError = QStringLiteral("cannot start %1: %2").arg(kChild, child.errorString());
        return result;
    }
    QByteArray pending;
    // Output arrives in chunks that may end in the middle of a line. Complete lines are parsed and
    // the rest waits in pending for the next chunk. Returns true if the chunk announced the write
    // to kill at, even when more lines followed it.
    auto take = [&](const QByteArray& chunk) {
        pending += chunk;
        int eol;
        bool sawKillPoint = false;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QStringList f = QString::fromUtf8(pending.left(eol)).split(QLatin1Char('\t'));
            pending.remove(0, eol + 1);
            const int n = f.value(1).toInt();
            if (f.value(0) == QLatin1String("W")) {
                Op& op = result.ops[n];
                op.n = n;
                op.fields = f.mid(2);
                sawKillPoint = sawKillPoint || n == killAt;
            } else if (f.value(0) == QLatin1String("C")) {
                result.ops[n].done = true;
                result.ops[n].value = f.value(2);
            } else if (f.value(0) == QLatin1String("F")) {
                result.ops[n].failed = true;
                result.ops[n].value = f.value(2);
            } else {
                // A line of another kind, such as "cannot open", is kept as the child's error.
                result.childError = f.join(QLatin1Char(' '));
            }
        }
        return sawKillPoint;
    };
    while (child.state() != QProcess::NotRunning) {
        // The wait also returns false when the child has ended, so only a child that is still
        // running counts as stuck.
        if (!child.waitForReadyRead(30000) && child.state() != QProcess::NotRunning) {
            result.childError = QStringLiteral("the child wrote nothing for 30 s");
            child.kill();
            break;
        }
        // With killAt at 0 this is never true, and the loop runs until the child ends by itself.
        if (take(child.readAllStandardOutput()) && killAt > 0) {
            // Moves the kill to a random moment after the announcement, so it may fall before,
            // inside or after that write, or in a later one.
            QThread::usleep(ulong(delayMicros));
            child.kill(); // SIGKILL
            result.killed = true;
            break;
        }
    }
    child.waitForFinished(10000);
    // Reads what the child had put into the pipe before it died. Without this, writes it had
    // reported would be missing from the result, and their rows would look like changes nobody
    // made.
    take(child.readAllStandardOutput());
    // A killed child never ends normally, so its exit is checked only when it was meant to finish.
    if (!result.killed && (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0))
        result.childError += QStringLiteral(" child ended with %1: %2")
                                 .arg(child.exitCode())
                                 .arg(QString::fromUtf8(child.readAllStandardError().right(2000)));
    return result;
}

} // namespace

class TestCrashWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void finishedRunKeepsEveryWriteWithItsLogRow();
    void killedRunsKeepCommittedWritesAndTheirLogRows_data();
    void killedRunsKeepCommittedWritesAndTheirLogRows();

private:
    QStringList runAndCheck(int run, quint32 seed, int writes, int killAt, int delayMicros, int* committed);

    QTemporaryDir m_dir;
    QString m_template;
    // Uids of the projects that a new database already contains; compare() leaves them out.
    QSet<QString> m_fixedProjects;
    // Highest change-log id in the template, 0 if its log is empty. Rows above it come from the
    // child.
    int m_baseLogId = 0;
    quint32 m_seed = 0;
};

void TestCrashWrites::initTestCase()
{
    QVERIFY2(QFile::exists(kChild), qPrintable(QStringLiteral("the child program %1 is missing").arg(kChild)));
    QVERIFY(m_dir.isValid());
    // A given seed repeats an earlier session. Each run adds its own number to it.
    m_seed = qEnvironmentVariableIsSet("MERIVON_CRASH_SEED")
        ? quint32(qEnvironmentVariable("MERIVON_CRASH_SEED").toUInt())
        : QRandomGenerator::global()->generate();
    qInfo("crash seed %u (repeat with MERIVON_CRASH_SEED=%u)", m_seed, m_seed);
    m_template = m_dir.filePath(QStringLiteral("template.mvl"));
    {
        // The handler and the runner live in this block so that they are gone before the
        // connection is removed below.
        DBHandler handler;
        QVERIFY2(handler.openSQLiteDatabase(QStringLiteral("CRASH_TEMPLATE"), m_template),
                 qPrintable(handler.lastErrorText()));
        KySqlRunner runner(QSqlDatabase::database(QStringLiteral("CRASH_TEMPLATE")));
        bool ok = false;
        for (const QVariant& uid : runner.column(QStringLiteral("select uid from nuprojects"), {}, &ok))
            m_fixedProjects << uid.toString();
        // A failed query would also give an empty list, so the flag is checked separately.
        QVERIFY(ok);
        m_baseLogId = runner.value(QStringLiteral("select coalesce(max(id), 0) from nusynclog")).toInt();
        // compare() expects the number of tasks to equal those the child created, so the template
        // must hold none.
        QVERIFY(runner.value(QStringLiteral("select count(*) from nuitems")).toInt() == 0);
        // Closed before any run copies the template, because only this one file is copied.
        QSqlDatabase::database(QStringLiteral("CRASH_TEMPLATE")).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("CRASH_TEMPLATE"));
}

QStringList TestCrashWrites::runAndCheck(int run, quint32 seed, int writes, int killAt, int delayMicros,
                                         int* committed)
{
    const QString file = m_dir.filePath(QStringLiteral("run%1.mvl").arg(run));
    // QFile::copy() does not overwrite an existing file.
    QFile::remove(file);
    if (!QFile::copy(m_template, file))
        return { QStringLiteral("cannot copy the template database") };
    const RunResult result = runChild(file, seed, writes, killAt, delayMicros);
    QStringList problems;
    if (!result.childError.isEmpty())
        problems << QStringLiteral("child: ") + result.childError;

    Expected expected;
    // The child finishes one write before it announces the next, so at most one can be left
    // without an answer.
    const Op* underWay = nullptr;
    for (const Op& op : result.ops) {
        if (op.failed)
            problems << QStringLiteral("write %1 (%2) failed: %3").arg(op.n).arg(op.fields.join(QLatin1Char(' ')), op.value);
        else if (op.done)
            expected.apply(op, op.value);
        else
            underWay = &op;
    }
    *committed = int(std::count_if(result.ops.cbegin(), result.ops.cend(), [](const Op& op) { return op.done; }));

    const QString connection = QStringLiteral("CRASH_CHECK_%1").arg(run);
    {
        // Opened with the plain SQLite driver and not through DBHandler, so the check sees what
        // the child left behind without the program's own opening steps.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open()) {
            problems << QStringLiteral("cannot open the database after the kill");
        } else {
            Checker checker(db);
            QString newUID;
            // The unanswered write may or may not have reached the database, and both are allowed.
            // It must come after all committed writes, because applied() compares with the state
            // before it. If it arrived, it is added, and its log row is then required as well.
            if (underWay && checker.applied(*underWay, expected, &newUID))
                expected.apply(*underWay, newUID);
            problems << checker.compare(expected, m_fixedProjects, m_baseLogId);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // A database with a fault is kept for as long as the temporary directory exists.
    if (problems.isEmpty())
        QFile::remove(file);
    return problems;
}

void TestCrashWrites::finishedRunKeepsEveryWriteWithItsLogRow()
{
    int committed = 0;
    // A kill point of 0 lets the child finish. Run number 0 is used only here, since the killed
    // runs start at 1.
    const QStringList problems = runAndCheck(0, 7, 120, 0, 0, &committed);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The starting project and context are among the 120.
    QCOMPARE(committed, 120);
}

// Batches of runs, so a long manual run stays within each test function's time limit.
void TestCrashWrites::killedRunsKeepCommittedWritesAndTheirLogRows_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const int runs = qEnvironmentVariableIsSet("MERIVON_CRASH_RUNS")
        ? qEnvironmentVariableIntValue("MERIVON_CRASH_RUNS") : 30;
    const int batch = 15;
    // With 40 runs the rows are 1-15, 16-30 and 31-40; qMin() shortens the last one.
    for (int first = 1; first <= runs; first += batch) {
        const int last = qMin(runs, first + batch - 1);
        QTest::addRow("runs %d-%d", first, last) << first << last;
    }
}

void TestCrashWrites::killedRunsKeepCommittedWritesAndTheirLogRows()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QStringList failures;
    int totalCommitted = 0;
    for (int run = first; run <= last; ++run) {
        // Each run follows from the seed and its number alone, so any run can be repeated.
        const quint32 runSeed = m_seed + quint32(run);
        QRandomGenerator random(runSeed);
        // From 1 to 90, far below the 400 writes requested, so the child still has work left when
        // it is killed. The delay below is 0 to 1499 microseconds.
        const int killAt = 1 + int(random.bounded(90));
        const int delay = int(random.bounded(1500));
        int committed = 0;
        const QStringList problems = runAndCheck(run, runSeed, 400, killAt, delay, &committed);
        totalCommitted += committed;
        if (!problems.isEmpty()) {
            // Faults are collected and the remaining runs still take place, so one bad run does
            // not hide others. The text names the seed and kill point of the run.
            failures << QStringLiteral("run %1 (child seed %2, killed after write %3 + %4 us):\n  %5")
                            .arg(run).arg(runSeed).arg(killAt).arg(delay)
                            .arg(problems.join(QStringLiteral("\n  ")));
            qWarning("%s", qPrintable(failures.last()));
        }
    }
    qInfo("seed %u, runs %d-%d: writes reported committed %d, runs with faults %d", m_seed, first, last,
          totalCommitted, int(failures.size()));
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("seed %1: %2 of %3 runs left a fault (listed above), first:\n%4")
                                                .arg(m_seed).arg(failures.size()).arg(last - first + 1)
                                                .arg(failures.value(0))));
}

MERIVON_TEST_MAIN(TestCrashWrites)
#include "tst_crashwrites.moc"
