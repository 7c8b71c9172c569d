/*
 * Shows a small frameless window whose title and message are context properties of a QML panel.
 * The constructor gives the panel placeholder texts and the objects it can call back, then asks
 * for the panel to be loaded. showAlertWithMessage replaces both texts before it makes the window
 * visible. A drag needs startMoveTrigger first, since moveTrigger measures from the point stored
 * there.
 */
#include "nualertviewer.h"

#include <QQmlContext>
#include <QResizeEvent>
#include <QQuickWidget>

#include "panels/nupanelhost.h"
#include "storage/kydebug.h"

NuAlertViewer::NuAlertViewer(QWidget* parent)
    : QMainWindow(parent)
    , m_view(NuPanelHost::createView())
    , m_pressX(0)
    , m_pressY(0)
{
    NuPanelHost::setContextProperty(m_view, QStringLiteral("qtAlertTitle"), tr("Alert"));
    NuPanelHost::setContextProperty(m_view, QStringLiteral("qtAlertMessage"), tr("No message."));
    NuPanelHost::setContextProperty(m_view, QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    NuPanelHost::setContextProperty(m_view, QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));

    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    resize(300, 140);
    setCentralWidget(m_view);

    NuPanelHost::loadPanelWhenNeeded(m_view, QStringLiteral("AlertViewer.qml"));

    NuPanelHost::makeTransparent(this, m_view);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The view reports its new size the way the panel's scene follows it.
    m_view->installEventFilter(this);
}

bool NuAlertViewer::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_view && event->type() == QEvent::Resize)
        Resize(static_cast<QResizeEvent*>(event)->size());
    // The resize is only noted; the event still goes on to the view.
    return QMainWindow::eventFilter(object, event);
}

void NuAlertViewer::showAlertWithMessage(QString title, QString message)
{
    NuPanelHost::setContextProperty(m_view, QStringLiteral("qtAlertTitle"), title);
    NuPanelHost::setContextProperty(m_view, QStringLiteral("qtAlertMessage"), message);
    setVisible(true);
}

void NuAlertViewer::startMoveTrigger(int x, int y)
{
    m_pressX = x;
    m_pressY = y;
}

void NuAlertViewer::moveTrigger(int x, int y)
{
    // x and y are treated as coordinates that move with the window, so the press point stays valid
    // during the drag: pressed at x 10 and now at 14, the window goes 4 to the right.
    const int dx = x - m_pressX;
    const int dy = y - m_pressY;
    if (dx == 0 && dy == 0)
        return;
    move(pos() + QPoint(dx, dy));
}

void NuAlertViewer::Resize(QSize size)
{
    kyDebug() << "NuAlertViewer::Resize" << size;
}
