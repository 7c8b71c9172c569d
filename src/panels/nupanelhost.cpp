/*
 * Creates QML views and loads their panel files, either at once or later. Context properties and
 * import paths given before loading are parked on the view as dynamic properties, then passed to
 * its engine just ahead of the source. A deferred panel's file name is parked the same way, and
 * its view joins a queue. The panel then loads on its view's Show event, on a call that needs its
 * root, or when its turn in the queue comes. The deferring flag, queue and completion callback are
 * shared by the whole program.
 */
#include "nupanelhost.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QList>
#include <QLayout>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

#include "storage/kydebug.h"
#include "storage/kyglobal.h"

namespace {

// Dynamic property names on the view. A valid kWaitingPanel is what marks a panel as waiting;
// writing an invalid QVariant removes the property.
const char* const kWaitingPanel = "nuWaitingPanel";
const char* const kPendingContext = "nuPendingContext";
const char* const kPendingImports = "nuPendingImports";

// The source is empty until loadPanel sets it, and that is the moment when values stop being
// parked and go straight to the engine.
bool beforeLoad(const QQuickWidget* view)
{
    return view->source().isEmpty();
}

// What was given to the view before its panel loads, handed to its engine now.
void applyPending(QQuickWidget* view)
{
    const QStringList imports = view->property(kPendingImports).toStringList();
    const QVariantMap context = view->property(kPendingContext).toMap();
    view->setProperty(kPendingImports, QVariant());
    view->setProperty(kPendingContext, QVariant());
    for (const QString& path : imports)
        view->engine()->addImportPath(path);
    for (auto it = context.cbegin(); it != context.cend(); ++it)
        view->rootContext()->setContextProperty(it.key(), it.value());
}

bool s_deferring = false;

// Views whose panel waits, oldest first.
QList<QPointer<QQuickWidget>>& waitingViews()
{
    // QPointer entries turn null when a view is destroyed while queued, so the queue can drop
    // them.
    static QList<QPointer<QQuickWidget>> views;
    return views;
}

// Loads a waiting panel just before its view is shown for the first time.
class FirstShowLoader : public QObject
{
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // An event filter runs before the view handles the event itself, so loading happens ahead
        // of the view's own show handling.
        if (event->type() == QEvent::Show)
            NuPanelHost::ensureLoaded(qobject_cast<QQuickWidget*>(object));
        return false;
    }
};

FirstShowLoader* firstShowLoader()
{
    static FirstShowLoader* loader = new FirstShowLoader;
    return loader;
}

// Called once the last waiting panel has loaded.
std::function<void()>& whenAllLoaded()
{
    static std::function<void()> done;
    return done;
}

// Loads at most one panel per call, dropping entries that are destroyed or already loaded. With a
// queue of destroyed, loaded, waiting A, waiting B, the first call discards two, loads A and
// schedules another; the second loads B, finds the queue empty and runs the callback.
void loadNextWaitingPanel()
{
    QList<QPointer<QQuickWidget>>& views = waitingViews();
    while (!views.isEmpty()) {
        QPointer<QQuickWidget> view = views.takeFirst();
        if (view && NuPanelHost::isWaiting(view)) {
            NuPanelHost::ensureLoaded(view);
            break;
        }
    }
    if (!views.isEmpty()) {
        QTimer::singleShot(0, [] { loadNextWaitingPanel(); });
    } else if (whenAllLoaded()) {
        // The stored callback is emptied before it runs, so it fires once and may itself call
        // loadDeferredPanels with a new callback that is not wiped afterwards.
        const std::function<void()> done = std::exchange(whenAllLoaded(), {});
        done();
    }
}

} // namespace

QString NuPanelHost::qmlFolder()
{
    QString base = applicationDirPath();
    // Start-up records the folder; code run before it (tests, tools) uses the executable's own.
    if (base.isEmpty())
        base = QCoreApplication::applicationDirPath();
    const QDir bin(base);
    // The way an installation takes from the program to its shared files; the build tree
    // lays them out as an installation under its own prefix does, which is the same way
    // unless the data folder was configured apart from the prefix.
    const QStringList candidates{ QDir::cleanPath(bin.filePath(QStringLiteral(MERIVON_DATADIR_FROM_BIN "/qml"))),
                                  QDir::cleanPath(bin.filePath(QStringLiteral("../share/merivon/qml"))) };
    for (const QString& folder : candidates) {
        if (QFileInfo(folder).isDir())
            return folder + QLatin1Char('/');
    }
    // With neither folder present the configured path is still returned, so the load errors name
    // that location.
    return candidates.first() + QLatin1Char('/');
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
    // Must come before setSource, because the panel's imports and context names are resolved while
    // it is being built.
    applyPending(view);
    view->setSource(QUrl::fromLocalFile(path));
    const QList<QQmlError> errors = view->errors();
    if (!errors.isEmpty()) {
        kyDebug() << "++++++++++++" << errors.first().toString();
        return false;
    }
    return view->status() == QQuickWidget::Ready;
}

