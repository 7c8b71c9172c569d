/*
 * Builds a repeatable task database for measurements, times statements on it through Qt's SQL
 * classes and again through SQLite's C interface, and records writes so that they can be replayed
 * bare. Work starts from a connection registered as MASTER, and handleOf lends its C handle to the
 * C-side functions. Both kinds of list read take their SQL from listStatement, so their times
 * compare like with like. The statement counter and the recorder share the connection's one trace
 * hook: whichever is set last displaces the other, and stopping the recorder clears the hook.
 */
#include "benchsupport.h"

#include "models/actionmodel.h"
#include "models/tasklistcomposer.h"
#include "models/tasklistloader.h"
#include "models/tasklistparams.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kylistids.h"
#include "storage/kytaskcolumns.h"
#include "storage/kytrashrule.h"
#include "widgets/kydragpayload.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace BenchSupport {

namespace {

// One count for the whole process: it adds up over every connection that has the counter
// installed, until resetStatementCount.
qint64 s_statements = 0;

// SQLite calls this when a statement starts to run and again as a trigger's program starts, so
// work done by triggers raises the count too.
int countStatement(unsigned, void*, void*, void*)
{
    ++s_statements;
    return 0;
}

// fixtureWord draws an index below 12, the length of this list, so the two change together. A new
// order or length also changes the names in every fixture made afterwards.
const char* const kWords[] = {"budget", "review", "call", "plan", "draft", "order", "invoice",
                              "meeting", "report", "design", "Müller", "follow-up"};

// The C library's handle of a Qt SQLite connection; null for any other.
sqlite3* handleOf(QSqlDatabase db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the pointer itself, so its data is a pointer to that pointer. The handle
    // stays Qt's: use it while the connection is open and never close it here.
    return *static_cast<sqlite3* const*>(handle.data());
}

// Binds one value by its Qt type; places count from 1, as SQLite's do.
bool bindValue(sqlite3_stmt* statement, int place, const QVariant& value)
{
    // Tested before the type, because a null of type QString would otherwise reach the default
    // branch and be stored as empty text instead of null.
    if (value.isNull())
        return sqlite3_bind_null(statement, place) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, place, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(statement, place, value.toDouble()) == SQLITE_OK;
    default: {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since the bytes die with this block,
        // before the statement is stepped.
        return sqlite3_bind_text(statement, place, text.constData(), int(text.size()), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    }
}

} // namespace

// Points the home and the XDG directories at one directory for the whole process. Call it before
// the application object is constructed, because Qt picks its platform plugin from the environment
// there.
void useOwnHome(const QString& home)
{
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, home.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Qt derives the places of settings and application data from these two names, so they have to be
// set before such a path is asked for.
void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("calverin"));
    QCoreApplication::setApplicationName(QStringLiteral("Merivon"));
}

