/*
 * Turns the records of a received sync document into update, insert and delete statements. apply
 * turns away content that is not a sync document before it touches the database, then walks the
 * blocks in document order and hands each to applyUpdates or applyDeletes. Both ask
 * hasUnsentChange before they write a record, which has an effect only if keepUnsentChanges was
 * called before apply. A false from any of them ends the transaction, with the reason left in
 * m_errorText.
 */
#include "sync/kysyncapplier.h"

#include "storage/kycallertellsfailures.h"
#include "storage/kydebug.h"
#include "storage/kyschema.h"
#include "storage/kysqlrunner.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentwriter.h"
#include "sync/kysyncpartners.h"

#include <QHash>
#include <QMetaType>

KySyncApplier::KySyncApplier(const QSqlDatabase& db, const QString& sender)
    : m_db(db)
    , m_sender(sender)
{
}

void KySyncApplier::keepUnsentChanges(const QDateTime& lastSync)
{
    // Stays on for every later apply of this object. An invalid lastSync is allowed and drops the
    // time from the question hasUnsentChange asks.
    m_keepUnsent = true;
    m_lastSync = lastSync;
}

// The return value says whether the question could be asked, and *unsent holds the answer. Callers
// must stop on false, since *unsent is then false without meaning that nothing is unsent.
bool KySyncApplier::hasUnsentChange(const QString& table, const QString& uid, bool* unsent)
{
    *unsent = false;
    if (!m_keepUnsent)
        return true;
    // Due to the sender, as its selection has it.
    const QString sql = QStringLiteral("select 1 from nusynclog l where l.tablename = ? and l.uid = ? and ")
        + KySyncDocumentWriter::dueCondition(m_lastSync.isValid());
    // The values follow the order of the placeholders: table, uid, the time if there is one, then
    // the sender twice. That makes five values with a valid lastSync and four without, so the same
    // isValid test has to decide both the condition and the list.
    QVariantList values { table, uid };
    if (m_lastSync.isValid())
        values << KySyncPartners::storedText(m_lastSync);
    values << m_sender << m_sender;
    KySqlRunner runner(m_db);
    KySqlRows rows = runner.select(sql, values);
    if (!rows.ok()) {
        m_errorText = rows.errorText();
        return false;
    }
    *unsent = rows.next();
    if (*unsent)
        ++m_kept;
    return true;
}

namespace {

// A received row, as its partner's user knows it.
QString rowWords(const QString& table)
{
    static const QHash<QString, QString> words {
        { QStringLiteral("nuitems"), QStringLiteral("task") },
        { QStringLiteral("nuprojects"), QStringLiteral("project") },
        { QStringLiteral("nucontexts"), QStringLiteral("context") },
        { QStringLiteral("nuattachments"), QStringLiteral("attachment") },
        { QStringLiteral("nuitemcontext"), QStringLiteral("context of a task") },
        { QStringLiteral("nuprojectcontext"), QStringLiteral("context of a project") },
        { QStringLiteral("nuitempredecessors"), QStringLiteral("predecessor of a task") },
        { QStringLiteral("nuitemprogress"), QStringLiteral("progress note of a task") },
    };
    // A table without an entry is called by its own name.
    return words.value(table, table);
}

} // namespace

// Puts the message together from the row's name, or its uid when the name is empty, and the
// reason. The reason loses its final full stop because the sentence brings its own: a task
// "Letter" and the reason "disk full." give: The received task "Letter" could not be stored: disk
// full.
void KySyncApplier::refused(const QString& table, const QString& uid, const QString& name, bool deletion,
                            const QString& why)
{
    // A long name is known by its start.
    const int longest = 60;
    // A name of 60 characters stays whole; one of 61 is cut to 59 and gets an ellipsis, so the
    // result is never longer than 60.
    const QString shown = name.size() > longest ? name.left(longest - 1).trimmed() + QChar(0x2026) : name;
    QString row = rowWords(table);
    row += shown.isEmpty() ? QStringLiteral(" with the id \"%1\"").arg(uid) : QStringLiteral(" \"%1\"").arg(shown);
    QString reason = why.isEmpty() ? QStringLiteral("no reason was given") : why;
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    m_errorText = deletion ? QStringLiteral("The deletion of the %1 could not be stored: %2.").arg(row, reason)
                           : QStringLiteral("The received %1 could not be stored: %2.").arg(row, reason);
}

