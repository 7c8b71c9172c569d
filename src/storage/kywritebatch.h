#ifndef KYWRITEBATCH_H
#define KYWRITEBATCH_H

#include <QSqlDatabase>
#include <QString>

// The writes of one command that take effect together or not at all (many
// completions, a new task and its flag, a drop), held by the command's scope:
//
//     KyWriteBatch batch(tasks->connection());
//     if (!batch.isOpen() || !firstWrite() || !secondWrite())
//         return false;               // the batch rolls back as it goes
//     return batch.commit();
//
// Every write on the connection while the batch is open (KySqlRunner's writes,
// and the models' writes built on them) joins its transaction. A batch that
// ends without commit, by an early return or an exception, takes back every
// write made in it. A batch opened while another one (or a
// KySqlRunner::transaction) is open on the connection joins it: only the
// outermost one commits, and a joined batch that ends without commit makes the
// whole group roll back when it ends. The change feed hears of the writes only
// after the outermost commit; a failure inside is announced once, at the end.
class KyWriteBatch
{
public:
    explicit KyWriteBatch(const QSqlDatabase& db);
    ~KyWriteBatch();
    KyWriteBatch(KyWriteBatch&& other) noexcept;
    KyWriteBatch(const KyWriteBatch&) = delete;
    KyWriteBatch& operator=(const KyWriteBatch&) = delete;
    KyWriteBatch& operator=(KyWriteBatch&&) = delete;

    // Whether the transaction began; a batch that is not open takes no writes
    // and its commit fails.
    bool isOpen() const { return m_open; }
    // Ends the batch: true when its writes took effect (for a joined batch, when
    // nothing inside failed so far). A write inside that failed, or a commit the
    // database refused, rolls everything back and answers false.
    [[nodiscard]] bool commit();
    // Ends the batch and takes its writes back (a joined batch: the whole group's).
    void rollback();
    // Why the batch failed, in the database's words; empty when nothing was said.
    QString errorText() const { return m_errorText; }

private:
    bool end(bool commit);

    QSqlDatabase m_db;
    bool m_open = false;
    QString m_errorText;
};

#endif // KYWRITEBATCH_H
