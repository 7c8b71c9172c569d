/*
 * Shows the attachments of one task in a floating QML panel and hands out temporary copies for
 * previewing them. The load methods store the task's uid and display it at once only if the panel
 * is visible; otherwise show() displays it later. Displaying asks the task model for the name and
 * the attachment records, publishes them as context properties and deletes the temporary copies
 * made so far. This object owns the published records until a newer list replaces them or it is
 * destroyed. Moving and resizing share the start state that startMoveTrigger records.
 */
#include "panels/nuattachmentspreview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QScreen>
#include <QSqlDatabase>
#include <QVBoxLayout>

#include <cstdio>

#include "models/actionmodel.h"
#include "panels/nupanelgeometry.h"
#include "panels/nupanelhost.h"
#include "panels/kywindowowner.h"
#include "storage/dbhandler.h"
#include "storage/kydebug.h"
#include "storage/kyglobal.h"
#include "storage/kylockwait.h"

namespace {
const char* const kGeometryKey = "AttachmentsPreviewWindow/geometry";
// The list beside a preview column that still shows something.
const QSize kLeastSize(400, 240);
}

NuAttachmentsPreview::NuAttachmentsPreview(QWidget* parent)
    : QWidget(parent)
    , m_view(nullptr)
    , m_startX(0)
    , m_startY(0)
    , m_taskModel(newTaskModel())
{
    m_view = NuPanelHost::createView();
    QString base = applicationDirPath();
    if (base.isEmpty())
        base = QCoreApplication::applicationDirPath();
    NuPanelHost::addImportPath(m_view, base + QStringLiteral("/../PlugIns"));
    NuPanelHost::addImportPath(m_view, base + QStringLiteral("/../PlugIns/QML"));

    // These names are set before the panel is asked for, so that its bindings find them from the
    // start.
    setPanelProperty(QStringLiteral("qtInputURL"), QString());
    setPanelProperty(QStringLiteral("qtInputTitle"), QStringLiteral("untitled"));
    setPanelProperty(QStringLiteral("qtWindowGotFocus"), QStringLiteral("0"));
    setPanelProperty(QStringLiteral("QtWindow"), QVariant::fromValue<QObject*>(window()));
    setPanelProperty(QStringLiteral("QtHandler"), QVariant::fromValue<QObject*>(this));
    setPanelProperty(QStringLiteral("qtPlatformID"), QStringLiteral("MAC"));
    setPanelProperty(QStringLiteral("attachmentModel"), QString());
    // A window of its own before its view joins it (see NuCollectionDetailsInspector).
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The windows the user opens while it floats above the others come up above it.
    KyWindowOwner::watch();

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    NuPanelHost::keepApartUntilShown(this, m_view);
    setLayout(layout);

    NuPanelHost::loadPanelWhenNeeded(m_view, QStringLiteral("NuAttachmentsPreview.qml"));
    NuPanelHost::makeTransparent(this, m_view);

    setMinimumSize(kLeastSize);
    m_geometry = new NuPanelGeometry(this, QLatin1String(kGeometryKey), kLeastSize);
    if (!m_geometry->restore()) {
        // First-start geometry: a third of the screen but at least 680 by 400, centred and raised
        // by 40, with y at least 40. On a 1920 by 1080 screen the thirds are 640 and 360, so the
        // minimum wins in both directions and the window goes to x 620 (960 - 340), y 300 (540 -
        // 200 - 40).
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        const QSize screenSize = shown ? shown->size() : QSize(1280, 800);
        const int w = qMax(screenSize.width() / 3, 680);
        const int h = qMax(screenSize.height() / 3, 400);
        const int x = screenSize.width() / 2 - w / 2;
        const int y = qMax(screenSize.height() / 2 - h / 2 - 40, 40);
        setGeometry(x, y, w, h);
    }
}

NuAttachmentsPreview::~NuAttachmentsPreview()
{
    // The list published last has no successor to release it, so its records go here.
    qDeleteAll(m_records);
}

// The connection is looked up by name on each call, so a new model gets the one registered at that
// time; false keeps the look-up from opening a closed connection.
ActionModel* NuAttachmentsPreview::newTaskModel()
{
    // No list of its own: the model serves the preview's look-ups of attachments.
    return new ActionModel(QSqlDatabase::database(DBHandler::masterConnectionName(), false), TaskListParams());
}

void NuAttachmentsPreview::setPanelProperty(const QString& name, const QVariant& value)
{
    NuPanelHost::setContextProperty(m_view, name, value);
}

void NuAttachmentsPreview::setMasterWidget(QWidget* widget)
{
    m_masterWidget = widget;
}

void NuAttachmentsPreview::loadItemFromUID(QString uid)
{
    m_taskUID = uid;
    if (isVisible())
        displayItemFromUID(m_taskUID);
}

void NuAttachmentsPreview::loadItemFromIndex(QModelIndex index)
{
    // An invalid index stands for no selection: the uid becomes empty and the panel shows "No item
    // selected" with an empty list.
    m_taskUID = index.isValid() ? index.siblingAtColumn(KyTaskColumns::ColUid).data(Qt::DisplayRole).toString() : QString();
    if (isVisible())
        displayItemFromUID(m_taskUID);
}

