#include "benchsupport.h"

#include "storage/dbhandler.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlDriver>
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

} // namespace BenchSupport
