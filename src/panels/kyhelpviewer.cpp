#include "kyhelpviewer.h"

#include <QKeySequence>
#include <QRect>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "panels/nupanelhost.h"
#include "storage/kydebug.h"

KyHelpViewer::KyHelpViewer(QWidget* parent)
    : QWidget(parent)
    , m_webView(new QWebEngineView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    setWindowTitle(tr("Merivon Help"));
    connect(m_webView, &QWebEngineView::loadFinished, this, &KyHelpViewer::loadFinished);
    // Escape closes it as it closes our dialogs; the page has no use for the key.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void KyHelpViewer::openViewerWithFile(QString fileName)
{
    const QUrl url = QUrl::fromLocalFile(NuPanelHost::helpFolder() + fileName);
    kyDebug() << "LOAD HELP FILE:" << url.toString();
    m_webView->load(url);
}

void KyHelpViewer::loadFinished(bool ok)
{
    Q_UNUSED(ok)
    resize(500, 480);
    // Opening centred on the main window, not wherever the window system puts
    // it: with nothing to place it, that is the screen's corner under the drop tab.
    if (!isVisible() && m_mainWidget && m_mainWidget->isVisible()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(m_mainWidget->window()->geometry().center());
        move(placed.topLeft());
    }
    setVisible(true);
    m_webView->update();
}
