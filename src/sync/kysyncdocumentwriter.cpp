/*
 * Builds change documents from the database by comparing the change log, nusynclog, with what a
 * partner already has. getChangesForSyncPartner() assembles the whole document from one updates
 * element and one deletes element per table, while getChangedAttachment() reuses the same row
 * selection for a single attachment. The partner's sync time from nusync decides between a
 * selection through the log and a full one. All SQL goes through KySqlRunner with bound values,
 * whose order must match the placeholders.
 */
#include "sync/kysyncdocumentwriter.h"

#include "storage/kydebug.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"

#include <QByteArray>
#include <QTimeZone>

namespace {

// The fields run from year to second with fixed widths, so comparing two such texts in SQL gives
// the same order as comparing the times.
const char kStoredFormat[] = "yyyy-MM-dd HH:mm:ss '+0000'";

// The rows of table whose last change came from the partner, which holds them
// as they are (bound: the table name, the partner twice): left out of a first
// sync's full selection, so that rows just received are not sent back.
QString notLastChangedBy(const QString& table)
{
    // Only the newest origin counts. If log entry 5 for a row came from the partner and nothing
    // follows, the row is left out; if entry 7 is a local change, the row is sent. A row without
    // log entries is sent as well.
    return QStringLiteral("not exists (select 1 from nusynclog l where l.tablename = ? and l.uid = %1.uid and "
                          "l.syncpartner = ? and not exists (select 1 from nusynclog x where x.tablename = l.tablename "
                          "and x.uid = l.uid and x.id > l.id and (x.syncpartner is null or x.syncpartner <> ?)))")
        .arg(table);
}

QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

QString KySyncDocumentWriter::dueCondition(bool sinceLastSync)
{
    // Suppose entry 5 is a local change and entry 8 on the same row came from partner A. Entry 5
    // is then not due to A, because 8 supersedes it, but it is still due to partner B. A null
    // syncpartner needs its own test, since a comparison with NULL is never true in SQL.
    return QStringLiteral("%1(l.syncpartner is null or l.syncpartner <> ?) and not exists (select 1 from nusynclog "
                          "x where x.tablename = l.tablename and x.uid = l.uid and x.id > l.id and x.syncpartner = ?)")
        .arg(sinceLastSync ? QStringLiteral("l.dts >= ? and ") : QString());
}

KySyncDocumentWriter::KySyncDocumentWriter(const QSqlDatabase& db, KySyncDocument::Version version)
    : m_db(db)
    , m_version(version)
{
}

QString KySyncDocumentWriter::storedText(const QDateTime& utc)
{
    return utc.toUTC().toString(QLatin1String(kStoredFormat));
}

QDateTime KySyncDocumentWriter::lastSyncWithPartner(const QString& partner) const
{
    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(QStringLiteral("select lastsync from nusync where syncpartner = ? "
                                                  "and success = 'YES' order by lastsync desc"),
                                   { partner });
    QDateTime result;
    while (rows.next()) {
        QDateTime time = QDateTime::fromString(rows.value(0).toString(), QLatin1String(kStoredFormat));
        // The offset is matched as literal text, so the parsed value counts as local time. Setting
        // the zone keeps the clock reading and marks it as UTC; a conversion would shift it.
        if (time.isValid())
            time.setTimeZone(QTimeZone::utc());
        result = time;
    }
    return result;
}

bool KySyncDocumentWriter::selectsEverything(const QString& partner, const QDateTime& lastSync) const
{
    // The full sync name has this effect only in the cloud version. In the other version it is
    // treated like any partner name and follows its sync time.
    return partner.isEmpty() || !lastSync.isValid()
        || (m_version == KySyncDocument::CloudVersion && partner == fullSyncRequestName());
}

QDomElement KySyncDocumentWriter::getUpdatesOnTableForSyncPartner(QDomDocument doc, const QString& table,
                                                                  const QString& partner,
                                                                  const QString& filter,
                                                                  const QVariantList& filterValues,
                                                                  bool includeContent) const
{
    // QDomDocument is a shared handle, so although doc is passed by value, the new element belongs
    // to the caller's document and can be appended there.
    QDomElement element = doc.createElement(KySyncDocument::elementNameForTable(table));
    const QStringList columns = KySchema::columnNames(table);
    // Table and column names go into the SQL as plain text because they cannot be bound. Returning
    // here keeps them to names known to the fixed list and the schema.
    if (element.tagName().isEmpty() || columns.isEmpty())
        return element;

    const QDateTime lastSync = lastSyncWithPartner(partner);
    QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), table);
    QVariantList values;
    QStringList conditions;
    if (!selectsEverything(partner, lastSync)) {
        conditions << QStringLiteral("uid in (select l.uid from nusynclog l where l.tablename = ? and "
                                     "l.changetype in ('UPDATE', 'INSERT') and ")
                + dueCondition(true) + QLatin1Char(')');
        // The order follows the placeholders: the table, then the time and the partner twice for
        // dueCondition(). The filter's values come last, as its condition does.
        values << table << storedText(lastSync) << partner << partner;
    } else if (!partner.isEmpty() && partner != fullSyncRequestName()) {
        // A named partner on its first sync gets all rows except those it sent itself. An empty
        // partner or the full sync name gets no such condition.
        conditions << notLastChangedBy(table);
        values << table << partner << partner;
    }
    if (!filter.isEmpty()) {
        conditions << filter;
        values << filterValues;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));

    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(sql, values);
    if (!rows.ok())
        kyDebug() << "KySyncDocumentWriter: selection failed on" << table << rows.errorText();
    while (rows.next()) {
        QDomElement record = doc.createElement(QStringLiteral("RECORD"));
        for (int i = 0; i < columns.size(); ++i) {
            const QString& column = columns.at(i);
            const QVariant value = rows.value(i);
            if (value.isNull()) {
                // NULL normally leaves the attribute out. For the columns of the NULL rule it is
                // written as an empty value, so the receiver can tell that the field was cleared.
                if (KySyncDocument::isNullRuleColumn(column))
                    record.setAttribute(column, QString());
                continue;
            }
            if (m_version == KySyncDocument::CloudVersion && !includeContent
                && column.toUpper() == QLatin1String("ATTACHMENT")) {
                // The marker is written plain, not as Base64. A reader has to test for it before
                // calling decodeValue(), which would drop the # and decode the remaining letters.
                record.setAttribute(column, QStringLiteral("#file"));
                continue;
            }
            // Cleaning comes before encoding, because afterwards the bad characters would be
            // hidden inside the Base64 and reach the receiver.
            const QString text = KySyncDocument::xmlSafe(valueText(value));
            record.setAttribute(column, m_version == KySyncDocument::CloudVersion
                                            ? KySyncDocument::encodeValue(text)
                                            : text);
        }
        element.appendChild(record);
    }
    return element;
}

