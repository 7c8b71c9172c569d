#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/projectcounts.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistkind.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/kyclock.h"
#include "storage/kydriverhandle.h"
#include "storage/kylistids.h"
#include "storage/kylookupconnection.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <dlfcn.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

namespace {

// Wednesday 25 March 2026, 10:00 (the test runs in UTC).
const QDateTime kNow(QDate(2026, 3, 25), QTime(10, 0));

// What "analyze" leaves in a user's file of 100,000 and of 1,000,000 tasks (one project
// per 100 tasks, 30% completed, half the tasks linked to one of 50 contexts). Each
// completion time counts as a value of its own, so the open tasks, which share NULL,
// look like a few dozen.
const char* const kStatistics100k[][3] = {
    {"nucontexts", "nucontexts_subject", "50 1"},
    {"nucontexts", "nucontexts_super_uid", "50 50"},
    {"nucontexts", "nucontexts_uid", "50 1"},
    {"nuitemcontext", "nuitemcontext_contextuid", "50032 1001"},
    {"nuitemcontext", "nuitemcontext_itemuid", "50032 1"},
    {"nuitemcontext", "nuitemcontext_itemuid_contextuid_type", "50032 1 1 1"},
    {"nuitemcontext", "nuitemcontext_type", "50032 50032"},
    {"nuitemcontext", "nuitemcontext_uid", "50032 1"},
    {"nuitems", "nuitems_completed_dt", "100000 35"},
    {"nuitems", "nuitems_completed_dt_review_dt", "100000 35 14"},
    {"nuitems", "nuitems_deleted_flag", "100000 50000"},
    {"nuitems", "nuitems_list_order", "100000 35 18 5 2 1"},
    {"nuitems", "nuitems_nuprojects_uid", "100000 100"},
    {"nuitems", "nuitems_open_by_uid", "70000 1 1 1 1 1"},
    {"nuitems", "nuitems_project_counts", "100000 100 4 4 4"},
    {"nuitems", "nuitems_repeating", "5000 35 2 1 1 1 1 1 1"},
    {"nuitems", "nuitems_review_dt", "100000 35"},
    {"nuitems", "nuitems_super_uid_uid", "100000 6 1"},
    {"nuitems", "nuitems_uid", "100000 1"},
    {"nuprojects", "nuprojects_deleted_flag", "1003 502"},
    {"nuprojects", "nuprojects_flagged", "1003 1003"},
    {"nuprojects", "nuprojects_super_uid", "1003 1003"},
    {"nuprojects", "nuprojects_uid", "1003 1"},
};
const char* const kStatistics1m[][3] = {
    {"nucontexts", "nucontexts_subject", "50 1"},
    {"nucontexts", "nucontexts_super_uid", "50 50"},
    {"nucontexts", "nucontexts_uid", "50 1"},
    {"nuitemcontext", "nuitemcontext_contextuid", "500127 10003"},
    {"nuitemcontext", "nuitemcontext_itemuid", "500127 1"},
    {"nuitemcontext", "nuitemcontext_itemuid_contextuid_type", "500127 1 1 1"},
    {"nuitemcontext", "nuitemcontext_type", "500127 500127"},
    {"nuitemcontext", "nuitemcontext_uid", "500127 1"},
    {"nuitems", "nuitems_completed_dt", "1000000 348"},
    {"nuitems", "nuitems_completed_dt_review_dt", "1000000 348 116"},
    {"nuitems", "nuitems_deleted_flag", "1000000 500000"},
    {"nuitems", "nuitems_list_order", "1000000 348 174 45 18 1"},
    {"nuitems", "nuitems_nuprojects_uid", "1000000 100"},
    {"nuitems", "nuitems_open_by_uid", "700375 1 1 1 1 1"},
    {"nuitems", "nuitems_project_counts", "1000000 100 4 4 4"},
    {"nuitems", "nuitems_repeating", "50000 348 2 1 1 1 1 1 1"},
    {"nuitems", "nuitems_review_dt", "1000000 348"},
    {"nuitems", "nuitems_super_uid_uid", "1000000 6 1"},
    {"nuitems", "nuitems_uid", "1000000 1"},
    {"nuprojects", "nuprojects_deleted_flag", "10003 5002"},
    {"nuprojects", "nuprojects_flagged", "10003 10003"},
    {"nuprojects", "nuprojects_super_uid", "10003 10003"},
    {"nuprojects", "nuprojects_uid", "10003 1"},
};

template<size_t N>
QList<QStringList> statisticsRows(const char* const (&rows)[N][3])
{
    QList<QStringList> result;
    for (const auto& row : rows)
        result << QStringList { QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2]) };
    return result;
}

