#include "kysqlrunner.h"

#include "kycallertellsfailures.h"
#include "kychangecollector.h"
#include "kychangefeed.h"
#include "kyclock.h"
#include "kyconnectionnames.h"
#include "kydberrornotifier.h"
#include "kydebug.h"
#include "kyfilelength.h"
#include "kyintegritycheck.h"
#include "kylockwait.h"
#include "kylostconnections.h"
#include "kyrecordids.h"
#include "kyschema.h"
#include "kysideconnection.h"
#include "kysqlerrors.h"
#include "kystatementcache.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <optional>

namespace {

std::atomic<quint64> s_statementCount{0};

// One open transaction per connection; nested scopes join it. A connection
// belongs to the thread that opened it, and so does this table.
struct TransactionState
{
    int depth = 0;
    QString failure; // the first statement error inside it
    bool failureTold = false; // ... and its caller tells the user
    bool doomed = false; // a joined batch ended without commit
    // PostgreSQL's id of the transaction, once it writes (0: not asked, -1: not read).
    qint64 transactionId = 0;
    // What the change feed publishes at commit.
    KyChangeCollector changes;
};

QHash<QString, TransactionState>& transactions()
{
    thread_local QHash<QString, TransactionState> states;
    return states;
}

} // namespace

void KySqlRunner::forgetConnection(const QString& connectionName)
{
    KyIntegrityCheck::forget(connectionName);
    KyFileLength::forget(connectionName);
    transactions().remove(connectionName);
    KyLostConnections::forget(connectionName);
    KyLostCommits::forget(connectionName);
}

KySqlRunner::KySqlRunner()
    : m_db(QSqlDatabase::database(KyConnectionNames::master(), false))
{
}

KySqlRunner::KySqlRunner(const QSqlDatabase& db)
    : m_db(db)
{
}

bool KySqlRunner::isPostgres() const
{
    return m_db.driverName() == QLatin1String("QPSQL");
}

quint64 KySqlRunner::statementCount()
{
    return s_statementCount.load() + KyChangeCollector::readCount();
}

void KySqlRunner::fail(const QString& text, bool write)
{
    m_lastErrorText = text;
    kyDebug() << "KySqlRunner:" << text;
    KyIntegrityCheck::holdWritesAfter(m_db, text);
    const bool told = KyCallerTellsFailures::isActive(m_db.connectionName());
    auto it = transactions().find(m_db.connectionName());
    if (it != transactions().end() && it->depth > 0) {
        // Reported once, when the transaction rolls back.
        if (it->failure.isEmpty()) {
            it->failure = text;
            it->failureTold = told;
        }
        return;
    }
    if (told)
        return;
    if (write)
        KyDBErrorNotifier::instance()->reportWriteFailure(text);
    else if (KyDBErrorNotifier::instance()->reportsReadsOn(m_db.connectionName()))
        KyDBErrorNotifier::instance()->reportReadFailure(text);
}

bool KySqlRunner::writeAllowed()
{
    QString refusal = KyIntegrityCheck::beforeWrite(m_db);
    // A change starts and commits (a statement outside a transaction does both) only in
    // the file the connection opened while that is still the one at its path, whole: in
    // a file renamed away, beside one renamed over it, or in one cut short under it (its
    // log would be folded into what is left), it would be lost.
    if (refusal.isEmpty() && !inTransaction() && !isPostgres()) {
        refusal = KySideConnection::movedText(m_db);
        if (refusal.isEmpty())
            refusal = KySideConnection::cutShortText(m_db);
    }
    if (refusal.isEmpty())
        return true;
    KySideConnection::emptyLogOfMovedFile(m_db);
    fail(refusal, true);
    return false;
}

