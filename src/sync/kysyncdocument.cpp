/*
 * Holds the fixed vocabulary of the XML change document, its value encoding and its empty
 * skeleton. Everything is static, and the only state is two constant lists built on first use.
 * Stored text passes through xmlSafe() first and, for the cloud version, through encodeValue()
 * after that. newDocument() supplies the tree that callers fill, and serialize() turns the filled
 * tree into text.
 */
#include "sync/kysyncdocument.h"

#include "storage/kyschema.h"

#include <QDomImplementation>

QString KySyncDocument::versionText(Version version)
{
    return version == CloudVersion ? QStringLiteral("1.1") : QStringLiteral("1.0");
}

const QStringList& KySyncDocument::tables()
{
    static const QStringList list = { QStringLiteral("nucontexts"),       QStringLiteral("nuprojects"),
                                      QStringLiteral("nuitems"),          QStringLiteral("nuprojectcontext"),
                                      QStringLiteral("nuitemcontext"),    QStringLiteral("nuitempredecessors"),
                                      QStringLiteral("nuitemprogress"),   QStringLiteral("nuattachments") };
    return list;
}

QString KySyncDocument::elementNameForTable(const QString& table)
{
    // The comparison is case-sensitive, and a table outside the list gives a null string, which
    // callers must test before using it as a tag name.
    if (!tables().contains(table))
        return QString();
    if (table == QLatin1String("nuitempredecessors"))
        return QStringLiteral("nuitempredecessor");
    return table;
}

QString KySyncDocument::tableForElementName(const QString& elementName)
{
    if (elementName == QLatin1String("nuitempredecessor"))
        return QStringLiteral("nuitempredecessors");
    // The check runs against the schema, not tables(), so a table that has a uid but is never
    // written by this program is accepted too. The plural predecessor name also passes through
    // here.
    if (elementName == QLatin1String("nusync") || !KySchema::isTable(elementName)
        || !KySchema::isColumn(elementName, QStringLiteral("uid")))
        return QString();
    return elementName;
}

bool KySyncDocument::isNullRuleColumn(const QString& column)
{
    static const QStringList names = { QStringLiteral("COMPLETED_DT"), QStringLiteral("REVIEW_DT"),
                                       QStringLiteral("END_DT"),       QStringLiteral("START_DT"),
                                       QStringLiteral("REPEAT"),       QStringLiteral("SUPER_UID"),
                                       QStringLiteral("DELETED_FLAG") };
    return names.contains(column.toUpper());
}

QString KySyncDocument::encodeValue(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toBase64());
}

QString KySyncDocument::decodeValue(const QString& value)
{
    QByteArray clean;
    clean.reserve(value.size());
    // Padding signs and line breaks are dropped along with everything else outside the alphabet.
    // This works because fromBase64() does not need the padding: "TQ==" becomes "TQ" and still
    // decodes to "M".
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/')
            clean.append(char(u));
    }
    const QByteArray bytes = QByteArray::fromBase64(clean);
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

QString KySyncDocument::xmlSafe(const QString& text)
{
    // A null out means that no bad character has been met yet. Until then nothing is copied, and
    // clean text is returned as it came.
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        bool ok;
        if (c.isHighSurrogate()) {
            ok = i + 1 < n && text.at(i + 1).isLowSurrogate();
            if (ok) {
                if (!out.isNull())
                    out.append(c).append(text.at(i + 1));
                // Steps over the low half of a valid pair, which would otherwise be judged alone
                // and replaced.
                ++i;
                continue;
            }
        } else if (c.isLowSurrogate()) {
            ok = false;
        } else {
            ok = (u >= 0x20 && u != 0xFFFE && u != 0xFFFF) || u == 0x9 || u == 0xA || u == 0xD;
        }
        if (ok) {
            if (!out.isNull())
                out.append(c);
            continue;
        }
        if (out.isNull()) {
            out.reserve(n);
            out = text.left(i);
            // The prefix is empty when the very first character is bad. out must still be non-null
            // from here on, or the characters that follow would not be appended.
            if (out.isNull())
                out = QLatin1String("");
        }
        out.append(QChar(0xFFFD));
    }
    return out.isNull() ? text : out;
}

QDomDocument KySyncDocument::newDocument(Version version, bool withDeclaration)
{
    QDomImplementation implementation;
    const QDomDocumentType type = implementation.createDocumentType(QStringLiteral("SYNC"), QString(), QString());
    QDomDocument document = implementation.createDocument(QString(), QStringLiteral("SYNC"), type);
    if (withDeclaration) {
        // The XML declaration has to stand first in the text, so it goes in ahead of the document
        // type node.
        document.insertBefore(document.createProcessingInstruction(
                                  QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")),
                              document.firstChild());
    }
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("Sender"), QStringLiteral("ME"));
    root.setAttribute(QStringLiteral("Version"), versionText(version));
    return document;
}

QString KySyncDocument::serialize(const QDomDocument& document)
{
    return document.toString(1);
}
