/*
 * These Qt tests check how a task database's changes are written to a sync document, read back and
 * applied, and how each partner's last sync decides what it is sent next. Most of them put rows
 * and nusynclog entries into a test database, let KySyncDocumentWriter produce text and compare
 * what KySyncDocumentReader makes of it, so both sides are checked together. The applying tests go
 * the other way, from a hand-written document through the reader and KySyncApplier into the tables
 * and the log. The log's time and sender, set against the partner's row in nusync, decide what
 * goes out, so the tests control the clock and commit sync times explicitly.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "testsql.h"

#include "storage/dbhandler.h"
#include "storage/kyclock.h"
#include "storage/kysqlrunner.h"
#include "sync/kysyncapplier.h"
#include "sync/kysyncdocument.h"
#include "sync/kysyncdocumentreader.h"
#include "sync/kysyncdocumentwriter.h"
#include "sync/kysyncpartners.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString kPartner = QStringLiteral("PHONE-1");

// All test times lie on one UTC day, so clock settings, committed sync times and log stamps can be
// compared by their time of day alone, whatever zone the machine runs in.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 5, 2), QTime(h, m, s), Qt::UTC);
}

// Takes the text form from KySyncPartners, so log entries written by hand have the same format as
// the sync times they are measured against.
QString stamp(int h, int m, int s)
{
    return KySyncPartners::storedText(at(h, m, s));
}

// Inserts the row directly and leaves nothing in nusynclog. A test that needs the task to count as
// changed since a sync must also call logChange; otherwise only a full selection carries it.
bool addTask(QSqlDatabase db, const QString& uid, const QVariantMap& more = {})
{
    QVariantMap row { { QStringLiteral("uid"), uid }, { QStringLiteral("name"), uid + QStringLiteral(" name") },
                      { QStringLiteral("nuprojects_uid"), QStringLiteral("GLOBAL INBOX") } };
    // Inserting into the map replaces a default of the same key, so a test can pass its own name,
    // for example, and still get the inbox as project.
    for (auto it = more.begin(); it != more.end(); ++it)
        row.insert(it.key(), it.value());
    return TestSql::insertRow(db, QStringLiteral("nuitems"), row);
}

// Sets no syncpartner, so the entry does not name a partner as the source of the change. The row
// itself is neither checked nor touched, which lets a test log the deletion of a link that was
// never in the table.
bool logChange(QSqlDatabase db, const QString& type, const QString& table, const QString& uid, const QString& dts)
{
    return TestSql::exec(db, QStringLiteral("insert into nusynclog (changetype, tablename, uid, dts) values (?, ?, ?, ?)"),
                         { type, table, uid, dts });
}

// uid -> attributes of the records in one table block of a read document.
QMap<QString, KySyncDocumentContent::Record> recordsOf(const KySyncDocumentContent& doc,
                                                       KySyncDocumentContent::StreamKind kind,
                                                       const QString& element)
{
    // Records are keyed by uid across all matching blocks, so a uid that occurs twice leaves only
    // its last record. A test that must notice duplicates has to walk the blocks itself, as
    // changeSelectionFollowsTheLastSync does.
    QMap<QString, KySyncDocumentContent::Record> out;
    for (const auto& block : doc.blocks) {
        if (block.kind == kind && block.elementName == element) {
            for (const auto& record : block.records)
                out.insert(record.value(QStringLiteral("uid")), record);
        }
    }
    return out;
}

QStringList elementsOf(const KySyncDocumentContent& doc, KySyncDocumentContent::StreamKind kind)
{
    QStringList names;
    for (const auto& block : doc.blocks) {
        if (block.kind == kind)
            names << block.elementName;
    }
    return names;
}

// The task uids a partner's next change document carries, deletions marked with "-", sorted.
QStringList nextTaskChanges(QSqlDatabase db, const QString& partner)
{
    // Goes through the document text and back, so the result is what a partner would really read.
    // Nothing is committed, so asking again gives the same answer until a change or a sync is
    // recorded.
    const KySyncDocumentContent doc = KySyncDocumentReader::read(
        KySyncDocumentWriter(db, KySyncDocument::WifiVersion).getChangesForSyncPartner(partner, false));
    QStringList uids = recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems")).keys();
    for (const QString& uid : recordsOf(doc, KySyncDocumentContent::Delete, QStringLiteral("nuitems")).keys())
        uids << QLatin1Char('-') + uid;
    // The two key lists are sorted on their own but not together. The minus sign sorts before
    // letters, so expected lists name deletions first, as in "-gone", "shared".
    uids.sort();
    return uids;
}

// Uses a new applier for each call, with kPartner as the sender. Tests that look at skippedRecords
// or errorText afterwards must keep an applier of their own.
KySyncApplier::Outcome applyText(QSqlDatabase db, const QString& text)
{
    return KySyncApplier(db, kPartner).apply(KySyncDocumentReader::read(text));
}

// The version decides how the applier treats the values: 1.0 takes them as they stand, 1.1 expects
// them encoded.
QString syncDoc(const QString& body, const QString& version = QStringLiteral("1.0"))
{
    // The two-argument arg fills both places in one pass, so a percent sign followed by a digit in
    // the body or version is not taken for another place to fill.
    return QStringLiteral("<!DOCTYPE SYNC>\n<SYNC Sender=\"ME\" Version=\"%1\">\n%2\n</SYNC>\n").arg(version, body);
}

} // namespace

// Each private slot is a test, and a slot with the suffix _data supplies the rows it is run with.
// Most of them only add the driver column, so that the same body runs once per database driver;
// the body then opens its database with MERIVON_TEST_DATABASE. Every run sets up its own rows and
// depends on no other test.
class TestSyncDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, so each run starts at 12:00:00 even if the one
    // before moved the clock. Expected log stamps rely on this time.
    void init() { KyClock::setFixedDateTime(at(12, 0, 0)); }
    // Runs also after a failed check has left the test early, which is why tests that move the
    // clock do not put it back themselves.
    void cleanup() { KyClock::setFixedDateTime(QDateTime()); }

    // ---- writing ----

    void emptyChangeDocumentHasEveryTableElement_data() { TestDatabase::addDriverColumn(); }
    void emptyChangeDocumentHasEveryTableElement()
    {
        MERIVON_TEST_DATABASE(tdb);
        // With a sync at 10:00 and an empty log, nothing is due. Without this commit the partner
        // would count as never synced and get a full selection, in which the fixed projects would
        // fill the nuprojects element.
        KySyncPartners(tdb.db()).commitSyncWithPartner(kPartner, at(10, 0, 0));
        const QString text = KySyncDocumentWriter(tdb.db(), KySyncDocument::WifiVersion)
                                 .getChangesForSyncPartner(kPartner, false);
        const QStringList lines = text.split(QLatin1Char('\n'));
        QVERIFY(text.endsWith(QLatin1Char('\n')));
        QCOMPARE(lines.first(), QStringLiteral("<!DOCTYPE SYNC>"));
        // The two attributes may come in either order, since XML gives their order no meaning.
        QVERIFY2(QRegularExpression(QStringLiteral("^<SYNC( Sender=\"ME\"| Version=\"1.0\"){2}>$"))
                     .match(lines.at(1)).hasMatch(), qPrintable(lines.at(1)));
        // The order counts, because the lines are compared as a list. The element
        // nuitempredecessor differs from its table, nuitempredecessors; the applier accepts both
        // spellings, as appliesInsertsUpdatesAndDeletes checks.
        const QStringList tables { "nucontexts", "nuprojects", "nuitems", "nuprojectcontext",
                                   "nuitemcontext", "nuitempredecessor", "nuitemprogress", "nuattachments" };
        QStringList expected { QStringLiteral(" <INSERT_UPDATE>") };
        for (const QString& t : tables)
            expected << QStringLiteral("  <%1/>").arg(t);
        expected << QStringLiteral(" </INSERT_UPDATE>") << QStringLiteral(" <DELETE>");
        for (const QString& t : tables)
            expected << QStringLiteral("  <%1/>").arg(t);
        // The empty string at the end is what split leaves after the final line break.
        expected << QStringLiteral(" </DELETE>") << QStringLiteral(" <ATTACHMENT_LIST>")
                 << QStringLiteral("  <ATTACHMENT_UID_LIST/>") << QStringLiteral(" </ATTACHMENT_LIST>")
                 << QStringLiteral("</SYNC>") << QString();
        QCOMPARE(lines.mid(2), expected);
    }

    void recordsFollowTheNullRuleAndKeepTheirCharacters_data() { TestDatabase::addDriverColumn(); }
    void recordsFollowTheNullRuleAndKeepTheirCharacters()
    {
        MERIVON_TEST_DATABASE(tdb);
        // Mixes the characters that markup gives a meaning with line breaks and a tab, so the name
        // survives only if the writer escapes everything that needs it.
        const QString name = QStringLiteral("line one\nline two\ttab & <tag> \"q\" it's ]]> end\r");
        QVERIFY(addTask(tdb.db(), QStringLiteral("t1"),
                        { { QStringLiteral("name"), name }, { QStringLiteral("comment"), QString("") },
                          { QStringLiteral("priority"), 3 } }));
        // With no partner name there is no last sync, so the task goes out although nothing was
        // logged for it.
        const QString text = KySyncDocumentWriter(tdb.db(), KySyncDocument::WifiVersion)
                                 .getChangesForSyncPartner(QString(), false);
        // An XML reader turns a plain line break or tab inside an attribute value into a space.
        // Only character references bring them back unchanged, so the text itself is checked as
        // well as the value read from it.
        QVERIFY(text.contains(QStringLiteral("&#xa;")));
        QVERIFY(text.contains(QStringLiteral("&#x9;")));
        QVERIFY(text.contains(QStringLiteral("&#xd;")));
        const KySyncDocumentContent doc = KySyncDocumentReader::read(text);
        QVERIFY(doc.isSyncDocument());
        const auto record = recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems"))
                                .value(QStringLiteral("t1"));
        QCOMPARE(record.value(QStringLiteral("name")), name);
        QCOMPARE(record.value(QStringLiteral("priority")), QStringLiteral("3"));
        // The id is sent along, but a receiver keeps its own: the applying test sends id 9999 for
        // an existing row and expects the old number to stay.
        QVERIFY(record.has(QStringLiteral("id")));
        QVERIFY(record.has(QStringLiteral("review_dt")));          // NULL, named: empty value
        QCOMPARE(record.value(QStringLiteral("review_dt")), QString());
        QVERIFY(!record.has(QStringLiteral("location")));          // NULL, not named: left out
        QVERIFY(record.has(QStringLiteral("comment")));            // empty text stays
        // The fixed projects go out in a full selection.
        QVERIFY(recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuprojects"))
                    .contains(QStringLiteral("GLOBAL INBOX")));
    }

    void charactersXmlCannotCarryKeepTheDocumentReadable_data() { TestDatabase::addDriverColumn(); }
    void charactersXmlCannotCarryKeepTheDocumentReadable()
    {
        MERIVON_TEST_DATABASE(tdb);
        // XML 1.0 allows none of these three characters, not even as references, so a single one
        // written out would make the whole document unreadable and not just this task.
        const QString bad = QStringLiteral("bell") + QChar(7) + QStringLiteral("esc") + QChar(0x1b)
            + QStringLiteral("end") + QChar(0xFFFF);
        QVERIFY(addTask(tdb.db(), QStringLiteral("t1"), { { QStringLiteral("name"), bad } }));
        const QString text = KySyncDocumentWriter(tdb.db(), KySyncDocument::WifiVersion)
                                 .getChangesForSyncPartner(QString(), false);
        const KySyncDocumentContent doc = KySyncDocumentReader::read(text);
        QVERIFY2(doc.isSyncDocument(), qPrintable(doc.errorText));
        // Each forbidden character becomes exactly one U+FFFD, so the text around it keeps its
        // place.
        const QString expected = QStringLiteral("bell") + QChar(0xFFFD) + QStringLiteral("esc") + QChar(0xFFFD)
            + QStringLiteral("end") + QChar(0xFFFD);
        QCOMPARE(recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems"))
                     .value(QStringLiteral("t1")).value(QStringLiteral("name")),
                 expected);
        // Pairs outside the basic plane stay; lone halves do not.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // A QString holds this one character as two surrogate units. A filter that judged each
        // unit alone would replace both, so the check has to look at pairs.
        QCOMPARE(KySyncDocument::xmlSafe(emoji + QStringLiteral("a")), emoji + QStringLiteral("a"));
        QCOMPARE(KySyncDocument::xmlSafe(QString(QChar(0xD800)) + QStringLiteral("a")),
                 QString(QChar(0xFFFD)) + QStringLiteral("a"));
    }

    void changeSelectionFollowsTheLastSync_data() { TestDatabase::addDriverColumn(); }
    // Covers the edges of the selection for a partner last synced at 10:00:00: a change in that
    // very second, one a second earlier, a row changed several times, and a row created and
    // deleted since.
    void changeSelectionFollowsTheLastSync()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        for (const char* uid : { "same-second", "before", "many", "gone" })
            QVERIFY(addTask(db, QLatin1String(uid)));
        // The boundary is inclusive. Stamps carry whole seconds, so a change in the second of the
        // last sync may have come after its selection; sending it once more is harmless, leaving
        // it out would lose it.
        QVERIFY(logChange(db, "UPDATE", "nuitems", "same-second", stamp(10, 0, 0)));
        QVERIFY(logChange(db, "UPDATE", "nuitems", "before", stamp(9, 59, 59)));
        QVERIFY(logChange(db, "INSERT", "nuitems", "many", stamp(10, 1, 0)));
        QVERIFY(logChange(db, "UPDATE", "nuitems", "many", stamp(10, 2, 0)));
        QVERIFY(logChange(db, "UPDATE", "nuitems", "many", stamp(10, 3, 0)));
        // After its insertion and deletion the row no longer exists, so it must show up under
        // DELETE only.
        QVERIFY(logChange(db, "INSERT", "nuitems", "gone", stamp(10, 4, 0)));
        QVERIFY(TestSql::exec(db, QStringLiteral("delete from nuitems where uid = 'gone'")));
        QVERIFY(logChange(db, "DELETE", "nuitems", "gone", stamp(10, 5, 0)));
        QVERIFY(logChange(db, "DELETE", "nuitemcontext", "old-link", stamp(9, 0, 0)));
        QVERIFY(KySyncPartners(db).commitSyncWithPartner(kPartner, at(10, 0, 0)));

        const KySyncDocumentContent doc = KySyncDocumentReader::read(
            KySyncDocumentWriter(db, KySyncDocument::WifiVersion).getChangesForSyncPartner(kPartner, false));
        QVERIFY(doc.isSyncDocument());
        // Collects the uids in a list and not with recordsOf, whose map would hide a repeated
        // record. The three log entries for "many" must give one record.
        QStringList uids;
        for (const auto& block : doc.blocks) {
            if (block.kind == KySyncDocumentContent::InsertUpdate && block.elementName == QLatin1String("nuitems"))
                for (const auto& r : block.records)
                    uids << r.value(QStringLiteral("uid"));
        }
        uids.sort();
        QCOMPARE(uids, QStringList({ "many", "same-second" }));
        QCOMPARE(recordsOf(doc, KySyncDocumentContent::Delete, QStringLiteral("nuitems")).keys(),
                 QStringList { QStringLiteral("gone") });
        QVERIFY(recordsOf(doc, KySyncDocumentContent::Delete, QStringLiteral("nuitemcontext")).isEmpty());
        // A partner with a last sync gets only logged changes, so the fixed projects, which have
        // no log entry, stay out.
        QVERIFY(recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuprojects")).isEmpty());

        // A never-synced partner gets every row and every logged deletion.
        const KySyncDocumentContent full = KySyncDocumentReader::read(
            KySyncDocumentWriter(db, KySyncDocument::WifiVersion).getChangesForSyncPartner(QStringLiteral("NEW"), false));
        // Four tasks were added and "gone" was deleted, which leaves three. "before" is now among
        // them, since a full selection does not look at the log for rows.
        QCOMPARE(recordsOf(full, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems")).size(), 3);
        QCOMPARE(recordsOf(full, KySyncDocumentContent::Delete, QStringLiteral("nuitemcontext")).keys(),
                 QStringList { QStringLiteral("old-link") });
    }

    void lastSyncTakesTheEarliestCompletedRow_data() { TestDatabase::addDriverColumn(); }
    void lastSyncTakesTheEarliestCompletedRow()
    {
        MERIVON_TEST_DATABASE(tdb);
        // The apostrophe would end a string literal early if the name were pasted into the SQL
        // text, so this also checks that the lookup handles such names.
        const QString quoted = QStringLiteral("it's me");
        // Written with plain SQL because commitSyncWithPartner leaves only one completed row per
        // partner. With two, the earlier one is used: that may send some changes twice but skips
        // none.
        for (const QString& when : { QStringLiteral("2026-05-02 10:00:00 +0000"), QStringLiteral("2026-05-01 10:00:00 +0000") })
            QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, 'YES')"),
                                  { quoted, when }));
        // This row is older than both others, so it would win if unsuccessful syncs counted.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner, lastsync, success) values (?, ?, 'NO')"),
                              { quoted, QStringLiteral("2026-04-01 10:00:00 +0000") }));
        KySyncPartners partners(tdb.db());
        QCOMPARE(partners.lastSyncWithPartner(quoted), QDateTime(QDate(2026, 5, 1), QTime(10, 0), Qt::UTC));
        // "it" is the beginning of the stored name; a lookup must match the whole name.
        QVERIFY(!partners.lastSyncWithPartner(QStringLiteral("it")).isValid());
    }

    void attachmentsTravelOnePerDocument_data() { TestDatabase::addDriverColumn(); }
    // File contents stay out of the change document, which only lists their uids; the partner then
    // asks for each file in a document of its own. Attachments that are mere links travel as
    // ordinary records.
    void attachmentsTravelOnePerDocument()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        // The last two bytes are control characters XML cannot carry, so the content is stored as
        // Base64 and must arrive as exactly that text.
        const QByteArray content = QByteArray("file bytes \x01\x02").toBase64();
        QVERIFY(TestSql::insertRow(db, QStringLiteral("nuattachments"),
                                   { { "uid", "att-file" }, { "itemuid", "t1" }, { "link", "a.txt" },
                                     { "att_type", "FILE" }, { "attachment", content } }));
        QVERIFY(TestSql::insertRow(db, QStringLiteral("nuattachments"),
                                   { { "uid", "att-link" }, { "itemuid", "t1" }, { "link", "https://x.test/" },
                                     { "att_type", "URL" } }));
        KySyncDocumentWriter writer(db, KySyncDocument::WifiVersion);
        const KySyncDocumentContent changes = KySyncDocumentReader::read(writer.getChangesForSyncPartner(QString(), false));
        QCOMPARE(recordsOf(changes, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuattachments")).keys(),
                 QStringList { QStringLiteral("att-link") });
        QCOMPARE(changes.attachmentUids, QStringList { QStringLiteral("att-file") });
        // kPartner has not synced here, so the list covers every file attachment and matches the
        // one in the full change document.
        QCOMPARE(writer.getAttachmentListForSyncPartner(kPartner), QStringList { QStringLiteral("att-file") });

        const QString attText = writer.getChangedAttachment(QStringLiteral("att-file"), false);
        QVERIFY(attText.startsWith(QStringLiteral("<!DOCTYPE SYNC>\n")));
        QVERIFY(!attText.contains(QStringLiteral("DELETE")));
        const KySyncDocumentContent att = KySyncDocumentReader::read(attText);
        QCOMPARE(recordsOf(att, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuattachments"))
                     .value(QStringLiteral("att-file")).value(QStringLiteral("attachment")),
                 QString::fromLatin1(content));
        // An unknown uid still gives a readable document with one empty block, so a partner that
        // asks for a file deleted meanwhile gets an answer it can parse.
        const KySyncDocumentContent none = KySyncDocumentReader::read(writer.getChangedAttachment(QStringLiteral("nope"), false));
        QCOMPARE(none.blocks.size(), 1);
        QVERIFY(none.blocks.first().records.isEmpty());
    }

    void cloudVersionEncodesValues_data() { TestDatabase::addDriverColumn(); }
    // The cloud version differs from the Wi-Fi one in several ways checked here: an XML
    // declaration, encoded values in records, an attachment list only on request, and a
    // placeholder where the file content would stand.
    void cloudVersionEncodesValues()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, QStringLiteral("t1"), { { QStringLiteral("name"), QString::fromUtf8("Grüße") } }));
        QVERIFY(logChange(db, "DELETE", "nuitems", "d1", stamp(11, 0, 0)));
        QVERIFY(TestSql::insertRow(db, QStringLiteral("nuattachments"),
                                   { { "uid", "att" }, { "itemuid", "t1" }, { "attachment", QByteArray("QUJD") } }));
        KySyncDocumentWriter writer(db, KySyncDocument::CloudVersion);
        const QString text = writer.getChangesForSyncPartner(QString(), false);
        QVERIFY(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE SYNC>\n")));
        // With false as the second argument the list is left out here, while the Wi-Fi version
        // writes it even then. The call with true further down gets it.
        QVERIFY(!text.contains(QStringLiteral("ATTACHMENT_LIST")));
        const KySyncDocumentContent doc = KySyncDocumentReader::read(text);
        QCOMPARE(doc.version, QStringLiteral("1.1"));
        const auto items = recordsOf(doc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems"));
        // The uid is encoded like other values, so records have to be looked up by the encoded
        // form.
        const QString encodedUid = KySyncDocument::encodeValue(QStringLiteral("t1"));
        QVERIFY(items.contains(encodedUid));
        QCOMPARE(KySyncDocument::decodeValue(items.value(encodedUid).value(QStringLiteral("name"))),
                 QString::fromUtf8("Grüße"));
        // NULL is sent as an empty value here too, so the empty-means-NULL rule for named columns
        // holds in both versions.
        QCOMPARE(items.value(encodedUid).value(QStringLiteral("review_dt")), QString());
        // Uids under DELETE are not encoded, unlike those of inserted and updated records.
        QCOMPARE(recordsOf(doc, KySyncDocumentContent::Delete, QStringLiteral("nuitems")).keys(),
                 QStringList { QStringLiteral("d1") });
        QVERIFY(KySyncDocumentReader::read(writer.getChangesForSyncPartner(QString(), true)).attachmentUids
                == QStringList { QStringLiteral("att") });
        const KySyncDocumentContent att = KySyncDocumentReader::read(writer.getChangedAttachment(QStringLiteral("att"), false));
        QCOMPARE(att.blocks.first().records.first().value(QStringLiteral("attachment")), QStringLiteral("#file"));
        // A partner that synced still gets everything under the full-sync name.
        QVERIFY(KySyncPartners(db).commitSyncWithPartner(writer.fullSyncRequestName(), at(11, 30, 0)));
        // The task is included although no change was logged after the sync at 11:30. The deletion
        // of d1, which the first document carried, is left out: a full sync sends the rows that
        // exist and no deletions.
        const KySyncDocumentContent fullDoc = KySyncDocumentReader::read(
            writer.getChangesForSyncPartner(writer.fullSyncRequestName(), false));
        QVERIFY(recordsOf(fullDoc, KySyncDocumentContent::InsertUpdate, QStringLiteral("nuitems")).contains(encodedUid));
        QVERIFY(recordsOf(fullDoc, KySyncDocumentContent::Delete, QStringLiteral("nuitems")).isEmpty());
    }

    // Needs no database and so has no data slot. The line break in the first value is skipped and
    // does not end the decoding; in the second, a zero byte follows the first letter and cuts off
    // the rest.
    void valueDecodingSkipsForeignBytesAndStopsAtZero()
    {
        QCOMPARE(KySyncDocument::decodeValue(QStringLiteral("aGVs\nbG8=")), QStringLiteral("hello"));
        QCOMPARE(KySyncDocument::decodeValue(QStringLiteral("YQBi")), QStringLiteral("a"));
        // Empty stays empty, so an encoded document can still express a NULL or empty value as an
        // empty attribute.
        QCOMPARE(KySyncDocument::encodeValue(QString()), QString());
    }

    // ---- applying ----

    void appliesInsertsUpdatesAndDeletes_data() { TestDatabase::addDriverColumn(); }
    void appliesInsertsUpdatesAndDeletes()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, QStringLiteral("old"), { { QStringLiteral("location"), QStringLiteral("desk") },
                                                     { QStringLiteral("review_dt"), stamp(9, 0, 0) } }));
        QVERIFY(addTask(db, QStringLiteral("doomed")));
        // Remembered so the test can tell an update in place from a deletion followed by a new
        // insertion, which would change the id.
        const int oldId = TestSql::value(db, QStringLiteral("select id from nuitems where uid = 'old'")).toInt();
        // Each record stands for one case: an update with a foreign id, an escaped line break and
        // two kinds of empty value; an insertion; a record without uid; both spellings of the
        // predecessor element; and deletions of a row that exists and one that does not.
        const QString body = QStringLiteral(
            " <INSERT_UPDATE>\n"
            "  <nuitems>\n"
            "   <RECORD id=\"9999\" uid=\"old\" name=\"it's new&#xa;two\" review_dt=\"\" comment=\"\"/>\n"
            "   <RECORD id=\"1\" uid=\"fresh\" name=\"fresh one\" priority=\"2\" nuprojects_uid=\"GLOBAL INBOX\"/>\n"
            "   <RECORD name=\"no uid\"/>\n"
            "  </nuitems>\n"
            "  <nuitempredecessor><RECORD uid=\"p1\" itemuid=\"fresh\"/></nuitempredecessor>\n"
            "  <nuitempredecessors><RECORD uid=\"p2\" itemuid=\"fresh\"/></nuitempredecessors>\n"
            " </INSERT_UPDATE>\n"
            " <DELETE><nuitems><RECORD uid=\"doomed\"/><RECORD uid=\"not-there\"/></nuitems></DELETE>");
        QCOMPARE(applyText(db, syncDoc(body)), KySyncApplier::Applied);
        QCOMPARE(TestSql::value(db, QStringLiteral("select id from nuitems where uid = 'old'")).toInt(), oldId);
        QCOMPARE(TestSql::value(db, QStringLiteral("select name from nuitems where uid = 'old'")).toString(),
                 QStringLiteral("it's new\ntwo"));
        // An empty value for review_dt becomes NULL, the reverse of how the writer sends it.
        QVERIFY(TestSql::value(db, QStringLiteral("select review_dt from nuitems where uid = 'old'")).isNull());
        // The record does not mention location, so the stored value must survive. This matters
        // because the writer leaves out NULL columns such as this one: a missing attribute says
        // nothing about the column.
        QCOMPARE(TestSql::value(db, QStringLiteral("select location from nuitems where uid = 'old'")).toString(),
                 QStringLiteral("desk"));
        // For comment, an empty value stays empty text and does not turn into NULL, again matching
        // the writer.
        QVERIFY(!TestSql::value(db, QStringLiteral("select comment from nuitems where uid = 'old'")).isNull());
        QCOMPARE(TestSql::value(db, QStringLiteral("select priority from nuitems where uid = 'fresh'")).toInt(), 2);
        // The sender's id 1 belongs to its own database and could clash with a row here, so a new
        // row gets a local id.
        QVERIFY(TestSql::value(db, QStringLiteral("select id from nuitems where uid = 'fresh'")).toInt() != 1);
        // The empty uid in the list catches the record that came without one, which must be
        // dropped and not stored under an empty key.
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nuitems where uid in ('doomed', '')")).toInt(), 0);
        QCOMPARE(TestSql::column(db, QStringLiteral("select uid from nuitempredecessors order by uid")),
                 QStringList({ "p1", "p2" }));
        // Every change is logged for the other partners, now and under the sender's
        // name; a deletion that found no row is not.
        QCOMPARE(TestSql::changeLog(db), QStringList({ "UPDATE nuitems old", "INSERT nuitems fresh",
                                                       "INSERT nuitempredecessors p1", "INSERT nuitempredecessors p2",
                                                       "DELETE nuitems doomed" }));
        // The single distinct row proves that every entry carries the same time and the sender's
        // name. The name is what later keeps these changes from going back to kPartner.
        QCOMPARE(TestSql::column(db, QStringLiteral("select distinct dts || ' ' || syncpartner from nusynclog")),
                 QStringList { stamp(12, 0, 0) + QLatin1Char(' ') + kPartner });
    }

    void namesMustBeTheSchemasOwnInExactCase_data() { TestDatabase::addDriverColumn(); }
    // SQL itself ignores the case of plain column names, so UID or Name would reach the real
    // columns if passed on. One unknown name drops the whole record: the one with "bogus" also has
    // a valid name, which must not be stored.
    void namesMustBeTheSchemasOwnInExactCase()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, QStringLiteral("keep")));
        const QString body = QStringLiteral(
            " <INSERT_UPDATE>\n"
            "  <NUITEMS><RECORD uid=\"upper-table\" name=\"x\"/></NUITEMS>\n"
            "  <nusync><RECORD uid=\"s\" syncpartner=\"evil\"/></nusync>\n"
            "  <nuitems>\n"
            "   <RECORD uid=\"keep\" UID=\"changed\" name=\"no\"/>\n"
            "   <RECORD uid=\"keep\" ID=\"5\" name=\"no\"/>\n"
            "   <RECORD uid=\"keep\" Name=\"no\"/>\n"
            "   <RECORD uid=\"keep\" name=\"x\" bogus=\"1\"/>\n"
            "   <RECORD uid=\"ok\" name=\"applied\"/>\n"
            "  </nuitems>\n"
            " </INSERT_UPDATE>");
        KySyncApplier applier(db, kPartner);
        QCOMPARE(applier.apply(KySyncDocumentReader::read(syncDoc(body))), KySyncApplier::Applied);
        // Counts the four records for "keep" with a wrong attribute name. Records inside the
        // NUITEMS and nusync blocks are ignored with their block and do not count.
        QCOMPARE(applier.skippedRecords(), 4);
        QCOMPARE(TestSql::column(db, QStringLiteral("select name from nuitems where uid in ('keep', 'ok', 'upper-table', 'changed') order by uid")),
                 QStringList({ "keep name", "applied" }));
        // nusync holds pairings and sync times, which belong to this database and must not be
        // settable through a document.
        QCOMPARE(TestSql::value(db, QStringLiteral("select count(*) from nusync")).toInt(), 0);
    }

    void aFailingStatementLeavesNothingBehind_data() { TestDatabase::addDriverColumn(); }
    // A document is applied as a whole or not at all. Here the writes to nucontexts are refused
    // while the same document also inserts, renames and deletes tasks.
    void aFailingStatementLeavesNothingBehind()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVERIFY(addTask(db, QStringLiteral("t1")));
        QVERIFY(TestSql::refuseWrites(db, QStringLiteral("nucontexts")));
        const QString body = QStringLiteral(
            " <INSERT_UPDATE>\n"
            "  <nuitems><RECORD uid=\"t2\" name=\"new\"/><RECORD uid=\"t1\" name=\"renamed\"/></nuitems>\n"
            "  <nucontexts><RECORD uid=\"c1\" subject=\"refused\"/></nucontexts>\n"
            " </INSERT_UPDATE>\n"
            " <DELETE><nuitems><RECORD uid=\"t1\"/></nuitems></DELETE>");
        KySyncApplier applier(db, kPartner);
        QCOMPARE(applier.apply(KySyncDocumentReader::read(syncDoc(body))), KySyncApplier::Failed);
        QVERIFY(!applier.errorText().isEmpty());
        // The single row with its old name shows three things at once: t2 was not kept, t1 was not
        // renamed, and t1 was not deleted.
        QCOMPARE(TestSql::column(db, QStringLiteral("select name from nuitems where uid like 't%' order by uid")),
                 QStringList { QStringLiteral("t1 name") });
        // The log must be undone together with the rows; entries left behind would announce
        // changes to other partners that never took place.
        QCOMPARE(TestSql::changeLog(db), QStringList());
    }

    void refusesWhatIsNoSyncDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not xml") << QStringLiteral("this is not xml");
        // The two header lines take 49 characters, so 70 leaves 21 of the body and the text ends
        // inside the nuitems start tag.
        QTest::newRow("cut off") << syncDoc(QStringLiteral("<INSERT_UPDATE><nuitems><RECORD uid=\"x\" name=\"y\"/>")).left(70);
        // Well-formed XML whose root merely begins with SYNC, so comparing only the start of the
        // name would let it through.
        QTest::newRow("other root") << QStringLiteral("<SYNCX><INSERT_UPDATE><nuitems><RECORD uid=\"x\"/></nuitems></INSERT_UPDATE></SYNCX>");
        QTest::newRow("empty") << QString();
        // A repeated attribute makes the text ill-formed XML, even though root and tables are
        // right.
        QTest::newRow("duplicate attribute") << syncDoc(QStringLiteral("<INSERT_UPDATE><nuitems><RECORD uid=\"x\" uid=\"y\"/></nuitems></INSERT_UPDATE>"));
    }
    void refusesWhatIsNoSyncDocument()
    {
        QFETCH(QString, text);
        // The data rows here are texts and there is no driver column, so the driver is named
        // directly.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        // NotSyncDocument is a result apart from Failed: the text was turned down before anything
        // was tried on the tables.
        QCOMPARE(applyText(tdb.db(), text), KySyncApplier::NotSyncDocument);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nuitems")).toInt(), 0);
    }

    void cloudDocumentsAreDecoded_data() { TestDatabase::addDriverColumn(); }
    void cloudDocumentsAreDecoded()
    {
        MERIVON_TEST_DATABASE(tdb);
        const QString uid = KySyncDocument::encodeValue(QStringLiteral("c-1"));
        const QString name = KySyncDocument::encodeValue(QString::fromUtf8("Grüße"));
        const QString body = QStringLiteral("<INSERT_UPDATE><nuitems><RECORD uid=\"%1\" name=\"%2\" review_dt=\"\"/></nuitems></INSERT_UPDATE>")
                                 .arg(uid, name);
        // The empty review_dt is not decoded into anything and the uid is stored in plain form, so
        // the row can be found as c-1.
        QCOMPARE(applyText(tdb.db(), syncDoc(body, QStringLiteral("1.1"))), KySyncApplier::Applied);
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid = 'c-1'")).toString(),
                 QString::fromUtf8("Grüße"));
        // Version 1.0 stores what it receives.
        QCOMPARE(applyText(tdb.db(), syncDoc(body)), KySyncApplier::Applied);
        // The same body under 1.0 gives a second row whose uid and name are still the encoded
        // text, so the version alone switches the decoding on.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select name from nuitems where uid = ?"), { uid }).toString(), name);
    }

    // ---- passing changes on ----

    // What one partner sent goes on to every other partner, however that one
    // stands, and never back to the sender; what was typed here meanwhile goes to both.
    void receivedChangesGoOnButNeverBack_data()
    {
        // Builds every pairing of driver and partner state, four rows per driver, so it adds the
        // driver column itself where other tests use addDriverColumn.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("other");
        for (const QString& driver : TestDatabase::drivers()) {
            // The test compares these texts literally to choose its setup. A text changed here but
            // not there would skip its commit without any error and test a partner that never
            // synced.
            for (const char* other : { "synced long before", "synced in the second of the sender's selection",
                                       "selected after the sender, done after the changes", "never synced" }) {
                QTest::newRow(qPrintable(driver + QStringLiteral(", ") + QLatin1String(other)))
                    << driver << QString::fromLatin1(other);
            }
        }
    }
    void receivedChangesGoOnButNeverBack()
    {
        QFETCH(QString, other);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QString cloud = QStringLiteral("SYNC.EXAMPLE.ORG:ANNA@EXAMPLE.ORG");
        KySyncPartners partners(db);
        for (const char* uid : { "doomed", "edited", "local" })
            QVERIFY(addTask(db, QLatin1String(uid)));
        if (other == QLatin1String("synced long before"))
            QVERIFY(partners.commitSyncWithPartner(cloud, at(10, 0, 0)));

        // The sender's exchange selected its changes at 12:00:00.400.
        const QDateTime selected = at(12, 0, 0).addMSecs(400);
        if (other == QLatin1String("synced in the second of the sender's selection"))
            QVERIFY(partners.commitSyncWithPartner(cloud, at(12, 0, 0).addMSecs(700)));

        // The received changes are applied 40 seconds after the sender selected them and are
        // logged with this time. If they bore the selection time, a partner that selected at
        // 12:00:20 would count them as already sent and miss them.
        KyClock::setFixedDateTime(at(12, 0, 40));
        const QString body = QStringLiteral(
            " <INSERT_UPDATE><nuitems><RECORD uid=\"fresh\" name=\"new\"/><RECORD uid=\"edited\" name=\"changed\"/>"
            "</nuitems></INSERT_UPDATE>\n"
            " <DELETE><nuitems><RECORD uid=\"doomed\"/></nuitems></DELETE>");
        KySyncApplier applier(db, kPartner);
        QCOMPARE(applier.apply(KySyncDocumentReader::read(syncDoc(body))), KySyncApplier::Applied);
        KyClock::setFixedDateTime(at(12, 0, 50));
        // The runner performs the update and logs it under the given type, table and uid. No
        // partner is named, so the change counts as made here and is due to both.
        QVERIFY(KySqlRunner(db).write(QStringLiteral("update nuitems set name = 'typed' where uid = 'local'"), {},
                                      QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("local")));
        // An exchange with the cloud that selected at 12:00:20 ends only now.
        if (other == QLatin1String("selected after the sender, done after the changes"))
            QVERIFY(partners.commitSyncWithPartner(cloud, at(12, 0, 20)));
        // The sender's last sync becomes its selection time, 12:00:00, which lies before the log
        // entries of 12:00:40. By time alone its own changes would be due again; only the sender's
        // name in the log holds them back.
        QVERIFY(partners.commitSyncWithPartner(kPartner, selected));
        KyClock::setFixedDateTime(at(12, 5, 0));

        // The result is the same in all four cases. A partner that never synced gets it from a
        // full selection, the others from the log entries after their last sync.
        QCOMPARE(nextTaskChanges(db, cloud), QStringList({ "-doomed", "edited", "fresh", "local" }));
        QCOMPARE(nextTaskChanges(db, kPartner), QStringList { QStringLiteral("local") });
        QVERIFY(!TestSql::value(db, QStringLiteral("select count(*) from nusync where success = 'SYNCING'")).toInt());
    }

    // A change goes back to a partner it came from only when someone changed it
    // since: what counts is who changed the row last, not when.
    void aChangeGoesBackOnlyOnceSomeoneElseChangedIt_data() { TestDatabase::addDriverColumn(); }
    // Passes one task back and forth between phone, cloud and local edits, asking after each step
    // what is due to whom. Both partners keep their sync time of 10:00, so every entry is newer
    // than it and only the last sender makes the difference.
    void aChangeGoesBackOnlyOnceSomeoneElseChangedIt()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QString cloud = QStringLiteral("SYNC.EXAMPLE.ORG:ANNA@EXAMPLE.ORG");
        KySyncPartners partners(db);
        QVERIFY(addTask(db, QStringLiteral("gone")));
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(10, 0, 0)));
        QVERIFY(partners.commitSyncWithPartner(cloud, at(10, 0, 0)));
        const auto due = [&db](const QString& partner) { return nextTaskChanges(db, partner); };
        const auto receive = [&db](const QString& from, const QString& body) {
            return KySyncApplier(db, from).apply(KySyncDocumentReader::read(syncDoc(body)));
        };
        // "shared" does not exist yet, so the first document inserts it and later ones update it.
        const QString update = QStringLiteral(" <INSERT_UPDATE><nuitems><RECORD uid=\"shared\" name=\"%1\"/>"
                                              "</nuitems></INSERT_UPDATE>");

        QCOMPARE(receive(kPartner, update.arg(QStringLiteral("from the phone"))), KySyncApplier::Applied);
        QCOMPARE(due(kPartner), QStringList());
        QCOMPARE(due(cloud), QStringList { QStringLiteral("shared") });

        // The clock moves on by a second for each step, so the log entries have a clear order and
        // the latest one for a row can be told.
        KyClock::setFixedDateTime(at(12, 0, 1));
        QCOMPARE(receive(cloud, update.arg(QStringLiteral("from the cloud"))), KySyncApplier::Applied);
        QCOMPARE(due(kPartner), QStringList { QStringLiteral("shared") });
        QCOMPARE(due(cloud), QStringList());

        // The phone edits it again and deletes another task.
        KyClock::setFixedDateTime(at(12, 0, 2));
        QCOMPARE(receive(kPartner, update.arg(QStringLiteral("edited on the phone"))), KySyncApplier::Applied);
        QCOMPARE(receive(kPartner, QStringLiteral(" <DELETE><nuitems><RECORD uid=\"gone\"/></nuitems></DELETE>")),
                 KySyncApplier::Applied);
        // The cloud's entry from 12:00:01 is still newer than the phone's last sync, but the phone
        // has changed the row since, so that entry no longer makes it due.
        QCOMPARE(due(kPartner), QStringList());
        QCOMPARE(due(cloud), QStringList({ "-gone", "shared" }));

        // Typed here: due to both.
        KyClock::setFixedDateTime(at(12, 0, 3));
        QVERIFY(KySqlRunner(db).write(QStringLiteral("update nuitems set name = 'typed' where uid = 'shared'"), {},
                                      QStringLiteral("UPDATE"), QStringLiteral("nuitems"), QStringLiteral("shared")));
        QCOMPARE(due(kPartner), QStringList { QStringLiteral("shared") });
        // The deletion stays due to the cloud, since no sync with it was committed in between.
        QCOMPARE(due(cloud), QStringList({ "-gone", "shared" }));

        // A partner whose last sync was forgotten gets every row but those it sent last.
        QCOMPARE(receive(kPartner, update.arg(QStringLiteral("phone only")).replace(QStringLiteral("\"shared\""),
                                                                                     QStringLiteral("\"mine\""))),
                 KySyncApplier::Applied);
        QVERIFY(partners.forgetSyncWithPartner(kPartner));
        const QStringList everyRow = TestSql::column(db, QStringLiteral("select uid from nuitems"));
        // "shared" and "mine" remain; "gone" was deleted by the phone's document.
        QCOMPARE(everyRow.size(), 2);
        QVERIFY(everyRow.contains(QStringLiteral("mine")) && everyRow.contains(QStringLiteral("shared")));
        // Even without a last sync the phone does not get back "mine" or the deletion of "gone",
        // as it sent both last. "shared" was last edited here and is due.
        QCOMPARE(due(kPartner), QStringList { QStringLiteral("shared") });
        // A partner that sent nothing gets every row and the logged deletion.
        QCOMPARE(due(QStringLiteral("NEW PHONE")), QStringList({ "-gone", "mine", "shared" }));
    }

    // A row an earlier version kept for an exchange under way changes no last
    // sync and goes with the partner's next completed one.
    void anExchangeRowOfAnEarlierVersionEndsWithTheNextSync_data() { TestDatabase::addDriverColumn(); }
    void anExchangeRowOfAnEarlierVersionEndsWithTheNextSync()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySyncPartners partners(tdb.db());
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(10, 0, 0)));
        // The time is set before the completed sync on purpose. lastSyncWithPartner takes the
        // earliest row that counts, so 9:00 would be returned if SYNCING rows counted.
        QVERIFY(TestSql::exec(tdb.db(), QStringLiteral("insert into nusync (syncpartner, lastsync, success) "
                                                       "values (?, ?, 'SYNCING')"),
                              { kPartner, stamp(9, 0, 0) }));
        QCOMPARE(partners.lastSyncWithPartner(kPartner), at(10, 0, 0));
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(11, 0, 0)));
        QCOMPARE(partners.lastSyncWithPartner(kPartner), at(11, 0, 0));
        // One row left means the commit removed both the old completed row and the SYNCING one.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusync")).toInt(), 1);
    }

    // ---- partners ----

    void partnersKeepOneSyncRowAndTheirPairing_data() { TestDatabase::addDriverColumn(); }
    void partnersKeepOneSyncRowAndTheirPairing()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySyncPartners partners(tdb.db());
        QVERIFY(!partners.isPaired(kPartner));
        QVERIFY(partners.storePairing(kPartner));
        // Pairing twice must succeed and still leave one pairing row, which the count of rows
        // below confirms.
        QVERIFY(partners.storePairing(kPartner));
        QVERIFY(partners.isPaired(kPartner));
        // Partner names are compared with their case, so this is a different partner.
        QVERIFY(!partners.isPaired(QStringLiteral("phone-1")));
        // A pairing is kept in nusync as well but is no completed sync, so a freshly paired phone
        // still gets a full selection.
        QVERIFY(!partners.lastSyncWithPartner(kPartner).isValid());
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(10, 0, 0)));
        // The second commit has to replace the first row. If both stayed, the earliest would win
        // and the last sync would remain at 10:00.
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(11, 0, 0)));
        QCOMPARE(partners.lastSyncWithPartner(kPartner), at(11, 0, 0));
        // One row is the pairing and one the last sync.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusync")).toInt(), 2);

        QVERIFY(DBHandler().resetSyncWithPartner(tdb.db(), kPartner, nullptr));
        QVERIFY(!partners.isPaired(kPartner));
        QVERIFY(!partners.lastSyncWithPartner(kPartner).isValid());
    }

    // Emptying all tables takes every sync time with it but keeps the pairings of
    // phones; forgetting one partner's sync time keeps its pairing too, while
    // resetting that partner removes both.
    void aTableResetKeepsPairings_data() { TestDatabase::addDriverColumn(); }
    void aTableResetKeepsPairings()
    {
        MERIVON_TEST_DATABASE(tdb);
        KySyncPartners partners(tdb.db());
        const QString cloud = QStringLiteral("SYNC.EXAMPLE.ORG:ANNA@EXAMPLE.ORG");
        QVERIFY(partners.storePairing(kPartner));
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(10, 0, 0)));
        QVERIFY(partners.commitSyncWithPartner(cloud, at(10, 5, 0)));

        QVERIFY(partners.forgetSyncWithPartner(kPartner));
        QVERIFY(partners.isPaired(kPartner));
        QVERIFY(!partners.lastSyncWithPartner(kPartner).isValid());
        // Forgetting one partner's sync leaves the others' times alone.
        QCOMPARE(partners.lastSyncWithPartner(cloud), at(10, 5, 0));
        // Gives the phone a sync time again, so that the reset of all tables has one to remove for
        // both partners.
        QVERIFY(partners.commitSyncWithPartner(kPartner, at(11, 0, 0)));

        DBHandler handler;
        QVERIFY2(handler.resetAllTables(tdb.db()), qPrintable(handler.lastErrorText()));
        QVERIFY(partners.isPaired(kPartner));
        QVERIFY(!partners.lastSyncWithPartner(kPartner).isValid());
        QVERIFY(!partners.lastSyncWithPartner(cloud).isValid());
        // The row that is left is the phone's pairing; both sync times are gone.
        QCOMPARE(TestSql::value(tdb.db(), QStringLiteral("select count(*) from nusync")).toInt(), 1);

        QVERIFY(handler.resetSyncWithPartner(tdb.db(), kPartner, nullptr));
        QVERIFY(!partners.isPaired(kPartner));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// here, after the class, or its meta-object would be missing at link time.
MERIVON_TEST_MAIN(TestSyncDocument)
#include "tst_syncdocument.moc"