bool KySqlRunner::readyFor(const QVariantList& values, bool write)
{
    QString failure;
    // A commit is still part of its transaction: a session lost before it took the
    // transaction with it, and a new session would find nothing to commit.
    if (!KyLostConnections::reopenIfLost(m_db, inTransaction() || m_committing, &failure)) {
        fail(failure, write);
        return false;
    }
    if (!m_db.isValid() || !m_db.isOpen()) {
        fail(QObject::tr("The database is not open."), write);
        return false;
    }
    // Every connection looks at its file before its first read, as before each write.
    if (!isPostgres()) {
        const QString cut = KySideConnection::firstReadText(m_db);
        if (!cut.isEmpty()) {
            fail(cut, write);
            return false;
        }
    }
    if (!inTransaction() && !m_committing && !settleLostCommit(write))
        return false;
    if (write && !writeAllowed())
        return false;
    const bool postgres = isPostgres();
    for (const QVariant& value : values) {
        if (value.typeId() == QMetaType::QString
            && !KyStorableText::isStorable(value.toString(), postgres)) {
            fail(QObject::tr("The text contains characters that cannot be stored "
                             "(an unpaired surrogate, a noncharacter such as U+FFFE, "
                             "U+FEFF at its start, or on PostgreSQL a NUL character)."),
                 write);
            return false;
        }
    }
    return true;
}

bool KySqlRunner::execute(QSqlQuery& query, const QString& sql, const QVariantList& values,
                          bool write, bool prepared)
{
    if (write && isPostgres())
        noteTransactionId();
    m_lostInStatement = false;
    m_lastErrorText.clear();
    m_lastRowsAffected = -1;
    if (!readyFor(values, write))
        return false;
    kyDebug() << "SQL:" << sql;
    // Outside a transaction a write waits out another program's lock for a
    // while; inside one the lock is already ours. On SQLite the window is kept
    // alive meanwhile; a commit's wait (its transaction is still open in SQLite)
    // holds the thread.
    std::optional<KyLockWait> lockWait;
    if (write && !inTransaction())
        lockWait.emplace(m_db, sql != QLatin1String("commit"));
    // A statement on a connection the server dropped ran nowhere: a read, a
    // rollback or the start of a transaction may go once more on a new
    // connection. A write outside a transaction, or a commit, is not repeated.
    bool mayRepeatAfterLoss = isPostgres() && !inTransaction()
        && (!write || sql.startsWith(QLatin1String("begin")));
    for (;;) {
        ++s_statementCount;
        bool ok;
        if (values.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = prepared || query.prepare(sql);
            if (ok) {
                for (const QVariant& value : values)
                    query.addBindValue(value);
                ok = query.exec();
            }
        }
        if (!ok && prepared) {
            // A kept statement that fails is made anew, so that a failure is the
            // one a fresh statement meets.
            prepared = false;
            --s_statementCount;
            const bool forwardOnly = query.isForwardOnly();
            query = QSqlQuery(m_db);
            query.setForwardOnly(forwardOnly);
            continue;
        }
        if (ok) {
            m_lastRowsAffected = query.isSelect() ? -1 : query.numRowsAffected();
            return true;
        }
        const QSqlError error = query.lastError();
        if (lockWait && KySqlErrors::isLock(error)) {
            if (lockWait->waitOnce())
                continue;
            // The wait ends before the refusal is shown; PostgreSQL's error says enough.
            const QString refusal = lockWait->refusalText();
            lockWait.reset();
            if (!refusal.isEmpty()) {
                fail(refusal, write);
                return false;
            }
        }
        if (isPostgres() && KySqlErrors::isConnectionLoss(error)) {
            KyLostConnections::markLost(m_db);
            m_lostInStatement = true;
            if (mayRepeatAfterLoss) {
                mayRepeatAfterLoss = false;
                QString failure;
                if (!KyLostConnections::reopen(m_db, &failure)) {
                    fail(failure, write);
                    return false;
                }
                const bool forwardOnly = query.isForwardOnly();
                query = QSqlQuery(m_db);
                query.setForwardOnly(forwardOnly);
                continue;
            }
            kyDebug() << "KySqlRunner: session ended:" << KySqlErrors::userText(error);
            fail(KySqlErrors::lostText(), write);
            return false;
        }
        fail(KyIntegrityCheck::failureText(m_db, error), write);
        return false;
    }
}

