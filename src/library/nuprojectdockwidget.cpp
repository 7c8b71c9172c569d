/*
 * Holds the library tree and its project model and carries out the commands on them. Signals of
 * the tree lead to slots here: insertions go through NuLibraryInsertion, drops to the drop
 * handler, and deletions through a question where one is needed. The model can be replaced while
 * the tree, the drop handler and the rename watcher stay. After a reload projectListDidReload
 * restores the look of the tree, and selectionNeedsRefresh asks the receiver to show the list of a
 * row again.
 */
#include "library/nuprojectdockwidget.h"

#include "library/nulibrarydeletion.h"
#include "library/nulibrarydrophandler.h"
#include "library/nulibraryinsertion.h"
#include "library/nulibraryquestion.h"
#include "library/nulibraryrenamewatcher.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/dbhandler.h"
#include "storage/kyink.h"
#include "storage/kylistids.h"
#include "storage/kylockwait.h"
#include "storage/undoredoobject.h"
#include "widgets/kyalert.h"
#include "widgets/kytreeexpansion.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {
// The library's own ground in any theme.
const QColor kLibraryGround(224, 228, 239);
} // namespace

NuProjectDockWidget::NuProjectDockWidget(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
{
    // Created without a parent; adding it to the layout below makes it a child of the dock.
    m_tree = new NuProjectTreeWidget(nullptr);
    m_model = new ProjectModel(db, QString(), QString(), 0, nullptr);

    m_tree->setModel(m_model);
    // The hidden columns still carry data, such as the type and the UID, which is read through
    // siblingAtColumn.
    for (int column = 1; column < ProjectItem::ColumnCount; ++column)
        m_tree->setColumnHidden(column, true);
    m_tree->setHeaderHidden(true);
    KyTreeExpansion::expandToBoundedDepth(m_tree);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setCurrentIndex(m_model->index(0, 0, QModelIndex()));
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(14);
    m_tree->setUniformRowHeights(false);

    connect(m_tree, &NuProjectTreeWidget::newItemDropped, this, &NuProjectDockWidget::addNewDropItem);
    m_dropHandler = new NuLibraryDropHandler(m_tree, this);
    connect(m_dropHandler, &NuLibraryDropHandler::undoableActionTriggered, this,
            &NuProjectDockWidget::undoableActionTriggered);
    connect(m_dropHandler, &NuLibraryDropHandler::selectionNeedsRefresh, this,
            &NuProjectDockWidget::selectionNeedsRefresh);
    // A moved project or context means the model has read its rows anew, so column hiding and
    // expansion are applied again.
    connect(m_dropHandler, &NuLibraryDropHandler::rowsMoved, this, &NuProjectDockWidget::projectListDidReload);
    connect(m_model, &ProjectModel::projectListDidReload, this, &NuProjectDockWidget::projectListDidReload);
    m_renameWatcher = new NuLibraryRenameWatcher(this);
    m_renameWatcher->setModel(m_model);
    connect(m_tree, &NuProjectTreeWidget::editCurrentItem, this, &NuProjectDockWidget::editCurrentItem);
    connect(m_tree, &NuProjectTreeWidget::addProject, this, &NuProjectDockWidget::addCollection);
    connect(m_tree, &NuProjectTreeWidget::addContext, this, &NuProjectDockWidget::addContext);

    m_tree->setStyleSheet(QStringLiteral("QTreeView {background: %1; selection-background-color:transparent; }")
                              .arg(kLibraryGround.name()));
    // What the style draws on that ground (the branch arrows, texts without a colour of
    // their own) takes its ink, not the theme's.
    QPalette palette = m_tree->palette();
    KyInk::setTextRoles(&palette, kLibraryGround);
    m_tree->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree);

    // Also collapses the projects that are not active, which the expansion above may have opened.
    projectListDidReload();
}

NuProjectDockWidget::~NuProjectDockWidget()
{
    // The tree is a child widget and outlives this destructor body, so it lets go of the model
    // before the model is deleted.
    m_tree->setModel(nullptr);
    delete m_model;
}

void NuProjectDockWidget::setActionTreeWidget(NuActionTreeWidget* tree)
{
    m_dropHandler->setTaskTree(tree);
}