// Returns an invalid database after writing the reason to out; callers test isValid().
QSqlDatabase openFixtureDatabase(const QString& path, QTextStream& out)
{
    {
        DBHandler handler;
        if (!handler.openSQLiteDatabase(QStringLiteral("MASTER"), path)) {
            out << "cannot open " << path << ": " << handler.lastErrorText() << Qt::endl;
            return QSqlDatabase();
        }
    }
    // Fetched by name once the handler is destroyed, so this relies on the connection staying
    // registered beyond the handler's life.
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

void closeFixtureDatabase(QSqlDatabase& db)
{
    // Qt wants no copy of a connection in use when it is removed, so the caller's own is emptied
    // first. Other copies and queries on it have to be gone by then as well.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("MASTER"));
}

// Gets a filled database at path by the cheapest way: a copy of kept if that exists, else whatever
// file is already at path, else a new fixture that is then saved as kept. An existing file is
// taken as it is, whatever taskCount says, so files for different counts need different names. An
// empty kept switches off both copying and saving.
QSqlDatabase openFixtureCopy(const QString& kept, const QString& path, int taskCount, QTextStream& out)
{
    // QFile::copy does not overwrite, so with a kept file present, a file already at path ends in
    // the error branch.
    if (!kept.isEmpty() && QFile::exists(kept) && !QFile::copy(kept, path)) {
        out << "could not copy " << kept << Qt::endl;
        return QSqlDatabase();
    }
    // Has to be asked before opening, because opening creates the file and every database would
    // then look already made.
    const bool made = QFile::exists(path);
    QSqlDatabase db = openFixtureDatabase(path, out);
    if (!db.isValid() || made)
        return db;
    if (!insertUserFixture(db, taskCount, out)) {
        out << "fixture failed: " << db.lastError().text() << Qt::endl;
        closeFixtureDatabase(db);
        return QSqlDatabase();
    }
    // The file is in WAL mode: a copy of it whole, journal included.
    QSqlQuery keep(db);
    keep.prepare(QStringLiteral("vacuum into ?"));
    keep.addBindValue(kept);
    // A failure to save is reported but not returned: the open database is complete, and the next
    // run just has to build its own.
    if (!kept.isEmpty() && !keep.exec())
        out << "could not keep the fixture in " << kept << ": " << keep.lastError().text() << Qt::endl;
    return db;
}

// Gives UTC text of fixed width, so comparing two such texts also compares the times. For example,
// 14:30 at two hours ahead of UTC is stored as 12:30:00 +0000.
QString stored(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString fixtureWord(QRandomGenerator& rng)
{
    return QString::fromUtf8(kWords[rng.bounded(12)]);
}

// Makes project-0 up to project-(count-1), the uids that insertUserFixture builds again for its
// tasks. The query is prepared once; each exec lets the bindings start again at the first place.
bool insertProjects(QSqlDatabase db, int count)
{
    QSqlQuery project(db);
    project.prepare(QStringLiteral("insert into nuprojects (uid, name, deleted_flag) values (?, ?, 0)"));
    for (int p = 0; p < count; ++p) {
        project.addBindValue(QStringLiteral("project-%1").arg(p));
        project.addBindValue(QStringLiteral("Project %1").arg(p));
        if (!project.exec())
            return false;
    }
    return true;
}

bool insertContexts(QSqlDatabase db, int count)
{
    QSqlQuery context(db);
    context.prepare(QStringLiteral("insert into nucontexts (uid, subject, deleted_flag) values (?, ?, 0)"));
    for (int c = 0; c < count; ++c) {
        context.addBindValue(QStringLiteral("context-%1").arg(c));
        context.addBindValue(QStringLiteral("Context %1").arg(c));
        if (!context.exec())
            return false;
    }
    return true;
}

// Fills the database in one transaction, drawing each choice from one generator with a fixed seed,
// so that a given taskCount yields the same structure each run; the dates move with KyClock. An
// added, removed or reordered draw changes everything after it. On failure it returns with the
// transaction still open, and openFixtureCopy then closes the connection.
bool insertUserFixture(QSqlDatabase db, int taskCount, QTextStream& out)
{
    QRandomGenerator rng(4711);
    const QDateTime now = KyClock::currentDateTime();
    // With 10000 tasks this gives 100 projects, and the first tenth, 1000 tasks, goes to project-0
    // to make one large list.
    const int projects = qMax(1, taskCount / 100);
    const int largeProjectTasks = taskCount / 10;
    if (!db.transaction() || !insertProjects(db, projects) || !insertContexts(db, FixtureContexts))
        return false;

    QSqlQuery task(db);
    task.prepare(QStringLiteral(
        "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, completed_dt, deleted_flag, "
        "review_dt, task_type, protectionlevel, created_dt, start_dt, repeat, super_uid, comment) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery link(db);
    link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));

    // Recent tasks of each project with their depth, as candidates for parents.
    QHash<QString, QList<QPair<QString, int>>> recent;
    const QVariant nullText(QMetaType::fromType<QString>());
    for (int i = 0; i < taskCount; ++i) {
        // Every 200th task (i = 199, 399 and so on) goes to the inbox. With 10000 tasks, those
        // from 1000 on are spread over project-1 to project-99.
        const QString project = i % 200 == 199 ? QString(KyListIds::Inbox)
            : QStringLiteral("project-%1").arg(i < largeProjectTasks ? 0 : 1 + int(rng.bounded(qMax(1, projects - 1))));
        const QString uid = QStringLiteral("task-%1").arg(i, 7, 10, QLatin1Char('0'));
        QVariant super = nullText;
        QList<QPair<QString, int>>& candidates = recent[project];
        int depth = 0;
        // About one task in five tries for a parent. Candidates come from the same project and
        // were inserted earlier, and the task joins them further down, so it can neither precede
        // its parent nor become its own.
        if (!candidates.isEmpty() && rng.bounded(5) == 0) {
            const auto& parent = candidates.at(int(rng.bounded(candidates.size())));
            // A parent at depth 2 gives a child at depth 3, which can have no children itself:
            // trees end at four levels. When the drawn candidate is too deep, the task stays at
            // the top instead of drawing again.
            if (parent.second < 3) {
                super = parent.first;
                depth = parent.second + 1;
            }
        }
        candidates.append(qMakePair(uid, depth));
        // Keeps the last 20 tasks of the project, so that parents stay close to their children in
        // insertion order and the list stays short.
        if (candidates.size() > 20)
            candidates.removeFirst();

        const bool completed = rng.bounded(100) < 30;
        const bool deleted = rng.bounded(100) < 5;
        const bool repeating = rng.bounded(100) < 5;
        // Whole hours from 60 days back to just under 60 days ahead: a draw of 0 is 60 days ago,
        // 1440 is now, and 2879 is 59 days and 23 hours ahead.
        const QDateTime review = now.addSecs(qint64(rng.bounded(120 * 24)) * 3600 - 60LL * 24 * 3600);
        task.addBindValue(uid);
        task.addBindValue(project);
        task.addBindValue(QStringLiteral("Task %1 %2 %3").arg(i).arg(fixtureWord(rng)).arg(fixtureWord(rng)));
        task.addBindValue(int(rng.bounded(4)));
        task.addBindValue(rng.bounded(10) == 0 ? 1 : 0);
        task.addBindValue(completed ? QVariant(stored(review.addDays(-1))) : nullText);
        task.addBindValue(deleted ? 1 : 0);
        // One task in ten has no review date, yet its completion and start dates still derive from
        // the drawn one.
        task.addBindValue(rng.bounded(10) == 0 ? nullText : QVariant(stored(review)));
        task.addBindValue(int(rng.bounded(3)));
        task.addBindValue(0);
        // Each task is one second older than the one before it, so creation times are distinct and
        // run against the order of the uids.
        task.addBindValue(stored(now.addSecs(-qint64(i))));
        task.addBindValue(repeating ? QVariant(stored(review.addDays(-30))) : nullText);
        task.addBindValue(repeating ? QVariant(QStringLiteral("d0%1").arg(1 + rng.bounded(7))) : nullText);
        task.addBindValue(super);
        task.addBindValue(QStringLiteral("A note for task %1").arg(i));
        if (!task.exec()) {
            out << "insert failed: " << task.lastError().text() << Qt::endl;
            return false;
        }
        // About half of the tasks get one context link, and the others none.
        if (rng.bounded(2) == 0) {
            link.addBindValue(QStringLiteral("link-%1").arg(i));
            link.addBindValue(uid);
            link.addBindValue(QStringLiteral("context-%1").arg(rng.bounded(FixtureContexts)));
            link.addBindValue(nullText);
            if (!link.exec()) {
                out << "insert failed: " << link.lastError().text() << Qt::endl;
                return false;
            }
        }
    }
    if (!db.commit())
        return false;
    // The whole fixture went into the write-ahead log in one transaction; without a
    // checkpoint every later read, the yardsticks' too, would look its pages up there.
    QSqlQuery checkpoint(db);
    return checkpoint.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
}

// The statistics are stored in the database file, so the chosen state lasts beyond this
// connection. They describe the rows present at the time of the call.
bool setPlannerStatistics(QSqlDatabase db, bool present, QTextStream& out)
{
    QSqlQuery q(db);
    // Dropping the table leaves the estimates in the connection's memory; reading the
    // schema's statistics again puts the planner back to its defaults.
    const bool ok = present ? q.exec(QStringLiteral("analyze"))
                            : q.exec(QStringLiteral("drop table if exists sqlite_stat1"))
                                && q.exec(QStringLiteral("analyze sqlite_schema"));
    if (!ok)
        out << "planner statistics could not be " << (present ? "made" : "removed") << ": "
            << q.lastError().text() << Qt::endl;
    return ok;
}

QList<bool> plannerStatisticsStates()
{
    return { false, true };
}

QString plannerStatisticsLabel(bool present)
{
    return present ? QStringLiteral("with statistics") : QStringLiteral("without statistics");
}

// Where the loader nests subtasks, the statement reads one flat list with no parent set. The
// change is made on a copy, so the caller's params keep their structure.
TaskListStatement listStatement(QSqlDatabase db, const TaskListParams& params)
{
    TaskListParams read = params;
    if (TaskListLoader::nestsSubtasks(params)) {
        read.structure = TaskListParams::Flat;
        read.parentUID.clear();
    }
    return TaskListComposer::listStatement(read, false, TaskListComposer::databaseOf(db));
}

// Hands back the query without checking it. A statement that failed gives no rows, so to the
// callers it looks like an empty result.
QSqlQuery runStatement(QSqlDatabase db, const TaskListStatement& statement)
{
    QSqlQuery q(db);
    // Set before the query runs, so that Qt need not cache the rows already passed.
    q.setForwardOnly(true);
    q.prepare(statement.sql);
    for (const QVariant& v : statement.values)
        q.addBindValue(v);
    q.exec();
    return q;
}

// Times the whole way through Qt: preparing, binding, stepping and turning every value into a
// string. The lengths are summed so that each value read is put to use.
qint64 plainStatementRead(QSqlDatabase db, const TaskListStatement& statement, int* rows)
{
    QElapsedTimer t;
    t.start();
    *rows = 0;
    qint64 sink = 0;
    QSqlQuery q = runStatement(db, statement);
    const int columns = q.record().count();
    while (q.next()) {
        ++*rows;
        for (int c = 0; c < columns; ++c)
            sink += q.value(c).toString().size();
    }
    Q_UNUSED(sink);
    return t.nsecsElapsed();
}

qint64 plainListRead(QSqlDatabase db, const TaskListParams& params, int* rows)
{
    return plainStatementRead(db, listStatement(db, params), rows);
}

// The counterpart of plainStatementRead without Qt's SQL layer. It returns -1 when the connection
// is not SQLite or a step fails; rows may then hold a partial count.
qint64 cStatementRead(QSqlDatabase db, const TaskListStatement& statement, int* rows)
{
    *rows = 0;
    sqlite3* connection = handleOf(db);
    if (!connection)
        return -1;
    QElapsedTimer t;
    t.start();
    const QByteArray sql = statement.sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &prepared, nullptr) != SQLITE_OK)
        return -1;
    bool ok = true;
    for (int i = 0; i < statement.values.size() && ok; ++i)
        ok = bindValue(prepared, i + 1, statement.values.at(i));
    qint64 sink = 0;
    // Keeps the last result after the loop, which tells a finished read (SQLITE_DONE) from one
    // broken off by an error; both end the loop.
    int step = SQLITE_DONE;
    const int columns = sqlite3_column_count(prepared);
    while (ok && (step = sqlite3_step(prepared)) == SQLITE_ROW) {
        ++*rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(prepared, c)) {
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(prepared, c);
                break;
            case SQLITE_FLOAT:
                sink += qint64(sqlite3_column_double(prepared, c));
                break;
            case SQLITE_NULL:
                break;
            default:
                // The text is asked for first, so that the byte count which follows is that of its
                // UTF-8 form.
                sqlite3_column_text(prepared, c);
                sink += sqlite3_column_bytes(prepared, c);
                break;
            }
        }
    }
    sqlite3_finalize(prepared);
    Q_UNUSED(sink);
    // The clock is read after the statement is finalized, so clearing up is part of the measured
    // time.
    return ok && step == SQLITE_DONE ? t.nsecsElapsed() : -1;
}

