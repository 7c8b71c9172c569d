/*
 * Takes a task attachment through its whole life: a link is added, kept as a row of nuattachments
 * with the file's bytes in base64, listed as DataObject records, opened as a private temporary
 * file and removed again. Tests that need a database open one per data row, insert a task T or a
 * bare attachment row, and compare the model's answers with direct SQL and the change log. A
 * refused link must leave neither a row nor a log entry. The fixed clock and the temporary folder
 * are reached through static calls, so init and cleanup set and reset them around the tests.
 */
#include "testdatabase.h"
#include "testenvironment.h"
#include "fixturetree.h"
#include "modelundertest.h"
#include "processlocks.h"
#include "testsql.h"

#include "models/actionmodel.h"
#include "models/dataobject.h"
#include "models/taskattachmentstore.h"
#include "storage/kyclock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

// Qt Test pairs a slot with the slot of the same name ending in _data, and runs init and cleanup
// around each data row, not just once per slot. A row therefore starts with cleared settings and
// the same clock reading.
class TestAttachments : public QObject
{
    Q_OBJECT

private:
    static QByteArray everyByte()
    {
        // Gives 3 x 256 = 768 bytes, including zero bytes, line ends and values above 127. Content
        // that passed through a text conversion or stopped at the first zero would no longer
        // compare equal.
        QByteArray bytes;
        for (int round = 0; round < 3; ++round)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
        return bytes;
    }