KySyncApplier::Outcome KySyncApplier::apply(const KySyncDocumentContent& document)
{
    // The text and both counts describe one apply only, so they start afresh even when the
    // document is then turned away.
    m_errorText.clear();
    m_skipped = 0;
    m_kept = 0;
    if (!document.wellFormed) {
        m_errorText = QStringLiteral("Not a sync document: %1 (line %2, column %3).")
                          .arg(document.errorText)
                          .arg(document.errorLine)
                          .arg(document.errorColumn);
        return NotSyncDocument;
    }
    if (!document.isSyncDocument()) {
        m_errorText = QStringLiteral("Not a sync document: the root element is not SYNC.");
        return NotSyncDocument;
    }
    // Only documents of version 1.1 have their values decoded in applyUpdates; those of other
    // versions are taken as they stand.
    const bool decode = document.version == QLatin1String("1.1");

    // The sync says why a received document could not be stored; the user
    // changed nothing, so no write of theirs is reported failed.
    const KyCallerTellsFailures told(m_db);
    KySqlRunner runner(m_db);
    const bool ok = runner.transaction([&] {
        for (const KySyncDocumentContent::TableBlock& block : document.blocks) {
            const QString table = KySyncDocument::tableForElementName(block.elementName);
            // An unknown element does not fail the document: the blocks after it are still
            // applied, and skippedRecords does not count it.
            if (table.isEmpty()) {
                kyDebug() << "KySyncApplier: passing over the element" << block.elementName;
                continue;
            }
            const bool done = block.kind == KySyncDocumentContent::InsertUpdate
                ? applyUpdates(block, table, decode)
                : applyDeletes(block, table);
            if (!done)
                return false;
        }
        return true;
    });
    if (!ok) {
        // A row's own message comes first, then the runner's, then a general sentence, so Failed
        // never comes with an empty text.
        if (m_errorText.isEmpty())
            m_errorText = runner.lastErrorText();
        if (m_errorText.isEmpty())
            m_errorText = QStringLiteral("The database refused the received changes.");
        return Failed;
    }
    return Applied;
}

