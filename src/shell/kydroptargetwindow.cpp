#include "shell/kydroptargetwindow.h"

#include "storage/kydebug.h"

#include <QSettings>

KyDropTargetWindow::KyDropTargetWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    reloadSettings();
}

void KyDropTargetWindow::setMainWidget(QWidget* widget)
{
    m_mainWidget = widget;
}

void KyDropTargetWindow::reloadSettings()
{
    m_position = QSettings().value(QStringLiteral("dropFramePosition"), 0).toInt();
    kyDebug() << "KyDropTargetWindow::reloadSettings" << m_position;
    hide();
}

void KyDropTargetWindow::slideOut()
{
}
