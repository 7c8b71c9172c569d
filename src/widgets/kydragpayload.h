#ifndef KYDRAGPAYLOAD_H
#define KYDRAGPAYLOAD_H

#include <QByteArray>
#include <QString>

class QMimeData;

// What the program's own drags carry: a task (its uid and its project's uid),
// or a library row (a project's or a context's uid), each with the row's name
// as plain text. A uid travels as Latin-1 bytes without terminator; a reader
// takes the bytes up to the first zero byte. Any program can put these formats
// on a drag, so a uid read here names nothing until it has been looked up.
class KyDragPayload
{
public:
    static const QString TaskFormat;
    static const QString SourceProjectFormat;
    static const QString ProjectFormat;
    static const QString ContextFormat;

    // A new payload of one task; the caller hands it to a drag.
    static QMimeData* forTask(const QString& taskUID, const QString& projectUID, const QString& name);
    // A new payload of a library row of type "P" or "C"; null for any other type.
    static QMimeData* forLibraryRow(const QString& rowType, const QString& uid, const QString& name);

    static QByteArray uidBytes(const QString& uid);
    static QString uidFromBytes(QByteArray bytes);

    static bool hasTask(const QMimeData* mime);
    static bool hasProject(const QMimeData* mime);
    static bool hasContext(const QMimeData* mime);
    // The uid of that format; empty when the drag does not carry it.
    static QString taskUID(const QMimeData* mime);
    static QString projectUID(const QMimeData* mime);
    static QString contextUID(const QMimeData* mime);

    // Text the drag carries as such: QMimeData::hasText() also answers for a drag of
    // links alone, whose text it makes up from the links.
    static bool hasPlainText(const QMimeData* mime);
    static QString plainText(const QMimeData* mime);

    // A dropped text that reads as an address card: longer than 22 characters and
    // beginning "BEGIN:VCARD".
    static bool isAddressCard(const QString& text);

private:
    static QString uidOf(const QMimeData* mime, const QString& format);
};

#endif // KYDRAGPAYLOAD_H
