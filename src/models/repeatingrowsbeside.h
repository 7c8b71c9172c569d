#ifndef REPEATINGROWSBESIDE_H
#define REPEATINGROWSBESIDE_H

#include "models/tasklistparams.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class Taskling;

// The repeating tasks that occur in a review window, read on a connection of its own while
// the list's own rows are read: the series are tested against the window on a pool thread,
// and in the default order on SQLite the occurring tasks are then read whole there and on the
// caller's connection once it is free, a chunk of ids at a time, each chunk sorted and all
// merged into the list's order. Which of them the list holds itself is known only once its
// rows are read: the caller leaves those out. In other orders and on PostgreSQL the occurring
// series come back alone, for the caller to read sorted by the database.
class RepeatingRowsBeside
{
public:
    // Whether reading beside pays for the lists of db: a large task table (the side
    // connections cost about a millisecond each to open, a short list's repeating rows
    // little more), and another connection sees what db sees.
    static bool pays(const QSqlDatabase& db);
    // The least highest task id for which it pays.
    static qint64 leastTopId();
    // Sets that bound, for the tests of both paths on small tables.
    static void setLeastTopId(qint64 id);

    // Starts the reading on a thread of its own.
    RepeatingRowsBeside(const QSqlDatabase& db, const TaskListParams& params);
    // Stops the reading at its next chunk and waits for its threads.
    ~RepeatingRowsBeside();
    RepeatingRowsBeside(const RepeatingRowsBeside&) = delete;
    RepeatingRowsBeside& operator=(const RepeatingRowsBeside&) = delete;

    struct Result
    {
        // The side connection of the series test could not be opened: nothing was read.
        bool couldNotOpen = false;
        // The series statement failed: nothing else is there.
        bool seriesFailed = false;
        // Read whole and in the list's order: rows holds them.
        bool ordered = false;
        std::vector<std::unique_ptr<Taskling>> rows;
        // Otherwise the first occurring series of each uid, as id and uid, in the series'
        // order (every one, also where rows holds them).
        QList<std::pair<qint64, QString>> series;
        // Why a statement on a side connection failed, and on db in readHere() (which
        // KySqlRunner announced already); empty when none did.
        QString failureBeside;
        QString failureHere;
    };

    // Reads chunks on db too (the caller's connection, on the caller's thread, once it is
    // free) until none is left; then waits for the reading beside to end and hands the
    // result on. Called once.
    Result readHere(const QSqlDatabase& db);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

#endif // REPEATINGROWSBESIDE_H