QModelIndex NuProjectDockWidget::currentIndex() const
{
    return m_tree->currentIndex();
}

QString NuProjectDockWidget::currentIndexUID() const
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return QString();
    return current.siblingAtColumn(ProjectItem::UidColumn).data().toString();
}

// Runs the placement rule without adding anything. It is false without a current row and on rows
// that are neither a project, a context nor one of their two headers.
bool NuProjectDockWidget::canAddAtCurrent() const
{
    QModelIndex parent;
    bool sibling = false;
    return NuLibraryInsertion::placeFor(m_model, currentIndex(), NuLibraryInsertion::AddProjectOrContext, &parent,
                                        &sibling);
}

bool NuProjectDockWidget::canDeleteCurrent() const
{
    const QString type = m_tree->currentRowText(ProjectItem::TypeColumn);
    return type == QLatin1String("P") || type == QLatin1String("C");
}

QSize NuProjectDockWidget::minimumSizeHint() const
{
    return QSize(20, 300);
}

// ---------------------------------------------------------------------------
// Model replacement and reload

void NuProjectDockWidget::dbConnectionDidChange()
{
    // The model replaced goes: not under a change that waits for the lock.
    if (KyLockWait::putOff(this, "model", [this] { dbConnectionDidChange(); }))
        return;
    QSqlDatabase db = QSqlDatabase::database(DBHandler::masterConnectionName(), true);
    ProjectModel* old = m_model;
    // Has to be fetched before setModel, which gives the view a new selection model and does not
    // delete the old one.
    QItemSelectionModel* oldSelection = m_tree->selectionModel();
    m_model = new ProjectModel(db, QString(), QString(), 0, nullptr);
    m_tree->setModel(m_model);
    // Only connections to the model itself are made again. The drop handler asks the tree for its
    // model on each use and so follows by itself.
    connect(m_model, &ProjectModel::projectListDidReload, this, &NuProjectDockWidget::projectListDidReload);
    m_renameWatcher->setModel(m_model);
    // Whoever asked for the new model may still hold indexes of the old one;
    // the main window hands the new model to the inspector before they go.
    if (oldSelection)
        oldSelection->deleteLater();
    if (old) {
        // Goes with the dock at the latest, should no later pass of the event loop come.
        old->setParent(this);
        old->deleteLater();
    }
    projectListDidReload();
}

void NuProjectDockWidget::projectListDidReload()
{
    m_tree->reset();
    // A new model or a model reset shows every column again.
    for (int column = 1; column < ProjectItem::ColumnCount; ++column)
        m_tree->setColumnHidden(column, true);
    // Expansion comes before the collapsing below; in the other order it could open the inactive
    // projects again.
    KyTreeExpansion::expandToBoundedDepth(m_tree);
    // Projects that are not active stay visible with their sub-projects hidden.
    const QModelIndexList inactive = m_model->indexListForNonActiveRunstatus();
    for (const QModelIndex& index : inactive)
        m_tree->collapse(index);
    update();
}

// ---------------------------------------------------------------------------
// New rows and renaming

void NuProjectDockWidget::selectAndEdit(const QModelIndex& row)
{
    // An invalid row is how NuLibraryInsertion::add reports that nothing was added; then neither
    // the selection nor the list shown changes.
    if (!row.isValid())
        return;
    // A plain index may go stale during the signal below. This one follows its row or turns
    // invalid, and the comparison of models covers a replaced model that has not been deleted yet.
    const QPersistentModelIndex added(row);
    m_tree->scrollTo(row);
    m_tree->update(row);
    m_tree->setCurrentIndex(row);
    // Sent once the row is current, so a receiver that asks for currentIndex gets the new row.
    emit selectionNeedsRefresh(row);
    // Showing the new list may have reloaded the library.
    if (added.isValid() && m_tree->model() == added.model())
        m_tree->edit(added);
}

void NuProjectDockWidget::addCollection()
{
    selectAndEdit(NuLibraryInsertion::add(m_model, currentIndex(), NuLibraryInsertion::AddProject));
}

void NuProjectDockWidget::addContext()
{
    selectAndEdit(NuLibraryInsertion::add(m_model, currentIndex(), NuLibraryInsertion::AddContext));
}

