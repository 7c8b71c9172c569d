#ifndef KYGLOBAL_H
#define KYGLOBAL_H

#include <QString>

// The folder of the running executable, set once by start-up.
extern QString appBaseDirPath;

// appBaseDirPath; the panels find their files below it.
QString applicationDirPath();
// Start-up only.
void setApplicationDirPath(const QString& path);

// A new random installation id in braced form ("{xxxxxxxx-xxxx-...}").
QString createUUID();

#endif // KYGLOBAL_H
