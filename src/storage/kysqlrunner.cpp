#include "kysqlrunner.h"

#include "dbhandler.h"
#include "kyclock.h"
#include "kydberrornotifier.h"
#include "kydebug.h"
#include "kyrecordids.h"
#include "kyschema.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>

namespace {

std::atomic<quint64> s_statementCount{0};

// How long a write keeps trying while another program holds the lock.
constexpr int kLockRetryMs = 15000;

// One open transaction per connection; nested scopes join it. A connection
// belongs to the thread that opened it, and so does this table.
struct TransactionState
{
    int depth = 0;
    QString failure; // the first statement error inside it
};

QHash<QString, TransactionState>& transactions()
{
    thread_local QHash<QString, TransactionState> states;
    return states;
}

} // namespace

void KySqlRunner::forgetConnection(const QString& connectionName)
{
    transactions().remove(connectionName);
}

namespace {

// The database's own words first ("database is locked", "file is not a
// database"), the driver's only when the database said nothing.
QString userText(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

bool isLockError(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    if (code == QLatin1String("5") || code == QLatin1String("6")
        || code == QLatin1String("55P03") || code == QLatin1String("40P01"))
        return true;
    const QString text = error.databaseText();
    return text.contains(QLatin1String("database is locked"))
        || text.contains(QLatin1String("database table is locked"));
}

bool isNonCharacter(char32_t ucs)
{
    return (ucs >= 0xFDD0 && ucs <= 0xFDEF) || (ucs & 0xFFFE) == 0xFFFE;
}

} // namespace

KySqlRunner::KySqlRunner()
    : m_db(QSqlDatabase::database(DBHandler::masterConnectionName(), false))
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
    return s_statementCount.load();
}

bool KySqlRunner::isStorableText(const QString& text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= size || !text.at(i + 1).isLowSurrogate())
                return false;
            const char32_t ucs = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isNonCharacter(ucs))
                return false;
            ++i;
        } else if (c.isLowSurrogate() || isNonCharacter(c.unicode())) {
            return false;
        }
    }
    return true;
}

void KySqlRunner::fail(const QString& text, bool write)
{
    m_lastErrorText = text;
    kyDebug() << "KySqlRunner:" << text;
    auto it = transactions().find(m_db.connectionName());
    if (it != transactions().end() && it->depth > 0) {
        // Reported once, when the transaction rolls back.
        if (it->failure.isEmpty())
            it->failure = text;
        return;
    }
    if (write)
        KyDBErrorNotifier::instance()->reportWriteFailure(text);
}

bool KySqlRunner::execute(QSqlQuery& query, const QString& sql, const QVariantList& values,
                          bool write)
{
    m_lastErrorText.clear();
    m_lastRowsAffected = -1;
    if (!m_db.isValid() || !m_db.isOpen()) {
        fail(QObject::tr("The database is not open."), write);
        return false;
    }
    for (const QVariant& value : values) {
        if (value.typeId() == QMetaType::QString && !isStorableText(value.toString())) {
            fail(QObject::tr("The text contains characters that cannot be stored "
                             "(an unpaired surrogate or a noncharacter such as U+FFFE)."),
                 write);
            return false;
        }
    }
    kyDebug() << "SQL:" << sql;
    // Outside a transaction a write waits out another program's lock for a
    // while; inside one the lock is already ours.
    const bool mayRetry = write && !inTransaction();
    QDeadlineTimer deadline(kLockRetryMs);
    for (;;) {
        ++s_statementCount;
        bool ok;
        if (values.isEmpty()) {
            ok = query.exec(sql);
        } else {
            ok = query.prepare(sql);
            if (ok) {
                for (const QVariant& value : values)
                    query.addBindValue(value);
                ok = query.exec();
            }
        }
        if (ok) {
            m_lastRowsAffected = query.isSelect() ? -1 : query.numRowsAffected();
            return true;
        }
        const QSqlError error = query.lastError();
        if (mayRetry && isLockError(error) && !deadline.hasExpired()) {
            QThread::msleep(50);
            continue;
        }
        fail(userText(error), write);
        return false;
    }
}

KySqlRows KySqlRunner::select(const QString& sql, const QVariantList& values) const
{
    KySqlRows rows;
    rows.m_query = std::make_unique<QSqlQuery>(m_db);
    rows.m_query->setForwardOnly(true);
    auto* self = const_cast<KySqlRunner*>(this);
    rows.m_ok = self->execute(*rows.m_query, sql, values, false);
    rows.m_errorText = m_lastErrorText;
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
                        const QString& tableName, const QString& uid)
{
    return runWrite(sql, values, true, changeType, tableName, uid, nullptr);
}

bool KySqlRunner::writeIfAny(const QString& sql, const QVariantList& values,
                             const QString& changeType, const QString& tableName,
                             const QString& uid, bool* changed)
{
    return runWrite(sql, values, false, changeType, tableName, uid, changed);
}

bool KySqlRunner::runWrite(const QString& sql, const QVariantList& values, bool mustChange,
                           const QString& changeType, const QString& tableName,
                           const QString& uid, bool* changed)
{
    if (changed)
        *changed = false;
    int affected = -1;
    const bool ok = transaction([&] {
        QSqlQuery query(m_db);
        if (!execute(query, sql, values, true))
            return false;
        affected = m_lastRowsAffected;
        // -1: the driver cannot tell, so count it as a change.
        if (affected == 0) {
            if (mustChange) {
                fail(QObject::tr("The item was not found: it may have been deleted meanwhile."),
                     true);
                return false;
            }
            return true;
        }
        if (changed)
            *changed = true;
        return logChange(changeType, tableName, uid);
    });
    m_lastRowsAffected = affected;
    return ok;
}

bool KySqlRunner::logChange(const QString& changeType, const QString& tableName,
                            const QString& uid)
{
    // The sync engines read these names back to address rows: only the schema's own.
    if (uid.isEmpty() || !KySchema::isChangeType(changeType) || !KySchema::isTable(tableName)) {
        fail(QObject::tr("The change could not be recorded for syncing."), true);
        return false;
    }
    const QString dts = KyClock::currentDateTimeUtc().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss '+0000'"));
    QSqlQuery query(m_db);
    return execute(query,
                   QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) "
                                  "values (?, ?, ?, ?)"),
                   { changeType, tableName, uid, dts }, true);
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
    state.depth = 0;
    state.failure.clear();
    QSqlQuery query(m_db);
    if (commit && !failedInside) {
        if (execute(query, QStringLiteral("commit"), QVariantList(), true))
            return true;
        const QString commitError = m_lastErrorText;
        // Not announced: SQLite may have rolled back already (a full disk), and
        // "no transaction is active" must not hide the commit's own error.
        execute(query, QStringLiteral("rollback"), QVariantList(), false);
        m_lastErrorText = commitError;
        return false;
    }
    execute(query, QStringLiteral("rollback"), QVariantList(), false);
    if (failedInside) {
        m_lastErrorText = failure;
        KyDBErrorNotifier::instance()->reportWriteFailure(failure);
    }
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
    // A statement that failed inside an inner scope fails the whole transaction.
    const auto it = transactions().constFind(m_db.connectionName());
    if (it != transactions().constEnd() && !it->failure.isEmpty())
        ok = false;
    return finish(ok);
}

bool KySqlRunner::openTransaction()
{
    return begin();
}

bool KySqlRunner::closeTransaction(bool commit)
{
    if (!inTransaction())
        return false;
    const auto it = transactions().constFind(m_db.connectionName());
    if (it != transactions().constEnd() && !it->failure.isEmpty())
        commit = false;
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
