// Pieces every benchmark program shares: the fixture database as a user's data is,
// its planner statistics, the floors a list load is measured against, the count
// of statements SQLite runs, and a task dropped as a drag delivers it.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <Qt>
#include <QString>

class ActionModel;
class QDateTime;
class QPoint;
class QRandomGenerator;
class QWidget;
class QTextStream;
class TaskListParams;
class TaskListStatement;

namespace BenchSupport {

// Before the application object is made: the benchmark's own home for settings, data
// and caches, and the offscreen platform.
void useOwnHome(const QString& home);
// After it is made: the program's names, so its settings are found.
void nameApplication();

// Opens (and creates) the SQLite file at path as the MASTER connection the program
// uses; on failure says so on out and returns an invalid connection.
QSqlDatabase openFixtureDatabase(const QString& path, QTextStream& out);

// Lets go of db and removes the MASTER connection, so the next fixture can open one.
void closeFixtureDatabase(QSqlDatabase& db);

// A date and time as the database stores it.
QString stored(const QDateTime& dt);

// One of the twelve words fixture task names are made of, chosen by rng.
QString fixtureWord(QRandomGenerator& rng);

// Inserts projects "project-0" ... named "Project 0" ...
bool insertProjects(QSqlDatabase db, int count);
// Inserts contexts "context-0" ... named "Context 0" ...
bool insertContexts(QSqlDatabase db, int count);

// The fixture every benchmark that loads lists uses, as a user's file of years of
// tasks looks, in one transaction: one project for every 100 tasks ("project-0" holds
// a tenth of all tasks), a fifth of the tasks below another task up to three levels
// deep, 5% repeating, 30% completed, 5% deleted, review dates within 60 days either
// side of today and one task in ten without one, one task in 200 in the Inbox, and
// 50 contexts with half the tasks linked to one of them. Task uids are
// "task-0000000" ...; failures are said on out.
bool insertUserFixture(QSqlDatabase db, int taskCount, QTextStream& out);
constexpr int FixtureContexts = 50;

// Opens, at path, a user-like fixture of taskCount tasks that the benchmark may change:
// a copy of the one kept at kept, which is made there once (no copy is kept when kept
// is empty). A kept fixture is never changed itself, so each run starts from the same
// tasks. Failures are said on out; the connection is then invalid.
QSqlDatabase openFixtureCopy(const QString& kept, const QString& path, int taskCount, QTextStream& out);

// Every figure runs on the fixture without planner statistics (a file as the program
// makes it) and with them (after "analyze", as any SQLite tool or "pragma optimize"
// may leave a user's file). Gives db statistics or takes them away; the connection's
// planner follows at once.
bool setPlannerStatistics(QSqlDatabase db, bool present, QTextStream& out);
// { false, true }, in the order the figures are printed.
QList<bool> plannerStatisticsStates();
// "without statistics" / "with statistics", for tables and figure names.
QString plannerStatisticsLabel(bool present);

// The statement a task model on db runs to read the list's rows, without the decorations,
// the repeating rows or the parent chains (a list shown as a tree is read flat).
TaskListStatement listStatement(QSqlDatabase db, const TaskListParams& params);

// The floor of a list load through Qt: the statement read forward only, every value
// of every row read once. Nanoseconds; rows read into *rows.
// The statement prepared, bound and run forward only through Qt's driver.
QSqlQuery runStatement(QSqlDatabase db, const TaskListStatement& statement);
qint64 plainStatementRead(QSqlDatabase db, const TaskListStatement& statement, int* rows);
// plainStatementRead of the list's own statement.
qint64 plainListRead(QSqlDatabase db, const TaskListParams& params, int* rows);

// The same read through the SQLite C library on db's own connection: prepared,
// stepped to the end, every value read once in the type it is stored in.
// Nanoseconds; -1 where db is not an SQLite connection or the statement fails.
qint64 cStatementRead(QSqlDatabase db, const TaskListStatement& statement, int* rows);
qint64 cListRead(QSqlDatabase db, const TaskListParams& params, int* rows);

// A review window shows, beside its statement's rows, the open repeating tasks that occur
// in it: their ids, in index order (model holds the window as loaded).
QList<qint64> occurringIDs(QSqlDatabase db, const ActionModel& model, const TaskListParams& params);

// The floor of the rows a list shows, read through the C library, each value once: its
// statement's rows, and for a review window the occurring tasks it shows beside them read
// by id with a plain statement (the series that do not occur are not read, no repeat clause
// is tested). Nanoseconds; -1 where a read fails.
qint64 cShownRead(QSqlDatabase db, const TaskListParams& params, const QList<qint64>& occurring);

// Records the statements that write on db's connection (with their values written in, as
// SQLite ran them) from start() until stop(): what a change wrote, to be run again as its
// floor. One recorder at a time; it takes the place of the statement counter meanwhile.
class WriteRecorder
{
public:
    bool start(QSqlDatabase db);
    QList<QByteArray> stop();

private:
    QSqlDatabase m_db;
};

// A task's row as it is now; and, through the C library and untimed, that row put back as
// it was, so that writes recorded after it can run again as they first ran.
QSqlRecord taskRow(QSqlDatabase db, const QString& uid);
bool putTaskRowBack(QSqlDatabase db, const QString& uid, const QSqlRecord& row, QString* why);

// The statements run through the C library on db's own connection in one transaction and
// committed, as the program commits a change: nanoseconds, -1 when one fails (why says why).
qint64 cWritesCommitted(QSqlDatabase db, const QList<QByteArray>& statements, QString* why);

// The floor of the library with its counts: the undeleted projects and contexts, and
// the open tasks (protection level 0) per project and per context, each grouped by
// the database and read the cheapest way the indexes allow, whatever the planner's
// statistics say. Nanoseconds.
qint64 plainLibraryRead(QSqlDatabase db);

// The median of a set of timings (the upper one of an even count).
qint64 median(QList<qint64> values);

// A task dragged over a view's viewport and dropped on a point, as the platform delivers
// it: a drag the view refuses as it enters or moves is not dropped. Answers whether the
// drop was taken.
bool dropTask(QWidget* viewport, const QString& taskUID, const QString& name, const QPoint& at,
              Qt::DropActions offered);

// One figure line as every benchmark prints it.
QString figureLine(const QString& name, double ratio, double target);

// Counts every statement SQLite starts on db from now on; false where the
// connection is not SQLite's.
bool installStatementCounter(QSqlDatabase db);
qint64 statementCount();
void resetStatementCount();

} // namespace BenchSupport