void NuProjectDockWidget::addCollectionOrContext()
{
    // Adds nothing where canAddAtCurrent is false, for example on a fixed list.
    selectAndEdit(NuLibraryInsertion::add(m_model, currentIndex(), NuLibraryInsertion::AddProjectOrContext));
}

// These two only add the row; it is brought into view, its parent opened, so that the
// user sees it was made.
void NuProjectDockWidget::addNewProject()
{
    reveal(NuLibraryInsertion::add(m_model, currentIndex(), NuLibraryInsertion::AddSibling));
}

void NuProjectDockWidget::addNewSubproject()
{
    reveal(NuLibraryInsertion::add(m_model, currentIndex(), NuLibraryInsertion::AddChild));
}

// Leaves the current row and the list shown as they are and opens no editor, unlike selectAndEdit.
void NuProjectDockWidget::reveal(const QModelIndex& row)
{
    if (!row.isValid())
        return;
    const QModelIndex shown = KyTreeExpansion::reachableRow(row);
    // Climbs from the nearest parent until the invalid index above the top-level rows ends the
    // loop.
    for (QModelIndex parent = shown.parent(); parent.isValid(); parent = parent.parent())
        m_tree->expand(parent);
    m_tree->scrollTo(shown);
}

void NuProjectDockWidget::editCurrentItem()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const QString type = current.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
    // Headers and fixed lists keep their names.
    if (type != QLatin1String("P") && type != QLatin1String("C"))
        return;
    m_tree->update(current);
    // The editor opens in column 0, the only one visible, whichever column is current.
    m_tree->edit(current.siblingAtColumn(0));
}

// ---------------------------------------------------------------------------
// Deleting and the trash commands

void NuProjectDockWidget::delSelectedProject()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    NuLibraryDeletion deletion(m_model, current);
    if (!deletion.isDeletable())
        return;
    // The question is asked only when the deletion calls for one; otherwise it runs at once. Any
    // answer but the confirm button leaves everything as it was.
    if (deletion.needsQuestion()
        && !NuLibraryQuestion::ask(this, deletion.questionTitle(), deletion.questionText(), tr("Delete")))
        return;
    // A deletion that did not go through ends here, without a refresh or a recount.
    if (!deletion.run())
        return;
    // The current row is asked for again, since the index taken at the start may no longer be
    // valid after the deletion.
    emit selectionNeedsRefresh(currentIndex());
    m_model->recountItemsForAllContexts();
}

// When another row is current, the list shown is not the one named by uid, and no signal is sent.
void NuProjectDockWidget::refreshIfCurrent(const QString& uid)
{
    if (currentIndexUID() == uid)
        emit selectionNeedsRefresh(currentIndex());
}

void NuProjectDockWidget::emptyTrash()
{
    // Nothing to delete: no question about deleting "all items", which would leave
    // the user wondering what they were.
    if (m_model->trashIsEmpty())
        KyAlert::show(this, tr("The Trash is empty"), tr("There are no items in the Trash to delete."), tr("OK"));
    else if (NuLibraryQuestion::ask(this, tr("Empty Trash"),
                                    tr("Do you really want to permanently delete all items from the Trash? "
                                       "This action cannot be undone."),
                                    tr("Empty Trash")))
        m_model->emptyTrash();
    // Reached on every path, also after a cancelled question or an empty Trash.
    refreshIfCurrent(QString(KyListIds::Deleted));
}

void NuProjectDockWidget::moveAllCompletedToTrash()
{
    if (NuLibraryQuestion::ask(this, tr("Move all Completed items to Trash"),
                               tr("Do you really want to move all Complted items to the Trash? "
                                  "This action cannot be undone."),
                               tr("Move to Trash")))
        m_model->moveAllCompletedToTrash();
    // The list checked is Completed, the one the items leave, not the Trash they go to.
    refreshIfCurrent(QString(KyListIds::Completed));
}

// ---------------------------------------------------------------------------
// Drops on the tree, carried out by NuLibraryDropHandler.

void NuProjectDockWidget::addNewDropItem(QDropEvent* event)
{
    // The handler works on the event itself, so whatever answer it gives is already in the event
    // when this returns.
    m_dropHandler->drop(event);
}
