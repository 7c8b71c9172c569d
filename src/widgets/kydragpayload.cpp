/*
 * Packs uids and a name into the mime data of a drag and reads them back. Writers encode with
 * uidBytes; the uid readers go through uidOf, which checks the format and decodes with
 * uidFromBytes. Readers of mime data accept null and answer false or an empty string.
 */
#include "widgets/kydragpayload.h"

#include <QMimeData>

const QString KyDragPayload::TaskFormat = QStringLiteral("tessaflume/nuitems_id");
const QString KyDragPayload::SourceProjectFormat = QStringLiteral("tessaflume/drag/source/nuprojects_uid");
const QString KyDragPayload::ProjectFormat = QStringLiteral("tessaflume/nuprojects_uid");
const QString KyDragPayload::ContextFormat = QStringLiteral("tessaflume/nucontexts_uid");

QMimeData* KyDragPayload::forTask(const QString& taskUID, const QString& projectUID, const QString& name)
{
    auto* mime = new QMimeData;
    mime->setData(TaskFormat, uidBytes(taskUID));
    // A format apart from ProjectFormat, so a task's drag does not answer true to hasProject.
    mime->setData(SourceProjectFormat, uidBytes(projectUID));
    mime->setText(name);
    return mime;
}

QMimeData* KyDragPayload::forLibraryRow(const QString& rowType, const QString& uid, const QString& name)
{
    QString format;
    if (rowType == QLatin1String("P"))
        format = ProjectFormat;
    else if (rowType == QLatin1String("C"))
        format = ContextFormat;
    else
        return nullptr;
    // Created only once the type is known, so the null return leaks nothing.
    auto* mime = new QMimeData;
    mime->setText(name);
    mime->setData(format, uidBytes(uid));
    return mime;
}

QByteArray KyDragPayload::uidBytes(const QString& uid)
{
    // Characters outside Latin-1 do not survive this, so uids must keep to that range.
    return uid.toLatin1();
}

QString KyDragPayload::uidFromBytes(QByteArray bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    // The bytes "A1\0B2" read as "A1"; a leading zero byte gives an empty uid.
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromLatin1(bytes);
}

bool KyDragPayload::hasTask(const QMimeData* mime)
{
    return mime && mime->hasFormat(TaskFormat);
}

bool KyDragPayload::hasProject(const QMimeData* mime)
{
    return mime && mime->hasFormat(ProjectFormat);
}

bool KyDragPayload::hasContext(const QMimeData* mime)
{
    return mime && mime->hasFormat(ContextFormat);
}

QString KyDragPayload::uidOf(const QMimeData* mime, const QString& format)
{
    // A format present with no bytes also ends up empty; hasTask and its siblings tell the two
    // cases apart.
    if (!mime || !mime->hasFormat(format))
        return QString();
    return uidFromBytes(mime->data(format));
}

QString KyDragPayload::taskUID(const QMimeData* mime)
{
    return uidOf(mime, TaskFormat);
}

QString KyDragPayload::projectUID(const QMimeData* mime)
{
    return uidOf(mime, ProjectFormat);
}

QString KyDragPayload::contextUID(const QMimeData* mime)
{
    return uidOf(mime, ContextFormat);
}

bool KyDragPayload::hasPlainText(const QMimeData* mime)
{
    return mime && mime->hasFormat(QStringLiteral("text/plain"));
}

QString KyDragPayload::plainText(const QMimeData* mime)
{
    return hasPlainText(mime) ? mime->text() : QString();
}

bool KyDragPayload::isAddressCard(const QString& text)
{
    // The prefix is 11 characters long and its case matters; a text of exactly 22 is refused.
    return text.length() > 22 && text.startsWith(QLatin1String("BEGIN:VCARD"));
}
