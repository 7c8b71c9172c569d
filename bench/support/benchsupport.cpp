#include "benchsupport.h"

#include "models/actionmodel.h"
#include "models/tasklistparams.h"
#include "storage/dbhandler.h"
#include "storage/kyclock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <dlfcn.h>
#include <sqlite3.h>

namespace BenchSupport {

namespace {

qint64 s_statements = 0;

int countStatement(unsigned, void*, void*, void*)
{
    ++s_statements;
    return 0;
}

const char* const kWords[] = {"budget", "review", "call", "plan", "draft", "order", "invoice",
                              "meeting", "report", "design", "Müller", "follow-up"};

} // namespace

QSqlDatabase openFixtureDatabase(const QString& path, QTextStream& out)
{
    {
        DBHandler handler;
        if (!handler.openSQLiteDatabase(QStringLiteral("MASTER"), path)) {
            out << "cannot open " << path << ": " << handler.lastErrorText() << Qt::endl;
            return QSqlDatabase();
        }
    }
    return QSqlDatabase::database(QStringLiteral("MASTER"));
}

void closeFixtureDatabase(QSqlDatabase& db)
{
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("MASTER"));
}

QString stored(const QDateTime& dt)
{
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

QString fixtureWord(QRandomGenerator& rng)
{
    return QString::fromUtf8(kWords[rng.bounded(12)]);
}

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

// Through SQLite's own trace hook on the driver's handle, looked up at run time
// in the library Qt's SQLite driver has already loaded.
bool installStatementCounter(QSqlDatabase db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.data());
    using TraceFn = int (*)(sqlite3*, unsigned, int (*)(unsigned, void*, void*, void*), void*);
    void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library || !connection)
        return false;
    auto trace = reinterpret_cast<TraceFn>(dlsym(library, "sqlite3_trace_v2"));
    return trace && trace(connection, SQLITE_TRACE_STMT, countStatement, nullptr) == SQLITE_OK;
}

qint64 statementCount()
{
    return s_statements;
}

void resetStatementCount()
{
    s_statements = 0;
}

bool insertReviewFixture(QSqlDatabase db, int taskCount, int contexts, QTextStream& out)
{
    QRandomGenerator rng(4711);
    const QDateTime now = KyClock::currentDateTime();
    const int projects = qMax(1, taskCount / 100);
    if (!db.transaction() || !insertProjects(db, projects) || !insertContexts(db, contexts))
        return false;
    QSqlQuery task(db);
    task.prepare(QStringLiteral(
        "insert into nuitems (uid, nuprojects_uid, name, priority, flagged, completed_dt, deleted_flag, "
        "review_dt, task_type, protectionlevel, created_dt, comment) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery link(db);
    link.prepare(QStringLiteral("insert into nuitemcontext (uid, itemuid, contextuid, type) values (?, ?, ?, ?)"));
    const QVariant nullText(QMetaType::fromType<QString>());
    for (int i = 0; i < taskCount; ++i) {
        const QString uid = QStringLiteral("task-%1").arg(i, 7, 10, QLatin1Char('0'));
        const QDateTime review = now.addSecs(qint64(rng.bounded(120 * 24)) * 3600 - 60LL * 24 * 3600);
        task.addBindValue(uid);
        task.addBindValue(QStringLiteral("project-%1").arg(rng.bounded(projects)));
        task.addBindValue(QStringLiteral("Task %1 %2 %3").arg(i).arg(fixtureWord(rng)).arg(fixtureWord(rng)));
        task.addBindValue(int(rng.bounded(4)));
        task.addBindValue(rng.bounded(10) == 0 ? 1 : 0);
        task.addBindValue(rng.bounded(100) < 30 ? QVariant(stored(review.addDays(-1))) : nullText);
        task.addBindValue(rng.bounded(100) < 5 ? 1 : 0);
        task.addBindValue(rng.bounded(10) == 0 ? nullText : QVariant(stored(review)));
        task.addBindValue(int(rng.bounded(3)));
        task.addBindValue(0);
        task.addBindValue(stored(now.addSecs(-qint64(i))));
        task.addBindValue(QStringLiteral("A note for task %1").arg(i));
        if (!task.exec()) {
            out << "insert failed: " << task.lastError().text() << Qt::endl;
            return false;
        }
        // Without contexts no link is drawn, so the tasks stay those of a fixture without links.
        if (contexts > 0 && rng.bounded(2) == 0) {
            link.addBindValue(QStringLiteral("link-%1").arg(i));
            link.addBindValue(uid);
            link.addBindValue(QStringLiteral("context-%1").arg(rng.bounded(contexts)));
            link.addBindValue(nullText);
            if (!link.exec())
                return false;
        }
    }
    return db.commit();
}

qint64 plainListRead(QSqlDatabase db, const TaskListParams& params, int* rows)
{
    ActionModel composer(db, QString(), 0, QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 0, 0);
    const ActionModel::TaskListStatement st = composer.composeModelSQL(
        false, QString(), params.listUID, params.kind, 0, params.searchText, params.windowStart, params.windowEnd,
        params.aidFilter, params.completedFilter, params.structure, params.projectScope, params.contextScope,
        params.protectionLevel);
    QElapsedTimer t;
    t.start();
    *rows = 0;
    qint64 sink = 0;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(st.sql);
    for (const QVariant& v : st.values)
        q.addBindValue(v);
    q.exec();
    while (q.next()) {
        ++*rows;
        for (int c = 0; c < ActionModel::TaskColumnCount; ++c)
            sink += q.value(c).toString().size();
    }
    Q_UNUSED(sink);
    return t.nsecsElapsed();
}

} // namespace BenchSupport
