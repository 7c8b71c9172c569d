#ifndef KYSYNCDOCUMENTCONTENT_H
#define KYSYNCDOCUMENTCONTENT_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a received sync document holds, in document order, before anything of
// it reaches the database. Names are as the partner wrote them.
class KySyncDocumentContent
{
public:
    enum StreamKind { InsertUpdate, Delete };

    struct Record
    {
        QList<QPair<QString, QString>> attributes;   // as the parser lists them
        bool has(const QString& name) const;
        QString value(const QString& name) const;
    };

    struct TableBlock
    {
        StreamKind kind = InsertUpdate;
        QString elementName;
        QList<Record> records;
    };

    // Well-formed XML whose root is SYNC.
    bool isSyncDocument() const { return wellFormed && rootName == QLatin1String("SYNC"); }

    bool wellFormed = false;
    QString errorText;     // why it is not well-formed
    qint64 errorLine = 0;
    qint64 errorColumn = 0;
    QString rootName;
    QString version;       // the root's Version attribute; empty when absent
    QList<TableBlock> blocks;
    QStringList attachmentUids;   // ATTACHMENT_UID_LIST, in order, duplicates kept
};

#endif // KYSYNCDOCUMENTCONTENT_H
