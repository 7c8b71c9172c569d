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
// Every received change is logged, so that it goes on to the other partners,
// but with the second before the sender's exchange selected its changes: the
// sender's next selection starts at that selection and leaves it out, while the
// other partners' selections, moved back as far as needed, take it in.
class KySyncApplier
{
public:
    enum Outcome { Applied, NotSyncDocument, Failed };

    // sender: the partner the documents come from; selectedAt: when the
    // exchange with it selected the changes it was sent.
    KySyncApplier(const QSqlDatabase& db, const QString& sender, const QDateTime& selectedAt);

    Outcome apply(const KySyncDocumentContent& document);

    // Why the last apply did not succeed, fit for the partner and the log.
    QString errorText() const { return m_errorText; }
    // Records passed over because of a name that is not the schema's.
    int skippedRecords() const { return m_skipped; }

private:
    bool applyUpdates(const KySyncDocumentContent::TableBlock& block, const QString& table, bool decode);
    bool applyDeletes(const KySyncDocumentContent::TableBlock& block, const QString& table);

    QSqlDatabase m_db;
    QString m_sender;
    QDateTime m_loggedAt;
    bool m_logged = false;
    QString m_errorText;
    int m_skipped = 0;
};

#endif // KYSYNCAPPLIER_H