qint64 cListRead(QSqlDatabase db, const TaskListParams& params, int* rows)
{
    return cStatementRead(db, listStatement(db, params), rows);
}

namespace {

// Collects the recorder's statements; null while none records.
QList<QByteArray>* s_writes = nullptr;

// Walks the model depth first. Children hang on column 0, while the uid comes from its own column
// of the same row. The set folds a task shown several times into one entry.
void collectUIDs(const ActionModel& model, const QModelIndex& parent, QSet<QString>* uids)
{
    for (int r = 0; r < model.rowCount(parent); ++r) {
        uids->insert(model.index(r, KyTaskColumns::ColUid, parent).data().toString());
        collectUIDs(model, model.index(r, 0, parent), uids);
    }
}

// The trace callback of WriteRecorder: it keeps writes in the order they start and passes over
// reads, trigger programs and transaction or settings statements.
int recordWrite(unsigned type, void*, void* statement, void* text)
{
    if (type != SQLITE_TRACE_STMT || !s_writes)
        return 0;
    auto* prepared = static_cast<sqlite3_stmt*>(statement);
    const char* sql = static_cast<const char*>(text);
    // Statements run by triggers are named by a comment; a trigger runs again with its own.
    // Transaction statements (begin immediate counts as a write) are the replay's own;
    // settings are the connection's, not a change.
    if (sqlite3_stmt_readonly(prepared) || !sql || qstrncmp(sql, "--", 2) == 0)
        return 0;
    const QByteArray head = QByteArray(sql).trimmed().toLower();
    for (const char* own : { "pragma", "begin", "commit", "end", "rollback", "savepoint", "release" }) {
        if (head.startsWith(own))
            return 0;
    }
    // The expanded text has the bound values written in, so "set name=? where uid=?" is kept as
    // "set name='Call' where uid='task-0000001'" and replays without bindings. SQLite allocated
    // it, so sqlite3_free has to release it once it is copied.
    if (char* expanded = sqlite3_expanded_sql(prepared)) {
        s_writes->append(QByteArray(expanded));
        sqlite3_free(expanded);
    }
    return 0;
}

} // namespace

