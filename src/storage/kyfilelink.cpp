/*
 * Turns file links into local paths, refusing those that name another computer, and cuts a display
 * name out of a link.
 */
#include "kyfilelink.h"

#include <QDir>
#include <QUrl>

QString KyFileLink::localPath(const QString& link, QString* errorText)
{
    const auto refuse = [&](const QString& text) {
        if (errorText)
            *errorText = text;
        return QString();
    };
    if (errorText)
        errorText->clear();
    QUrl url(link);
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return refuse(tr("\"%1\" is not a file link.").arg(link));
    // QUrl keeps a host as a network share ("//host/path"); localhost is this computer.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return refuse(tr("The link \"%1\" names a file on another computer (%2).").arg(link, host));
    // A localhost left in place would make toLocalFile return a network path, //localhost/path.
    url.setHost(QString());
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return refuse(tr("The link \"%1\" does not name a file on this computer.").arg(link));
    return path;
}

QString KyFileLink::nameOf(const QString& link)
{
    // Without a slash lastIndexOf gives -1, so the whole link is taken. Decoding follows the cut,
    // so an escaped slash stays within the name.
    QString name = link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.contains(QLatin1Char('%')))
        name = QUrl::fromPercentEncoding(name.toUtf8());
    return name.isEmpty() ? link : name;
}
