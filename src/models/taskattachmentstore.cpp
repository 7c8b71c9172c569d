/*
 * Keeps the attachment rows of tasks in nuattachments and writes stored content out to a private
 * folder when an attachment is opened. store() first decides whether a link names a file; a file
 * is checked, read and encoded as base64 before the insert is attempted, so a refusal leaves the
 * table untouched. saveToTemporaryFile() goes the other way: it decodes the content and puts it in
 * the folder from temporaryFolder(). That folder sits in a static holder, so every instance in the
 * process shares it, while the error text belongs to the single instance whose store() set it.
 */
#include "taskattachmentstore.h"

#include "models/dataobject.h"
#include "storage/kyclock.h"
#include "storage/kydatabasefile.h"
#include "storage/kydebug.h"
#include "storage/kyfilelink.h"
#include "storage/kysqlrunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kTable = QStringLiteral("nuattachments");

QString tr(const char* text)
{
    // Translations are found by context and source text together, so these texts are looked up
    // under ActionModel, not under the name of this class.
    return QCoreApplication::translate("ActionModel", text);
}

// Private to this run; removed on request or at exit with every file in it.
std::unique_ptr<QTemporaryDir>& folderHolder()
{
    // Handed out by reference, so that temporaryFolder() can put a new folder in the holder and
    // removeTemporaryFolder() can empty it.
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

bool isSafeExtensionChar(QChar c)
{
    // Plain code ranges instead of QChar::isLetterOrNumber(), which would also let through letters
    // of other scripts: "é" (0xE9) is dropped here.
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// The extension an opened attachment gets: letters and digits only.
QString extensionFor(const QString& link, const QString& type)
{
    if (type == QLatin1String("PictureMemo"))
        return QStringLiteral("jpg");
    if (type == QLatin1String("VoiceMemo"))
        return QStringLiteral("caf");
    // Every other type, a web link included, becomes txt without a look at the link.
    if (type != QLatin1String("FILE"))
        return QStringLiteral("txt");
    const QString fileName = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("txt");
    QString safe;
    for (const QChar c : fileName.mid(dot + 1)) {
        if (isSafeExtensionChar(c))
            safe += c;
    }
    // Shortened after the filter, so the 16 characters count only those kept. A name ending in a
    // dot, or with nothing but other signs after it, leaves nothing and falls back to txt.
    safe = safe.left(16);
    return safe.isEmpty() ? QStringLiteral("txt") : safe;
}

} // namespace

TaskAttachmentStore::TaskAttachmentStore(const QSqlDatabase& db)
    : m_db(db)
{
}

TaskAttachmentStore::Result TaskAttachmentStore::refuse(const QString& text)
{
    // Called by store() only before its transaction begins, so a refusal never has a row to take
    // back.
    m_errorText = text;
    return Result::Refused;
}

TaskAttachmentStore::Result TaskAttachmentStore::store(const QString& link, const QString& taskUID,
                                                      KySeenRow::State taskSeen)
{
    kyDebug() << "addAttachment toUID:" << taskUID;
    // Cleared first, so that the text of an earlier failure does not outlive a later success.
    m_errorText.clear();
    if (taskUID.isEmpty())
        return refuse(tr("The attachment belongs to no task."));

    QString type = QStringLiteral("URL");
    QByteArray content;
    // What the user is told about: the file, or the link.
    QString shown = link;
    if (link.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QString reason;
        const QString path = KyFileLink::localPath(link, &reason);
        if (path.isEmpty())
            return refuse(reason);
        shown = path;
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            return refuse(tr("\"%1\" is not a file that can be attached.").arg(path));
        // Read by SQLite alone: closing a descriptor of ours would drop its locks on the file.
        if (KyDatabaseFile::isFileOf(path, m_db))
            return refuse(tr("\"%1\" is a file of Merivon's database and cannot be attached.").arg(path));
        // The size is tested before reading, so an oversized file is never loaded. A file of
        // exactly 67108864 bytes still passes; the message shows 67108864 / 1048576 = 64.
        if (info.size() > MaxFileSize)
            return refuse(tr("\"%1\" is larger than %2 MB and cannot be attached.")
                              .arg(path)
                              .arg(MaxFileSize / (1024 * 1024)));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(tr("\"%1\" cannot be read.").arg(path));
        // At most one byte past the cap, so a file that grows meanwhile is still caught.
        const QByteArray bytes = file.read(MaxFileSize + 1);
        // One byte over the cap means the file grew after the size test. The error test is needed
        // because read() hands back whatever it got before failing, and a cut-off file must not be
        // stored as if whole.
        if (bytes.size() > MaxFileSize || file.error() != QFileDevice::NoError)
            return refuse(tr("\"%1\" cannot be read.").arg(path));
        // Set only once the content is in hand. Base64 turns 3 bytes into 4 characters, so a file
        // at the cap takes 89478488 characters in the row.
        type = QStringLiteral("FILE");
        content = bytes.toBase64();
    }

    KySqlRunner runner(m_db);
    // Partners must never receive an attachment of no task.
    const KySeenRow task(QStringLiteral("nuitems"), taskUID, taskSeen);
    // Returning false from the block makes the transaction fail; ok then covers the missing uid as
    // well as the refused insert.
    const bool ok = runner.transaction([&] {
        const QString uid = runner.newUniqueUid(kTable);
        if (uid.isEmpty())
            return false;
        // The attachment column is left out for a web link, so saveToTemporaryFile() finds no
        // content for it and returns an empty name.
        if (type == QLatin1String("URL"))
            return runner.write(QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type) "
                                               "values (?, ?, ?, ?)"),
                                { uid, taskUID, link, type }, QStringLiteral("INSERT"), kTable, uid, task);
        // The link is stored as it was given, not the local path: records() and extensionFor()
        // later read the file type from it.
        return runner.write(QStringLiteral("insert into nuattachments (uid, itemuid, link, att_type, attachment) "
                                           "values (?, ?, ?, ?, ?)"),
                            { uid, taskUID, link, type, content }, QStringLiteral("INSERT"), kTable, uid, task);
    });
    if (ok)
        return Result::Stored;
    const QString reason = runner.lastErrorText();
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is not taken for the second place.
    m_errorText = reason.isEmpty() ? tr("\"%1\" could not be attached.").arg(shown)
                                   : tr("\"%1\" could not be attached: %2").arg(shown, reason);
    return Result::Failed;
}

