#include "tasklist/nuactiondockwidget.h"

#include "models/actionmodel.h"
#include "tasklist/nuactiontreewidget.h"
#include "tasklist/nuprojectdashboardwidget.h"
#include "widgets/kysearchfield.h"
#include "storage/kylistids.h"

#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTreeView>
#include <QUrl>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kDashboard = QString(KyListIds::ProjectDashboard);
const QString kCompleted = QString(KyListIds::Completed);
const QString kDeleted = QString(KyListIds::Deleted);
}

NuActionDockWidget::NuActionDockWidget(QSqlDatabase db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The bar above the list holds the search field at its right.
    m_searchField = new KySearchField(nullptr);
    m_searchField->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_searchField, &QLineEdit::returnPressed, this, &NuActionDockWidget::startSearch);
    connect(m_searchField, &QLineEdit::textChanged, this, &NuActionDockWidget::startSearch);
    connect(m_searchField, &KySearchField::clearClicked, this, [this]() { resetSearch(true); });
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    barLayout->addStretch(1);
    barLayout->addWidget(m_searchField);
    layout->addWidget(bar);

    m_stack = new QStackedWidget(this);
    m_tree = new NuActionTreeWidget(m_stack);
    m_dashboard = new NuProjectDashboardWidget(m_stack);
    m_stack->addWidget(m_tree);
    m_stack->addWidget(m_dashboard);
    layout->addWidget(m_stack);

    // The first model: an empty list until a library row is selected.
    reloadWithFilterApplied(false);
}

NuActionDockWidget::~NuActionDockWidget()
{
    m_tree->setModel(nullptr);
    delete m_model;
}

void NuActionDockWidget::createActionBar()
{
}

void NuActionDockWidget::addNewItem(int taskType)
{
    if (!m_model || m_params.listUID.isEmpty() || m_params.listUID == kDashboard)
        return;
    m_tree->prepareModelChange();
    const QString uid = m_model->appendRowAsSibling(1, QModelIndex(), taskType, QStringLiteral("untitled"),
                                                    QString(), QString(), QString(), true);
    const int last = m_model->rowCount(QModelIndex()) - 1;
    if (last >= 0) {
        const QModelIndex index = m_model->index(last, 0, QModelIndex());
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        emit itemSelectionChanged(index);
        // The title is typed straight into the new row.
        m_tree->edit(index);
    }
    emit deactivateFirstRun();
    emit itemCountInListChanged(uid);
}

void NuActionDockWidget::addNewItemAsDefault() { addNewItem(-1); }
void NuActionDockWidget::addNewItemAsAction() { addNewItem(0); }
void NuActionDockWidget::addNewItemAsInformation() { addNewItem(1); }
void NuActionDockWidget::addNewItemAsDecision() { addNewItem(2); }

void NuActionDockWidget::sendCurrentItemByEmail() {}
void NuActionDockWidget::sendCurrentListByEmail() {}
void NuActionDockWidget::exportCurrentList() {}

void NuActionDockWidget::reloadItemsBySelection(QString identifier, bool flag, int loadFlag, int aidFilter, int sort)
{
    Q_UNUSED(flag);
    Q_UNUSED(sort);
    m_params.listUID = identifier;
    m_params.kind = static_cast<TaskListParams::Kind>(loadFlag);
    m_params.aidFilter = aidFilter;
    m_params.windowStart = QDateTime();
    m_params.windowEnd = QDateTime();
    m_tree->setCurrentProjectUID(identifier);
    m_stack->setCurrentWidget(identifier == kDashboard ? static_cast<QWidget*>(m_dashboard)
                                                       : static_cast<QWidget*>(m_tree));
    updateMenuStatus();
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::reloadWithFilterApplied(bool recount)
{
    Q_UNUSED(recount);
    m_tree->prepareModelChange();
    ActionModel* old = m_model;
    QItemSelectionModel* oldSelection = m_tree->selectionModel();
    m_model = new ActionModel(m_db, m_params, nullptr);
    m_tree->setModel(m_model);
    for (int column = 1; column < m_model->columnCount(QModelIndex()); ++column)
        m_tree->setColumnHidden(column, true);
    m_tree->expandAll();
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { emit itemSelectionChanged(current); });
    // The view does not release the selection model of the model it drops.
    delete oldSelection;
    delete old;
}

void NuActionDockWidget::resetSearch(bool reload)
{
    {
        const QSignalBlocker quiet(m_searchField);
        m_searchField->setText(QString());
    }
    m_params.searchText.clear();
    if (reload)
        reloadWithFilterApplied(true);
}

