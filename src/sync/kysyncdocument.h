#ifndef KYSYNCDOCUMENT_H
#define KYSYNCDOCUMENT_H

#include <QDomDocument>
#include <QString>
#include <QStringList>

// The shared vocabulary of the XML change document exchanged with sync
// partners: its two versions, the tables it carries and their element names,
// the NULL rule, the value encoding of the cloud version and the text form.
class KySyncDocument
{
public:
    enum Version { WifiVersion, CloudVersion };   // "1.0" and "1.1"

    static QString versionText(Version version);

    // The synchronised tables in the order in which they stand in a document.
    static const QStringList& tables();
    // The element that carries a table's rows (nuitempredecessors travels as
    // "nuitempredecessor"); empty for a table that is not synchronised.
    static QString elementNameForTable(const QString& table);
    // The schema table an element names (exact letter case; both forms of the
    // predecessor table); empty when it names none that has a uid.
    static QString tableForElementName(const QString& elementName);

    // Columns whose NULL travels as an empty value (compared in upper case).
    static bool isNullRuleColumn(const QString& column);

    // Cloud values: Base64 of the UTF-8 bytes, and back (bytes outside the
    // alphabet skipped, text ends at the first zero byte).
    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& value);

    // Characters XML 1.0 cannot carry (control characters other than tab, line
    // feed and carriage return, U+FFFE, U+FFFF, lone surrogates) become U+FFFD,
    // so that no stored text can make a document unreadable.
    static QString xmlSafe(const QString& text);

    // A new document: the document type SYNC, the XML declaration when asked
    // for, and the root SYNC with Sender and Version.
    static QDomDocument newDocument(Version version, bool withDeclaration);
    // One element per line, one blank per level, every line ending in a line feed.
    static QString serialize(const QDomDocument& document);
};

#endif // KYSYNCDOCUMENT_H