int TaskAttachmentStore::count(const QString& taskUID) const
{
    return KySqlRunner(m_db)
        .value(QStringLiteral("select count(*) from nuattachments where itemuid=?"), { taskUID })
        .toInt();
}

QList<QObject*> TaskAttachmentStore::records(const QString& taskUID) const
{
    kyDebug() << "getAttachmentNameListForUID:" << taskUID;
    QList<QObject*> result;
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select uid, link, rating, comment, att_type from nuattachments "
                       "where itemuid=? order by link"),
        { taskUID });

    const QString pictureIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconPictureMemo32.png");
    const QString voiceIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconVoiceMemo32.png");
    const QString webIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconWebLink32.png");
    const QString clipIcon = QStringLiteral("qrc:Pictomill Desktop/build/InspectorIconPaperClip32.png");
    while (rows.next()) {
        const QString uid = rows.value(0).toString();
        const QString link = rows.value(1).toString();
        const QString type = rows.value(4).toString();
        // What a row of an unknown type shows: the general label and the paper clip.
        QString label = QStringLiteral("Attachment");
        QString icon = clipIcon;
        if (type == QLatin1String("PictureMemo")) {
            label = QStringLiteral("Image");
            icon = pictureIcon;
        } else if (type == QLatin1String("VoiceMemo")) {
            label = QStringLiteral("Audio");
            icon = voiceIcon;
        } else if (type == QLatin1String("URL")) {
            label = QStringLiteral("Web Link");
            icon = webIcon;
        } else if (type == QLatin1String("FILE")) {
            // The link's ending, compared as written, decides between picture and file. Without a
            // dot the whole link is compared, matches none of the endings and is labelled File
            // with the paper clip kept from above.
            const QString extension = link.mid(link.lastIndexOf(QLatin1Char('.')) + 1);
            if (extension == QLatin1String("jpg") || extension == QLatin1String("png")
                || extension == QLatin1String("gif") || extension == QLatin1String("jpeg")) {
                label = QStringLiteral("Image");
                icon = pictureIcon;
            } else {
                label = QStringLiteral("File");
            }
        }
        result << new DataObject(label, link, icon, uid, type);
    }
    return result;
}

