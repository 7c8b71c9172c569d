/*
 * Holds one process-wide path, empty until set, and makes random braced UUIDs.
 */
#include "kyglobal.h"

#include <QUuid>

QString appBaseDirPath;

QString applicationDirPath()
{
    return appBaseDirPath;
}

void setApplicationDirPath(const QString& path)
{
    appBaseDirPath = path;
}

QString createUUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}
