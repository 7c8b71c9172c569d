/*
 * Tests on disk whether the preferred path is a folder; the fallback is returned without such a
 * test.
 */
#include "output/kydocumentsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString KyDocumentsFolder::path()
{
    return existingOr(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath());
}

QString KyDocumentsFolder::existingOr(const QString& preferred, const QString& fallback)
{
    if (!preferred.isEmpty() && QFileInfo(preferred).isDir())
        return preferred;
    return fallback;
}
