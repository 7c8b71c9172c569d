#include "kyintegritycheck.h"

#include "kysideconnection.h"
#include "kysqlerrors.h"
#include "kysqlrunner.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <future>

namespace {
// SQLite's text for SQLITE_CORRUPT.
const char* const kMalformed = "database disk image is malformed";
// Enough to name the damage; a badly damaged file need not be listed in full.
const int kProblemsWanted = 3;

struct Outcome {
    bool ran = false;
    QString damage;
};

struct Checks {
    QMutex mutex;
    QHash<QString, std::shared_future<Outcome>> running;
    QHash<QString, QString> found;
    // Connections whose file a connection beside them met damaged: their next write
    // finds them query-only.
    QSet<QString> held;
};

Checks& checks()
{
    static Checks c;
    return c;
}

// Read without taking the mutex on every statement: most connections have no check
// and no hold.
std::atomic<int> s_running { 0 };
std::atomic<int> s_held { 0 };

// Plain statements, no KySqlRunner: the check may run in a thread of its own, and
// the runner's bookkeeping belongs to the thread of the program's connections.
Outcome check(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The quick form checks every page and the structure of every tree; it
    // leaves out only the matching of index entries to rows, which the full
    // check would add at several times the cost on a large file.
    bool ok = query.exec(QStringLiteral("pragma quick_check(%1)").arg(kProblemsWanted));
    QStringList problems;
    while (ok && query.next()) {
        const QString line = query.value(0).toString().trimmed();
        if (line.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            problems << line;
    }
    const QSqlError error = query.lastError();
    if (!ok || error.type() != QSqlError::NoError) {
        const QString text = KySqlErrors::userText(error);
        if (text.contains(QLatin1String("locked")))
            return Outcome { false, QString() };
        return Outcome { true, text };
    }
    if (problems.isEmpty())
        return Outcome { true, QString() };
    return Outcome { true, QStringLiteral("%1 (%2)").arg(QLatin1String(kMalformed), problems.first().simplified()) };
}

Outcome checkFile(const KySideConnection::Settings& settings, const std::function<void()>& whenDone)
{
    Outcome outcome;
    {
        KySideConnection side(settings, QStringLiteral("integrity-check"));
        if (side.isOpen())
            outcome = check(side.db());
    }
    if (whenDone)
        whenDone();
    return outcome;
}
} // namespace

QString KyIntegrityCheck::damage(const QSqlDatabase& db)
{
    return check(db).damage;
}

void KyIntegrityCheck::begin(const QSqlDatabase& db, std::function<void()> whenDone)
{
    const QString name = db.connectionName();
    forget(name);
    KySqlRunner(db).select(QStringLiteral("pragma query_only = 1"));
    const KySideConnection::Settings settings = KySideConnection::Settings::of(db);
    Checks& c = checks();
    QMutexLocker lock(&c.mutex);
    c.running.insert(name, std::async(std::launch::async, checkFile, settings, std::move(whenDone)).share());
    ++s_running;
}

bool KyIntegrityCheck::isPending(const QSqlDatabase& db)
{
    if (s_running.load() == 0)
        return false;
    Checks& c = checks();
    QMutexLocker lock(&c.mutex);
    return c.running.contains(db.connectionName());
}

QString KyIntegrityCheck::verdict(const QSqlDatabase& db)
{
    const QString name = db.connectionName();
    Checks& c = checks();
    std::shared_future<Outcome> pending;
    {
        QMutexLocker lock(&c.mutex);
        if (!c.running.contains(name))
            return c.found.value(name);
        pending = c.running.value(name);
    }
    Outcome outcome = pending.get();
    // A check that could not read the file on its own connection runs here.
    if (!outcome.ran)
        outcome = check(db);
    {
        QMutexLocker lock(&c.mutex);
        if (c.running.remove(name) > 0)
            --s_running;
        if (!outcome.damage.isEmpty())
            c.found.insert(name, outcome.damage);
    }
    if (outcome.damage.isEmpty())
        KySqlRunner(db).select(QStringLiteral("pragma query_only = 0"));
    return outcome.damage;
}

void KyIntegrityCheck::forget(const QString& connectionName)
{
    Checks& c = checks();
    std::shared_future<Outcome> pending;
    {
        QMutexLocker lock(&c.mutex);
        c.found.remove(connectionName);
        if (c.held.remove(connectionName))
            --s_held;
        pending = c.running.take(connectionName);
        if (pending.valid())
            --s_running;
    }
    // Outside the lock: the check's thread ends before its connection's file may go.
    if (pending.valid())
        pending.wait();
}

void KyIntegrityCheck::holdWritesAfter(const QSqlDatabase& db, const QString& errorText)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()
        || !errorText.contains(QLatin1String(kMalformed)))
        return;
    const QString model = KySideConnection::modelName(db);
    if (model == db.connectionName()) {
        KySqlRunner(db).select(QStringLiteral("pragma query_only = 1"));
        return;
    }
    // Met beside the model's connection, which may belong to another thread: it is held
    // at its next write, and refuses that one as if it had met the page itself.
    Checks& c = checks();
    QMutexLocker lock(&c.mutex);
    if (!c.held.contains(model)) {
        c.held.insert(model);
        ++s_held;
    }
}

QString KyIntegrityCheck::beforeWrite(const QSqlDatabase& db)
{
    if (isPending(db)) {
        const QString damage = verdict(db);
        if (!damage.isEmpty())
            return damage;
    }
    if (s_held.load() == 0)
        return QString();
    Checks& c = checks();
    {
        QMutexLocker lock(&c.mutex);
        if (!c.held.remove(db.connectionName()))
            return QString();
        --s_held;
    }
    KySqlRunner(db).select(QStringLiteral("pragma query_only = 1"));
    return QString();
}
