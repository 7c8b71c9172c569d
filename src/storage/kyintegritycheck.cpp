#include "kyintegritycheck.h"

#include "kydriverhandle.h"
#include "kysideconnection.h"
#include "kysqlerrors.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <future>

namespace {
// SQLite's text for SQLITE_CORRUPT.
const char* const kMalformed = "database disk image is malformed";
// SQLite's text for SQLITE_IOERR: the disk failed a read, whatever the file holds.
const char* const kDiskFailure = "disk I/O error";
// A page the check could not read names SQLite's result code.
const QRegularExpression kPageError(QStringLiteral("error code=(\\d+)"));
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
    // Connections whose file was met damaged, on them or beside them, with the words
    // that refuse their writes.
    QHash<QString, QString> held;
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

// A connection held query-only takes no write of any path, the statement path's
// or another. A plain statement: the statement path asks this unit before each
// write, so its own switch of the connection goes past it.
void setQueryOnly(const QSqlDatabase& db, bool on)
{
    QSqlQuery query(db);
    query.exec(on ? QStringLiteral("pragma query_only = 1") : QStringLiteral("pragma query_only = 0"));
}

// A connection held takes no write: its close folds nothing of the log into the file
// either (SQLite does so when the last connection closes), so that both stay as they are.
// An empty log goes as usual.
void holdFile(const QSqlDatabase& db)
{
    setQueryOnly(db, true);
    sqlite3* handle = KyDriverHandle::sqlite(db);
    const char* log = handle ? sqlite3_filename_wal(sqlite3_db_filename(handle, "main")) : nullptr;
    struct stat info;
    if (log && *log && ::stat(log, &info) == 0 && info.st_size > 0)
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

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
    // A page the disk would not give is no sign of damage in the file.
    for (const QString& problem : std::as_const(problems)) {
        const QRegularExpressionMatch code = kPageError.match(problem);
        if (code.hasMatch() && (code.captured(1).toInt() & 0xff) == SQLITE_IOERR)
            return Outcome { true, QLatin1String(kDiskFailure) };
    }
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

bool KyIntegrityCheck::isDiskFailure(const QString& damage)
{
    return damage.startsWith(QLatin1String(kDiskFailure));
}

QString KyIntegrityCheck::refusalText(const QString& where, const QString& damage)
{
    if (isDiskFailure(damage)) {
        return tr("%1 could not be read: the disk reported an error (%2), though the file itself may be "
                  "whole. Merivon leaves it as it is and writes nothing into it. Check the disk or the "
                  "network share the file lies on, then open it again.")
            .arg(where, damage);
    }
    return tr("%1 is damaged: %2. Merivon leaves it as it is and writes nothing into it. Put a backup of "
              "the file in its place, or repair a copy of it with the sqlite3 program's .recover command "
              "and open that copy.")
        .arg(where, damage);
}

QString KyIntegrityCheck::failureText(const QSqlDatabase& db, const QSqlError& error)
{
    if (db.driverName() == QLatin1String("QSQLITE") && KySqlErrors::isDamage(error)) {
        const QString cutShort = KySideConnection::cutShortText(db);
        return cutShort.isEmpty() ? damagedText(db) : cutShort;
    }
    if (KySqlErrors::isDiskFull(error))
        return KySqlErrors::diskFullText(db);
    return KySqlErrors::userText(error);
}

QString KyIntegrityCheck::damagedText(const QSqlDatabase& db)
{
    return tr("The database file \"%1\" is damaged (%2). Merivon writes nothing more into it. Quit "
              "Merivon, then put a backup of the file in its place, or repair a copy of it with the "
              "sqlite3 program's .recover command and open that copy.")
        .arg(db.databaseName(), QLatin1String(kMalformed));
}

void KyIntegrityCheck::begin(const QSqlDatabase& db, std::function<void()> whenDone)
{
    const QString name = db.connectionName();
    forget(name);
    setQueryOnly(db, true);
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
        if (!outcome.damage.isEmpty()) {
            c.found.insert(name, outcome.damage);
            // Its writes are refused from here on with these words.
            if (!c.held.contains(name)) {
                c.held.insert(name, refusalText(tr("The database file \"%1\"").arg(db.databaseName()),
                                                outcome.damage));
                ++s_held;
            }
        }
    }
    if (outcome.damage.isEmpty())
        setQueryOnly(db, false);
    return outcome.damage;
}

void KyIntegrityCheck::forget(const QString& connectionName)
{
    Checks& c = checks();
    std::shared_future<Outcome> pending;
    bool held = false;
    {
        QMutexLocker lock(&c.mutex);
        c.found.remove(connectionName);
        held = c.held.remove(connectionName) > 0;
        if (held)
            --s_held;
        pending = c.running.take(connectionName);
        if (pending.valid())
            --s_running;
    }
    // Held beside it, the connection took no write since: it is let go as held.
    if (held) {
        const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (KyDriverHandle::ownSQLiteDriver(db))
            holdFile(db);
    }
    // Outside the lock: the check's thread ends before its connection's file may go.
    if (pending.valid())
        pending.wait();
}

void KyIntegrityCheck::holdWritesAfter(const QSqlDatabase& db, const QString& errorText)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen())
        return;
    QString refusal = KySideConnection::cutShortText(db);
    if (refusal.isEmpty() && errorText.contains(QLatin1String(kMalformed)))
        refusal = damagedText(db);
    if (refusal.isEmpty())
        return;
    // Met beside the model's connection, which may belong to another thread: it is held
    // at its next write, and refuses that one as if it had met the page itself.
    const QString model = KySideConnection::modelName(db);
    if (model == db.connectionName())
        holdFile(db);
    Checks& c = checks();
    QMutexLocker lock(&c.mutex);
    if (!c.held.contains(model)) {
        c.held.insert(model, refusal);
        ++s_held;
    }
}

QString KyIntegrityCheck::beforeWrite(const QSqlDatabase& db)
{
    // Damage the verdict finds holds the connection.
    if (isPending(db))
        verdict(db);
    if (s_held.load() == 0)
        return QString();
    Checks& c = checks();
    QString refusal;
    {
        QMutexLocker lock(&c.mutex);
        refusal = c.held.value(db.connectionName());
    }
    // Query-only as well: no write of any path goes into the file.
    if (!refusal.isEmpty())
        holdFile(db);
    return refusal;
}
