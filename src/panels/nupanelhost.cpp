#include "nupanelhost.h"

#include <QCoreApplication>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QUrl>

#include "storage/kydebug.h"
#include "storage/kyglobal.h"

QString NuPanelHost::qmlFolder()
{
    QString base = applicationDirPath();
    // Start-up records the folder; code run before it (tests, tools) uses the executable's own.
    if (base.isEmpty())
        base = QCoreApplication::applicationDirPath();
    return base + QStringLiteral("/../Resources/QML/");
}

QString NuPanelHost::helpFolder()
{
    return qmlFolder() + QStringLiteral("Help/");
}

QQuickWidget* NuPanelHost::createView()
{
    auto* view = new QQuickWidget();
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    return view;
}

bool NuPanelHost::loadPanel(QQuickWidget* view, const QString& fileName)
{
    const QString path = qmlFolder() + fileName;
    kyDebug() << "Loading " << fileName << " from location: " << path;
    view->setSource(QUrl::fromLocalFile(path));
    const QList<QQmlError> errors = view->errors();
    if (!errors.isEmpty()) {
        kyDebug() << "++++++++++++" << errors.first().toString();
        return false;
    }
    return view->status() == QQuickWidget::Ready;
}

void NuPanelHost::makeTransparent(QWidget* host, QQuickWidget* view)
{
    view->setStyleSheet(QStringLiteral("background:transparent"));
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setClearColor(Qt::transparent);
    view->setAutoFillBackground(false);
    host->setStyleSheet(QStringLiteral("background:transparent;"));
    host->setAttribute(Qt::WA_TranslucentBackground);
}

bool NuPanelHost::invokeRootMethod(QQuickWidget* view, const char* method)
{
    QQuickItem* root = view ? view->rootObject() : nullptr;
    if (!root)
        return false;
    const QByteArray signature = QByteArray(method) + "()";
    if (root->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(root, method);
}
