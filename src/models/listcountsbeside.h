#ifndef LISTCOUNTSBESIDE_H
#define LISTCOUNTSBESIDE_H

#include "models/tasklistparams.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class KyChangeBatch;
class RepeatSeriesWindows;

// Counts the open tasks of some lists (the date bar's segments, the dock badge's list) on
// a pool thread and a connection of its own, so that the window goes on however long the
// counts take; each number is handed on as soon as it is counted.
// Only the last counting asked for is reported: one asked for while another runs stops
// that one at its next list and starts once it has stopped, and what a stopped one
// counted is never reported. The repeating series of the windows are kept between
// countings and read again only for the tasks changed since (the change feed's batches,
// handed to the next counting as it starts), as long as nobody else has written to the
// database: after another program's commit they are read whole, and where that cannot
// be told (a server) or what is read may yet be rolled back (a transaction open), they
// are read afresh and not kept. Where another connection would not see what the given
// one sees (a transaction of its own open, a file in the rollback journal, a database in
// memory), or could not be opened, the lists are counted on the given connection, at once.
class ListCountsBeside : public QObject
{
    Q_OBJECT
public:
    // Counts one list on a connection, taking the repeating series from series.
    using Counter = std::function<int(const QSqlDatabase& db, const TaskListParams& list,
                                      RepeatSeriesWindows* series)>;

    explicit ListCountsBeside(QObject* parent = nullptr);
    ~ListCountsBeside() override;

    // Counts the lists on db's database; counted() follows unless count() is called again first.
    void count(const QSqlDatabase& db, const QList<TaskListParams>& lists);
    // A counting runs, or waits for the one it replaces to stop.
    bool isCounting() const { return m_running || m_waiting; }
    // The next counting reads every repeating series again (a new day, another choice of list).
    void readSeriesAgain();
    // How one list is counted; TaskListLoader::count unless set (a test holds a counting with it).
    void setCounter(Counter counter);

    struct Request;
    struct Job;

signals:
    // One list's number of the last count() (its place among the lists), as soon as it is counted.
    void listCounted(int list, int number);
    // The numbers of the lists of the last count(), in their order, once all are counted.
    void counted(const QList<int>& numbers);

private:
    void launch();
    void countHere(Job& job);
    void oneCounted(const std::shared_ptr<Job>& job, int list, int number);
    void ended(const std::shared_ptr<Job>& job);
    void noteChanges(const KyChangeBatch& batch);

    Counter m_counter;
    // Used by one counting at a time, which holds it while it runs.
    std::shared_ptr<RepeatSeriesWindows> m_series;
    // Changes committed since the last counting started; beyond a few, every window is read again.
    QList<KyChangeBatch> m_changes;
    bool m_readSeriesWhole = false;
    // KyDataVersion's mark of the database as the kept series were last brought up to date.
    QString m_othersMark;
    std::unique_ptr<Request> m_waiting;
    std::shared_ptr<Job> m_running;
    quint64 m_serial = 0;
};

#endif // LISTCOUNTSBESIDE_H
