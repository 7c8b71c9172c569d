/*
 * Takes over the opening of web, mail and file addresses from QDesktopServices, so that a failure
 * is told to the user. Once installed, addresses arrive through open or openFile and meet in hand,
 * which starts xdg-open as a child process and waits for its end without blocking. A bad exit or a
 * failed start leads to report, which builds the box from failureTitle and failureText. Where
 * xdg-open is not found, Qt's own way is used with the handler lifted for that one call.
 */
#include "shell/kydesktopopener.h"

#include "storage/kydebug.h"
#include "widgets/kymessagebox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrlQuery>

namespace {

// Both install and the destructor walk this list, so a scheme added here is registered and
// released alike.
const char* const kSchemes[] = { "http", "https", "mailto", "file" };

// Returns a reference, so callers can also assign to it; null means no opener is installed.
KyDesktopOpener*& installedOpener()
{
    static KyDesktopOpener* opener = nullptr;
    return opener;
}

} // namespace

KyDesktopOpener::KyDesktopOpener(QObject* parent)
    : QObject(parent)
{
}

KyDesktopOpener::~KyDesktopOpener()
{
    // Released first, so QDesktopServices does not call into an object that is going away.
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    installedOpener() = nullptr;
    // An xdg-open still waiting for the program it started is let go quietly; the
    // program it started keeps running.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Disconnected before the kill; otherwise the killed process would count as a failed
        // opening and bring up a box while the program ends.
        process->disconnect(this);
        process->kill();
        // Waits at most a second for each process, so that it is reaped before its QProcess is
        // destroyed.
        process->waitForFinished(1000);
    }
}

void KyDesktopOpener::install()
{
    // A second call does nothing, and without an application object there is no parent to own the
    // opener.
    if (installedOpener() || !QCoreApplication::instance())
        return;
    // Owned by the application object, whose end runs the destructor and releases the schemes.
    installedOpener() = new KyDesktopOpener(QCoreApplication::instance());
    // The slot is found by its name at run time, so renaming open() would break this without a
    // compile error.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), installedOpener(), "open");
}

void KyDesktopOpener::openFile(const QString& path, const QString& name)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // Goes to hand directly, because an address passed through QDesktopServices could not carry
    // the name along.
    if (KyDesktopOpener* opener = installedOpener())
        opener->hand(url, name);
    else
        QDesktopServices::openUrl(url);
}

void KyDesktopOpener::open(const QUrl& url)
{
    // No name is known here, so a message about a file falls back to its path.
    hand(url, QString());
}

void KyDesktopOpener::hand(const QUrl& url, const QString& name)
{
    // The window the command came from, should no window be active when the
    // answer comes (it may close meanwhile).
    const QPointer<QWidget> asker = QApplication::activeWindow();
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) {
        // The answer comes at once on this path, so the report is not marked late.
        if (!openWithoutHandler(url))
            report(url, name, asker, false);
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(xdgOpen);
    // The address is one percent-encoded argument and passes through no shell: a space in a file
    // name arrives as %20 and does not split it.
    process->setArguments({ QString::fromUtf8(url.toEncoded()) });
    // Keeps the child from reading the input of this program.
    process->setStandardInputFile(QProcess::nullDevice());
    // What xdg-open and the program it starts write goes where ours goes, as before.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Its answer comes when it ends, which may be seconds later: the user may be
    // typing elsewhere by then.
    connect(process, &QProcess::finished, this,
            [this, process, url, name, asker](int code, QProcess::ExitStatus status) {
                // Deleted later, not at once, since this runs inside the process's own signal.
                process->deleteLater();
                // The status is tested too, because the exit code means nothing after a crash.
                if (code != 0 || status != QProcess::NormalExit) {
                    kyDebug() << "KyDesktopOpener: xdg-open ended with" << code;
                    report(url, name, asker, true);
                }
            });
    connect(process, &QProcess::errorOccurred, this, [this, process, url, name, asker](QProcess::ProcessError error) {
        // A crash is also followed by finished, which reports it; a failed start is not, so it is
        // reported here and the user sees one box either way.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        report(url, name, asker, true);
    });
    // Started after both connections are made, so an early failure is heard.
    process->start();
}

bool KyDesktopOpener::openWithoutHandler(const QUrl& url)
{
    const QString scheme = url.scheme();
    // With the handler in place openUrl would come back to open() and hand(), and go round without
    // end. It is set again right after the call.
    QDesktopServices::unsetUrlHandler(scheme);
    const bool opened = QDesktopServices::openUrl(url);
    QDesktopServices::setUrlHandler(scheme, this, "open");
    return opened;
}

QString KyDesktopOpener::failureTitle(const QUrl& url)
{
    if (url.scheme() == QLatin1String("mailto"))
        return tr("The mail could not be opened");
    if (url.isLocalFile())
        return tr("The file could not be opened");
    // Whatever is neither mail nor a local file is called a web page.
    return tr("The web page could not be opened");
}

QString KyDesktopOpener::failureText(const QUrl& url, const QString& name)
{
    if (url.scheme() == QLatin1String("mailto")) {
        // Decoded for reading: "mailto:?subject=Plan%20B" has the subject "Plan B" and no
        // recipient, so the message speaks of the mail "Plan B".
        const QString subject = QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
        const QString to = url.path(QUrl::FullyDecoded);
        QString mail;
        if (!subject.isEmpty() && !to.isEmpty())
            mail = tr("the mail \"%1\" to %2").arg(subject, to);
        else if (!subject.isEmpty())
            mail = tr("the mail \"%1\"").arg(subject);
        else if (!to.isEmpty())
            mail = tr("the mail to %1").arg(to);
        else
            mail = tr("the mail");
        return tr("No mail program could be opened for %1. Please check which program your desktop uses "
                  "for e-mail.")
            .arg(mail);
    }
    if (url.isLocalFile())
        return tr("No program could be opened for \"%1\". Please check which program your desktop uses "
                  "for this kind of file.")
            .arg(name.isEmpty() ? QDir::toNativeSeparators(url.toLocalFile()) : name);
    // The query may carry an account's address: the page is named without it.
    return tr("No web browser could be opened for %1. Please check which web browser your desktop uses.")
        .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment));
}

// The asker may be null by now, as its window can close while xdg-open runs; the box then has no
// parent.
void KyDesktopOpener::report(const QUrl& url, const QString& name, QWidget* asker, bool late)
{
    // The log gets the scheme alone, not the address, which may hold personal details.
    kyDebug() << "KyDesktopOpener: not opened:" << url.scheme();
    auto* box = new KyMessageBox(asker);
    box->setObjectName(QStringLiteral("desktopOpenFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setLate(late);
    box->setText(failureTitle(url));
    // The sheet would take a name with "<" or "&" in it for markup: the text goes as rich text.
    box->setInformativeText(Qt::convertFromPlainText(failureText(url, name), Qt::WhiteSpaceNormal));
    box->setConfirmButton(tr("OK"));
    box->show();
}
