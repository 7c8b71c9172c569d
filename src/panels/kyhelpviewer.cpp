#include "kyhelpviewer.h"

#include <QEvent>
#include <QKeySequence>
#include <QRect>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include "panels/nupanelhost.h"
#include "storage/kydebug.h"
#include "storage/kyink.h"

namespace {
const char* const kPaletteScript = "merivon-palette";

QString cssColour(const QColor& colour, double alpha = 1)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}
} // namespace

KyHelpViewer::KyHelpViewer(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(tr("Merivon Help"));
    // A window of its own, but of the dialog kind: the window system keeps only those
    // with the main window they are opened for (above it, and in front when asked for).
    if (!parent)
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                       | Qt::WindowCloseButtonHint);
    // Escape closes it as it closes our dialogs; the page has no use for the key.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void KyHelpViewer::configureWebEngine()
{
    static bool configured = false;
    if (configured)
        return;
    configured = true;
    // Tiled backing store, site quirks and frame flattening have no counterpart
    // in the current web engine; the rest map one to one.
    QWebEngineSettings* web = QWebEngineProfile::defaultProfile()->settings();
    web->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    web->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    web->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
}

QWebEngineView* KyHelpViewer::webView()
{
    if (!m_webView) {
        configureWebEngine();
        m_webView = new QWebEngineView(this);
        layout()->addWidget(m_webView);
        connect(m_webView, &QWebEngineView::loadFinished, this, &KyHelpViewer::loadFinished);
        followPalette();
    }
    return m_webView;
}

void KyHelpViewer::followPalette()
{
    // help.css reads its colours from these variables, set on each page as it is made,
    // before its own style applies; its own colours are for a page opened elsewhere.
    const QColor ground = palette().color(QPalette::Active, QPalette::Base);
    const QColor text = palette().color(QPalette::Active, QPalette::Text);
    const QColor link = KyInk::readable(palette().color(QPalette::Active, QPalette::Link), ground);
    const QString rules = QStringLiteral(":root { --ground: %1; --text: %2; --hint: %3; --line: %4; --link: %5; }")
                              .arg(cssColour(ground), cssColour(text), cssColour(text, 0.7), cssColour(text, 0.2),
                                   cssColour(link));
    const QString source = QStringLiteral("(function() { const sheet = new CSSStyleSheet(); sheet.replaceSync('%1'); "
                                          "document.adoptedStyleSheets = [sheet]; })();")
                               .arg(rules);
    QWebEnginePage* page = m_webView->page();
    page->setBackgroundColor(ground);
    QWebEngineScriptCollection& scripts = page->scripts();
    for (const QWebEngineScript& old : scripts.find(QLatin1String(kPaletteScript)))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(QLatin1String(kPaletteScript));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(source);
    scripts.insert(script);
    // The page shown now takes the new colours too.
    page->runJavaScript(source);
}

void KyHelpViewer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && m_webView)
        followPalette();
    QWidget::changeEvent(event);
}

void KyHelpViewer::openViewerWithFile(QString fileName)
{
    const QUrl url = QUrl::fromLocalFile(NuPanelHost::helpFolder() + fileName);
    kyDebug() << "LOAD HELP FILE:" << url.toString();
    // The page it has loaded already is not loaded anew (which may report nothing):
    // open, it comes to the front at once; closed, it opens again as for a new page.
    const bool loaded = m_pageLoaded && webView()->url().toLocalFile() == url.toLocalFile();
    if (loaded && !isVisible()) {
        showPage();
        return;
    }
    if (loaded || isVisible())
        bringToFront();
    if (!loaded)
        webView()->load(url);
}

void KyHelpViewer::loadFinished(bool ok)
{
    m_pageLoaded = ok;
    showPage();
    m_webView->update();
}

void KyHelpViewer::showPage()
{
    resize(500, 480);
    // Opening centred on the main window, not wherever the window system puts
    // it: with nothing to place it, that is the screen's corner under the drop tab.
    if (!isVisible() && m_mainWidget && m_mainWidget->isVisible()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(m_mainWidget->window()->geometry().center());
        move(placed.topLeft());
    }
    bringToFront();
}

void KyHelpViewer::bringToFront()
{
    // Shown for a command of the user: in front and with the keyboard, also when it
    // was open already behind another window. The web view may have made the window
    // anew since it was last told whose it is.
    if (m_mainWidget) {
        winId();
        if (QWindow* handle = windowHandle())
            handle->setTransientParent(m_mainWidget->window()->windowHandle());
    }
    setVisible(true);
    raise();
    activateWindow();
}
