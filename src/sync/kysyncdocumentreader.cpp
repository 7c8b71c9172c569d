/*
 * Turns the XML text into a KySyncDocumentContent in one forward pass. Both read() overloads set
 * up a stream reader and hand it to readFrom(), which finds its way by element depth and by the
 * stream it is in. Table elements become blocks and their children become records. A parse error
 * at any point discards everything collected so far.
 */
#include "sync/kysyncdocumentreader.h"

#include <QXmlStreamReader>

namespace {

KySyncDocumentContent::Record recordOf(const QXmlStreamReader& xml)
{
    KySyncDocumentContent::Record record;
    const QXmlStreamAttributes attributes = xml.attributes();
    record.attributes.reserve(attributes.size());
    for (const QXmlStreamAttribute& attribute : attributes)
        record.attributes.append({ attribute.qualifiedName().toString(), attribute.value().toString() });
    return record;
}

} // namespace

KySyncDocumentContent KySyncDocumentReader::read(const QByteArray& utf8)
{
    QXmlStreamReader xml(utf8);
    return readFrom(xml);
}

KySyncDocumentContent KySyncDocumentReader::read(const QString& text)
{
    QXmlStreamReader xml(text);
    return readFrom(xml);
}

KySyncDocumentContent KySyncDocumentReader::readFrom(QXmlStreamReader& xml)
{
    // With namespace processing off, a prefix is simply part of the name, so names and attributes
    // arrive exactly as written.
    xml.setNamespaceProcessing(false);
    KySyncDocumentContent content;

    // depth 1 = root, 2 = stream, 3 = table element or uid list, 4 = record
    int depth = 0;
    enum { Other, Updates, Deletes, AttachmentList } stream = Other;
    bool inUidList = false;
    KySyncDocumentContent::TableBlock* block = nullptr;

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.qualifiedName();
            if (depth == 1) {
                content.rootName = name.toString();
                content.version = xml.attributes().value(QLatin1String("Version")).toString();
            } else if (depth == 2) {
                // An unknown second-level element sets Other, and everything beneath it is passed
                // over without an error.
                stream = name == QLatin1String("INSERT_UPDATE") ? Updates
                    : name == QLatin1String("DELETE")           ? Deletes
                    : name == QLatin1String("ATTACHMENT_LIST")  ? AttachmentList
                                                                : Other;
            } else if (depth == 3) {
                block = nullptr;
                inUidList = false;
                if (stream == Updates || stream == Deletes) {
                    KySyncDocumentContent::TableBlock newBlock;
                    newBlock.kind = stream == Updates ? KySyncDocumentContent::InsertUpdate
                                                      : KySyncDocumentContent::Delete;
                    newBlock.elementName = name.toString();
                    content.blocks.append(newBlock);
                    // The pointer into the list stays valid because blocks grows only at a depth 3
                    // start, where block is set anew.
                    block = &content.blocks.last();
                } else if (stream == AttachmentList) {
                    inUidList = name == QLatin1String("ATTACHMENT_UID_LIST");
                }
            } else if (depth == 4) {
                // The record element's own name is not checked, and elements nested deeper than 4
                // are ignored.
                if (block) {
                    block->records.append(recordOf(xml));
                } else if (inUidList && xml.attributes().hasAttribute(QLatin1String("uid"))) {
                    content.attachmentUids << xml.attributes().value(QLatin1String("uid")).toString();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The end is tested before depth is lowered, so an element closes at the same depth at
            // which it opened.
            if (depth == 3) {
                block = nullptr;
                inUidList = false;
            } else if (depth == 2) {
                stream = Other;
            }
            --depth;
        }
    }

    if (xml.hasError()) {
        // A fresh object is returned so that blocks read before the error cannot leak out: a
        // document cut off after ten records yields none.
        KySyncDocumentContent failed;
        failed.errorText = xml.errorString();
        failed.errorLine = xml.lineNumber();
        failed.errorColumn = xml.columnNumber();
        return failed;
    }
    // Any root name counts as well-formed here; isSyncDocument() is what insists on SYNC.
    content.wellFormed = !content.rootName.isEmpty();
    if (!content.wellFormed)
        content.errorText = QStringLiteral("The document holds no element.");
    return content;
}