// The statements SQLite runs on a connection while it is recorded, read through
// SQLite's own trace hook (looked up in the library Qt's driver has loaded), with
// their values written in.
class StatementRecorder
{
public:
    explicit StatementRecorder(QSqlDatabase db)
    {
        m_connection = KyDriverHandle::sqlite(db);
        void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library) {
            m_trace = reinterpret_cast<Trace>(dlsym(library, "sqlite3_trace_v2"));
            m_expanded = reinterpret_cast<Expanded>(dlsym(library, "sqlite3_expanded_sql"));
            m_free = reinterpret_cast<Free>(dlsym(library, "sqlite3_free"));
        }
        m_recording = m_connection && m_trace && m_expanded && m_free
            && m_trace(m_connection, SQLITE_TRACE_STMT, &StatementRecorder::traced, this) == SQLITE_OK;
    }
    ~StatementRecorder() { stop(); }

    bool isRecording() const { return m_recording; }
    void stop()
    {
        if (m_recording)
            m_trace(m_connection, 0, nullptr, nullptr);
        m_recording = false;
    }
    const QStringList& statements() const { return m_statements; }

private:
    using Trace = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    using Expanded = char* (*)(sqlite3_stmt*);
    using Free = void (*)(void*);

    static int traced(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<StatementRecorder*>(context);
        char* sql = self->m_expanded(static_cast<sqlite3_stmt*>(statement));
        const QString text = QString::fromUtf8(sql).trimmed();
        self->m_free(sql);
        if (text.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
            || text.startsWith(QLatin1String("with"), Qt::CaseInsensitive)) {
            if (!self->m_statements.contains(text))
                self->m_statements << text;
        }
        return 0;
    }

    sqlite3* m_connection = nullptr;
    Trace m_trace = nullptr;
    Expanded m_expanded = nullptr;
    Free m_free = nullptr;
    bool m_recording = false;
    QStringList m_statements;
};

// The plan SQLite chooses for a statement, one line per step.
QString planOf(QSqlDatabase db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    bool ok = query.prepare(QStringLiteral("explain query plan ") + sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!ok || !query.exec())
        return QStringLiteral("(no plan: %1)").arg(query.lastError().text());
    QStringList steps;
    while (query.next())
        steps << query.value(3).toString();
    return steps.join(QLatin1Char('\n'));
}

TaskListParams list(const QString& uid, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList)
{
    TaskListParams p;
    p.listUID = uid;
    p.kind = kind;
    return p;
}

TaskListParams week()
{
    TaskListParams p = list(QString(KyListIds::ReviewNextSteps));
    p.windowStart = QDateTime(kNow.date(), QTime(0, 0));
    p.windowEnd = QDateTime(kNow.date().addDays(7), QTime(0, 0));
    p.windowEndExclusive = true;
    return p;
}

// A step of a plan: the whole line, or a line that begins so.
QString line(const QString& step)
{
    return QStringLiteral("(?m)^") + QRegularExpression::escape(step) + QLatin1Char('$');
}
QString begins(const QString& step)
{
    return QStringLiteral("(?m)^") + QRegularExpression::escape(step);
}

using Work = std::function<void(QSqlDatabase)>;

Work load(const TaskListParams& params)
{
    return [params](QSqlDatabase db) { ActionModel model(db, params); };
}

// Walks over the open tasks through an index, or the undeleted ones through the deleted
// flag's, a page per row; or over a whole date index only to save a sort.
const QRegularExpression kWalks(QStringLiteral(
    "\\(completed_dt=\\?\\)|nuitems_deleted_flag|SCAN nu\\w* USING (COVERING )?INDEX nuitems_(completed|review)_dt"));

} // namespace

Q_DECLARE_METATYPE(Work)
Q_DECLARE_METATYPE(TaskListParams)

