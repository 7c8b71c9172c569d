#ifndef KYSYNCDOCUMENTWRITER_H
#define KYSYNCDOCUMENTWRITER_H

#include "sync/kysyncdocument.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The writer side of the sync document engine: selects the rows that changed
// for a partner since its last sync and builds the change document and the
// attachment document, in either version. Reads only.
class KySyncDocumentWriter
{
public:
    KySyncDocumentWriter(const QSqlDatabase& db, KySyncDocument::Version version);

    // The partner's last completed sync; null when it never synced.
    QDateTime lastSyncWithPartner(const QString& partner) const;

    // A table element of the insert/update stream; filter is a condition of our
    // own with its bound values (empty for none).
    QDomElement getUpdatesOnTableForSyncPartner(QDomDocument doc, const QString& table,
                                                const QString& partner, const QString& filter,
                                                const QVariantList& filterValues,
                                                bool includeContent) const;
    QDomElement getDeletesOnTableForSyncPartner(QDomDocument doc, const QString& table,
                                                const QString& partner) const;
    QDomElement getLocalAttachmentList(QDomDocument doc) const;

    QString getChangesForSyncPartner(const QString& partner, bool includeAttachmentList) const;
    QString getChangedAttachment(const QString& uid, bool includeContent) const;
    // Uids of the local attachments that hold a file, in database order.
    QStringList getAttachmentListForSyncPartner(const QString& partner) const;

    // The partner name that asks the cloud version for every row.
    static QString fullSyncRequestName() { return QStringLiteral("KY-FULL-SYNC-REQUEST"); }
    // The change-log rows l that are due to a partner (bound: [the last sync text,]
    // the partner twice): logged since its last sync when it has one, not received
    // from it, and not followed by a change received from it, which it holds
    // already. So a change goes to every partner but the one it came from, whatever
    // the times say.
    static QString dueCondition(bool sinceLastSync);

private:
    bool selectsEverything(const QString& partner, const QDateTime& lastSync) const;
    static QString storedText(const QDateTime& utc);

    QSqlDatabase m_db;
    KySyncDocument::Version m_version;
};

#endif // KYSYNCDOCUMENTWRITER_H
