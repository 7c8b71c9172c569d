// Pieces every benchmark program shares: the fixture database, its stored dates
// and words, and the count of statements SQLite runs.
#pragma once

#include <QSqlDatabase>
#include <QString>

class QDateTime;
class QRandomGenerator;
class QTextStream;
class TaskListParams;

namespace BenchSupport {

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

// The pane benchmarks' fixture, in one transaction: one project for every 100 tasks,
// 30% completed, 5% deleted, review dates within 60 days either side of today, one
// task in ten without one. With contexts > 0, that many contexts and half the tasks
// linked to one of them. Failures are said on out.
bool insertReviewFixture(QSqlDatabase db, int taskCount, int contexts, QTextStream& out);

// Nanoseconds for the plain read of a list: its statement, every value read once.
qint64 plainListRead(QSqlDatabase db, const TaskListParams& params, int* rows);

// Counts every statement SQLite starts on db from now on; false where the
// connection is not SQLite's or its trace hook cannot be reached.
bool installStatementCounter(QSqlDatabase db);
qint64 statementCount();
void resetStatementCount();

} // namespace BenchSupport