// The plans SQLite chooses for the statements of the lists, their row decorations and
// the library's and date bar's counts, on a file without planner statistics and with
// those "analyze" leaves in a user's file (which any SQLite tool or "pragma optimize"
// may run): each statement reads through the index it is meant to, or the table in its
// own order, whatever the statistics say.
class TestStatementPlans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_database.open(QStringLiteral("sqlite")), qPrintable(m_database.errorText()));
        QVERIFY(writeFixture(m_database.db()));
    }
    void init() { KyClock::setFixedDateTime(kNow); }
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    void plans_data()
    {
        QTest::addColumn<Work>("work");
        // Each must be a step of one of the plans of the work's statements (patterns).
        QTest::addColumn<QStringList>("steps");
        const QString table = line(QStringLiteral("SCAN nuitems"));
        const QString byProject = QStringLiteral("(?m)^SEARCH nuitems USING INDEX nuitems_(project_counts|nuprojects_uid) "
                                                 "\\(nuprojects_uid=\\?");
        // A list about as long as the link table reads both decoration tables whole, and
        // the contexts whole (joined to the links in the program, not looked up link by link).
        const QStringList wholeTables { line(QStringLiteral("SCAN ic")),
                                        line(QStringLiteral("SCAN nucontexts")),
                                        line(QStringLiteral("SCAN nuattachments USING COVERING INDEX nuattachments_itemuid")) };
        // A short list looks its tasks up in index order.
        const QStringList lookedUp {
            begins(QStringLiteral("SCAN j VIRTUAL TABLE")),
            // The links with their roles come from the index alone.
            line(QStringLiteral("SEARCH ic USING COVERING INDEX nuitemcontext_itemuid_contextuid_type (itemuid=?)")),
            line(QStringLiteral("SEARCH cs USING INDEX nucontexts_uid (uid=?)")),
            line(QStringLiteral("SEARCH a USING COVERING INDEX nuattachments_itemuid (itemuid=?)")) };
        const QString window = line(QStringLiteral(
            "SEARCH nuitems USING INDEX nuitems_completed_dt_review_dt (completed_dt=? AND review_dt>? AND review_dt<?)"));
        const QString repeats = QStringLiteral("(?m)^SEARCH nuitems USING (COVERING )?INDEX nuitems_repeating \\(completed_dt=\\?");
        const QString contextLinks = line(QStringLiteral("SEARCH ac USING INDEX nuitemcontext_contextuid (contextuid=?)"));
        const QString taskOfLink = line(QStringLiteral("SEARCH nu USING INDEX nuitems_uid (uid=?)"));
        // A count finds the link's task among the tasks not completed, without its row.
        const QString openTaskOfLink =
            line(QStringLiteral("SEARCH nu USING COVERING INDEX nuitems_open_by_uid (uid=? AND completed_dt=?)"));

        TaskListParams search = list(QString(KyListIds::ReviewEverything));
        search.searchText = QStringLiteral("budget");
        TaskListParams overdue = list(QString(KyListIds::ReviewOverdue));
        QTest::newRow("Review Everything") << load(list(QString(KyListIds::ReviewEverything)))
                                           << QStringList { table } + wholeTables;
        QTest::newRow("Review Flagged") << load(list(QString(KyListIds::ReviewFlagged))) << QStringList { table };
        QTest::newRow("Completed") << load(list(QString(KyListIds::Completed))) << QStringList { table };
        QTest::newRow("Trash") << load(list(QString(KyListIds::Deleted))) << QStringList { table };
        QTest::newRow("search") << load(search) << QStringList { table };
        QTest::newRow("long project") << load(list(QStringLiteral("pLong"))) << QStringList { byProject } + wholeTables;
        QTest::newRow("short project") << load(list(QStringLiteral("pShort"))) << QStringList { byProject } + lookedUp;
        QTest::newRow("Inbox") << load(list(QString(KyListIds::Inbox))) << QStringList { byProject };
        QTest::newRow("context") << load(list(QStringLiteral("c7"), TaskListParams::Kind::ContextList))
                                 << QStringList { contextLinks, taskOfLink };
        // The occurring repeating tasks are read whole by their ids.
        QTest::newRow("Review Next Steps, a week")
            << load(week()) << QStringList { window, repeats, line(QStringLiteral("SEARCH nuitems USING INTEGER PRIMARY KEY (rowid=?)")) };
        QTest::newRow("Review Today") << load(list(QString(KyListIds::ReviewToday))) << QStringList { window };
        QTest::newRow("Review Overdue") << load(overdue)
                                        << QStringList { line(QStringLiteral(
                                               "SEARCH nuitems USING INDEX nuitems_completed_dt_review_dt (completed_dt=? AND review_dt<?)")) };
        // An open task whose review date holds no date belongs too: every open task is tested.
        QTest::newRow("Review Someday") << load(list(QString(KyListIds::ReviewSomeday))) << QStringList { table };
        QTest::newRow("date bar count of a week") << Work([](QSqlDatabase db) { TaskListLoader(db).count(week()); })
                                                   << QStringList { window, repeats };
        QTest::newRow("open tasks per project")
            << Work([](QSqlDatabase db) { bool ok; ProjectCounts(KySqlRunner(db)).perProject(0, &ok); })
            // In project order, every entry or (where statistics say projects are few) the
            // open tasks' entries of each project.
            << QStringList { QStringLiteral("(?m)^(SCAN nu USING COVERING INDEX nuitems_project_counts|SEARCH nu USING "
                                            "COVERING INDEX nuitems_project_counts \\(ANY\\(nuprojects_uid\\) AND "
                                            "completed_dt=\\?\\))$") };
        QTest::newRow("open tasks of a project")
            << Work([](QSqlDatabase db) { ProjectCounts(KySqlRunner(db)).projectCount(QStringLiteral("pLong"), 0); })
            << QStringList { begins(QStringLiteral("SEARCH nu USING COVERING INDEX nuitems_project_counts (nuprojects_uid=?")) };
        QTest::newRow("open tasks of the Inbox")
            << Work([](QSqlDatabase db) { ProjectCounts(KySqlRunner(db)).projectCount(QString(KyListIds::Inbox), 0); })
            << QStringList { begins(QStringLiteral("SEARCH nu USING COVERING INDEX nuitems_project_counts (nuprojects_uid=?")) };
        QTest::newRow("open tasks per context")
            << Work([](QSqlDatabase db) { bool ok; ProjectCounts(KySqlRunner(db)).perContext(0, {}, QString(), &ok); })
            << QStringList { line(QStringLiteral("SCAN ac USING COVERING INDEX nuitemcontext_itemuid_contextuid_type")),
                             openTaskOfLink };
        // A file whose user may not create indexes: every task in the table's order, and its links.
        QTest::newRow("open tasks per context, without the index of the tasks not completed")
            << Work([](QSqlDatabase db) {
                   QVERIFY(TestSql::exec(db, QStringLiteral("drop index nuitems_open_by_uid")));
                   bool ok;
                   ProjectCounts(KySqlRunner(db)).perContext(0, {}, QString(), &ok);
                   for (const QString& statement : KySchema::lookupIndexStatements())
                       QVERIFY(TestSql::exec(db, statement));
               })
            << QStringList { line(QStringLiteral("SCAN nu")),
                             line(QStringLiteral("SEARCH ac USING COVERING INDEX nuitemcontext_itemuid_contextuid_type (itemuid=?)")) };
        QTest::newRow("open tasks of a context")
            << Work([](QSqlDatabase db) { ProjectCounts(KySqlRunner(db)).contextCount(QStringLiteral("c7"), 0); })
            << QStringList { contextLinks, openTaskOfLink };
    }

    void plans()
    {
        QFETCH(Work, work);
        QFETCH(QStringList, steps);
        QSqlDatabase db = m_database.db();

        for (const auto& [label, rows] : statisticsStates()) {
            QVERIFY2(setStatistics(db, rows), qPrintable(label));
            StatementRecorder recorder(db);
            QVERIFY2(recorder.isRecording(), "SQLite's trace hook could not be reached");
            // A list read at once looks its decorations up on a connection beside db.
            const QSqlDatabase lookups = KyLookupConnection::of(db);
            std::optional<StatementRecorder> beside;
            if (lookups.connectionName() != db.connectionName()) {
                beside.emplace(lookups);
                QVERIFY2(beside->isRecording(), "SQLite's trace hook could not be reached beside");
            }
            work(db);
            recorder.stop();
            QStringList statements = recorder.statements();
            if (beside) {
                beside->stop();
                for (const QString& sql : beside->statements()) {
                    if (!statements.contains(sql))
                        statements << sql;
                }
            }
            QStringList plans;
            for (const QString& sql : std::as_const(statements))
                plans << planOf(db, sql) + QStringLiteral("\n    for: ") + sql.left(400);
            const QString all = plans.join(QStringLiteral("\n\n"));
            for (const QString& step : steps) {
                QVERIFY2(QRegularExpression(step).match(all).hasMatch(),
                         qPrintable(QStringLiteral("%1: no step \"%2\" in\n%3").arg(label, step, all)));
            }
            const QRegularExpressionMatch walk = kWalks.match(all);
            QVERIFY2(!walk.hasMatch(),
                     qPrintable(QStringLiteral("%1: \"%2\" in\n%3").arg(label, walk.captured(), all)));
        }
    }

    // Every list kind reads as its kind says: a list of most of the task table in the
    // table's own order, any other through an index; none walks the open tasks through
    // an index, whatever the statistics. A new list that reads most of the table and
    // does not say so fails here.
    void everyListKind_data()
    {
        QTest::addColumn<TaskListParams>("params");
        QTest::addColumn<bool>("wholeTable");
        for (const TaskListKind& kind : TaskListKind::all()) {
            const bool whole = kind.tableRead != TaskListKind::ThroughIndexes;
            QTest::newRow(kind.id.data()) << list(QString(kind.id)) << whole;
            if (kind.tableRead == TaskListKind::WholeTableWithoutWindow) {
                TaskListParams windowed = week();
                windowed.listUID = QString(kind.id);
                QTest::newRow(QByteArray(kind.id.data()).append(", a week").constData()) << windowed << false;
            }
        }
        QTest::newRow("a project") << list(QStringLiteral("pLong")) << false;
    }
    void everyListKind()
    {
        QFETCH(TaskListParams, params);
        QFETCH(bool, wholeTable);
        QSqlDatabase db = m_database.db();
        const TaskListStatement statement = TaskListComposer::listStatement(params, false, TaskListComposer::Database::SQLite);
        QVERIFY(!statement.isEmpty());
        const QRegularExpression table(line(QStringLiteral("SCAN nuitems")));
        for (const auto& [label, rows] : statisticsStates()) {
            QVERIFY2(setStatistics(db, rows), qPrintable(label));
            const QString plan = planOf(db, statement.sql, statement.values);
            const QString shown = QStringLiteral("%1:\n%2\n    for: %3").arg(label, plan, statement.sql);
            QVERIFY2(!plan.startsWith(QLatin1String("(no plan")), qPrintable(shown));
            QVERIFY2(table.match(plan).hasMatch() == wholeTable, qPrintable(shown));
            QVERIFY2(!kWalks.match(plan).hasMatch(), qPrintable(shown));
        }
    }

    // The first screenful of a long list in the default order is read from the index
    // kept in that order (a few pages), not after a sort of every open task.
    void firstScreenful_data()
    {
        QTest::addColumn<TaskListParams>("params");
        QTest::newRow("Review Everything") << list(QString(KyListIds::ReviewEverything));
        TaskListParams all = list(QString(KyListIds::ReviewEverything));
        all.completedFilter = TaskListParams::AllTasks;
        QTest::newRow("Review Everything with completed tasks") << all;
        QTest::newRow("Review Flagged") << list(QString(KyListIds::ReviewFlagged));
        TaskListParams open = list(QString(KyListIds::ReviewNextSteps));
        QTest::newRow("Review Next Steps without a window") << open;
    }
    void firstScreenful()
    {
        QFETCH(TaskListParams, params);
        QSqlDatabase db = m_database.db();
        const TaskListStatement first =
            TaskListComposer::firstRowsStatement(params, TaskListLoader::FirstBatchRows, TaskListComposer::Database::SQLite);
        for (const auto& [label, rows] : statisticsStates()) {
            QVERIFY2(setStatistics(db, rows), qPrintable(label));
            const QString plan = planOf(db, first.sql, first.values);
            QVERIFY2(plan.contains(QLatin1String("USING INDEX nuitems_list_order")) && !plan.contains(QLatin1String("TEMP B-TREE")),
                     qPrintable(QStringLiteral("%1:\n%2\n    for: %3").arg(label, plan, first.sql)));
        }
    }

