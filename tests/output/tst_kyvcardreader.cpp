/*
 * Checks the vCard reader at two levels: readCards on whole texts and readLine on single lines
 * that fill a Card given by the caller. Together the expected values pin down which lines count:
 * an e-mail, phone or address needs type=pref, an address also needs a group prefix such as item1,
 * and the name comes from FN, not N. A card that received no value is dropped from the result.
 * Values can keep the carriage return of a CRLF line end until trimmed() is called on the card.
 */
#include "output/kyvcardreader.h"
#include "testenvironment.h"

namespace {
// Besides the lines to be picked, the card holds ones to be passed over: a work e-mail and a work
// phone without type=pref, an N line and an X-ABADR line.
const char* const kCard =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "N:Weber;Anna;;;\r\n"
    "FN:Anna Weber\r\n"
    "ORG:Calverin GmbH;Sales\r\n"
    "EMAIL;type=INTERNET;type=WORK:anna@work.example\r\n"
    "EMAIL;type=INTERNET;type=HOME;type=pref:anna@home.example\r\n"
    "TEL;type=CELL;type=VOICE;type=pref:+49 170 1234\r\n"
    "TEL;type=WORK:+49 30 999\r\n"
    "item1.ADR;type=HOME;type=pref:;;Lindenweg 5;Berlin;;10115;Germany\r\n"
    "item1.X-ABADR:de\r\n"
    "END:VCARD\r\n";
} // namespace

class TestKyVCardReader : public QObject
{
    Q_OBJECT

private slots:
    void fullCard()
    {
        const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(QString::fromLatin1(kCard));
        QCOMPARE(cards.size(), 1);
        // The text has CRLF line ends, so the values are compared only after trimming.
        const KyVCardReader::Card card = cards.first().trimmed();
        QCOMPARE(card.name, QStringLiteral("Anna Weber"));
        QCOMPARE(card.organisation, QStringLiteral("Calverin GmbH"));
        // The home address wins because it carries type=pref; the work address stands before it
        // without that mark.
        QCOMPARE(card.email, QStringLiteral("anna@home.example"));
        QCOMPARE(card.phone, QStringLiteral("+49 170 1234"));
        // The address value is split at semicolons and read by position. In ";;Lindenweg
        // 5;Berlin;;10115;Germany", counted from 0, part 2 is the street, 3 the city, 5 the postal
        // code and 6 the country.
        QCOMPARE(card.street, QStringLiteral("Lindenweg 5"));
        QCOMPARE(card.city, QStringLiteral("Berlin"));
        QCOMPARE(card.postalCode, QStringLiteral("10115"));
        QCOMPARE(card.country, QStringLiteral("Germany"));
    }