KySqlRows KySqlRunner::select(const QString& sql, const QVariantList& values) const
{
    KySqlRows rows;
    // Reads with values are the ones run again and again with other values.
    KyStatementCache* cache = values.isEmpty() ? nullptr : KyStatementCache::of(m_db);
    rows.m_query = cache ? cache->take(sql) : nullptr;
    const bool prepared = bool(rows.m_query);
    if (!prepared) {
        rows.m_query = std::make_unique<QSqlQuery>(m_db);
        rows.m_query->setForwardOnly(true);
    }
    auto* self = const_cast<KySqlRunner*>(this);
    rows.m_ok = self->execute(*rows.m_query, sql, values, false, prepared);
    if (rows.m_ok) {
        rows.adoptStatement();
        // Only a statement of SQLite's own goes back.
        if (cache && rows.m_statement) {
            rows.m_cache = cache;
            rows.m_sql = sql;
        }
    }
    rows.m_errorText = m_lastErrorText;
    rows.m_connectionName = m_db.connectionName();
    return rows;
}

QVariant KySqlRunner::value(const QString& sql, const QVariantList& values, bool* ok) const
{
    KySqlRows rows = select(sql, values);
    if (ok)
        *ok = rows.ok();
    if (!rows.next())
        return QVariant();
    return rows.value(0);
}

QVariantList KySqlRunner::column(const QString& sql, const QVariantList& values, bool* ok) const
{
    QVariantList result;
    KySqlRows rows = select(sql, values);
    if (ok)
        *ok = rows.ok();
    while (rows.next())
        result.append(rows.value(0));
    return result;
}

bool KySqlRunner::exists(const QString& sql, const QVariantList& values) const
{
    KySqlRows rows = select(sql, values);
    return rows.next();
}

bool KySqlRunner::run(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(m_db);
    return execute(query, sql, values, true);
}

bool KySqlRunner::write(const QString& sql, const QVariantList& values, const QString& changeType,
                        const QString& tableName, const QString& uid, const KySeenRow& seen)
{
    return runWrite(sql, values, NoChange::Fails, changeType, tableName, uid, nullptr, seen);
}

bool KySqlRunner::writeIfAny(const QString& sql, const QVariantList& values,
                             const QString& changeType, const QString& tableName,
                             const QString& uid, bool* changed, const KySeenRow& seen)
{
    return runWrite(sql, values, NoChange::Succeeds, changeType, tableName, uid, changed, seen);
}

bool KySqlRunner::writeIfNeeded(const QString& sql, const QVariantList& values,
                                const QString& changeType, const QString& tableName,
                                const QString& uid, bool* changed, const KySeenRow& seen)
{
    return runWrite(sql, values, NoChange::SucceedsIfRowExists, changeType, tableName, uid,
                    changed, seen);
}

bool KySqlRunner::requireSeen(const KySeenRow& seen)
{
    if (!seen.isChecked())
        return true;
    if (!KySchema::isTable(seen.table())
        || !KySchema::isColumn(seen.table(), QStringLiteral("uid"))) {
        fail(QObject::tr("The change could not be recorded for syncing."), true);
        return false;
    }
    // No row is aimed at: nothing to tell the user.
    if (seen.uid().isEmpty())
        return false;
    bool ok = false;
    const QString refusal = seen.refusal(
        [this](const QString& sql, const QVariantList& values) { return select(sql, values); },
        isPostgres() && inTransaction(), &ok);
    if (!ok)
        return false;
    if (!refusal.isEmpty()) {
        fail(refusal, true);
        return false;
    }
    return true;
}

bool KySqlRunner::applyReceived(const QString& sql, const QVariantList& values,
                                const QString& changeType, const QString& tableName,
                                const QString& uid, const QString& sender, bool* changed)
{
    return runWrite(sql, values, NoChange::Succeeds, changeType, tableName, uid, changed,
                    KySeenRow(), uid.isEmpty() ? LogRow::Skip : LogRow::Write, sender);
}

bool KySqlRunner::writeUnlogged(const QString& sql, const QVariantList& values,
                                const QString& changeType, const QString& tableName,
                                const QString& uid)
{
    return runWrite(sql, values, NoChange::Succeeds, changeType, tableName, uid, nullptr,
                    KySeenRow(), LogRow::Skip);
}

