/*
 * Loads a local page in a one-off headless Chromium process and returns the document it prints on
 * standard output, blocking the caller for up to two minutes.
 */
#include "browserpage.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString BrowserPage::dom(const QString& file, QString* problem)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        *problem = QStringLiteral("chromium is missing (Debian package chromium; scripts/test installs it)");
        return QString();
    }
    // Declared before the process, so it is destroyed after it and the profile directory outlives
    // the browser.
    QTemporaryDir profile;
    QProcess process;
    // Keeps the browser's log messages out of the returned document.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(chromium, { QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                              QStringLiteral("--disable-gpu"), QStringLiteral("--no-first-run"),
                              QStringLiteral("--user-data-dir=") + profile.path(), QStringLiteral("--dump-dom"),
                              QUrl::fromLocalFile(file).toString() });
    // The wait also fails when Chromium never started.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *problem = QStringLiteral("chromium did not dump the page: ") + QString::fromLocal8Bit(process.readAllStandardError());
        process.kill();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