    // Each row feeds one line to readLine and looks at one field. An empty expected value means
    // the line must leave that field unset.
    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("name") << "FN:Bob" << "name" << "Bob";
        QTest::newRow("name with parameter") << "FN;CHARSET=UTF-8:Jörg Weiß" << "name" << "Jörg Weiß";
        // Only the first colon ends the property name; later ones belong to the value.
        QTest::newRow("name holding a colon") << "FN:Dr. Who: The Doctor" << "name" << "Dr. Who: The Doctor";
        // The C++ literal holds one backslash before the comma, and reading removes it.
        QTest::newRow("escaped comma") << "FN:Smith\\, John" << "name" << "Smith, John";
        QTest::newRow("preferred e-mail") << "EMAIL;type=INTERNET;type=pref:a@b.example" << "email" << "a@b.example";
        QTest::newRow("e-mail not preferred") << "EMAIL;type=INTERNET:a@b.example" << "email" << "";
        // The mark is matched with its case: PREF does not count as pref.
        QTest::newRow("preference in capitals") << "EMAIL;type=PREF:a@b.example" << "email" << "";
        // A group prefix keeps an e-mail from being read, while an address is read only with one,
        // as the address rows below show.
        QTest::newRow("grouped e-mail") << "item3.EMAIL;type=pref:a@b.example" << "email" << "";
        QTest::newRow("preferred phone") << "TEL;type=pref:+1 555" << "phone" << "+1 555";
        QTest::newRow("phone not preferred") << "TEL;type=HOME:+1 555" << "phone" << "";
        QTest::newRow("organisation and department") << "ORG:Acme;Research" << "organisation" << "Acme";
        QTest::newRow("organisation with parameter") << "ORG;CHARSET=UTF-8:Acme;Research" << "organisation"
                                                     << "Acme";
        // With neither colon nor semicolon there is no value part to take, and the field has to
        // stay empty.
        QTest::newRow("organisation without value") << "ORG" << "organisation" << "";
        QTest::newRow("address without group") << "ADR;type=pref:;;Main St 1;Town;;12345;Land" << "street" << "";
        QTest::newRow("grouped address") << "item2.ADR;type=pref:;;Main St 1;Town;;12345;Land" << "street"
                                         << "Main St 1";
        // Three parts reach as far as the street. City and country lie beyond the end of such a
        // list and must come out empty.
        QTest::newRow("short address street") << "item1.ADR;type=pref:;;Main St 1" << "street" << "Main St 1";
        QTest::newRow("short address city") << "item1.ADR;type=pref:;;Main St 1" << "city" << "";
        QTest::newRow("short address country") << "item1.ADR;type=pref:x" << "country" << "";
        QTest::newRow("address not preferred") << "item1.ADR;type=HOME:;;Main St 1;Town;;1;L" << "street" << "";
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QString, value);
        KyVCardReader::Card card;
        KyVCardReader::readLine(line, &card);
        const QHash<QString, QString> fields{ { "name", card.name },       { "email", card.email },
                                              { "phone", card.phone },     { "organisation", card.organisation },
                                              { "street", card.street },   { "city", card.city },
                                              { "country", card.country } };
        // QHash::value() gives an empty string for an unknown key, so without this check a
        // misspelt field name would pass in a row that expects "". The postal code is not in the
        // hash, so a row cannot ask for it.
        QVERIFY(fields.contains(field));
        QCOMPARE(fields.value(field), value);
    }

    void cardByCard()
    {
        const QString text = QStringLiteral(
            "BEGIN:VCARD\nFN:First\nEMAIL;type=pref:first@example.org\nEND:VCARD\n"
            "BEGIN:VCARD\nFN:Second\nEND:VCARD\n"
            "BEGIN:VCARD\nN:Only;A;Structured;Name\nEND:VCARD\n"
            "BEGIN:VCARD\nTEL;type=pref:123\nEND:VCARD\n");
        const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(text);
        // Four blocks give three cards: the third has only an N line, which sets no value, so
        // index 2 below is the fourth block.
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards.at(0).name, QStringLiteral("First"));
        QCOMPARE(cards.at(0).email, QStringLiteral("first@example.org"));
        QCOMPARE(cards.at(1).name, QStringLiteral("Second"));
        QVERIFY(cards.at(1).email.isEmpty());   // nothing carried over from the card before
        QVERIFY(cards.at(2).name.isEmpty());
        QCOMPARE(cards.at(2).phone, QStringLiteral("123"));
    }

    void laterLineWins()
    {
        // The text has no BEGIN or END line, yet its values still make one card.
        const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(
            QStringLiteral("EMAIL;type=pref:one@example.org\nEMAIL;type=pref:two@example.org\n"));
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().email, QStringLiteral("two@example.org"));
    }

    void emptyAndBlankValues()
    {
        QVERIFY(KyVCardReader::readCards(QString()).isEmpty());
        QVERIFY(KyVCardReader::readCards(QStringLiteral("BEGIN:VCARD\nN:X;Y\nEND:VCARD\n")).isEmpty());
        // A name of only a carriage return is a value before trimming.
        const QList<KyVCardReader::Card> cards = KyVCardReader::readCards(QStringLiteral("FN:\r\n"));
        // The card counts as filled because the carriage return is its name; trimming happens
        // after that decision and can leave a card empty.
        QCOMPARE(cards.size(), 1);
        QVERIFY(cards.first().trimmed().name.isEmpty());
    }
};

MERIVON_TEST_MAIN(TestKyVCardReader)
#include "tst_kyvcardreader.moc"