QDomElement KySyncDocumentWriter::getDeletesOnTableForSyncPartner(QDomDocument doc, const QString& table,
                                                                  const QString& partner) const
{
    QDomElement element = doc.createElement(KySyncDocument::elementNameForTable(table));
    if (element.tagName().isEmpty())
        return element;
    const QDateTime lastSync = lastSyncWithPartner(partner);
    // A uid can have several DELETE entries in the log, and distinct reduces them to one record.
    // Without a valid sync time the time condition is dropped, and deletions of any age are
    // selected.
    const QString sql =
        QStringLiteral("select distinct l.uid from nusynclog l where l.tablename = ? and l.changetype = 'DELETE' and ")
        + dueCondition(lastSync.isValid());
    QVariantList values { table };
    // The time is bound only when dueCondition() was given true above; the two must agree, or the
    // partner values land on the wrong placeholders.
    if (lastSync.isValid())
        values << storedText(lastSync);
    values << partner << partner;
    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(sql, values);
    while (rows.next()) {
        QDomElement record = doc.createElement(QStringLiteral("RECORD"));
        if (!rows.value(0).isNull())
            record.setAttribute(QStringLiteral("uid"), KySyncDocument::xmlSafe(rows.value(0).toString()));
        element.appendChild(record);
    }
    return element;
}

QDomElement KySyncDocumentWriter::getLocalAttachmentList(QDomDocument doc) const
{
    QDomElement list = doc.createElement(QStringLiteral("ATTACHMENT_UID_LIST"));
    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(QStringLiteral("select uid from nuattachments where attachment is not null"));
    while (rows.next()) {
        QDomElement record = doc.createElement(QStringLiteral("RECORD"));
        if (!rows.value(0).isNull())
            record.setAttribute(QStringLiteral("uid"), KySyncDocument::xmlSafe(rows.value(0).toString()));
        list.appendChild(record);
    }
    return list;
}

QString KySyncDocumentWriter::getChangesForSyncPartner(const QString& partner, bool includeAttachmentList) const
{
    const bool cloud = m_version == KySyncDocument::CloudVersion;
    QDomDocument doc = KySyncDocument::newDocument(m_version, cloud);
    QDomElement root = doc.documentElement();

    QDomElement updates = doc.createElement(QStringLiteral("INSERT_UPDATE"));
    for (const QString& table : KySyncDocument::tables()) {
        // Attachments that hold a file are left out here; getChangedAttachment() builds a document
        // for one of them. The content flag passed below therefore has no effect, as the column is
        // NULL in every selected row.
        const QString filter = table == QLatin1String("nuattachments") ? QStringLiteral("attachment is null")
                                                                         : QString();
        // The element is appended even without records, so each table appears in both streams.
        updates.appendChild(getUpdatesOnTableForSyncPartner(doc, table, partner, filter, {}, true));
    }
    root.appendChild(updates);

    QDomElement deletes = doc.createElement(QStringLiteral("DELETE"));
    for (const QString& table : KySyncDocument::tables())
        deletes.appendChild(getDeletesOnTableForSyncPartner(doc, table, partner));
    root.appendChild(deletes);

    // The flag matters only for the cloud version; the other version always carries the list.
    if (!cloud || includeAttachmentList) {
        QDomElement list = doc.createElement(QStringLiteral("ATTACHMENT_LIST"));
        list.appendChild(getLocalAttachmentList(doc));
        root.appendChild(list);
    }
    return KySyncDocument::serialize(doc);
}

QString KySyncDocumentWriter::getChangedAttachment(const QString& uid, bool includeContent) const
{
    QDomDocument doc = KySyncDocument::newDocument(m_version, false);
    QDomElement updates = doc.createElement(QStringLiteral("INSERT_UPDATE"));
    // The empty partner switches off the change log, so the attachment is selected by its uid
    // alone, whether it changed or not.
    updates.appendChild(getUpdatesOnTableForSyncPartner(doc, QStringLiteral("nuattachments"), QString(),
                                                        QStringLiteral("uid = ?"), { uid }, includeContent));
    doc.documentElement().appendChild(updates);
    return KySyncDocument::serialize(doc);
}

QStringList KySyncDocumentWriter::getAttachmentListForSyncPartner(const QString& partner) const
{
    Q_UNUSED(partner);
    QStringList uids;
    KySqlRunner runner(m_db);
    // The same selection as in getLocalAttachmentList(), except that a NULL uid is skipped here,
    // while there it gives a record without attributes.
    KySqlRows rows = runner.select(QStringLiteral("select uid from nuattachments where attachment is not null"));
    while (rows.next()) {
        if (!rows.value(0).isNull())
            uids << rows.value(0).toString();
    }
    return uids;
}
