#include "models/stagedlistload.h"

#include "models/tasklistloader.h"
#include "models/taskling.h"
#include "models/taskrowdecorationtracker.h"
#include "models/tasktreewalk.h"
#include "storage/kydberrornotifier.h"
#include "storage/kysqlrunner.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlQuery>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <deque>

#include <malloc.h>

struct StagedListLoad::Shared
{
    QMutex mutex;
    QWaitCondition changed;
    std::deque<std::unique_ptr<Batch>> batches;
    bool read = false;
    bool openFailed = false;
    QString failure;
    StagedListLoad* receiver = nullptr;
    std::atomic<bool> dropped { false };

    // Called with the mutex held, so the receiver cannot go meanwhile.
    void notify()
    {
        if (receiver) {
            StagedListLoad* to = receiver;
            QMetaObject::invokeMethod(to, [to] { emit to->progressed(); }, Qt::QueuedConnection);
        }
        changed.wakeAll();
    }
};

namespace {

// What opening another connection to the same database takes, copied on the
// connection's own thread: a connection belongs to the thread that made it.
struct ConnectionSettings
{
    QString driver;
    QString database;
    QString host;
    QString user;
    QString password;
    QString options;
    int port = -1;
    QString name;
};

bool isSQLite(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

QSqlDatabase openConnection(const ConnectionSettings& settings, const QString& name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
    db.setDatabaseName(settings.database);
    db.setHostName(settings.host);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setPort(settings.port);
    db.setConnectOptions(settings.options);
    // A long list's sort goes through temporary files as on any connection: sorted
    // all in memory it takes twice the time.
    if (db.open() && isSQLite(db))
        QSqlQuery(db).exec(QStringLiteral("pragma query_only = 1"));
    return db;
}

void readList(const std::shared_ptr<StagedListLoad::Shared>& shared, const ConnectionSettings& settings,
              const TaskListParams& params)
{
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("%1-staged-list-%2").arg(settings.name).arg(++serial);
    // The decorations of a batch are read while the list's statement is still being
    // read, which a PostgreSQL connection cannot do beside it: they have their own.
    const QString decorationsName = name + QStringLiteral("-decorations");
    bool opened = false;
    QString failure;
    {
        QSqlDatabase db = openConnection(settings, name);
        QSqlDatabase decorationsDb = openConnection(settings, decorationsName);
        opened = db.isOpen() && decorationsDb.isOpen();
        if (opened && !shared->dropped) {
            // A list's first screenful and its rest are read by two statements: one
            // snapshot of the database joins them exactly, whatever is written meanwhile.
            const bool snapshot = db.transaction();
            if (snapshot && !isSQLite(db))
                QSqlQuery(db).exec(QStringLiteral("set transaction isolation level repeatable read"));
            TaskListLoader loader(db);
            // Each project's name is read with the first batch that shows it.
            QSet<QString> projectsRead;
            loader.stream(params, [&](QList<Taskling*>& rows) {
                auto batch = std::make_unique<StagedListLoad::Batch>();
                batch->rows.swap(rows);
                if (shared->dropped)
                    return false;
                QStringList tasks;
                QStringList projects;
                TaskTreeWalk::collectRowUIDs(batch->rows, &tasks, &projects);
                QStringList unread;
                for (const QString& project : std::as_const(projects)) {
                    if (!projectsRead.contains(project)) {
                        projectsRead.insert(project);
                        unread << project;
                    }
                }
                TaskRowDecorations decorations(decorationsDb);
                decorations.load(tasks, unread);
                batch->decorations.absorb(std::move(decorations));
                QMutexLocker lock(&shared->mutex);
                shared->batches.push_back(std::move(batch));
                shared->notify();
                return !shared->dropped;
            }, {}, true);
            failure = loader.failureText();
            if (snapshot)
                db.rollback();
        }
    }
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase::removeDatabase(decorationsName);
    QMutexLocker lock(&shared->mutex);
    shared->openFailed = !opened;
    shared->failure = failure;
    shared->read = true;
    shared->notify();
}

} // namespace

StagedListLoad::Batch::~Batch()
{
    qDeleteAll(rows);
}

bool StagedListLoad::canReadBeside(const QSqlDatabase& db)
{
    if (!db.isOpen() || KySqlRunner(db).inTransaction())
        return false;
    if (db.driverName() == QLatin1String("QPSQL"))
        return true;
    if (!isSQLite(db) || !QFileInfo(db.databaseName()).isFile())
        return false;
    // In the rollback journal a long read would hold up every write meanwhile.
    QSqlQuery mode(db);
    return mode.exec(QStringLiteral("pragma journal_mode")) && mode.next()
        && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

bool StagedListLoad::mayHoldLongLists(const QSqlDatabase& db)
{
    // The highest id, read from the key alone, bounds the number of tasks.
    return KySqlRunner(db).value(QStringLiteral("select max(id) from nuitems")).toLongLong() >= LongTaskTable;
}

StagedListLoad::StagedListLoad(const QSqlDatabase& db, const TaskListParams& params, QObject* parent)
    : QObject(parent),
      m_shared(std::make_shared<Shared>())
{
    // Made here, on the thread its signals belong to, before the reading may report to it.
    KyDBErrorNotifier::instance();
    m_shared->receiver = this;
    ConnectionSettings settings;
    settings.driver = db.driverName();
    settings.database = db.databaseName();
    settings.host = db.hostName();
    settings.user = db.userName();
    settings.password = db.password();
    settings.options = db.connectOptions();
    settings.port = db.port();
    settings.name = db.connectionName();
    std::shared_ptr<Shared> shared = m_shared;
    QThreadPool::globalInstance()->start([shared, settings, params] { readList(shared, settings, params); });
}

StagedListLoad::~StagedListLoad()
{
    m_shared->dropped = true;
    QMutexLocker lock(&m_shared->mutex);
    m_shared->receiver = nullptr;
}

namespace {
// Free heap, in bytes, that a list that goes leaves with the allocator in any case.
constexpr size_t kKeptFreeAtLeast = 1024 * 1024;
} // namespace

void StagedListLoad::freeRows(QList<KyTreeNode*> rows, std::unique_ptr<TaskRowDecorationTracker> decorations)
{
    if (rows.size() < LongTaskTable) {
        decorations.reset();
        qDeleteAll(rows);
        // A short list keeps what is free up to a twentieth of what is in use.
        const struct mallinfo2 heap = mallinfo2();
        if (heap.fordblks > std::max(kKeptFreeAtLeast, heap.uordblks / 20))
            malloc_trim(0);
        return;
    }
    std::shared_ptr<TaskRowDecorationTracker> held(std::move(decorations));
    QThreadPool::globalInstance()->start([rows, held]() mutable {
        held.reset();
        qDeleteAll(rows);
        malloc_trim(0);
    });
}

std::unique_ptr<StagedListLoad::Batch> StagedListLoad::takeBatch(qsizetype joinUpTo)
{
    std::deque<std::unique_ptr<Batch>> taken;
    {
        QMutexLocker lock(&m_shared->mutex);
        qsizetype rows = 0;
        while (!m_shared->batches.empty() && (taken.empty() || rows < joinUpTo)) {
            rows += m_shared->batches.front()->rows.size();
            taken.push_back(std::move(m_shared->batches.front()));
            m_shared->batches.pop_front();
        }
    }
    if (taken.empty())
        return nullptr;
    std::unique_ptr<Batch> batch = std::move(taken.front());
    for (size_t i = 1; i < taken.size(); ++i) {
        batch->rows.append(taken[i]->rows);
        taken[i]->rows.clear();
        batch->decorations.absorb(std::move(taken[i]->decorations));
    }
    return batch;
}

void StagedListLoad::waitUntilRead()
{
    QMutexLocker lock(&m_shared->mutex);
    while (!m_shared->read)
        m_shared->changed.wait(&m_shared->mutex);
}

bool StagedListLoad::isRead() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->read;
}

QString StagedListLoad::failureText() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->failure;
}

bool StagedListLoad::couldNotOpen() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->read && m_shared->openFailed;
}
