#include "library/nuprojectdockwidget.h"

#include "library/nulibrarydrophandler.h"
#include "library/nuprojecttreewidget.h"
#include "models/projectitem.h"
#include "models/projectmodel.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuactiontreewidget.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {
const char* const kMasterConnection = "MASTER";
}

NuProjectDockWidget::NuProjectDockWidget(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree = new NuProjectTreeWidget(this);
    layout->addWidget(m_tree);
    m_dropHandler = new NuLibraryDropHandler(this);
    connect(m_dropHandler, &NuLibraryDropHandler::undoableActionTriggered, this,
            &NuProjectDockWidget::undoableActionTriggered);
    connect(m_dropHandler, &NuLibraryDropHandler::selectionNeedsRefresh, this,
            &NuProjectDockWidget::selectionNeedsRefresh);
    connect(m_tree, &NuProjectTreeWidget::newItemDropped, this, &NuProjectDockWidget::addNewDropItem);
    m_model = new ProjectModel(db, QString(), QString(), 0, nullptr);
    m_tree->setModel(m_model);
    connect(m_model, &ProjectModel::projectListDidReload, this, &NuProjectDockWidget::projectListDidReload);
    projectListDidReload();
}

NuProjectDockWidget::~NuProjectDockWidget()
{
    m_tree->setModel(nullptr);
    delete m_model;
}

void NuProjectDockWidget::setActionTreeWidget(NuActionTreeWidget* tree)
{
    m_actionTree = tree;
}

NuActionTreeWidget* NuProjectDockWidget::actionTreeWidget() const
{
    return m_actionTree;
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

void NuProjectDockWidget::dbConnectionDidChange()
{
    ProjectModel* old = m_model;
    QItemSelectionModel* oldSelection = m_tree->selectionModel();
    m_model = new ProjectModel(QSqlDatabase::database(QString::fromLatin1(kMasterConnection)),
                               QString(), QString(), 0, nullptr);
    m_tree->setModel(m_model);
    connect(m_model, &ProjectModel::projectListDidReload, this, &NuProjectDockWidget::projectListDidReload);
    delete oldSelection;
    delete old;
    projectListDidReload();
}

void NuProjectDockWidget::projectListDidReload()
{
    m_tree->reset();
    for (int column = 1; column < m_model->columnCount(QModelIndex()); ++column)
        m_tree->setColumnHidden(column, true);
    m_tree->expandAll();
    // Projects that are not active start collapsed.
    QList<QModelIndex> pending;
    for (int row = 0; row < m_model->rowCount(QModelIndex()); ++row)
        pending.append(m_model->index(row, 0, QModelIndex()));
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeFirst();
        const QString type = index.siblingAtColumn(ProjectItem::TypeColumn).data().toString();
        const QString runStatus = index.siblingAtColumn(ProjectItem::RunstatusColumn).data().toString();
        if (type == QLatin1String("P") && !runStatus.isEmpty() && runStatus != QLatin1String("0"))
            m_tree->collapse(index);
        for (int row = 0; row < m_model->rowCount(index); ++row)
            pending.append(m_model->index(row, 0, index));
    }
}

void NuProjectDockWidget::addCollection() {}
void NuProjectDockWidget::addContext() {}
void NuProjectDockWidget::addCollectionOrContext() {}
void NuProjectDockWidget::delSelectedProject() {}
void NuProjectDockWidget::emptyTrash() {}
void NuProjectDockWidget::moveAllCompletedToTrash() {}

void NuProjectDockWidget::addNewDropItem(QDropEvent* event)
{
    m_dropHandler->drop(event);
}
