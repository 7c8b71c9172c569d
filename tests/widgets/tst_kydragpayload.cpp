/*
 * Checks the helpers that pack a dragged task or library row into a QMimeData and read its uids
 * back, and the one that turns dropped links and text into titles and pieces. The packing tests
 * compare the raw bytes stored under each format, while the reading tests start from bytes written
 * by hand, so the two directions are checked apart from each other. Where a slot has a partner
 * ending in _data, that partner supplies its rows. Each test builds its own QMimeData, so no order
 * between them matters.
 */
#include "testenvironment.h"

#include "widgets/kydragpayload.h"
#include "widgets/kydroppedlinks.h"

#include <QMimeData>
#include <QUrl>

#include <memory>

class TestKyDragPayload : public QObject
{
    Q_OBJECT

private slots:
    void taskPayloadHoldsTheUidsAsBareBytes()
    {
        const QString uid = QStringLiteral("2026-12-16 09:00:00 123 +0000/desk");
        // The unique_ptr takes over the returned object, so it is freed even when a failing
        // QCOMPARE leaves the slot early.
        std::unique_ptr<QMimeData> mime(KyDragPayload::forTask(uid, QStringLiteral("pHome"), QStringLiteral("Call Anna")));
        QCOMPARE(mime->data(KyDragPayload::TaskFormat), uid.toLatin1());
        QCOMPARE(mime->data(KyDragPayload::SourceProjectFormat), QByteArray("pHome"));
        QCOMPARE(mime->text(), QStringLiteral("Call Anna"));
        // The stored data is exactly as long as the uid. No closing zero byte is written, although
        // the readers accept one.
        QVERIFY(!mime->data(KyDragPayload::TaskFormat).contains('\0'));
        QVERIFY(!mime->hasUrls());
        QCOMPARE(KyDragPayload::taskUID(mime.get()), uid);
    }