QString TaskAttachmentStore::links(const QString& taskUID) const
{
    // Sorted by link like records(), so the text lists the attachments in the same order.
    QStringList result;
    const QVariantList values = KySqlRunner(m_db).column(
        QStringLiteral("select link from nuattachments where itemuid=? order by link"), { taskUID });
    for (const QVariant& value : values)
        result << value.toString();
    return result.join(QStringLiteral(", "));
}

QString TaskAttachmentStore::link(const QString& attachmentUID) const
{
    return KySqlRunner(m_db)
        .value(QStringLiteral("select link from nuattachments where uid=?"), { attachmentUID })
        .toString();
}

QVariant TaskAttachmentStore::content(const QString& attachmentUID) const
{
    // The value as stored: for a file from store() that is base64 text, which
    // saveToTemporaryFile() decodes but this method does not.
    return KySqlRunner(m_db).value(QStringLiteral("select attachment from nuattachments where uid=?"),
                                   { attachmentUID });
}

QString TaskAttachmentStore::temporaryFolder()
{
    std::unique_ptr<QTemporaryDir>& folder = folderHolder();
    // A new folder is needed when none was made yet or it was given up, and also when it vanished
    // from the disk during the run, as when the system clears its temporary files.
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/merivon-attachments-XXXXXX"));
        if (!folder->isValid()) {
            // An invalid folder is not kept; the empty result tells the caller, and the next call
            // tries again.
            folder.reset();
            return QString();
        }
        QFile::setPermissions(folder->path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder->path();
}

void TaskAttachmentStore::removeTemporaryFolder()
{
    // Destroying the QTemporaryDir deletes the folder with its content. With an empty holder this
    // does nothing.
    folderHolder().reset();
}

QString TaskAttachmentStore::saveToTemporaryFile(const QString& attachmentUID) const
{
    kyDebug() << "ActionModel::saveAttachmentToTempForUID:" << attachmentUID;
    KySqlRows rows = KySqlRunner(m_db).select(
        QStringLiteral("select attachment, link, att_type from nuattachments where uid=?"), { attachmentUID });
    if (!rows.next())
        return QString();
    const QString extension = extensionFor(rows.value(1).toString(), rows.value(2).toString());
    // A NULL column gives an empty array here, so a missing content and an empty one take the same
    // way out below.
    const QByteArray content = QByteArray::fromBase64(rows.value(0).toByteArray());
    // Without content there is nothing to open: an empty file would only stand in for it.
    if (content.isEmpty())
        return QString();

    const QString folder = temporaryFolder();
    if (folder.isEmpty())
        return QString();
    const QString stem = folder + QLatin1Char('/') + QStringLiteral("NU_")
                         + KyClock::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    // Created exclusively, readable by the user alone; a name taken in the same millisecond gets a number.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The first try has no number, then come "-1", "-2" and so on up to "-999", each before
        // the extension so that the file type stays recognisable.
        const QString candidate = stem + (attempt ? QStringLiteral("-%1").arg(attempt) : QString())
                                  + QLatin1Char('.') + extension;
        QFile file(candidate);
        // NewOnly makes open() fail on an existing name instead of overwriting a file that may
        // still be open elsewhere. Other failures to open also move on to the next number, so the
        // limit of the loop is what ends it when the folder cannot be written to.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            continue;
        // write() may only fill QFile's buffer; flush() hands the bytes to the system, so a full
        // disk shows here and not after success was reported.
        const bool written = file.write(content) == content.size() && file.flush();
        file.close();
        if (written)
            return candidate;
        // A partly written file is removed, since it would open as a damaged attachment. No other
        // name is tried, because the name was not the trouble.
        file.remove();
        return QString();
    }
    return QString();
}

bool TaskAttachmentStore::remove(const QString& attachmentUID)
{
    KySqlRunner runner(m_db);
    // The writeIfAny() variant is used because deleting an attachment that is already gone counts
    // as success.
    return runner.writeIfAny(QStringLiteral("delete from nuattachments where uid=?"), { attachmentUID },
                             QStringLiteral("DELETE"), kTable, attachmentUID);
}
