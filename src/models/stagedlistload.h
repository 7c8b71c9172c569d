#ifndef STAGEDLISTLOAD_H
#define STAGEDLISTLOAD_H

#include "models/tasklistparams.h"
#include "models/taskrowdecorations.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class KyTreeNode;
class Taskling;
class TaskRowDecorationTracker;

// Reads a task list on a thread and a database connection of its own, so that a
// long list never holds the window: the rows come in batches, the first one a
// screenful, each with its decorations, which further threads, each on a connection
// of its own, read for the rows read so far while the reading goes on.
// progressed() tells the object's thread that a batch waits or the reading ended, at most
// once per pass of its event loop, however many batches waited together.
// A load that is stopped or dropped ends within moments wherever its threads are (in a
// statement, in rows a search leaves out); its threads end by themselves.
class StagedListLoad : public QObject
{
    Q_OBJECT
public:
    struct Batch
    {
        QList<Taskling*> rows; // top-level rows with their sub-task rows, owned until taken
        TaskRowDecorations decorations { QSqlDatabase() };
        ~Batch();
    };

    // What the reading thread and this object share.
    struct Shared;

    // Whether any list of db may be long enough to be worth reading in stages: below
    // this many tasks every list is read in a few milliseconds, and at once.
    static constexpr int LongTaskTable = 10000;
    static bool mayHoldLongLists(const QSqlDatabase& db);

    StagedListLoad(const QSqlDatabase& db, const TaskListParams& params, QObject* parent = nullptr);
    ~StagedListLoad() override;

    // Frees a list's rows and decorations, a long list's on a thread of their own (the
    // window need not wait for a list it leaves), and tells KyHeapPolicy they went. The
    // decorations let go of the list's connection here: nothing holds it once the list
    // is gone.
    static void freeRows(QList<KyTreeNode*> rows, std::unique_ptr<TaskRowDecorationTracker> decorations);

    // The next batch in the list's order, the ones waiting behind it joined to it up to
    // joinUpTo rows in all; null when none waits. With null, *ended tells whether the
    // reading had ended by then, so that no batch can come after: asked apart, the last
    // batch could arrive in between and be left behind.
    std::unique_ptr<Batch> takeBatch(qsizetype joinUpTo = 0, bool* ended = nullptr);
    static constexpr qsizetype JoinedRows = 8192;
    // Waits until the reading has ended; the batches stay to be taken.
    void waitUntilRead();
    // The list is no longer wanted: the reading stops where it is, at once, not when
    // this object goes (a list let go may go only later). Batches waiting by then stay;
    // none comes after.
    void stop();
    // Why a statement failed (the database's words); empty when none did.
    QString failureText() const;
    // Why the decorations of rows read could not all be read; the rows are all there.
    QString decorationFailureText() const;
    // The other connection could not be opened, so nothing was read.
    bool couldNotOpen() const;

    // Emits progressed() in a later pass of the event loop, after the repaints and input
    // that wait by then (a timer's turn comes after the posted events). Whoever takes one
    // batch per progressed() asks for the next this way.
    void progressLater();

signals:
    void progressed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::shared_ptr<Shared> m_shared;
    QBasicTimer m_later;
    // Top-level rows handed out so far: whether the list read was a long one.
    qsizetype m_rowsTaken = 0;
    // Until stopped: the pages lists let go wait for this one.
    bool m_underWay = true;
};

#endif // STAGEDLISTLOAD_H
