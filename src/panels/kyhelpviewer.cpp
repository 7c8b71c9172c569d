#include "kyhelpviewer.h"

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
    setVisible(true);
    m_webView->update();
}
