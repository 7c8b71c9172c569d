#ifndef KYSQLRUNNER_H
#define KYSQLRUNNER_H

#include "kylostcommits.h"
#include "kystorabletext.h"
#include "kyseenrow.h"
#include "kysqlrows.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class KyChangeCollector;

// The one way a statement reaches the database: it prepares, binds every value,
// runs, hands back rows or an error text fit for the user, and writes the
// change-log row in the same transaction as the change it records.
//
// Writes that fail are announced through KyDBErrorNotifier. A write that meets
// a lock held by another program is retried for a while before it fails (on
// SQLite through KyLockWait, which lets the window go on meanwhile). A
// PostgreSQL connection the server dropped (a restart) is opened again once at
// the next statement outside a transaction; dropped inside one, it fails that
// transaction. Dropped at the commit itself, the transaction is looked up by its
// id once the connection is back: saved, it succeeds; not saved, it fails; when
// that cannot be told, the change may have been saved, which is said as such, and
// the lists are read again (KyLostCommits). Every write but run() is told to its
// transaction's KyChangeCollector and published through KyChangeFeed once the
// transaction commits. Writes that span several calls are grouped by a KyWriteBatch.
class KySqlRunner
{
public:
    // Runs on the MASTER connection.
    KySqlRunner();
    explicit KySqlRunner(const QSqlDatabase& db);

    QSqlDatabase database() const { return m_db; }
    bool isPostgres() const;

    // ---- reads ----
    KySqlRows select(const QString& sql, const QVariantList& values = QVariantList()) const;
    // First column of the first row; invalid when the statement fails or has no row
    // (ok, when given, tells the two apart).
    QVariant value(const QString& sql, const QVariantList& values = QVariantList(),
                   bool* ok = nullptr) const;
    // First column of every row.
    QVariantList column(const QString& sql, const QVariantList& values = QVariantList(),
                        bool* ok = nullptr) const;
    bool exists(const QString& sql, const QVariantList& values = QVariantList()) const;

    // ---- writes ----
    // Every write answers whether it took effect; a caller never drops that.
    //
    // A statement that changes no row a list, a count or a sync partner reads
    // (schema changes, pragmas, the sync partners' own bookkeeping): no
    // change-log row and nothing for the change feed; any number of changed
    // rows is fine. Statements without values run unprepared (PostgreSQL
    // prepares no DDL). Every other write goes through one of those below.
    [[nodiscard]] bool run(const QString& sql, const QVariantList& values = QVariantList());
    // The writes below may carry what the user saw of the row they are aimed at
    // (seen, see KySeenRow): it is checked inside the write's transaction,
    // before the statement, and a row no longer as seen refuses the write with
    // a message, as a statement the database refused does.
    //
    // A data statement that must change at least one row, and its change-log
    // row, committed together. Nothing changed or no log row: both fail.
    [[nodiscard]] bool write(const QString& sql, const QVariantList& values, const QString& changeType,
                             const QString& tableName, const QString& uid, const KySeenRow& seen = KySeenRow());
    // A data statement that may legitimately change nothing; logs only a change.
    [[nodiscard]] bool writeIfAny(const QString& sql, const QVariantList& values, const QString& changeType,
                                  const QString& tableName, const QString& uid, bool* changed = nullptr,
                                  const KySeenRow& seen = KySeenRow());
    // A change of the row of tableName with this uid that may find the row as
    // wanted already (completing a completed task): a quiet success without a
    // log row. A row that is no longer there fails, as with write().
    [[nodiscard]] bool writeIfNeeded(const QString& sql, const QVariantList& values, const QString& changeType,
                                     const QString& tableName, const QString& uid, bool* changed = nullptr,
                                     const KySeenRow& seen = KySeenRow());
    // True when the row is as the user saw it; otherwise fails as a write that
    // found no row does (announced; an empty uid fails quietly). For a write
    // aimed at more than one row (a task's link to a context).
    [[nodiscard]] bool requireSeen(const KySeenRow& seen);