// Finds the tasks that the model shows but the list statement does not return: all shown uids are
// collected, then those of the statement are struck out. If the model shows A, B and C and the
// statement gives A and B, the id of C remains.
QList<qint64> occurringIDs(QSqlDatabase db, const ActionModel& model, const TaskListParams& params)
{
    QSet<QString> beside;
    collectUIDs(model, QModelIndex(), &beside);
    QSqlQuery q = runStatement(db, listStatement(db, params));
    const int uidAt = TaskListComposer::statementPosition(KyTaskColumns::ColUid);
    while (q.next())
        beside.remove(q.value(uidAt).toString());
    QJsonArray uids;
    for (const QString& uid : std::as_const(beside))
        uids.append(uid);
    // The uids travel as one JSON array in a single parameter, so the SQL stays the same for any
    // number of them, and an empty array matches nothing.
    QSqlQuery id = runStatement(
        db, TaskListStatement { QStringLiteral("select id from nuitems where uid in (select value from json_each(?))"),
                                { QString::fromUtf8(QJsonDocument(uids).toJson(QJsonDocument::Compact)) } });
    QList<qint64> ids;
    while (id.next())
        ids << id.value(0).toLongLong();
    // The set has no fixed order, so sorting makes the result the same from run to run.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Adds the time of the list statement to that of fetching the occurring tasks by id, in C both
// times. Building the JSON array falls outside both clocks. If either read fails, the sum is -1.
qint64 cShownRead(QSqlDatabase db, const TaskListParams& params, const QList<qint64>& occurring)
{
    int rows = 0;
    const qint64 ns = cListRead(db, params, &rows);
    if (occurring.isEmpty() || ns < 0)
        return ns;
    QJsonArray ids;
    for (qint64 id : occurring)
        ids.append(id);
    const TaskListStatement byId {
        QStringLiteral("select ") + TaskListComposer::rowSelectList()
            + QStringLiteral(" from nuitems where id in (select value from json_each(?))"),
        { QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)) }
    };
    const qint64 occurringNs = cStatementRead(db, byId, &rows);
    return occurringNs < 0 ? -1 : ns + occurringNs;
}

