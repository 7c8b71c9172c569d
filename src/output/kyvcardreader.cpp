/*
 * Turns vCard text into cards, one line at a time. readCards() splits the text at line feeds and
 * hands each line that is not a BEGIN or END marker to readLine(), which fills the card being
 * built. Structured values are first cut at their semicolons and then unescaped part by part.
 * Values are stored untrimmed, so a carriage return before the line feed stays in them until
 * trimmed() is called on the card.
 */
#include "output/kyvcardreader.h"

#include <QStringList>

bool KyVCardReader::Card::isEmpty() const
{
    return name.isEmpty() && email.isEmpty() && phone.isEmpty() && organisation.isEmpty() && street.isEmpty()
        && city.isEmpty() && postalCode.isEmpty() && country.isEmpty();
}

KyVCardReader::Card KyVCardReader::Card::trimmed() const
{
    Card card;
    card.name = name.trimmed();
    card.email = email.trimmed();
    card.phone = phone.trimmed();
    card.organisation = organisation.trimmed();
    card.street = street.trimmed();
    card.city = city.trimmed();
    card.postalCode = postalCode.trimmed();
    card.country = country.trimmed();
    return card;
}

namespace {
// vCard text escapes: \, \; \: \\ and \n.
QString unescaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QChar(10) : next;
        } else {
            out += c;
        }
    }
    return out;
}

// The value's components, split at semicolons that no backslash escapes.
QStringList components(const QString& value)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            // The backslash stays with its character, so that unescaped() resolves the pair once
            // the split is done: "A\;B;C" gives "A;B" and "C".
            part += c;
            part += value.at(++i);
        } else if (c == QLatin1Char(';')) {
            parts << unescaped(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts << unescaped(part);
    return parts;
}
} // namespace

bool KyVCardReader::readLine(const QString& line, Card* card)
{
    // NAME;PARAM;PARAM:VALUE, with the parameters before the first colon.
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QStringList parameters = line.left(colon).split(QLatin1Char(';'));
    const QString property = parameters.value(0);
    const QString value = line.mid(colon + 1);
    // The whole parameter must match, case included.
    const bool preferred = parameters.contains(QStringLiteral("type=pref"));

    if (property == QLatin1String("FN")) {
        card->name = unescaped(value);
        return true;
    }
    if (property == QLatin1String("EMAIL") && preferred) {
        card->email = unescaped(value);
        return true;
    }
    if (property == QLatin1String("TEL") && preferred) {
        card->phone = unescaped(value);
        return true;
    }
    if (property == QLatin1String("ORG")) {
        card->organisation = components(value).value(0);
        return true;
    }
    // Only a name with exactly one dot passes, such as "item1.ADR"; a bare "ADR" gives one part
    // and sets nothing.
    const QStringList group = property.split(QLatin1Char('.'));
    if (group.size() == 2 && group.at(1) == QLatin1String("ADR") && preferred) {
        // Post office box; extended address; street; locality; region; postal
        // code; country. A short value lacks the last ones.
        QStringList address = components(value);
        while (address.size() < 7)
            address << QString();
        // Counted from the end: with seven parts, street is index 2, city 3, postal code 5 and
        // country 6. The padding above keeps n - 5 from going negative.
        const qsizetype n = address.size();
        card->street = address.at(n - 5);
        card->city = address.at(n - 4);
        card->postalCode = address.at(n - 2);
        card->country = address.at(n - 1);
        return true;
    }
    return false;
}

QList<KyVCardReader::Card> KyVCardReader::readCards(const QString& text)
{
    QList<Card> cards;
    Card card;
    // Stores the card only if it holds something, then starts afresh, so END followed by BEGIN
    // adds no empty entry.
    const auto finish = [&cards, &card] {
        if (!card.isEmpty())
            cards << card;
        card = Card();
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString marker = line.trimmed().toUpper();
        if (marker == QLatin1String("BEGIN:VCARD") || marker == QLatin1String("END:VCARD")) {
            finish();
            continue;
        }
        readLine(line, &card);
    }
    // Takes in a last card whose END line is absent.
    finish();
    return cards;
}