    // A data statement received from a sync partner, announced to the views like
    // any other write and logged for the other partners. Its change-log row
    // names the sender, so that the change never goes back to it. Any number of
    // changed rows is fine; a row without a uid is not logged.
    [[nodiscard]] bool applyReceived(const QString& sql, const QVariantList& values, const QString& changeType,
                                     const QString& tableName, const QString& uid, const QString& sender,
                                     bool* changed = nullptr);
    // A data statement without a change-log row, announced to the views like
    // any other write, for a change that partners learn of otherwise: rows they
    // make themselves (the tutorial's), or rows that go with a logged change of
    // their own row (a task's links when the task is removed for good, links
    // without an identifier, announced as a change of their task). Any number
    // of changed rows is fine.
    [[nodiscard]] bool writeUnlogged(const QString& sql, const QVariantList& values, const QString& changeType,
                                     const QString& tableName, const QString& uid);

    // The change-log row alone, inside the caller's transaction. Called after
    // the caller's own statement, so a task's state before it is not known:
    // the feed gives its state after on both sides.
    [[nodiscard]] bool logChange(const QString& changeType, const QString& tableName, const QString& uid);

    // Runs work inside one transaction; nested calls join the outermost one.
    // work answers false to roll everything back. On SQLite the transaction
    // takes the write lock at once, so a check made inside it still holds at
    // its insert. Work that spans several calls holds a KyWriteBatch instead.
    [[nodiscard]] bool transaction(const std::function<bool()>& work);
    bool inTransaction() const;

    // A record identifier (createNewUID's form) that no row of table uses yet.
    // Call it inside the insert's transaction.
    QString newUniqueUid(const QString& tableName);
    // The same in the seconds form (createNewUIDWithoutMilliseconds).
    QString newUniqueUidWithoutMilliseconds(const QString& tableName);

    // Why the last statement failed, fit to show the user; empty after success.
    QString lastErrorText() const { return m_lastErrorText; }

    // Text that cannot be stored so that it reads back unchanged: a lone
    // surrogate, a noncharacter such as U+FFFE, or U+FEFF at its start (the
    // PostgreSQL driver reads that back as a byte order mark and drops it).
    // Refused before any SQL runs.
    static bool isStorableText(const QString& text) { return KyStorableText::isStorable(text); }

    // A connection that closes takes its open transaction with it: a new
    // connection under the same name starts with none.
    static void forgetConnection(const QString& connectionName);

    // Statements run through here since the program started (tests use it to
    // show that painting runs none).
    static quint64 statementCount();

private:
    friend class KyWriteBatch;

    // Whether a write may go to the database now; otherwise fails, told.
    bool writeAllowed();
    // Whether a statement with these values may run now: the connection open (a
    // dropped one opened again), a write allowed, every text storable; otherwise
    // fails, told.
    bool readyFor(const QVariantList& values, bool write);
    // prepared: the query was prepared from sql before (a kept statement).
    bool execute(QSqlQuery& query, const QString& sql, const QVariantList& values, bool write,
                 bool prepared = false);
    enum class NoChange { Fails, Succeeds, SucceedsIfRowExists };
    enum class LogRow { Write, Skip };
    bool runWrite(const QString& sql, const QVariantList& values, NoChange noChange,
                  const QString& changeType, const QString& tableName, const QString& uid,
                  bool* changed, const KySeenRow& seen, LogRow logRow = LogRow::Write,
                  const QString& sender = QString());
    // sender: the partner a received change came from; empty for a change made here.
    bool writeLogRow(const QString& changeType, const QString& tableName, const QString& uid,
                     const QString& sender = QString());
    // What the open transaction's writes changed, told as they run and
    // published after its commit; nullptr outside a transaction.
    KyChangeCollector* collector();
    bool begin();
    bool finish(bool commit);
    // The end of a batch: commits at the outermost level; a joined batch that
    // ends without commit has the whole transaction roll back at its end.
    bool endBatch(bool commit);
    void fail(const QString& text, bool write);
    // Before a transaction's first write on PostgreSQL: its id, by which a commit whose
    // answer was lost is looked up.
    void noteTransactionId();
    // How the transaction of that id ended, asked on the connection opened again.
    KyLostCommits::Outcome lostCommitOutcome(qint64 transactionId);
    // A commit lost earlier that could not be looked up then: asked now. False, told,
    // when it turns out saved and this statement would change something.
    bool settleLostCommit(bool write);
    QString uniqueUid(const QString& tableName, bool withMilliseconds);

    QSqlDatabase m_db;
    QString m_lastErrorText;
    int m_lastRowsAffected = -1;
    // The commit of a transaction runs: it may not go to a new session.
    bool m_committing = false;
    // The server ended the session during the last statement.
    bool m_lostInStatement = false;
};

#endif // KYSQLRUNNER_H