bool KySqlRunner::runWrite(const QString& sql, const QVariantList& values, NoChange noChange,
                           const QString& changeType, const QString& tableName,
                           const QString& uid, bool* changed, const KySeenRow& seen,
                           LogRow logRow, const QString& sender)
{
    if (changed)
        *changed = false;
    // A row that need only be there, and that the statement itself must change,
    // is checked by the statement: no row changed is the same refusal.
    const bool selfChecked = seen.state() == KySeenRow::Present && noChange != NoChange::Succeeds
        && seen.table() == tableName && seen.uid() == uid;
    return transaction([&] {
        if (!selfChecked && !requireSeen(seen))
            return false;
        if (KyChangeCollector* changes = collector())
            changes->aboutToWrite(m_db, changeType, tableName, uid);
        QSqlQuery query(m_db);
        if (!execute(query, sql, values, true))
            return false;
        // -1: the driver cannot tell, so count it as a change.
        if (m_lastRowsAffected == 0) {
            switch (noChange) {
            case NoChange::Fails:
                fail(KySeenRow::goneText(), true);
                return false;
            case NoChange::Succeeds:
                return true;
            case NoChange::SucceedsIfRowExists:
                // Inside the same transaction: another program's delete is
                // either seen here or waits for this transaction.
                return requireSeen(KySeenRow(tableName, uid, KySeenRow::Present));
            }
        }
        if (changed)
            *changed = true;
        if (logRow == LogRow::Skip) {
            KyChangeCollector* changes = collector();
            if (changes && KySchema::isTable(tableName))
                changes->written(m_db, changeType, tableName, uid);
            return true;
        }
        return writeLogRow(changeType, tableName, uid, sender);
    });
}

bool KySqlRunner::logChange(const QString& changeType, const QString& tableName,
                            const QString& uid)
{
    // The log row opens a transaction of its own when the caller has none, so
    // that the change is published after its commit like any other.
    return transaction([&] { return writeLogRow(changeType, tableName, uid); });
}

bool KySqlRunner::writeLogRow(const QString& changeType, const QString& tableName,
                              const QString& uid, const QString& sender)
{
    // The sync engines read these names back to address rows: only the schema's own.
    if (uid.isEmpty() || !KySchema::isChangeType(changeType) || !KySchema::isTable(tableName)) {
        fail(QObject::tr("The change could not be recorded for syncing."), true);
        return false;
    }
    const QString dts =
        KyClock::currentDateTimeUtc().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
    QSqlQuery query(m_db);
    // A change made here names no sender: it goes to every partner.
    const bool logged = sender.isEmpty()
        ? execute(query, QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"),
                  { changeType, tableName, uid, dts }, true)
        : execute(query,
                  QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts, syncpartner) "
                                 "values (?, ?, ?, ?, ?)"),
                  { changeType, tableName, uid, dts, sender }, true);
    if (!logged)
        return false;
    if (KyChangeCollector* changes = collector())
        changes->written(m_db, changeType, tableName, uid);
    return true;
}

KyChangeCollector* KySqlRunner::collector()
{
    const auto it = transactions().find(m_db.connectionName());
    return it != transactions().end() && it->depth > 0 ? &it->changes : nullptr;
}

bool KySqlRunner::inTransaction() const
{
    const auto it = transactions().constFind(m_db.connectionName());
    return it != transactions().constEnd() && it->depth > 0;
}

bool KySqlRunner::begin()
{
    TransactionState& state = transactions()[m_db.connectionName()];
    if (state.depth > 0) {
        ++state.depth;
        return true;
    }
    // Take the write lock at the start on SQLite: a deferred transaction that
    // read first could not upgrade once another program wrote meanwhile.
    const QString sql = isPostgres() ? QStringLiteral("begin")
                                     : QStringLiteral("begin immediate");
    QSqlQuery query(m_db);
    if (!execute(query, sql, QVariantList(), true))
        return false;
    state.depth = 1;
    state.failure.clear();
    state.failureTold = false;
    state.doomed = false;
    state.transactionId = 0;
    state.changes.clear();
    return true;
}