// One recorder at a time can run in the process, since the list of writes is shared; a second
// start returns false. The recorder keeps its copy of the connection even after stop(), so it has
// to be gone before closeFixtureDatabase.
bool WriteRecorder::start(QSqlDatabase db)
{
    sqlite3* connection = handleOf(db);
    if (!connection || s_writes)
        return false;
    m_db = db;
    s_writes = new QList<QByteArray>;
    return sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, recordWrite, nullptr) == SQLITE_OK;
}

QList<QByteArray> WriteRecorder::stop()
{
    // The hook is taken off before the list is deleted, so no callback can reach a list that is
    // gone. A statement counter needs installing again afterwards.
    if (sqlite3* connection = handleOf(m_db))
        sqlite3_trace_v2(connection, 0, nullptr, nullptr);
    QList<QByteArray> writes;
    if (s_writes) {
        writes = *s_writes;
        delete s_writes;
        s_writes = nullptr;
    }
    return writes;
}

// Keeps names and values of all columns for putTaskRowBack. An unknown uid gives an empty record,
// which that method refuses.
QSqlRecord taskRow(QSqlDatabase db, const QString& uid)
{
    QSqlQuery q = runStatement(db, TaskListStatement { QStringLiteral("select * from nuitems where uid=?"), { uid } });
    return q.next() ? q.record() : QSqlRecord();
}