private:
    static QList<QPair<QString, QList<QStringList>>> statisticsStates()
    {
        return { { QStringLiteral("without statistics"), {} },
                 { QStringLiteral("statistics of 100,000 tasks"), statisticsRows(kStatistics100k) },
                 { QStringLiteral("statistics of 1,000,000 tasks"), statisticsRows(kStatistics1m) } };
    }

    // A long project (as many tasks as the decorations read whole tables for) and a
    // short one, each task linked to a context, one attachment, an Inbox task.
    static bool writeFixture(QSqlDatabase db)
    {
        bool ok = db.transaction();
        ok = ok && TestSql::exec(db, QStringLiteral("insert into nuprojects (uid, name) values ('pLong', 'Long'), ('pShort', 'Short')"));
        for (int c = 0; c < 10 && ok; ++c)
            ok = TestSql::exec(db, QStringLiteral("insert into nucontexts (uid, subject) values (?, ?)"),
                               { QStringLiteral("c%1").arg(c), QStringLiteral("Context %1").arg(c) });
        QSqlQuery task(db);
        ok = ok && task.prepare(QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, review_dt, flagged) "
                                               "values (?, ?, ?, ?, ?)"));
        QSqlQuery link(db);
        ok = ok && link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid) values (?, ?, ?)"));
        for (int i = 0; i < 2100 && ok; ++i) {
            const QString uid = QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0'));
            const QString project = i < 3 ? QStringLiteral("pShort") : i < 6 ? QString(KyListIds::Inbox) : QStringLiteral("pLong");
            for (const QVariant& value : QVariantList { uid, project, QStringLiteral("Task %1 budget").arg(i),
                                                        QStringLiteral("2026-03-%1 09:00:00 +0000").arg(10 + i % 20),
                                                        i % 10 == 0 ? 1 : 0 })
                task.addBindValue(value);
            link.addBindValue(QStringLiteral("l%1").arg(i));
            link.addBindValue(uid);
            link.addBindValue(QStringLiteral("c%1").arg(i % 10));
            ok = task.exec() && link.exec();
        }
        ok = ok && TestSql::exec(db, QStringLiteral("insert into nuattachments (uid, itemuid, link) values ('a1', 't00001', 'file:///x')"));
        // Repeating tasks without a review date: a week's list shows those that occur in it.
        for (int i = 0; i < 40 && ok; ++i) {
            ok = TestSql::exec(db, QStringLiteral("insert into nuitems (uid, nuprojects_uid, name, start_dt, repeat) "
                                                  "values (?, 'pRepeat', ?, ?, ?)"),
                               { QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Repeat %1").arg(i),
                                 QStringLiteral("2026-0%1-0%2 08:00:00 +0000").arg(1 + i % 3).arg(1 + i % 9),
                                 i % 4 == 0 ? QStringLiteral("d30") : QStringLiteral("d01") });
        }
        return ok && db.commit();
    }

    // The statistics as "analyze" leaves them, read by the planner at once; none at all
    // for an empty list of rows.
    static bool setStatistics(QSqlDatabase db, const QList<QStringList>& rows)
    {
        bool ok = TestSql::exec(db, QStringLiteral("analyze")) && TestSql::exec(db, QStringLiteral("delete from sqlite_stat1"));
        for (const QStringList& row : rows) {
            ok = ok && TestSql::exec(db, QStringLiteral("insert into sqlite_stat1 (tbl, idx, stat) values (?, ?, ?)"),
                                     { row.at(0), row.at(1), row.at(2) });
        }
        if (rows.isEmpty())
            ok = ok && TestSql::exec(db, QStringLiteral("drop table sqlite_stat1"));
        return ok && TestSql::exec(db, QStringLiteral("analyze sqlite_schema"));
    }

    TestDatabase m_database;
};

MERIVON_TEST_MAIN(TestStatementPlans)
#include "tst_statementplans.moc"