    void libraryPayloadCarriesOneUidFormat_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("absent");
        // Each row names the format that must be present and the one that must be absent, so a
        // dropped project cannot also be read as a context.
        QTest::newRow("project") << "P" << KyDragPayload::ProjectFormat << KyDragPayload::ContextFormat;
        QTest::newRow("context") << "C" << KyDragPayload::ContextFormat << KyDragPayload::ProjectFormat;
    }

    void libraryPayloadCarriesOneUidFormat()
    {
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QString, absent);
        std::unique_ptr<QMimeData> mime(KyDragPayload::forLibraryRow(type, QStringLiteral("u1"), QStringLiteral("Home")));
        // Null is a regular answer of forLibraryRow for other row types, so it is ruled out before
        // the pointer is used.
        QVERIFY(mime);
        QCOMPARE(mime->data(format), QByteArray("u1"));
        QVERIFY(!mime->hasFormat(absent));
        QVERIFY(!mime->hasFormat(KyDragPayload::TaskFormat));
        QVERIFY(!mime->hasUrls());
        QCOMPARE(mime->text(), QStringLiteral("Home"));
    }

    void otherLibraryRowsGiveNoPayload_data()
    {
        QTest::addColumn<QString>("type");
        // The empty type belongs here too: it must give null just like the types with a letter
        // other than P or C.
        for (const char* type : { "I", "F", "R", "" })
            QTest::newRow(type) << QString::fromLatin1(type);
    }

    void otherLibraryRowsGiveNoPayload()
    {
        QFETCH(QString, type);
        QVERIFY(!KyDragPayload::forLibraryRow(type, QStringLiteral("GLOBAL INBOX"), QStringLiteral("Inbox")));
    }

    void readersStopAtTheFirstZeroByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("uid");
        QTest::newRow("plain") << QByteArray("abc") << "abc";
        // The explicit length 8 keeps the zero and the four bytes behind it. Built from the
        // literal alone, the array would end after "abc" and repeat the row above.
        QTest::newRow("terminated") << QByteArray("abc\0junk", 8) << "abc";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("zero first") << QByteArray("\0abc", 4) << "";
        // Byte E9 is é in Latin-1 but no complete character in UTF-8, so this row fails if a
        // reader decodes as UTF-8.
        QTest::newRow("latin-1") << QByteArray("caf\xe9") << QString::fromUtf8("caf\xc3\xa9");
    }

    void readersStopAtTheFirstZeroByte()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, uid);
        QMimeData mime;
        // The same bytes go under all three formats, so one row checks the three readers alike.
        mime.setData(KyDragPayload::TaskFormat, bytes);
        mime.setData(KyDragPayload::ProjectFormat, bytes);
        mime.setData(KyDragPayload::ContextFormat, bytes);
        QCOMPARE(KyDragPayload::taskUID(&mime), uid);
        QCOMPARE(KyDragPayload::projectUID(&mime), uid);
        QCOMPARE(KyDragPayload::contextUID(&mime), uid);
    }

    void missingFormatsReadAsNothing()
    {
        QMimeData mime;
        mime.setText(QStringLiteral("just text"));
        QVERIFY(!KyDragPayload::hasTask(&mime) && !KyDragPayload::hasProject(&mime) && !KyDragPayload::hasContext(&mime));
        QVERIFY(KyDragPayload::taskUID(&mime).isEmpty());
        QVERIFY(!KyDragPayload::hasTask(nullptr));
        QVERIFY(KyDragPayload::contextUID(nullptr).isEmpty());
    }

    void addressCardsAreLongerThan22Characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("card");
        // The first line has 11 characters, the newline is the 12th and "VERSION:3." adds 10,
        // which gives 22. One more character makes it a card.
        QTest::newRow("22 characters") << "BEGIN:VCARD\nVERSION:3." << false;
        QTest::newRow("23 characters") << "BEGIN:VCARD\nVERSION:3.0" << true;
        QTest::newRow("other beginning") << "Hello, this is a long text only" << false;
        QTest::newRow("lower case") << "begin:vcard\nversion:3.0\nFN:A" << false;
    }

    void addressCardsAreLongerThan22Characters()
    {
        QFETCH(QString, text);
        QFETCH(bool, card);
        QCOMPARE(KyDragPayload::isAddressCard(text), card);
    }

    void splittingRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one line") << "https://example.org/a" << QStringList({ "https://example.org/a" });
        QTest::newRow("two lines") << "first\nsecond" << QStringList({ "first", "second" });
        // The carriage return stands before the newline, so it stays with the first part. What is
        // eaten stands after the newline.
        QTest::newRow("carriage return stays") << "first\r\nsecond" << QStringList({ "first\r", "second" });
        QTest::newRow("one non-word character eaten") << "a\n-b" << QStringList({ "a", "b" });
        QTest::newRow("only one eaten") << "a\n--b" << QStringList({ "a", "-b" });
        QTest::newRow("word character kept") << "a\nb" << QStringList({ "a", "b" });
        QTest::newRow("letters of any script kept") << QString::fromUtf8("a\n\xc3\xa9t\xc3\xa9")
                                                     << QStringList({ "a", QString::fromUtf8("\xc3\xa9t\xc3\xa9") });
        // Splitting at the newlines leaves empty strings before and after "x", and these must not
        // appear as parts.
        QTest::newRow("empty parts dropped") << "\n\nx\n\n" << QStringList({ "x" });
        QTest::newRow("nothing") << "" << QStringList();
    }

    void splittingRule()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        QCOMPARE(KyDroppedLinks::split(text), parts);
    }

    void linksAreNamedByTheFirstLineOfTheText()
    {
        QMimeData mime;
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/one")), QUrl(QStringLiteral("https://example.org/two")) });
        mime.setText(QStringLiteral("Reading list\nmore words"));
        const KyDroppedLinks links(&mime);
        QCOMPARE(links.links().size(), 2);
        // Both links share the title, since it comes from the drag's text, while the pieces below
        // come from each link's own address.
        for (const KyDroppedLinks::Link& link : links.links())
            QCOMPARE(link.title, QStringLiteral("Reading list"));
        QCOMPARE(links.links().at(0).pieces, QStringList({ "https://example.org/one" }));
        QCOMPARE(links.links().at(1).pieces, QStringList({ "https://example.org/two" }));
    }

    void withoutTextALinkIsNamedByItself()
    {
        QMimeData mime;
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/a?b=c")) });
        const KyDroppedLinks links(&mime);
        QCOMPARE(links.links().size(), 1);
        QCOMPARE(links.links().first().title, QStringLiteral("https://example.org/a?b=c"));
        // A text without any part leaves the link's own text as the name.
        mime.setText(QStringLiteral("\n\n"));
        QCOMPARE(KyDroppedLinks(&mime).links().first().title, QStringLiteral("https://example.org/a?b=c"));
    }

    // QMimeData makes up a text from the links of a drag that carries none of its own.
    void twoLinksWithoutTextAreEachNamedByThemselves()
    {
        QMimeData mime;
        mime.setUrls({ QUrl(QStringLiteral("https://example.org/one")), QUrl(QStringLiteral("https://example.org/two")) });
        // Titles come from the first line of the text. Taken from the made-up text, the second
        // link would be named by the first one's address.
        QVERIFY(!KyDragPayload::hasPlainText(&mime));
        QVERIFY(KyDragPayload::plainText(&mime).isEmpty());
        const KyDroppedLinks links(&mime);
        QCOMPARE(links.links().size(), 2);
        QCOMPARE(links.links().at(0).title, QStringLiteral("https://example.org/one"));
        QCOMPARE(links.links().at(1).title, QStringLiteral("https://example.org/two"));
    }

    void aDragWithoutReadableLinksHasNone()
    {
        QMimeData mime;
        QVERIFY(KyDroppedLinks(&mime).isEmpty());
        // The list has one entry here, but an empty QUrl does not count as a link.
        mime.setUrls({ QUrl() });
        QVERIFY(KyDroppedLinks(&mime).isEmpty());
        QVERIFY(KyDroppedLinks(nullptr).isEmpty());
    }
};

MERIVON_TEST_MAIN(TestKyDragPayload)
#include "tst_kydragpayload.moc"
