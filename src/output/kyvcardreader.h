#ifndef KYVCARDREADER_H
#define KYVCARDREADER_H

#include <QList>
#include <QString>

// Reads address cards (vCard text): per card the formatted name, the
// preferred e-mail address and telephone number, the organisation and the
// preferred grouped postal address. Text holding several cards gives one
// entry per card; a property a card lacks stays empty.
class KyVCardReader
{
public:
    struct Card
    {
        QString name;
        QString email;
        QString phone;
        QString organisation;
        QString street;
        QString city;
        QString postalCode;
        QString country;
        // True when no property was found (a value of blanks still counts).
        bool isEmpty() const;
        // Every value trimmed of surrounding white space.
        Card trimmed() const;
    };

    // The cards that hold at least one of the values, in text order.
    static QList<Card> readCards(const QString& text);
    // Reads one line into card; false when the line sets nothing.
    static bool readLine(const QString& line, Card* card);
};

#endif // KYVCARDREADER_H
