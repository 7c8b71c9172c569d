#ifndef KYSYNCDOCUMENTREADER_H
#define KYSYNCDOCUMENTREADER_H

#include "sync/kysyncdocumentcontent.h"

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// Reads a received sync document into KySyncDocumentContent without touching
// the database. Streaming: the text is parsed once, and a document that is not
// well-formed yields no records at all.
class KySyncDocumentReader
{
public:
    static KySyncDocumentContent read(const QByteArray& utf8);
    static KySyncDocumentContent read(const QString& text);

private:
    static KySyncDocumentContent readFrom(QXmlStreamReader& xml);
};

#endif // KYSYNCDOCUMENTREADER_H