bool KySqlRunner::finish(bool commit)
{
    TransactionState& state = transactions()[m_db.connectionName()];
    if (state.depth > 1) {
        --state.depth;
        if (!commit && state.failure.isEmpty())
            state.failure = m_lastErrorText;
        return commit;
    }
    const QString failure = state.failure;
    const bool failedInside = !failure.isEmpty();
    const bool told = state.failureTold || KyCallerTellsFailures::isActive(m_db.connectionName());
    const bool doomed = state.doomed;
    state.doomed = false;
    QSqlQuery query(m_db);
    if (commit && !failedInside && !doomed) {
        // The tasks' state after is read inside the transaction, so it is
        // exactly what the commit makes permanent.
        const KyChangeBatch batch = state.changes.take(m_db);
        const qint64 transactionId = state.transactionId;
        state.depth = 0;
        state.failure.clear();
        m_committing = true;
        bool committed = false;
        {
            // Told below, once it is known whether the change was saved.
            const KyCallerTellsFailures quiet(m_db);
            committed = execute(query, QStringLiteral("commit"), QVariantList(), true);
        }
        m_committing = false;
        if (committed) {
            KyChangeFeed::instance()->publish(batch);
            return true;
        }
        const QString commitError = m_lastErrorText;
        if (m_lostInStatement && transactionId > 0) {
            // The commit went out and its answer was lost: the server tells how it ended.
            switch (lostCommitOutcome(transactionId)) {
            case KyLostCommits::Outcome::Committed:
                m_lastErrorText.clear();
                KyChangeFeed::instance()->publish(batch);
                return true;
            case KyLostCommits::Outcome::Aborted:
                m_lastErrorText = commitError;
                break;
            case KyLostCommits::Outcome::Unknown:
                // Asked again at the next statement; meanwhile the lists are read again,
                // so that what is there shows, and the change is not made twice.
                KyLostCommits::remember(m_db, transactionId);
                QMetaObject::invokeMethod(
                    KyChangeFeed::instance(),
                    [] { KyChangeFeed::instance()->publish(KyChangeBatch::ofWholeDatabase()); },
                    Qt::QueuedConnection);
                m_lastErrorText = KyLostCommits::uncertainText();
                if (!told)
                    KyDBErrorNotifier::instance()->reportUncertainWrite(m_lastErrorText);
                return false;
            }
        } else {
            // SQLite may have rolled back already (a full disk): "no transaction is
            // active" adds nothing, and is not told.
            const KyCallerTellsFailures quiet(m_db);
            execute(query, QStringLiteral("rollback"), QVariantList(), false);
            KySideConnection::emptyLogOfMovedFile(m_db);
            m_lastErrorText = commitError;
        }
        if (!told)
            KyDBErrorNotifier::instance()->reportWriteFailure(commitError);
        return false;
    }
    state.depth = 0;
    state.failure.clear();
    state.changes.clear();
    const KyCallerTellsFailures quiet(m_db); // the failure is told below, once
    execute(query, QStringLiteral("rollback"), QVariantList(), false);
    if (failedInside) {
        m_lastErrorText = failure;
        if (!told)
            KyDBErrorNotifier::instance()->reportWriteFailure(failure);
    }
    return false;
}

void KySqlRunner::noteTransactionId()
{
    const auto it = transactions().find(m_db.connectionName());
    if (it == transactions().end() || it->depth == 0 || it->transactionId != 0)
        return;
    // Once per transaction, whatever it answers: a read that fails fails the transaction.
    it->transactionId = -1;
    bool ok = false;
    const QVariant id = value(QStringLiteral("select txid_current()"), QVariantList(), &ok);
    const auto again = transactions().find(m_db.connectionName());
    if (ok && again != transactions().end())
        again->transactionId = id.toLongLong();
}