void NuActionDockWidget::startSearch()
{
    if (m_searchField->text() == m_params.searchText)
        return;
    m_params.searchText = m_searchField->text();
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::setAuthenticationLevel(int level, bool reload)
{
    m_params.protectionLevel = level;
    if (reload)
        reloadWithFilterApplied(true);
}

void NuActionDockWidget::setItemSorting(int sort)
{
    if (sort == m_params.sortOrder)
        return;
    m_params.sortOrder = static_cast<TaskListParams::SortOrder>(sort);
    reloadWithFilterApplied(false);
}

void NuActionDockWidget::setRescheduleDisplayBarType(int type)
{
    m_rescheduleBarType = type;
    emit rescheduleDisplayBarTypeChanged();
}

void NuActionDockWidget::updateAIDByMenuSelection(bool actions, bool information, bool decisions)
{
    m_params.aidFilter = (actions ? TaskListParams::Actions : 0) | (information ? TaskListParams::Information : 0)
        | (decisions ? TaskListParams::Decisions : 0);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateCompletedByMenuSelection(bool showCompleted)
{
    m_params.completedFilter = static_cast<TaskListParams::CompletedFilter>(showCompleted ? 3 : 1);
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::updateTaskStructureByMenuSelection(bool showStructure)
{
    m_params.structure = showStructure ? TaskListParams::Tree : TaskListParams::Flat;
    reloadWithFilterApplied(true);
}

void NuActionDockWidget::dayBreakUpdate(bool reload)
{
    Q_UNUSED(reload);
}

void NuActionDockWidget::deleteItemWithUID(QString uid)
{
    Q_UNUSED(uid);
}

void NuActionDockWidget::undoDeleteItemWithUID(QString uid)
{
    Q_UNUSED(uid);
}

void NuActionDockWidget::addURLsDroppedOnProject(QDropEvent* event, QString projectUID, QString reviewDate,
                                                 QString contextUID)
{
    if (!event)
        return;
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->ignore();
        return;
    }
    // Pieces of a text: split at each line break and at most one non-word
    // character after it; empty pieces drop out.
    static const QRegularExpression lineBreak(QStringLiteral("\\n\\W?"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    const auto pieces = [](const QString& text) {
        QStringList result;
        for (const QString& piece : text.split(lineBreak))
            if (!piece.isEmpty())
                result << piece;
        return result;
    };
    const QStringList textPieces = mime->hasText() ? pieces(mime->text()) : QStringList();
    ActionModel* model = actionModel();
    QTreeView* tree = m_tree;
    const QModelIndex current = tree ? tree->currentIndex() : QModelIndex();
    bool shownListChanged = false;
    for (const QUrl& url : mime->urls()) {
        // The link is only stored as the task's link text, always as a bound value.
        for (const QString& piece : pieces(url.toString())) {
            const QString title = textPieces.isEmpty() ? piece : textPieces.first();
            if (!model)
                continue;
            if (projectUID == m_params.listUID) {
                const int type = model->defaultTaskTypeForProjectUID(projectUID).toInt();
                model->appendRowAsSibling(1, QModelIndex(), type, title, piece, reviewDate, projectUID, true);
                shownListChanged = true;
            } else {
                const QString uid = model->appendRowToCollection(projectUID, title, piece, reviewDate);
                emit itemCountForContextUIDChanged(projectUID);
                if (!uid.isEmpty() && !contextUID.isEmpty()) {
                    model->addContextToUID(contextUID, uid, QString());
                    emit itemCountForContextUIDChanged(contextUID);
                }
            }
        }
    }
    if (shownListChanged && tree) {
        tree->setCurrentIndex(current);
        emit itemSelectionChanged(current);
        tree->viewport()->update();
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit itemCountInListChanged(QString());
    emit deactivateFirstRun();
}

void NuActionDockWidget::updateDateSegment(int segment)
{
    Q_UNUSED(segment);
}

void NuActionDockWidget::moveDropItemToDateSegment(QDropEvent* event, int segment)
{
    Q_UNUSED(event);
    Q_UNUSED(segment);
}

void NuActionDockWidget::updateMenuStatus()
{
    const bool dashboard = m_params.listUID == kDashboard;
    const bool archive = m_params.listUID == kCompleted || m_params.listUID == kDeleted;
    const bool completedEnabled = !dashboard && !archive;
    const bool structureEnabled = !dashboard;
    const bool shareEnabled = !dashboard;
    if (completedEnabled != m_showCompletedMenuEnabled) {
        m_showCompletedMenuEnabled = completedEnabled;
        emit filterCompletedMenuStatusChanged();
    }
    if (structureEnabled != m_showTaskStructureMenuEnabled) {
        m_showTaskStructureMenuEnabled = structureEnabled;
        emit filterTaskStructureMenuStatusChanged();
    }
    if (shareEnabled != m_shareMenuEnabled) {
        m_shareMenuEnabled = shareEnabled;
        emit filterShareMenuStatusChanged();
    }
}