void NuPanelHost::setContextProperty(QQuickWidget* view, const QString& name, const QVariant& value)
{
    if (!beforeLoad(view)) {
        view->rootContext()->setContextProperty(name, value);
        return;
    }
    // property() returns a copy, so the map has to be written back. Setting a name twice before
    // loading keeps the later value.
    QVariantMap pending = view->property(kPendingContext).toMap();
    pending.insert(name, value);
    view->setProperty(kPendingContext, pending);
}

QVariant NuPanelHost::contextProperty(QQuickWidget* view, const QString& name)
{
    if (!beforeLoad(view))
        return view->rootContext()->contextProperty(name);
    return view->property(kPendingContext).toMap().value(name);
}

void NuPanelHost::addImportPath(QQuickWidget* view, const QString& path)
{
    if (!beforeLoad(view)) {
        view->engine()->addImportPath(path);
        return;
    }
    view->setProperty(kPendingImports, view->property(kPendingImports).toStringList() << path);
}

void NuPanelHost::loadPanelWhenNeeded(QQuickWidget* view, const QString& fileName)
{
    if (!s_deferring) {
        loadPanel(view, fileName);
        return;
    }
    view->setProperty(kWaitingPanel, fileName);
    view->installEventFilter(firstShowLoader());
    waitingViews().append(view);
}

void NuPanelHost::setDeferring(bool defer)
{
    s_deferring = defer;
}

bool NuPanelHost::isDeferring()
{
    return s_deferring;
}

bool NuPanelHost::isWaiting(QQuickWidget* view)
{
    return view && view->property(kWaitingPanel).isValid();
}

// The waiting mark and the filter are removed before loading, so a nested call made during the
// load returns at once. The view may stay in the queue, where loadNextWaitingPanel skips it as no
// longer waiting.
void NuPanelHost::ensureLoaded(QQuickWidget* view)
{
    if (!isWaiting(view))
        return;
    const QString fileName = view->property(kWaitingPanel).toString();
    view->setProperty(kWaitingPanel, QVariant());
    view->removeEventFilter(firstShowLoader());
    loadPanel(view, fileName);
}

void NuPanelHost::loadDeferredPanels(std::function<void()> done)
{
    // Turned off first, so panels created from here on load immediately instead of joining the
    // queue. Even with an empty queue the callback still runs, on a later pass of the event loop.
    s_deferring = false;
    whenAllLoaded() = std::move(done);
    QTimer::singleShot(0, [] { loadNextWaitingPanel(); });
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

void NuPanelHost::keepApartUntilShown(QWidget* host, QQuickWidget* view)
{
    // A view that never got a parent would outlive its host, so it is deleted here. Once placed in
    // the layout it belongs to the host and goes with it.
    QObject::connect(host, &QObject::destroyed, [kept = QPointer<QQuickWidget>(view)] {
        if (kept && !kept->parent())
            delete kept.data();
    });
}

void NuPanelHost::placeInHost(QWidget* host, QQuickWidget* view)
{
    // The parent check makes repeated calls harmless: addWidget makes the host the view's parent,
    // so the next call returns here.
    if (!view || view->parentWidget() == host || !host->layout())
        return;
    host->layout()->addWidget(view);
}

bool NuPanelHost::invokeRootMethod(QQuickWidget* view, const char* method)
{
    ensureLoaded(view);
    QQuickItem* root = view ? view->rootObject() : nullptr;
    if (!root)
        return false;
    // Methods are looked up by full signature, so "onPresetValuesCompleted" is searched as
    // "onPresetValuesCompleted()". Checking first avoids Qt's warning about a missing method.
    const QByteArray signature = QByteArray(method) + "()";
    if (root->metaObject()->indexOfMethod(signature.constData()) < 0)
        return false;
    return QMetaObject::invokeMethod(root, method);
}

void NuPanelHost::hideToMaster(QWidget* host, QWidget* master)
{
    // Read before hiding, since afterwards it would be false in any case.
    const bool wasVisible = host->isVisible();
    host->setVisible(false);
    if (wasVisible && master)
        master->activateWindow();
}
