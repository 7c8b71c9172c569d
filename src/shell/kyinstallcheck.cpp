/*
 * Checks an installation by loading two panels and a help page. start reports on the panels at
 * once, then waits for the web view; helpPageLoaded adds the last line and ends the program with
 * the joint result.
 */
#include "shell/kyinstallcheck.h"

#include "panels/kyhelpviewer.h"
#include "panels/nupanelhost.h"

#include <QCoreApplication>
#include <QQmlError>
#include <QQuickWidget>
#include <QWebEngineView>

#include <cstdio>

namespace {

const char* const kHelpPage = "shortcutsmac.html";

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Flushed line by line, so a reader sees each result even if a later step hangs.
    std::fflush(stdout);
}

} // namespace

bool KyInstallCheck::requested()
{
    return qEnvironmentVariableIntValue("MERIVON_CHECK_INSTALL") == 1;
}

void KyInstallCheck::start(QWidget* window, QQuickWidget* inspector, QQuickWidget* preview, KyHelpViewer* help)
{
    static bool started = false;
    // Later calls do nothing: the check runs once in a process.
    if (started || !window)
        return;
    started = true;
    say(QStringLiteral("window painted"));
    auto* check = new KyInstallCheck(window);
    const bool inspectorLoaded = checkPanel(inspector, QStringLiteral("inspector"));
    const bool previewLoaded = checkPanel(preview, QStringLiteral("attachments preview"));
    // Both panels were checked beforehand, so a failure of the first does not keep the second from
    // being reported.
    check->m_passed = inspectorLoaded && previewLoaded;
    // Connected before the page is opened, so that its end is not missed.
    connect(help->webView(), &QWebEngineView::loadFinished, check, &KyInstallCheck::helpPageLoaded);
    help->openViewerWithFile(QString::fromLatin1(kHelpPage));
}

KyInstallCheck::KyInstallCheck(QObject* parent)
    : QObject(parent)
{
}

bool KyInstallCheck::checkPanel(QQuickWidget* view, const QString& name)
{
    NuPanelHost::ensureLoaded(view);
    const QString path = view->source().toLocalFile();
    // Any status but Ready, also one still loading, counts as not loaded.
    if (view->status() == QQuickWidget::Ready) {
        say(QStringLiteral("panel %1: loaded %2").arg(name, path));
        return true;
    }
    const QList<QQmlError> errors = view->errors();
    say(QStringLiteral("panel %1: not loaded %2: %3")
            .arg(name, path, errors.isEmpty() ? QStringLiteral("no panel") : errors.first().toString()));
    return false;
}

void KyInstallCheck::helpPageLoaded(bool ok)
{
    const QString path = NuPanelHost::helpFolder() + QString::fromLatin1(kHelpPage);
    say(QStringLiteral("help page: %1 %2").arg(ok ? QStringLiteral("loaded") : QStringLiteral("not loaded"), path));
    QCoreApplication::exit(ok && m_passed ? 0 : 1);
}