void NuAttachmentsPreview::displayItemFromUID(QString uid)
{
    setPanelProperty(QStringLiteral("qtInputURL"), QString());
    setPanelProperty(QStringLiteral("qtInputTitle"), QStringLiteral("untitled"));
    if (!uid.isEmpty()) {
        setPanelProperty(QStringLiteral("qtInputTitle"), m_taskModel->getItemNameForItemUID(uid));
        publishAttachments(m_taskModel->getAttachmentNameListForUID(uid));
    } else {
        setPanelProperty(QStringLiteral("qtInputTitle"), tr("No item selected"));
        publishAttachments({});
    }
    // Done last, when the panel has already been given the new title and list in place of those
    // the old copies belonged to.
    removeTemporaryFiles();
}

void NuAttachmentsPreview::publishAttachments(const QList<QObject*>& records)
{
    // The records of the previous list go once the panel holds the new one.
    const QList<QObject*> previous = m_records;
    m_records = records;
    setPanelProperty(QStringLiteral("attachmentModel"), QVariant::fromValue(records));
    // A call such as removeAttachment can come from the panel while it still works with one of
    // these records; deleteLater lets that call return before the record goes.
    for (QObject* record : previous)
        record->deleteLater();
}

void NuAttachmentsPreview::removeTemporaryFiles()
{
    for (const QString& path : std::as_const(m_temporaryFiles))
        QFile::remove(path);
}

void NuAttachmentsPreview::dbConnectionDidChange()
{
    // The model replaced goes: not under a change that waits for the lock.
    if (KyLockWait::putOff(this, "model", [this] { dbConnectionDidChange(); }))
        return;
    // The new model is built before reset() deletes the old one, so m_taskModel is not null in
    // between.
    m_taskModel.reset(newTaskModel());
}

void NuAttachmentsPreview::Resize(QSize) {}

void NuAttachmentsPreview::ReviewDataChanged() {}

void NuAttachmentsPreview::CloseButtonClicked()
{
    hide();
}

void NuAttachmentsPreview::startResizeTrigger(int x, int y)
{
    // A resize starts from the same record as a move, because that already holds the window's size
    // and the pointer's place.
    startMoveTrigger(x, y);
}

void NuAttachmentsPreview::startMoveTrigger(int x, int y)
{
    m_startX = x;
    m_startY = y;
    m_startWindowPos = pos();
    m_startWindowSize = size();
    m_startCursor = QCursor::pos();
}

// The pointer's travel is measured on the screen from the press: the panel's own
// coordinates move with the window, and a step that arrives before the window has
// followed the previous one would otherwise be counted twice.
void NuAttachmentsPreview::resizeTrigger(int x, int y)
{
    if (x == m_startX && y == m_startY)
        return;
    // The travel is added to the size at the press, not to the present size. With a start of 680
    // by 400 and a pointer that went 30 right and 20 up, the window becomes 710 by 380; the top
    // left corner stays put, and the minimum size set in the constructor limits shrinking.
    const QPoint travel = QCursor::pos() - m_startCursor;
    resize(m_startWindowSize + QSize(travel.x(), travel.y()));
}

void NuAttachmentsPreview::moveTrigger(int x, int y)
{
    if (x == m_startX && y == m_startY)
        return;
    move(m_startWindowPos + (QCursor::pos() - m_startCursor));
}

void NuAttachmentsPreview::openExternalViewerForAttachment(QString uid)
{
    emit openViewerForAttachment(uid);
}

QVariant NuAttachmentsPreview::attachmentTempFileForUID(QString uid)
{
    // An empty path means that no copy was made: the caller gets an empty string and nothing is
    // noted for deletion. Otherwise the path is remembered without the URL prefix, since
    // QFile::remove needs a plain path.
    const QString path = m_taskModel->saveAttachmentToTempForUID(uid);
    if (path.isEmpty())
        return QString();
    m_temporaryFiles.append(path);
    return QString(QStringLiteral("file://") + path);
}

void NuAttachmentsPreview::removeAttachment(QString uid)
{
    m_taskModel->removeAttachment(uid);
    // Reads the list again so that the panel drops the removed attachment. The signal then names
    // the task, not the attachment whose uid was passed in.
    displayItemFromUID(m_taskUID);
    emit attachmentsChangedForUID(m_taskUID);
}

// QWidget::hide and QWidget::show are not virtual: a call through a QWidget pointer skips the
// versions here and reaches only setVisible, without the browser reset or the display of the
// stored task.
void NuAttachmentsPreview::hide()
{
    NuPanelHost::invokeRootMethod(m_view, "resetBrowserOnHide");
    NuPanelHost::hideToMaster(this, m_masterWidget);
}

void NuAttachmentsPreview::show()
{
    displayItemFromUID(m_taskUID);
    setVisible(true);
}

void NuAttachmentsPreview::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        setPanelProperty(QStringLiteral("qtWindowGotFocus"), isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
}

void NuAttachmentsPreview::closeEvent(QCloseEvent* event)
{
    fputs("NuAttachmentsPreview::closeEvent(QCloseEvent *event)", stderr);
    m_geometry->save();
    fputs("Settings saved.\n", stderr);
    event->accept();
    // No later display may follow to delete the copies of the item on show.
    removeTemporaryFiles();
}

void NuAttachmentsPreview::setVisible(bool visible)
{
    // The constructor kept the view apart from this window, so it has to join before the window
    // appears. Both show() and a direct setVisible(true) pass through here.
    if (visible)
        NuPanelHost::placeInHost(this, m_view);
    QWidget::setVisible(visible);
}