bool KySyncApplier::applyUpdates(const KySyncDocumentContent::TableBlock& block, const QString& table,
                                 bool decode)
{
    KySqlRunner runner(m_db);
    const QString uidColumn = QStringLiteral("uid");
    const QString idColumn = QStringLiteral("id");
    const QString existsSql = QStringLiteral("select uid from %1 where uid = ?").arg(table);

    for (const KySyncDocumentContent::Record& record : block.records) {
        // Without a uid there is no row to find, so the record is passed over and not counted.
        if (!record.has(uidColumn))
            continue;
        // Column names go into the SQL text, where they cannot be bound like values. One unknown
        // name therefore drops the whole record, but not the document.
        bool usable = true;
        for (const auto& attribute : record.attributes) {
            if (!KySchema::isColumn(table, attribute.first)) {
                usable = false;
                break;
            }
        }
        if (!usable) {
            ++m_skipped;
            kyDebug() << "KySyncApplier: a record names a column that" << table << "does not have";
            continue;
        }

        const QString rawUid = record.value(uidColumn);
        const QString uid = decode ? KySyncDocument::decodeValue(rawUid) : rawUid;
        bool unsent = false;
        if (!hasUnsentChange(table, uid, &unsent))
            return false;
        if (unsent)
            continue;

        QStringList columns;
        QVariantList values;
        for (const auto& attribute : record.attributes) {
            // The id is left out of the insert as well as the update. The uid is added again
            // below, at the place each statement needs it.
            if (attribute.first == idColumn || attribute.first == uidColumn)
                continue;
            const QString text = decode ? KySyncDocument::decodeValue(attribute.second) : attribute.second;
            columns << attribute.first;
            // Empty text becomes NULL only in the columns of the null rule; elsewhere it stays an
            // empty string.
            if (text.isEmpty() && KySyncDocument::isNullRuleColumn(attribute.first))
                values << QVariant(QMetaType(QMetaType::QString));
            else if (attribute.first == QLatin1String("attachment"))
                values << text.toUtf8();   // stored as the bytes of its Base64 text
            else
                values << text;
        }

        bool found = false;
        {
            // The inner scope ends the select before the write begins. Each uid is compared again
            // here, so that only an exact match, letter case included, counts as found.
            KySqlRows rows = runner.select(existsSql, { uid });
            if (!rows.ok()) {
                m_errorText = rows.errorText();
                return false;
            }
            while (rows.next()) {
                if (rows.value(0).toString() == uid)
                    found = true;
            }
        }

        bool ok = true;
        if (found) {
            // A record with nothing but id and uid has nothing to change in an existing row, and
            // an empty set list would not be valid SQL. A new row is still inserted with its uid
            // alone.
            if (columns.isEmpty())
                continue;
            QStringList assignments;
            for (const QString& column : columns)
                assignments << column + QStringLiteral(" = ?");
            // The uid goes last because its placeholder does: columns a and b give "set a = ?, b =
            // ? where uid = ?".
            values << uid;
            ok = runner.applyReceived(QStringLiteral("update %1 set %2 where uid = ?")
                                          .arg(table, assignments.join(QStringLiteral(", "))),
                                      values, QStringLiteral("UPDATE"), table, uid, m_sender);
        } else {
            // Put at the front of both lists, so that names and values keep matching by position.
            columns.prepend(uidColumn);
            values.prepend(uid);
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            ok = runner.applyReceived(QStringLiteral("insert into %1 (%2) values (%3)")
                                          .arg(table, columns.join(QStringLiteral(", ")),
                                               marks.join(QStringLiteral(", "))),
                                      values, QStringLiteral("INSERT"), table, uid, m_sender);
        }
        if (!ok) {
            const QString name = QStringLiteral("name");
            const QString subject = QStringLiteral("subject");
            // The row is named to the user by its name, or by its subject when it has no name
            // attribute. The value is still the raw one, hence the decoding in the call below.
            const QString rawName = record.has(name) ? record.value(name) : record.value(subject);
            refused(table, uid, decode ? KySyncDocument::decodeValue(rawName) : rawName, false,
                    runner.lastErrorText());
            return false;
        }
    }
    return true;
}

// Deletes by uid alone, so the records' other attributes are neither read nor checked. A row with
// an unsent change of this side stays when such changes are kept.
bool KySyncApplier::applyDeletes(const KySyncDocumentContent::TableBlock& block, const QString& table)
{
    KySqlRunner runner(m_db);
    const QString sql = QStringLiteral("delete from %1 where uid = ?").arg(table);
    for (const KySyncDocumentContent::Record& record : block.records) {
        if (!record.has(QStringLiteral("uid")))
            continue;
        const QString uid = record.value(QStringLiteral("uid"));
        bool unsent = false;
        if (!hasUnsentChange(table, uid, &unsent))
            return false;
        if (unsent)
            continue;
        if (!runner.applyReceived(sql, { uid }, QStringLiteral("DELETE"), table, uid, m_sender)) {
            // No name is passed, so the message identifies the row by its uid.
            refused(table, uid, QString(), true, runner.lastErrorText());
            return false;
        }
    }
    return true;
}