KyLostCommits::Outcome KySqlRunner::lostCommitOutcome(qint64 transactionId)
{
    // The look-up opens the connection again; its own failures are no one's to tell.
    const KyCallerTellsFailures quiet(m_db);
    const KySqlRunner lookup(m_db);
    // A session cut off from its client may still be ending its transaction: the server
    // tells it in a moment.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        bool ok = false;
        const QVariant status = lookup.value(QStringLiteral("select txid_status(?)"), { transactionId }, &ok);
        if (!ok)
            return KyLostCommits::Outcome::Unknown;
        if (!KyLostCommits::isInProgress(status) || deadline.hasExpired())
            return KyLostCommits::outcomeOf(status);
        QThread::msleep(10);
    }
}

bool KySqlRunner::settleLostCommit(bool write)
{
    if (write && KyLostCommits::refusesChanges(m_db)) {
        fail(KyLostCommits::savedMeanwhileText(), true);
        return false;
    }
    const qint64 transactionId = KyLostCommits::take(m_db);
    if (transactionId == 0)
        return true;
    switch (lostCommitOutcome(transactionId)) {
    case KyLostCommits::Outcome::Unknown:
        KyLostCommits::remember(m_db, transactionId);
        return true;
    case KyLostCommits::Outcome::Aborted:
        return true;
    case KyLostCommits::Outcome::Committed:
        break;
    }
    // It was saved after all: every list and count reads it, and a change made meanwhile
    // (the same one, perhaps) is refused until they have been told to.
    KyLostCommits::refuseChangesUntilShown(m_db);
    const QString connection = m_db.connectionName();
    QMetaObject::invokeMethod(
        KyChangeFeed::instance(),
        [connection] {
            KyChangeFeed::instance()->publish(KyChangeBatch::ofWholeDatabase());
            KyLostCommits::shown(connection);
        },
        Qt::QueuedConnection);
    if (!write)
        return true;
    fail(KyLostCommits::savedMeanwhileText(), true);
    return false;
}

bool KySqlRunner::transaction(const std::function<bool()>& work)
{
    if (!begin())
        return false;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        finish(false);
        throw;
    }
    // A statement that failed inside an inner scope, or a batch given up
    // there, fails the whole transaction.
    const auto it = transactions().constFind(m_db.connectionName());
    if (it != transactions().constEnd() && (!it->failure.isEmpty() || it->doomed))
        ok = false;
    return finish(ok);
}

bool KySqlRunner::endBatch(bool commit)
{
    const auto it = transactions().find(m_db.connectionName());
    if (it == transactions().end() || it->depth == 0)
        return false;
    if (!it->failure.isEmpty() || it->doomed)
        commit = false;
    if (!commit && it->depth > 1)
        it->doomed = true;
    return finish(commit);
}

QString KySqlRunner::newUniqueUid(const QString& tableName)
{
    return uniqueUid(tableName, true);
}

QString KySqlRunner::newUniqueUidWithoutMilliseconds(const QString& tableName)
{
    return uniqueUid(tableName, false);
}

QString KySqlRunner::uniqueUid(const QString& tableName, bool withMilliseconds)
{
    if (!KySchema::isTable(tableName) || !KySchema::isColumn(tableName, QStringLiteral("uid")))
        return QString();
    const QString sql = QStringLiteral("select 1 from %1 where uid=?").arg(tableName);
    // A PostgreSQL transaction takes no lock at its start, so two programs could
    // both find an id free and both insert it: the check waits for the other
    // program's transaction to end (and then sees its row).
    if (isPostgres() && inTransaction()) {
        bool locked = false;
        value(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"),
              { QStringLiteral("merivon uid ") + tableName }, &locked);
        if (!locked)
            return QString();
    }
    // Another program (or an earlier run of this one) may have issued the same
    // text: each call moves on past the instants already handed out here.
    for (;;) {
        const QString uid = withMilliseconds ? KyRecordIds::newUid()
                                             : KyRecordIds::newUidWithoutMilliseconds();
        bool ok = false;
        const bool taken = value(sql, { uid }, &ok).isValid();
        if (!ok)
            return QString();
        if (!taken)
            return uid;
    }
}
