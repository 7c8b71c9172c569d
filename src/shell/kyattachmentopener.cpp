#include "shell/kyattachmentopener.h"

#include "panels/kywindowowner.h"
#include "shell/kydesktopopener.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>

namespace {
KyAttachmentOpener::Confirm& confirmHandler()
{
    static KyAttachmentOpener::Confirm handler;
    return handler;
}

KyAttachmentOpener::Launch& launchHandler()
{
    static KyAttachmentOpener::Launch handler;
    return handler;
}

// Types that are shown, never run: a fixed list, checked by the type's own name (a shell
// script is also plain text by inheritance, so inheritance is not asked).
bool passiveType(const QString& name)
{
    static const QStringList prefixes{ QStringLiteral("image/"), QStringLiteral("audio/"), QStringLiteral("video/"),
                                       QStringLiteral("application/vnd.oasis.opendocument."),
                                       QStringLiteral("application/vnd.openxmlformats-officedocument.") };
    static const QStringList names{ QStringLiteral("application/pdf"),       QStringLiteral("text/plain"),
                                    QStringLiteral("text/csv"),              QStringLiteral("text/markdown"),
                                    QStringLiteral("text/html"),             QStringLiteral("text/calendar"),
                                    QStringLiteral("text/vcard"),            QStringLiteral("application/rtf"),
                                    QStringLiteral("application/msword"),    QStringLiteral("application/vnd.ms-excel"),
                                    QStringLiteral("application/vnd.ms-powerpoint"),
                                    QStringLiteral("application/epub+zip"),  QStringLiteral("message/rfc822") };
    if (name == QLatin1String("image/svg+xml"))
        return true;
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix))
            return true;
    return names.contains(name);
}
} // namespace

bool KyAttachmentOpener::isPassive(const QString& path)
{
    const QMimeDatabase mimes;
    // Both the content and the name must say so: a script named .txt is not passive.
    const QString byContent = mimes.mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    const QString byName = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    // Content that says little by itself (office documents are zip or xml inside) leaves it to the name.
    static const QStringList vague{ QStringLiteral("application/octet-stream"), QStringLiteral("application/zip"),
                                    QStringLiteral("application/xml"), QStringLiteral("text/plain") };
    const bool contentOk = passiveType(byContent) || vague.contains(byContent);
    return contentOk && passiveType(byName) && !QFileInfo(path).isExecutable();
}

bool KyAttachmentOpener::open(QWidget* parent, const QString& path, const QString& name)
{
    if (!isPassive(path)) {
        bool confirmed = false;
        if (confirmHandler()) {
            confirmed = confirmHandler()(parent, path);
        } else {
            QMessageBox box(QMessageBox::Warning, QObject::tr("Open Attachment"),
                            QObject::tr("\"%1\" is a kind of file that can run programs on this computer. "
                                        "Open it anyway?")
                                .arg(name.isEmpty() ? QFileInfo(path).fileName() : name),
                            QMessageBox::Open | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Cancel);
            box.setWindowModality(Qt::WindowModal);
            KyWindowOwner::adopt(&box, parent);
            confirmed = box.exec() == QMessageBox::Open;
        }
        if (!confirmed)
            return false;
    }
    if (launchHandler())
        return launchHandler()(path);
    // Should the desktop fail it, the message names the attachment, not its temporary copy.
    KyDesktopOpener::openFile(path, name);
    return true;
}

void KyAttachmentOpener::setConfirmHandler(Confirm confirm)
{
    confirmHandler() = std::move(confirm);
}

void KyAttachmentOpener::setLaunchHandler(Launch launch)
{
    launchHandler() = std::move(launch);
}