// Restores every column of the row by one update. For columns id, uid and name the SQL is "set
// id=?,uid=?,name=? where uid=?", with the record's values at places 1 to 3 and the uid at place
// 4.
bool putTaskRowBack(QSqlDatabase db, const QString& uid, const QSqlRecord& row, QString* why)
{
    sqlite3* connection = handleOf(db);
    if (!connection || row.isEmpty()) {
        *why = QStringLiteral("no row of the task was kept");
        return false;
    }
    QStringList assignments;
    for (int c = 0; c < row.count(); ++c)
        assignments << row.fieldName(c) + QStringLiteral("=?");
    const QByteArray sql =
        (QStringLiteral("update nuitems set ") + assignments.join(QLatin1Char(',')) + QStringLiteral(" where uid=?"))
            .toUtf8();
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &prepared, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(connection));
        return false;
    }
    bool ok = true;
    for (int c = 0; c < row.count() && ok; ++c)
        ok = bindValue(prepared, c + 1, row.value(c));
    // An update that matches no row also ends in SQLITE_DONE, so exactly one changed row is
    // demanded as well.
    ok = ok && bindValue(prepared, row.count() + 1, uid) && sqlite3_step(prepared) == SQLITE_DONE
        && sqlite3_changes(connection) == 1;
    if (!ok)
        *why = QStringLiteral("the task's row could not be put back: ") + QString::fromUtf8(sqlite3_errmsg(connection));
    sqlite3_finalize(prepared);
    return ok;
}

