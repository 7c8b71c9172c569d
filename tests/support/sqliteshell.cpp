/*
 * Hands the database path and the statements to the sqlite3 program as two arguments, with no
 * shell between, and blocks until it ends. A failed start, 60 seconds without an end, a crash and
 * a nonzero exit code all count as failure.
 */
#include "sqliteshell.h"

#include <QProcess>
#include <QStandardPaths>

bool SQLiteShell::run(const QString& path, const QString& statements, QString* output)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) {
        *output = QStringLiteral("the sqlite3 program is missing (package sqlite3)");
        return false;
    }
    QProcess process;
    process.start(program, { path, statements });
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *output = QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}
