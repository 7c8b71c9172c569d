#ifndef KYSYNCAPPLIER_H
#define KYSYNCAPPLIER_H

#include "sync/kysyncdocumentcontent.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Writes a received sync document into the database in one transaction: all of
// its rows or none. Table and column names are taken only when they are the
// schema's own (exact letter case); id and uid are never overwritten; every
// value is bound.
//
// Every received change is logged with its sender, so that it goes on to the
// other partners and never back to the one it came from.
class KySyncApplier
{
public:
    // Failed: the database did not take the document (it refused a row, a full disk, a
    // file it may not write); the same document sent again meets the same refusal.
    enum Outcome { Applied, NotSyncDocument, Failed };

    // sender: the partner the documents come from.
    KySyncApplier(const QSqlDatabase& db, const QString& sender);

    Outcome apply(const KySyncDocumentContent& document);

    // For a sender that sends again all it holds: a row with a change of this
    // side's not yet sent to it (logged since lastSync, or ever when lastSync is
    // null) keeps that change; the sender gets it with the next upload.
    void keepUnsentChanges(const QDateTime& lastSync);
    // Records passed over because this side's unsent change to them is newer.
    int keptRecords() const { return m_kept; }

    // Why the last apply did not succeed, fit for the partner and the log.
    QString errorText() const { return m_errorText; }
    // Records passed over because of a name that is not the schema's.
    int skippedRecords() const { return m_skipped; }

private:
    bool applyUpdates(const KySyncDocumentContent::TableBlock& block, const QString& table, bool decode);
    bool applyDeletes(const KySyncDocumentContent::TableBlock& block, const QString& table);
    // Records the database's refusal of the received row of table with uid.
    void refused(const QString& table, const QString& uid, const QString& name, bool deletion,
                 const QString& why);
    // False, with m_errorText, when the question failed.
    bool hasUnsentChange(const QString& table, const QString& uid, bool* unsent);

    QSqlDatabase m_db;
    QString m_sender;
    QString m_errorText;
    int m_skipped = 0;
    bool m_keepUnsent = false;
    QDateTime m_lastSync;
    int m_kept = 0;
};

#endif // KYSYNCAPPLIER_H