// Replays recorded writes in one transaction and returns the time from begin to commit, or -1. The
// connection must have no transaction open, because begin would fail and the cleanup would roll
// that one back. Pass why in empty, as the general message is filled in only then.
qint64 cWritesCommitted(QSqlDatabase db, const QList<QByteArray>& statements, QString* why)
{
    sqlite3* connection = handleOf(db);
    if (!connection) {
        *why = QStringLiteral("not an SQLite connection");
        return -1;
    }
    // Prepared before the clock starts, as the program keeps its statements prepared.
    QList<sqlite3_stmt*> prepared;
    bool ok = true;
    for (const QByteArray& statement : statements) {
        sqlite3_stmt* one = nullptr;
        if (ok && sqlite3_prepare_v2(connection, statement.constData(), int(statement.size()), &one, nullptr)
                != SQLITE_OK) {
            ok = false;
            *why = QString::fromUtf8(sqlite3_errmsg(connection)) + QStringLiteral(" in ") + QString::fromUtf8(statement);
        }
        // Text without a statement, such as a lone comment, prepares to null and is left out.
        // After a failure nothing more is prepared, but those already made are still collected for
        // finalizing.
        if (one)
            prepared << one;
    }
    QElapsedTimer t;
    t.start();
    ok = ok && sqlite3_exec(connection, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (sqlite3_stmt* one : std::as_const(prepared)) {
        if (ok && sqlite3_step(one) != SQLITE_DONE) {
            ok = false;
            *why = QString::fromUtf8(sqlite3_errmsg(connection)) + QStringLiteral(" in ")
                + QString::fromUtf8(sqlite3_sql(one));
        }
    }
    if (ok)
        ok = sqlite3_exec(connection, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Read before the error handling and finalizing, so neither counts towards the commit's time.
    const qint64 ns = t.nsecsElapsed();
    if (!ok && why->isEmpty())
        *why = QString::fromUtf8(sqlite3_errmsg(connection));
    // Some errors make SQLite roll back by itself, while others, such as a busy commit, leave the
    // transaction open. Autocommit being off shows that there is still one to end.
    if (!ok && !sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "rollback", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* one : std::as_const(prepared))
        sqlite3_finalize(one);
    return ok ? ns : -1;
}

// Sums the times of four reads: the live projects, the live contexts, and the counts of open tasks
// by project and by context.
qint64 plainLibraryRead(QSqlDatabase db)
{
    // The tasks' own test of the counts, which takes empty text as live too.
    const QString open = KyTrashRule::liveTest(QStringLiteral("nu.deleted_flag"))
        + QStringLiteral(" and nu.completed_dt is null and (nu.protectionlevel is null or nu.protectionlevel <= 0)");
    // In SQLite a cross join keeps the written order of the tables, so the tasks stay the outer
    // loop whatever the planner's statistics say.
    const QStringList statements {
        QStringLiteral("select * from nuprojects where deleted_flag=0 or deleted_flag is null"),
        QStringLiteral("select * from nucontexts where deleted_flag=0 or deleted_flag is null"),
        // Through the project counts' index alone.
        QStringLiteral("select nu.nuprojects_uid, sum(case when %1 then 1 else 0 end) from nuitems nu"
                       " where nu.id is not null group by nu.nuprojects_uid").arg(open),
        // Every task once, in the table's order, and its links through their index.
        QStringLiteral("select ac.contextuid, count(*) from nuitems nu not indexed cross join nuitemcontext ac"
                       " where ac.itemuid=nu.uid and %1 group by ac.contextuid").arg(open),
    };
    qint64 ns = 0;
    int rows = 0;
    for (const QString& sql : statements)
        ns += plainStatementRead(db, TaskListStatement { sql, {} }, &rows);
    return ns;
}

// Takes its list by value, since it sorts it. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3. The -1 of a failed read would count as a value, so leave it out.
qint64 median(QList<qint64> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Plays a drag by sending the viewport its events directly, without a mouse. sendEvent returns
// after the widget has handled the event, so acceptance can be read at once. The point is in the
// viewport's coordinates.
bool dropTask(QWidget* viewport, const QString& taskUID, const QString& name, const QPoint& at,
              Qt::DropActions offered)
{
    // The events hold a bare pointer to this data, so it has to live until the drop has been
    // handled.
    const std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(taskUID, QString(), name));
    QDragEnterEvent enter(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        // The widget accepted the enter event, so it is told that the drag has left and can clear
        // what it set up for it.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Small ratios get a third decimal so that they keep two significant digits: 0.0456 prints as
// 0.046, while 0.456 prints as 0.46.
QString figureLine(const QString& name, double ratio, double target)
{
    return QStringLiteral("figure %1: ratio %2, target at most %3\n")
        .arg(name)
        .arg(ratio, 0, 'f', ratio < 0.1 ? 3 : 2)
        .arg(target);
}

// Leaves the count as it stands, so call resetStatementCount before the stretch to be measured.
// Returns false for a connection that is not SQLite.
bool installStatementCounter(QSqlDatabase db)
{
    sqlite3* connection = handleOf(db);
    return connection && sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, countStatement, nullptr) == SQLITE_OK;
}

qint64 statementCount()
{
    return s_statements;
}

void resetStatementCount()
{
    s_statements = 0;
}

} // namespace BenchSupport