    static bool writeFile(const QString& path, const QByteArray& content)
    {
        // The file is closed when the object goes out of scope, so the content is on disk before a
        // caller hands the path to the model. A short write counts as failure, because write()
        // returns the number of bytes taken.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

private slots:
    void init()
    {
        // Settings left by an earlier row could change how the model behaves, so they go before
        // anything is built.
        TestEnvironment::clearSettings();
        // Temporary file names carry the clock reading; with a fixed one fileRoundTrip can expect
        // an exact prefix.
        KyClock::setFixedDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 30), Qt::UTC));
    }
    void cleanup()
    {
        // An invalid date-time ends the fixed reading, so it does not outlast the row that needed
        // it.
        KyClock::setFixedDateTime(QDateTime());
        // Opened attachments stay on disk until the folder is removed, so a row that failed half
        // way is tidied here too.
        TaskAttachmentStore::removeTemporaryFolder();
    }

    void previewKinds_data()
    {
        // The expected value is text because the property holds a string: "1" for a web link, "2"
        // for a local picture, "0" for no preview.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // The address ends in a picture extension and still gives "1", so the web scheme is
        // decided before the extension.
        QTest::newRow("secure web link to a picture") << "https://example.org/a.png" << "1";
        QTest::newRow("web link") << "http://example.org" << "1";
        QTest::newRow("capital scheme") << "HTTP://example.org/page" << "0";
        QTest::newRow("file picture") << "file:///tmp/x.gif" << "2";
        // The extension is case-sensitive as well: x.gif gives "2", x.JPG gives "0".
        QTest::newRow("capital extension") << "file:///tmp/x.JPG" << "0";
        // Shorter than a dot with a three-letter extension, so looking at the last four characters
        // has to cope with too little text.
        QTest::newRow("three characters") << "a.b" << "0";
        QTest::newRow("plain file") << "file:///tmp/notes.txt" << "0";
    }
    void previewKinds()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // The constructor alone must work out the preview value from the url; no setter is called.
        DataObject record(QStringLiteral("n"), url, QString(), QStringLiteral("u"), QStringLiteral("FILE"));
        QCOMPARE(record.urlAllowsPreview(), expected);
        // Reads the same value by property name, the way QML does, so a renamed or missing
        // Q_PROPERTY fails here although the getter still works.
        QCOMPARE(record.property("urlAllowsPreview").toString(), expected);
    }

    void recordSignals()
    {
        DataObject record;
        QVERIFY(record.name().isEmpty() && record.color().isEmpty());
        // The spies are attached before the first setter, so their counts cover all the changes
        // below.
        QSignalSpy name(&record, &DataObject::nameChanged);
        QSignalSpy url(&record, &DataObject::urlChanged);
        QSignalSpy preview(&record, &DataObject::urlAllowsPreviewChanged);
        record.setName(QStringLiteral("File"));
        // Setting an equal value must stay silent; the count remains 1 after two calls.
        record.setName(QStringLiteral("File"));
        QCOMPARE(name.count(), 1);
        record.setURL(QStringLiteral("http://x.org"));
        QCOMPARE(url.count(), 1);
        // A new url does not announce a new preview value. The two are separate properties, and
        // whoever changes the url has to set the preview as well if it should follow.
        QCOMPARE(preview.count(), 0);
        // The setter takes any text and does not check it against "0", "1" and "2".
        record.setURLAllowsPreview(QStringLiteral("anything"));
        QCOMPARE(preview.count(), 1);
        QCOMPARE(url.count(), 1);
        QCOMPARE(record.url(), QStringLiteral("http://x.org"));
        // setProperty returns true only for a declared, writable property; for an unknown name it
        // would add a dynamic one and return false.
        QVERIFY(record.setProperty("att_type", QStringLiteral("URL")));
        QCOMPARE(record.att_type(), QStringLiteral("URL"));
    }

    void fileRoundTrip_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("encoded");
        QTest::addColumn<bool>("capitals");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " plain") << driver << "report.pdf" << false << false;
            // The encoded flag decides whether the link is percent-encoded, so "März" travels as
            // M%C3%A4rz in this row and as plain characters in the next.
            QTest::newRow(d + " space and umlaut, encoded") << driver << "Bericht März 2026.bin" << true << false;
            QTest::newRow(d + " space and umlaut, as typed") << driver << "Bericht März 2026.bin" << false << false;
            QTest::newRow(d + " capital scheme") << driver << "x.dat" << false << true;
            // The file name itself is the switch: the test looks for the "local host" prefix and
            // then writes the host into the link.
            QTest::newRow(d + " naming localhost") << driver << "local host.txt" << false << false;
        }
    }
    void fileRoundTrip()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, encoded);
        QFETCH(bool, capitals);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Task  uid=T project='GLOBAL INBOX'");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        // The folder name holds a space and an umlaut too, so even the row with report.pdf has a
        // path that needs careful decoding.
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("files ä"));
        const QString path = folder + QLatin1Char('/') + fileName;
        const QByteArray content = everyByte();
        QVERIFY(writeFile(path, content));
        QString link = encoded ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                               : QStringLiteral("file://") + path;
        // A link naming localhost means this machine and must be accepted; refusedLinks shows that
        // another host name is not.
        if (fileName.startsWith(QLatin1String("local host")))
            link = QStringLiteral("file://localhost") + path;
        if (capitals)
            link.replace(0, 4, QStringLiteral("FILE"));

        // On failure the model's own error text becomes the test message, which tells which check
        // refused the link.
        QVERIFY2(m->addAttachmentToUID(link, QStringLiteral("T")), qPrintable(m->attachmentErrorText()));
        QVERIFY(m->attachmentErrorText().isEmpty());
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 1);
        const QString uid = TestSql::value(db, "select uid from nuattachments where itemuid='T'").toString();
        // The link is stored exactly as given, with its percent signs or capital scheme, not in a
        // normalised form.
        QCOMPARE(m->getAttachmentLinkForUID(uid), link);
        // The type is derived from the link and stays FILE even where the scheme was written in
        // another case.
        QCOMPARE(TestSql::value(db, "select att_type from nuattachments where uid=?", { uid }).toString(), QStringLiteral("FILE"));
        // The column holds base64 text, so the 768 bytes are stored as 1024 characters and must be
        // decoded before comparing.
        QCOMPARE(QByteArray::fromBase64(m->getAttachmentForUID(uid).toByteArray()), content);
        // Exactly one entry: sync partners learn of the new attachment once, under the uid of the
        // attachment and not of the task.
        QCOMPARE(TestSql::changeLog(db), QStringList({ TestSql::logEntry("INSERT", "nuattachments", uid) }));

        // Opened: a new private file with the decoded bytes.
        const QString opened = m->saveAttachmentToTempForUID(uid);
        QVERIFY(!opened.isEmpty());
        const QFileInfo info(opened);
        // The fixed clock gives 20260310 for the date and 143000000 for 14:30:00 with three digits
        // of milliseconds. Only the start is compared, as what follows keeps names apart.
        QVERIFY(info.fileName().startsWith(QStringLiteral("NU_20260310-143000000")));
        QCOMPARE(info.absolutePath(), TaskAttachmentStore::temporaryFolder());
        // Masks out the owner's bits and expects nothing to remain: neither group nor others may
        // read or write an opened attachment.
        QCOMPARE(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        file.close();

        QVERIFY(m->removeAttachment(uid));
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 0);
        QCOMPARE(TestSql::changeLog(db).last(), TestSql::logEntry("DELETE", "nuattachments", uid));
        // Removing what is already gone succeeds but logs nothing, so the log still has two
        // entries, the INSERT and the DELETE.
        QVERIFY(m->removeAttachment(uid));
        QCOMPARE(TestSql::changeLog(db).size(), 2);
    }

    void refusedLinks_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("what");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            for (const char* what : { "missing", "folder", "device", "too large", "other host", "relative" })
                QTest::newRow(d + " " + what) << driver << QString::fromLatin1(what);
        }
    }
    void refusedLinks()
    {
        QFETCH(QString, driver);
        QFETCH(QString, what);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Task  uid=T project='GLOBAL INBOX'");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        // The driver is part of the name, so the rows for SQLite and PostgreSQL do not share
        // files.
        const QString folder = TestEnvironment::instance()->makeFolder(QStringLiteral("refused-") + driver);

        QString link;
        if (what == QLatin1String("missing")) {
            // The folder exists and the file does not, so it is the missing file that causes the
            // refusal.
            link = QUrl::fromLocalFile(folder + QStringLiteral("/gone.txt")).toString();
        } else if (what == QLatin1String("folder")) {
            link = QUrl::fromLocalFile(folder).toString();
        } else if (what == QLatin1String("device")) {
            // This path exists and can be opened, but reading it never ends, and its reported size
            // of 0 would pass a size limit. It must be refused for not being a regular file.
            link = QStringLiteral("file:///dev/zero");
        } else if (what == QLatin1String("too large")) {
            QFile big(folder + QStringLiteral("/big.bin"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // One byte above the limit, the smallest size that must be refused. resize() sets the
            // length without writing the content from here.
            QVERIFY(big.resize(TaskAttachmentStore::MaxFileSize + 1));
            big.close();
            link = QUrl::fromLocalFile(big.fileName()).toString();
        } else if (what == QLatin1String("other host")) {
            // The file really exists under this local path, so only the foreign host name can be
            // the reason for refusing it. Ignoring the host would attach the wrong machine's file.
            QVERIFY(writeFile(folder + QStringLiteral("/a.txt"), "a"));
            link = QStringLiteral("file://fileserver") + folder + QStringLiteral("/a.txt");
        } else {
            // Without a leading slash the path would depend on the current directory of the
            // process.
            link = QStringLiteral("file:a.txt");
        }
        QVERIFY(!m->addAttachmentToUID(link, QStringLiteral("T")));
        // A refusal has to come with a text, since the return value alone cannot tell the user
        // why.
        QVERIFY(!m->attachmentErrorText().isEmpty());
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 0);
        QCOMPARE(TestSql::changeLog(db), QStringList());

        // A task created with such a link is still created, without the attachment.
        const QString uid = m->appendRowAsSibling(1, QModelIndex(), -1, QStringLiteral("x"), link, QString(),
                                                  QString(), true);
        // Unlike addAttachmentToUID, creating the task succeeds: a non-empty uid comes back and
        // only the attachment is left out.
        QVERIFY(!uid.isEmpty());
        QCOMPARE(m->getAttachmentCountForUID(uid), 0);
    }

    // The database's own files are SQLite's alone: reading one here and closing it would
    // drop the locks SQLite holds on the file, whatever name or link leads to it.
    void filesOfTheDatabaseAreRefused_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* what : { "the database", "its log", "its shared memory", "a link to the database" })
            QTest::newRow(what) << QString::fromLatin1(what);
    }
    void filesOfTheDatabaseAreRefused()
    {
        QFETCH(QString, what);
        // Fixed to SQLite instead of a driver column, because a server database has no file here
        // to protect.
        MERIVON_TEST_DATABASE_ON(tdb, "sqlite");
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Task  uid=T project='GLOBAL INBOX'");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        const QString file = tdb.sqliteFilePath();
        QString path = file;
        if (what == QLatin1String("its log")) {
            // In write-ahead mode SQLite keeps two companions beside the database, named by adding
            // -wal and -shm to its path.
            path += QStringLiteral("-wal");
        } else if (what == QLatin1String("its shared memory")) {
            path += QStringLiteral("-shm");
        } else if (what == QLatin1String("a link to the database")) {
            path = TestEnvironment::instance()->makeFolder(QStringLiteral("links")) + QStringLiteral("/tasks.db");
            // A symbolic link in another folder has a path unlike the database's, so comparing
            // path texts would not recognise it; the check has to look at the file behind the
            // name.
            QVERIFY(QFile::link(file, path));
        }
        // Without this the refusal below could simply mean that the file is missing.
        QVERIFY(QFileInfo::exists(path));
        // Makes the check after the call meaningful: locks must be held now if their loss is to be
        // noticed. POSIX record locks belong to the process, and closing any descriptor of the
        // file releases them all.
        QVERIFY(ProcessLocks::heldOn(file) > 0);
        TestSql::clearChangeLog(db);

        QVERIFY(!m->addAttachmentToUID(QUrl::fromLocalFile(path).toString(), QStringLiteral("T")));
        // The message names the path as the user gave it, so for the link row it shows the link
        // and not its target.
        QVERIFY2(m->attachmentErrorText().contains(path), qPrintable(m->attachmentErrorText()));
        QVERIFY2(m->attachmentErrorText().contains(QStringLiteral("database")), qPrintable(m->attachmentErrorText()));
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 0);
        QCOMPARE(TestSql::changeLog(db), QStringList());
        QVERIFY2(ProcessLocks::heldOn(file) > 0, "the locks on the database went");
        // The shared memory file carries locks of its own, which are looked up separately.
        QVERIFY(ProcessLocks::heldOn(file + QStringLiteral("-shm")) > 0);
    }

    void webLinksAndRecords_data() { TestDatabase::addDriverColumn(); }
    void webLinksAndRecords()
    {
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        MERIVON_FIXTURE(db, "task Task  uid=T project='GLOBAL INBOX'");
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        // The apostrophe would end a quoted SQL literal, so the link has to be bound as a value to
        // survive storing and finding.
        const QString web = QStringLiteral("https://example.org/o'brien");
        QVERIFY(m->addAttachmentToUID(web, QStringLiteral("T")));
        // A web link is stored as an address only; the content column stays null.
        QVERIFY(TestSql::value(db, "select attachment from nuattachments where link=?", { web }).isNull());
        QCOMPARE(TestSql::value(db, "select att_type from nuattachments where link=?", { web }).toString(), QStringLiteral("URL"));

        // Inserted directly, since these rows need types and links chosen freely, including a type
        // the model does not know. A1 and A2 differ in how the extension is written: .JPG is
        // listed as File, .jpeg as Image.
        const QList<QStringList> rows = {
            { "A1", "file:///p/a.JPG", "FILE" }, { "A2", "file:///p/b.jpeg", "FILE" },
            { "A3", "memo://c", "PictureMemo" }, { "A4", "memo://d", "VoiceMemo" },
            { "A5", "other://e", "Sketch" },     { "A6", "file:///p/f.txt", "FILE" },
        };
        for (const QStringList& row : rows)
            QVERIFY(TestSql::insertRow(db, "nuattachments",
                              { { "uid", row[0] }, { "itemuid", "T" }, { "link", row[1] }, { "att_type", row[2] } }));

        QList<QObject*> records = m->getAttachmentNameListForUID(QStringLiteral("T"));
        // Six rows from the list and the web link added through the model.
        QCOMPARE(records.size(), 7);
        QStringList seen;
        for (QObject* object : records) {
            auto* record = qobject_cast<DataObject*>(object);
            QVERIFY(record);
            // The records have no parent, so they belong to the caller, who must delete them as
            // done below.
            QVERIFY(!record->parent());
            QVERIFY(record->color().isEmpty());
            // Only the last part of the icon path is kept, so the expected lines do not depend on
            // where the icons are stored.
            seen << record->url() + QLatin1Char('=') + record->name() + QLatin1Char('=')
                        + record->iconpath().section(QLatin1Char('/'), -1);
        }
        qDeleteAll(records);
        // The order is by link, not by insertion: the web link was added first and comes fourth,
        // A6 comes third. The unknown type Sketch falls back to the name Attachment and the paper
        // clip.
        QCOMPARE(seen, QStringList({
                           "file:///p/a.JPG=File=InspectorIconPaperClip32.png",
                           "file:///p/b.jpeg=Image=InspectorIconPictureMemo32.png",
                           "file:///p/f.txt=File=InspectorIconPaperClip32.png",
                           "https://example.org/o'brien=Web Link=InspectorIconWebLink32.png",
                           "memo://c=Image=InspectorIconPictureMemo32.png",
                           "memo://d=Audio=InspectorIconVoiceMemo32.png",
                           "other://e=Attachment=InspectorIconPaperClip32.png",
                       }));
        // None of the names contains a comma, so splitting the joined text gives one piece per
        // attachment.
        QCOMPARE(m->getAttachmentNamesForUID(QStringLiteral("T")).split(QStringLiteral(", ")).size(), 7);
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("T")), 7);
        QCOMPARE(m->getAttachmentCountForUID(QStringLiteral("nobody")), 0);
        // An unknown uid gives an invalid value, zero or an empty list.
        QVERIFY(!m->getAttachmentForUID(QStringLiteral("nobody")).isValid());
        QVERIFY(m->getAttachmentNameListForUID(QStringLiteral("nobody")).isEmpty());
    }

    // Without content (a file whose content never arrived, a web link) no file is
    // written: an empty one would only stand in for what is not there.
    void noContentWritesNoFile_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("content");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            QTest::newRow(d + " file, no content") << driver << "FILE" << QVariant();
            // Empty text differs from null in the column, yet must be treated alike: there is
            // nothing to write.
            QTest::newRow(d + " file, empty content") << driver << "FILE" << QVariant(QString(""));
            QTest::newRow(d + " picture memo, no content") << driver << "PictureMemo" << QVariant();
            QTest::newRow(d + " web link") << driver << "URL" << QVariant();
        }
    }
    void noContentWritesNoFile()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, content);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        QVariantMap row{ { "uid", "A" }, { "itemuid", "T" }, { "link", "file:///home/me/install.sh" },
                         { "att_type", type } };
        // For an invalid QVariant the column is left out of the insert, so the row has no content
        // at all.
        if (content.isValid())
            row.insert(QStringLiteral("attachment"), content);
        QVERIFY(TestSql::insertRow(db, "nuattachments", row));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));
        const QDir folder(TaskAttachmentStore::temporaryFolder());
        // Listed before the call, so a file that was created but not reported in the return value
        // would still be noticed.
        const QStringList before = folder.entryList(QDir::Files);
        QCOMPARE(m->saveAttachmentToTempForUID(QStringLiteral("A")), QString());
        QCOMPARE(folder.entryList(QDir::Files), before);
    }

    void temporaryFileNames_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("suffix");
        for (const QString driver : { QStringLiteral("sqlite"), QStringLiteral("postgres") }) {
            const QByteArray d = driver.toLatin1();
            // Memos have no useful file name in their link, so the type alone decides: caf for
            // voice, jpg for pictures.
            QTest::newRow(d + " voice memo") << driver << "memo" << "VoiceMemo" << "caf";
            QTest::newRow(d + " picture memo") << driver << "memo" << "PictureMemo" << "jpg";
            // The dot belongs to the folder a.b, not to the file notes; taking the text after the
            // last dot would give "b/notes".
            QTest::newRow(d + " dot in a folder only") << driver << "file:///a.b/notes" << "FILE" << "txt";
            QTest::newRow(d + " file extension") << driver << "file:///a/x.Pdf" << "FILE" << "Pdf";
            // Characters other than letters are dropped from "p$d f", leaving pdf; with "$%"
            // nothing is left and txt takes its place.
            QTest::newRow(d + " odd extension") << driver << "file:///a/x.p$d f" << "FILE" << "pdf";
            QTest::newRow(d + " only odd characters") << driver << "file:///a/x.$%" << "FILE" << "txt";
            // The link ends in .org, but that is part of the host name, so the suffix is txt. The
            // row has content, unlike a web link added through the model, and so a file is
            // written.
            QTest::newRow(d + " web link") << driver << "https://example.org" << "URL" << "txt";
        }
    }
    void temporaryFileNames()
    {
        QFETCH(QString, link);
        QFETCH(QString, type);
        QFETCH(QString, suffix);
        MERIVON_TEST_DATABASE(tdb);
        QSqlDatabase db = tdb.db();
        const QByteArray content("memo content");
        QVERIFY(TestSql::insertRow(db, "nuattachments",
                          { { "uid", "A" }, { "itemuid", "T" }, { "link", link }, { "att_type", type },
                            { "attachment", content.toBase64() } }));
        ModelUnderTest m(db, QStringLiteral("GLOBAL INBOX"));

        const QString first = m->saveAttachmentToTempForUID(QStringLiteral("A"));
        const QString second = m->saveAttachmentToTempForUID(QStringLiteral("A"));
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());
        QVERIFY(first != second);   // same clock reading, still two files
        for (const QString& path : { first, second }) {
            const QFileInfo info(path);
            QVERIFY(info.fileName().startsWith(QStringLiteral("NU_")));
            QCOMPARE(info.suffix(), suffix);
            QCOMPARE(info.absolutePath(), TaskAttachmentStore::temporaryFolder());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
        // The folder also denies the execute bits, without which group and others cannot even
        // reach a file whose name they know.
        const QFileInfo folder(TaskAttachmentStore::temporaryFolder());
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                                         | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(m->saveAttachmentToTempForUID(QStringLiteral("nobody")), QString());

        // The folder goes with its files.
        const QString folderPath = folder.absoluteFilePath();
        TaskAttachmentStore::removeTemporaryFolder();
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(folderPath));
        // After removal the next request yields another folder, so a path kept from before must
        // not be reused.
        QVERIFY(TaskAttachmentStore::temporaryFolder() != folderPath);
    }
};

MERIVON_TEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
