#ifndef KYFILELINK_H
#define KYFILELINK_H

#include <QCoreApplication>
#include <QString>

// The one reading of a file: link as a path on this computer.
class KyFileLink
{
    Q_DECLARE_TR_FUNCTIONS(KyFileLink)
public:
    // The absolute local path a file: link names, or empty text with errorText
    // (when given) for a link that names no file here. A link naming the local
    // host (file://localhost/...) is a local file like file:///...
    static QString localPath(const QString& link, QString* errorText = nullptr);
    // The name a user knows an attachment by: the last part of its link, escapes decoded.
    static QString nameOf(const QString& link);
};

#endif // KYFILELINK_H
