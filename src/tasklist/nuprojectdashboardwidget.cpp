/*
 * Keeps an ordered list of list identifiers and shows a tile for each one that the protection
 * level allows. Adding and removing follow one path: change m_tileUIDs, save it, then let
 * composeLayout read it back and build a whole new page of tiles. Drag and drop feeds that path
 * with the uid read from the dragged data. Signals from the tiles are passed on under the
 * dashboard's own names, so its user need not know the single tiles, which change with every
 * rebuild.
 */
#include "tasklist/nuprojectdashboardwidget.h"

#include "models/projectcounts.h"
#include "storage/dbhandler.h"
#include "storage/kylockwait.h"
#include "storage/kysqlrunner.h"
#include "storage/undoredoobject.h"
#include "tasklist/kydashboardtilesettings.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardtile.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kProjectFormat = QStringLiteral("tessaflume/nuprojects_uid");
} // namespace

NuProjectDashboardWidget::NuProjectDashboardWidget(QWidget* parent)
    : QWidget(parent)
{
    // An empty page until composeLayout is called; the constructor makes no tiles.
    m_contentWidget = new QWidget;
    m_scrollArea = new QScrollArea;
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setWidget(m_contentWidget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
    setAcceptDrops(true);
}

// The guarded pointers turn null when a tile is destroyed elsewhere, and such entries are left
// out.
QList<NuProjectDashboardTile*> NuProjectDashboardWidget::tiles() const
{
    QList<NuProjectDashboardTile*> list;
    for (const QPointer<NuProjectDashboardTile>& tile : m_tiles)
        if (tile)
            list << tile.data();
    return list;
}

void NuProjectDashboardWidget::saveDashboardSettings()
{
    KyDashboardTileSettings::save(m_tileUIDs);
}

void NuProjectDashboardWidget::composeLayout()
{
    // The tiles replaced go with their lists: not under a change that waits for the lock.
    if (KyLockWait::putOff(this, "tiles", [this] { composeLayout(); }))
        return;
    // Replaces the list in memory with the stored one, so a change that was not saved before this
    // call is lost.
    m_tileUIDs = KyDashboardTileSettings::readOrStoreDefaults();
    // Drops the pointers alone; the old tiles live on in the old page until it is deleted below.
    m_tiles.clear();
    // As in the library, a protected project is shown nowhere, its name included.
    const ProjectCounts projects(KySqlRunner(QSqlDatabase::database(DBHandler::masterConnectionName())));
    // Hidden projects are left out of this copy and not of m_tileUIDs, so the next save does not
    // drop them from the stored list.
    QStringList shown;
    for (const QString& uid : std::as_const(m_tileUIDs)) {
        if (!projects.isProjectHidden(uid, m_protectionLevel))
            shown << uid;
    }

    auto* grid = new QGridLayout;
    grid->setContentsMargins(15, 15, 15, 15);
    grid->setSpacing(15);
    for (int i = 0; i < shown.size(); ++i) {
        auto* tile = new NuProjectDashboardTile(shown.at(i), nullptr, m_protectionLevel);
        connect(tile, &NuProjectDashboardTile::removeProjectFromDashboard, this,
                &NuProjectDashboardWidget::removeProjectFromDashboard);
        connect(tile, &NuProjectDashboardTile::goToProjectRequested, this, &NuProjectDashboardWidget::goToProject);
        connect(tile, &NuProjectDashboardTile::selectionChangeRequested, this,
                &NuProjectDashboardWidget::itemSelectionChanged);
        connect(tile, &NuProjectDashboardTile::toggleQuickLookRequested, this,
                &NuProjectDashboardWidget::toogleQuickLook);
        // Undo actions come straight from the tile's tree, as the tile has no signal of its own
        // for them.
        connect(tile->taskTree(), &NuActionTreeWidget::undoableActionTriggered, this,
                &NuProjectDashboardWidget::addUndoAction);
        m_tiles << tile;
        // Filled row by row: tile 3 goes to row 1, column 1.
        grid->addWidget(tile, i / 2, i % 2);
    }
    // A lone last tile keeps half the width.
    if (shown.size() % 2 == 1)
        grid->addWidget(new QWidget, int(shown.size()) / 2, 1);
    grid->setColumnStretch(0, 50);
    grid->setColumnStretch(1, 50);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardWidget"));
    content->setLayout(grid);
    content->setBackgroundRole(QPalette::Window);
    content->setStyleSheet(QStringLiteral("QWidget#dashboardWidget {background-color: rgb(128, 132, 143); border: 0px;}"));

    // A tile's own close button may be what asked for this rebuild: the old
    // tiles go only once that signal has been delivered.
    if (QWidget* old = m_scrollArea->takeWidget()) {
        old->hide();
        old->setParent(this); // goes with the dashboard at the latest
        old->deleteLater();
    }
    m_contentWidget = content;
    m_scrollArea->setWidget(m_contentWidget);
    m_scrollArea->update();
}

// Appends without looking for a duplicate; dropEvent checks that before it calls. Saving has to
// come before composeLayout, which reads the stored list again.
void NuProjectDashboardWidget::addProjectToDashboard(QString uid)
{
    m_tileUIDs << uid;
    saveDashboardSettings();
    composeLayout();
    emit projectDashboardSettingsChanged();
}

void NuProjectDashboardWidget::removeProjectFromDashboard(QString uid)
{
    if (m_tileUIDs.contains(uid, Qt::CaseSensitive)) {
        // Removes every entry equal to uid, should the stored list hold it twice.
        m_tileUIDs.removeAll(uid);
        saveDashboardSettings();
        composeLayout();
    }
    // Sent even when the uid had no entry and nothing was rebuilt.
    emit projectDashboardSettingsChanged();
}

void NuProjectDashboardWidget::goToProject(QString uid)
{
    emit goToProjectRequested(uid);
}

void NuProjectDashboardWidget::itemSelectionChanged(QString itemuid)
{
    emit selectionChanged(itemuid);
}

void NuProjectDashboardWidget::toogleQuickLook()
{
    emit toggleQuickLookRequested();
}

void NuProjectDashboardWidget::addUndoAction(UndoRedoObject* event)
{
    emit undoableActionTriggered(event);
}

// The bytes count up to the first zero byte, so "ab12" followed by zero padding gives "ab12".
// Without a zero byte all of them are used.
QString NuProjectDashboardWidget::draggedProjectUID(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(kProjectFormat))
        return QString();
    QByteArray bytes = mime->data(kProjectFormat);
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return QString::fromLatin1(bytes);
}

// Only a library project that has no tile yet is taken.
void NuProjectDashboardWidget::checkEvent(QDropEvent* event) const
{
    // The stored list is asked, not the tiles on show, so a project whose tile is hidden by the
    // protection level is refused as well.
    if (!event->mimeData()->hasFormat(kProjectFormat)
        || m_tileUIDs.contains(draggedProjectUID(event->mimeData()))) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    // Set to copy whatever the source proposes, so that the source does not take the drop for a
    // move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void NuProjectDashboardWidget::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
    // Runs after the base class, so this answer is the one that stands.
    checkEvent(event);
}

void NuProjectDashboardWidget::dragMoveEvent(QDragMoveEvent* event)
{
    QWidget::dragMoveEvent(event);
    checkEvent(event);
}

void NuProjectDashboardWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
}

void NuProjectDashboardWidget::dropEvent(QDropEvent* event)
{
    QWidget::dropEvent(event);
    if (!event->mimeData()->hasFormat(kProjectFormat)) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    const QString uid = draggedProjectUID(event->mimeData());
    // A project already in the list adds nothing, yet the drop is still accepted as a copy below.
    if (!m_tileUIDs.contains(uid))
        addProjectToDashboard(uid);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
