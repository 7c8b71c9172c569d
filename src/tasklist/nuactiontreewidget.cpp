#include "tasklist/nuactiontreewidget.h"

#include "models/actionmodel.h"
#include "models/projectmodel.h"
#include "models/tasklistkind.h"
#include "storage/undoredoobject.h"
#include "tasklist/nuemptylistplate.h"
#include "tasklist/nutaskcommands.h"
#include "tasklist/nutaskdragsource.h"
#include "tasklist/nutaskdroptarget.h"
#include "tasklist/nutaskdrophighlight.h"
#include "tasklist/nutasktreeinput.h"
#include "widgets/kytreeexpansion.h"
#include "widgets/nuactiondetailsviewdelegate.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>

// The view's laid-out rows, to add appended rows to them (layOutAppendedRows).
#include <QtWidgets/private/qtreeview_p.h>

namespace {

QTreeViewPrivate* treePrivate(QTreeView* view)
{
    return static_cast<QTreeViewPrivate*>(QObjectPrivate::get(view));
}

// The view's laid-out rows are Qt's private data of this exact release: they are kept
// or added to only when the library running is the one built against.
bool sameQt()
{
    static const bool same = qstrcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
}

} // namespace

struct NuActionTreeWidget::KeptRows
{
    QList<QTreeViewItem> items;
    int first = -1;
    int last = -1;
    // Whether removals come here rather than to QTreeView's handling.
    bool followed = false;
};

NuActionTreeWidget::NuActionTreeWidget(QWidget* parent)
    : NuTaskTreeView(parent),
      m_keptRows(std::make_unique<KeptRows>())
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // Every row is as high as the others except the one being edited, so the view
    // keeps one height while no editor is open: finding a row far from the top of a
    // long list then costs nothing, where measuring each row above it would cost much.
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setWordWrap(true);
    setIndentation(NuTaskDropHighlight::Indentation);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree opens its editor itself (a double click, Return, F2), laid out at the
    // editor's height with the title selected; the view's own triggers would skip that.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    m_delegate = new NuActionDetailsViewDelegate(nullptr);
    setItemDelegate(m_delegate);
    m_delegate->setDelegateViewMode(0);
    m_delegate->setCurrentWidthForOptionRectWorkaround(float(width()));

    connect(m_delegate, &NuActionDetailsViewDelegate::contextModelInvalidated, this,
            &NuActionTreeWidget::setContextModelInvalidated);
    connect(m_delegate, &NuActionDetailsViewDelegate::scopeBarNeedsReloadForContexts, this,
            &NuActionTreeWidget::scopeBarReloadForContexts);
    connect(m_delegate, &NuActionDetailsViewDelegate::updateCalculationsRequested, this,
            &NuActionTreeWidget::editorUpdateCalculations);
    connect(m_delegate, &NuActionDetailsViewDelegate::updateSaveStateRequested, this,
            &NuActionTreeWidget::editorUpdateSaveState);
    // A row whose height changes (selected, edited) is measured again on its own: laying
    // out every row of a long list for it would cost far more than the change.
    disconnect(m_delegate, &QAbstractItemDelegate::sizeHintChanged, this, nullptr);
    connect(m_delegate, &QAbstractItemDelegate::sizeHintChanged, this, &NuActionTreeWidget::relayoutRow);

    // A click on a part of the open editor that takes no keyboard (its picker buttons,
    // labels, background) reaches the tree, which would take the keyboard from the
    // editor's field: then Return no longer saves. The field keeps it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now != this || !old || state() != EditingState || !viewport()->isAncestorOf(old)
            || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
            return;
        QWidget* editor = old;
        while (editor->parentWidget() && editor->parentWidget() != viewport())
            editor = editor->parentWidget();
        if (!editor->geometry().contains(viewport()->mapFromGlobal(QCursor::pos())))
            return;
        QPointer<QWidget> field(old);
        QMetaObject::invokeMethod(
            this,
            [field] {
                if (field && field->isVisible())
                    field->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    });

    m_commands = new NuTaskCommands(this);
    connect(m_commands, &NuTaskCommands::undoableChange, this, &NuActionTreeWidget::offerUndoStep);
    connect(m_commands, &NuTaskCommands::subtasksChanged, this, &NuActionTreeWidget::itemListNeedsReload);
    m_input = new NuTaskTreeInput(this, m_commands);
    // What the pointer and the keys did, announced as the tree's own.
    connect(m_input, &NuTaskTreeInput::rowChosen, this, &NuActionTreeWidget::clicked);
    connect(m_input, &NuTaskTreeInput::rowOpened, this, &NuActionTreeWidget::doubleClicked);
    connect(m_input, &NuTaskTreeInput::deleteChosen, this, &NuActionTreeWidget::contextMenuDeleteSelectedItem);
    connect(m_input, &NuTaskTreeInput::rowActivated, this, &NuActionTreeWidget::activated);
    connect(m_input, &NuTaskTreeInput::projectRequested, this, &NuActionTreeWidget::goToProjectRequested);
    connect(m_input, &NuTaskTreeInput::previewToggled, this, &NuActionTreeWidget::toggleQuicklook);
    connect(m_input, &NuTaskTreeInput::escapePressed, this, &NuActionTreeWidget::escapePressed);
    connect(m_input, &NuTaskTreeInput::goToProjectChosen, this, &NuActionTreeWidget::gotoSelectedItemsProject);
    connect(m_input, &NuTaskTreeInput::newItemAsAction, this, &NuActionTreeWidget::newItemAsAction);
    connect(m_input, &NuTaskTreeInput::newItemAsInformation, this, &NuActionTreeWidget::newItemAsInformation);
    connect(m_input, &NuTaskTreeInput::newItemAsDecision, this, &NuActionTreeWidget::newItemAsDecision);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { showContextMenu(point, false); });

    setAcceptDrops(true);
    setDragEnabled(true);
    m_dropTarget = std::make_unique<NuTaskDropTarget>(this);
    m_dragSource = new NuTaskDragSource(this);
    connect(m_dragSource, &NuTaskDragSource::clicked, this, &NuActionTreeWidget::clicked);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NuActionTreeWidget::scrollBarMoved);
}

QPoint NuActionTreeWidget::mouseDownPos() const
{
    return m_input->mouseDownPos();
}

void NuActionTreeWidget::expandParentRows()
{
    KyTreeExpansion::expandToBoundedDepth(this);
}

void NuActionTreeWidget::expandParentRows(int first, int last)
{
    KyTreeExpansion::expandToBoundedDepth(this, first, last);
}

void NuActionTreeWidget::relayoutRow(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != model())
        return;
    const QModelIndex row = index.siblingAtColumn(0);
    // Only the edited row is drawn taller than the others: a row changes its height
    // when it becomes the edited one or stops being it.
    const bool expanded = m_delegate->isExpandedRow(row);
    const bool wasExpanded = m_expandedRow.isValid() && m_expandedRow.row() == row.row()
        && m_expandedRow.parent() == row.parent();
    if (!expanded && !wasExpanded)
        return;
    m_expandedRow = expanded ? QPersistentModelIndex(row) : QPersistentModelIndex();
    // Announced through a cell that holds no editor: announcing the edited cell itself
    // would load the model's data into the open editor again, over what the user typed.
    const QModelIndex cell = row.siblingAtColumn(row.model()->columnCount(row.parent()) > 1 ? 1 : 0);
    QTreeView::dataChanged(cell, cell);
    updateEditorGeometries();
    if (expanded) {
        // The row has grown to the editor's height: the list scrolls so that the whole
        // editor is in view, also when it opened on the last row on show. The view's own
        // "ensure visible" counts whole rows and takes a row cut off at the bottom for seen.
        executeDelayedItemsLayout();
        updateGeometries();
        const QRect shown = visualRect(row);
        const int room = viewport()->height();
        if (shown.top() < 0 || shown.height() >= room)
            scrollTo(row, PositionAtTop);
        else if (shown.bottom() >= room)
            scrollTo(row, PositionAtBottom);
    }
}

void NuActionTreeWidget::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (!layOutAppendedRows(parent, start, end)) {
        QTreeView::rowsInserted(parent, start, end);
        return;
    }
    // What the full layout ends with: the scroll range of the longer list, and a repaint
    // where the new rows show. Rows that come in below those on show change only the
    // scroll bar; a long list comes in many such batches.
    updateGeometries();
    if (visualRect(model()->index(start, 0, parent)).top() < viewport()->height())
        viewport()->update();
    QAbstractItemView::rowsInserted(parent, start, end);
}

bool NuActionTreeWidget::layOutAppendedRows(const QModelIndex& parent, int first, int last)
{
    // QTreeView lays out every row again for each insertion: a list taking in its rows
    // in batches would pay for all rows held on each batch.
    QAbstractItemModel* rows = model();
    QTreeViewPrivate* d = treePrivate(this);
    // Only a flat list laid out up to the new rows, each row one laid-out item, all of
    // one height, none hidden or spanned; whatever else (a pending layout, rows inserted
    // elsewhere or below a row, an open editor) the view lays out by itself.
    if (!sameQt() || !rows || parent.isValid() || rootIndex().isValid() || d->delayedPendingLayout
        || first <= 0 || last < first || rows->rowCount(parent) != last + 1 || d->viewItems.size() != first
        || !d->uniformRowHeights || d->defaultItemHeight <= 0 || !d->hiddenIndexes.isEmpty()
        || !d->spanningIndexes.isEmpty() || rows->canFetchMore(parent) || QAccessible::isActive())
        return false;
    const QTreeViewItem& previous = d->viewItems.at(first - 1);
    if (previous.level != 0 || previous.expanded || previous.total != 0 || previous.index.model() != rows
        || previous.index.row() != first - 1 || previous.index.parent().isValid())
        return false;
    // New items are as the full layout makes a top-level row without children.
    d->viewItems.resize(last + 1);
    QTreeViewItem* items = d->viewItems.data();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rows->index(row, 0, parent);
        if (!index.isValid() || !(rows->flags(index) & Qt::ItemNeverHasChildren)) {
            d->viewItems.resize(first);
            return false;
        }
        items[row].index = index;
        items[row].hasMoreSiblings = row < last;
    }
    items[first - 1].hasMoreSiblings = true;
    d->defaultItemHeight = indexRowSizeHint(rows->index(0, 0, parent));
    return true;
}

bool NuActionTreeWidget::canKeepLaidOutRows(const QModelIndex& parent, int first, int last) const
{
    QAbstractItemModel* rows = model();
    auto* d = treePrivate(const_cast<NuActionTreeWidget*>(this));
    // A flat list laid out in full, all rows of one height, none hidden or spanned, and
    // rows left after the removal; whatever else the view lays out by itself.
    if (!sameQt() || !m_keptRows->followed || !rows || parent.isValid() || rootIndex().isValid()
        || d->delayedPendingLayout || first < 0
        || last < first || !d->uniformRowHeights || d->defaultItemHeight <= 0 || !d->hiddenIndexes.isEmpty()
        || !d->spanningIndexes.isEmpty() || !d->expandedIndexes.isEmpty() || QAccessible::isActive())
        return false;
    const int count = rows->rowCount(parent);
    if (last >= count || count - (last - first + 1) < 1 || d->viewItems.size() != count)
        return false;
    const QModelIndex firstGone = rows->index(first, 0, parent);
    const QTreeViewItem& top = d->viewItems.at(0);
    const QTreeViewItem& bottom = d->viewItems.at(count - 1);
    return (rows->flags(firstGone) & Qt::ItemNeverHasChildren) && d->viewItems.at(first).index == firstGone
        && top.level == 0 && !top.expanded && top.index == rows->index(0, 0, parent) && bottom.level == 0
        && !bottom.expanded && bottom.index.row() == count - 1 && !bottom.index.parent().isValid();
}

void NuActionTreeWidget::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    m_keptRows->items.clear();
    if (!canKeepLaidOutRows(parent, start, end)) {
        QTreeView::rowsAboutToBeRemoved(parent, start, end);
        return;
    }
    // As QTreeView does: the base class moves the current row off the rows going and
    // closes their editors, and the laid-out rows go, but here they are kept aside.
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    QTreeViewPrivate* d = treePrivate(this);
    m_keptRows->items.swap(d->viewItems);
    d->viewItems.clear();
    m_keptRows->first = start;
    m_keptRows->last = end;
}

void NuActionTreeWidget::followRemovedRows(const QModelIndex& parent, int first, int last)
{
    if (!layOutAfterRemoval(parent, first, last))
        QTreeView::rowsRemoved(parent, first, last);
}

bool NuActionTreeWidget::layOutAfterRemoval(const QModelIndex& parent, int first, int last)
{
    QList<QTreeViewItem> items;
    items.swap(m_keptRows->items);
    QAbstractItemModel* rows = model();
    QTreeViewPrivate* d = treePrivate(this);
    const qsizetype count = last - first + 1;
    // Unless something laid the rows out meanwhile, the kept ones serve without the rows gone.
    if (items.isEmpty() || first != m_keptRows->first || last != m_keptRows->last || !rows || parent.isValid()
        || !d->viewItems.isEmpty() || d->delayedPendingLayout || rows->rowCount(parent) != items.size() - count)
        return false;
    items.remove(first, count);
    // The rows below the gap moved up: their indexes name their new places.
    QTreeViewItem* item = items.data();
    for (qsizetype row = first; row < items.size(); ++row)
        item[row].index = rows->index(int(row), 0, parent);
    items.last().hasMoreSiblings = false;
    d->viewItems.swap(items);
    // Sets that may hold indexes of the rows gone are cleaned by the next full layout.
    d->hasRemovedItems = true;
    if (d->lastViewedItem >= d->viewItems.size())
        d->lastViewedItem = 0;
    d->defaultItemHeight = indexRowSizeHint(rows->index(0, 0, parent));
    // What the full layout ends with: the scroll range of the shorter list, and a repaint;
    // then what QTreeView's handling of a removal ends with.
    updateGeometries();
    viewport()->update();
    if (isVisible())
        updateEditorGeometries();
    setState(NoState);
    if (sizeAdjustPolicy() != QAbstractScrollArea::AdjustIgnored)
        updateGeometry();
    return true;
}

void NuActionTreeWidget::edit(const QModelIndex& index)
{
    m_input->edit(index);
}

bool NuActionTreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The edited row is drawn expanded.
    if (index.isValid())
        setUniformRowHeights(false);
    const bool opened = QTreeView::edit(index, trigger, event);
    if (!opened && state() != EditingState)
        setUniformRowHeights(true);
    return opened;
}

void NuActionTreeWidget::gotoSelectedItemsProject()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        emit goToProjectRequested(current.siblingAtColumn(KyTaskColumns::ColProjectUid).data().toString());
}

void NuActionTreeWidget::showContextMenu(const QPoint& point, bool actionWheelClicked)
{
    m_input->showContextMenu(point, actionWheelClicked);
}

void NuActionTreeWidget::toggleCompletedForIndex(const QModelIndex& index)
{
    m_commands->toggleCompletedForIndex(index);
}

void NuActionTreeWidget::completeItemAtIndex(const QModelIndex& index, bool withSubtasks)
{
    m_commands->completeItemAtIndex(index, withSubtasks);
}

void NuActionTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_input->mousePress(event) == NuTaskTreeInput::ViewHandles)
        QTreeView::mousePressEvent(event);
}

void NuActionTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_input->mouseRelease(event);
}

void NuActionTreeWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_input->mouseDoubleClick(event);
}

// Of a long run of changed rows of one height, those on show: nothing else of the run needs
// measuring or painting now, and the view's own update goes through every row of the run
// (about 0.5 s for 665,000 rows). Null indexes when none is on show.
QPair<QModelIndex, QModelIndex> NuActionTreeWidget::changedRowsOnShow(const QModelIndex& topLeft,
                                                                      const QModelIndex& bottomRight) const
{
    constexpr int LongRun = 512;
    const QModelIndex parent = topLeft.parent();
    if (!uniformRowHeights() || !topLeft.isValid() || bottomRight.parent() != parent
        || bottomRight.row() - topLeft.row() < LongRun)
        return { topLeft, bottomRight };
    // The row at the run's level that shows at a point (itself, or one above it).
    const auto rowAt = [&](int y) {
        QModelIndex index = indexAt(QPoint(0, y));
        while (index.isValid() && index.parent() != parent)
            index = index.parent();
        return index;
    };
    const QModelIndex top = rowAt(0);
    if (!top.isValid())
        return { topLeft, bottomRight };
    const QModelIndex bottom = rowAt(viewport()->height() - 1);
    const int first = qMax(top.row(), topLeft.row());
    const int last = bottom.isValid() ? qMin(bottom.row(), bottomRight.row()) : bottomRight.row();
    if (first > last)
        return {};
    return { topLeft.siblingAtRow(first), bottomRight.siblingAtRow(last) };
}

void NuActionTreeWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles)
{
    const auto [first, last] = changedRowsOnShow(topLeft, bottomRight);
    // The first row's height is every row's: measured again as the view's own update does.
    if (first != topLeft && topLeft.row() == 0 && !topLeft.parent().isValid())
        QTreeView::dataChanged(topLeft, topLeft.siblingAtColumn(bottomRight.column()), roles);
    if (first.isValid())
        QTreeView::dataChanged(first, last, roles);
    QWidget* editor = openEditor();
    const QModelIndex edited = m_delegate->editedRow();
    if (!editor || !edited.isValid() || topLeft.parent() != edited.parent())
        return;
    if (edited.row() >= topLeft.row() && edited.row() <= bottomRight.row() && topLeft.column() <= 0)
        m_delegate->setEditorData(editor, edited.siblingAtColumn(0));
}

NuActionTreeWidget::~NuActionTreeWidget()
{
    setItemDelegate(nullptr);
    delete m_delegate;
}

void NuActionTreeWidget::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QTreeView::scrollTo(KyTreeExpansion::reachableRow(index), hint);
}

void NuActionTreeWidget::setCurrentProjectUID(const QString& uid, TaskListParams::Kind kind)
{
    m_delegate->setState(0);
    m_currentProjectUID = uid;
    m_currentProjectListKind = kind;
    refreshEmptyListNotice();
}

void NuActionTreeWidget::setModel(QAbstractItemModel* newModel)
{
    if (QAbstractItemModel* old = model())
        disconnect(old, nullptr, this, nullptr);
    m_keptRows->items.clear();
    m_keptRows->followed = false;
    QTreeView::setModel(newModel);
    if (newModel) {
        // A removal reaches QTreeView's own handling only where the laid-out rows cannot
        // simply lose the rows taken out.
        m_keptRows->followed =
            disconnect(newModel, SIGNAL(rowsRemoved(QModelIndex,int,int)), this, SLOT(rowsRemoved(QModelIndex,int,int)));
        if (m_keptRows->followed)
            connect(newModel, &QAbstractItemModel::rowsRemoved, this, &NuActionTreeWidget::followRemovedRows);
        for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
            connect(newModel, signal, this, &NuActionTreeWidget::refreshEmptyListNotice);
        connect(newModel, &QAbstractItemModel::modelReset, this, &NuActionTreeWidget::refreshEmptyListNotice);
        if (auto* tasks = qobject_cast<ActionModel*>(newModel)) {
            connect(tasks, &ActionModel::loaded, this, &NuActionTreeWidget::refreshEmptyListNotice);
            // A date typed in the row editor, say.
            connect(tasks, &ActionModel::undoableChange, this, &NuActionTreeWidget::offerUndoStep);
        }
    }
    refreshEmptyListNotice();
}

void NuActionTreeWidget::offerUndoStep(const KyUndoRecord& record)
{
    // The record is the tree's, as for every step it hands out.
    emit undoableActionTriggered(new UndoRedoObject(record, this));
}

void NuActionTreeWidget::setCurrentStyle(NuActionTreeStyle style)
{
    const bool list = style != NuActionTreeDashboardStyle;
    m_delegate->setDelegateViewMode(list ? 0 : 3);
    setAcceptDrops(list);
    setDragEnabled(list);
    setDropIndicatorShown(list);
    m_currentStyle = style;
    refreshEmptyListNotice();
}

void NuActionTreeWidget::scrollBarMoved(int value)
{
    Q_UNUSED(value);
    m_delegate->closeAllPickers();
}

void NuActionTreeWidget::refreshEmptyListNotice()
{
    const bool wasDue = m_noticeDue;
    m_noticeTitle.clear();
    m_noticeText.clear();
    m_noticeDue = false;
    auto* tasks = qobject_cast<ActionModel*>(model());
    // A list whose rows are still coming is not empty yet; a search says that it searches.
    const bool searching = tasks && tasks->isLoading() && !tasks->searchString().isEmpty();
    if (!tasks || tasks->rowCount(QModelIndex()) > 0 || (tasks->isLoading() && !searching)
        || m_currentStyle != NuActionTreeListStyle) {
        if (tasks && tasks->rowCount(QModelIndex()) > 0 && m_currentStyle == NuActionTreeListStyle)
            emit shownListHasTasks();
    } else {
        m_noticeDue = true;
    }
    // An empty list that failed says so in its notice; one with rows, above them.
    const bool partly = tasks && !tasks->isLoading() && tasks->rowCount(QModelIndex()) > 0;
    emit shownListChecked(partly ? tasks : nullptr);
    // The notice is painted into the empty list; rows that come and go in a list that
    // has rows before and after repaint what they change themselves.
    if (wasDue || m_noticeDue)
        viewport()->update();
}

QString NuActionTreeWidget::emptyListTitle() const
{
    composeEmptyListNotice();
    return m_noticeTitle;
}

QString NuActionTreeWidget::emptyListText() const
{
    composeEmptyListNotice();
    return m_noticeText;
}

void NuActionTreeWidget::composeEmptyListNotice() const
{
    if (!m_noticeDue)
        return;
    m_noticeDue = false;
    auto* tasks = qobject_cast<ActionModel*>(model());
    if (!tasks)
        return;
    const QString search = tasks->searchString();
    m_noticeIsFailure = !tasks->loadFailureText().isEmpty();
    m_noticeIsSearching = false;
    if (m_noticeIsFailure) {
        m_noticeTitle = tr("The list could not be read");
        m_noticeText = tasks->loadFailureText();
    } else if (tasks->isLoading()) {
        // Until the first rows come: a search of a long table reads all of it for them.
        m_noticeIsSearching = true;
        m_noticeTitle = tr("Searching…");
        m_noticeText = tr("Looking for items containing '") + search + tr("'. They are shown as soon as they are found.");
    } else if (!search.isEmpty()) {
        m_noticeTitle = tr("No search results");
        m_noticeText = tr("There are no items containing '") + search
            + tr("'.\n\nHint: You can use % as placeholder for any string in your search.");
    } else if (TaskListKind::of(m_currentProjectUID).byReviewDate) {
        m_noticeTitle = tr("No review items");
        m_noticeText = tr("There are no more items for review with your current review selection.\n\n"
                          "Click 'Add Task' to create new entries.");
    } else if (ProjectModel::countItemsForProject(m_currentProjectUID, 0).toInt() < 1) {
        m_noticeTitle = tr("Empty List");
        m_noticeText = tr("This list contains no entries.\n\nTo add entries click on 'Add Task'.");
    } else {
        m_noticeTitle = tr("All items filtered");
        m_noticeText = tr("This list contains items that are not shown due to your filter settings.\n\n"
                          "To show these items check View > Filter.");
    }
}

void NuActionTreeWidget::paintEvent(QPaintEvent* event)
{
    // The rows only: the view's own drop indicator is never drawn, the tree marks the
    // drop target itself.
    executeDelayedItemsLayout();
    QPainter painter(viewport());
    drawTree(&painter, event->region());
    composeEmptyListNotice();
    if (!m_noticeTitle.isEmpty())
        paintEmptyListNotice(painter);
    // Over the notice too: dragging onto an empty list shows the whole list as the target.
    if (isInDragOperation())
        NuTaskDropHighlight::paint(&painter, this, currentDragTarget());
}

QRect NuActionTreeWidget::emptyListNoticeRect() const
{
    composeEmptyListNotice();
    return m_noticeTitle.isEmpty() ? QRect() : NuEmptyListPlate::placeIn(viewport()->size(), m_noticeText);
}

void NuActionTreeWidget::paintEmptyListNotice(QPainter& painter)
{
    const NuEmptyListPlate::Mark mark = m_noticeIsFailure ? NuEmptyListPlate::Failure
        : m_noticeIsSearching                             ? NuEmptyListPlate::Searching
                                                          : NuEmptyListPlate::Done;
    NuEmptyListPlate::paint(painter, emptyListNoticeRect(), m_noticeTitle, m_noticeText, mark);
}

QWidget* NuActionTreeWidget::openEditor() const
{
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    QWidget* widget = QApplication::focusWidget();
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    // Without keyboard focus in the view (another window is active), the in-place editor
    // is still the view's open editor.
    if (!widget)
        widget = viewport()->findChild<QWidget*>(QStringLiteral("editorframe"), Qt::FindDirectChildrenOnly);
    return widget;
}

void NuActionTreeWidget::delSelectedItem()
{
    m_commands->deleteCurrentItem();
}

bool NuActionTreeWidget::canDeleteCurrentItem() const
{
    return m_commands->canDeleteCurrentItem();
}

void NuActionTreeWidget::deselectCurrentIndex()
{
    // What the editor holds is saved before its row stops being current.
    prepareModelChange();
    if (selectionModel()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        selectionModel()->clear();
    }
    if (auto* tasks = qobject_cast<ActionModel*>(model()))
        tasks->reload();
    m_delegate->setState(0);
}

void NuActionTreeWidget::prepareModelChange()
{
    if (QWidget* editor = openEditor()) {
        commitData(editor);
        // Through the tree's own closing, so that the editor's pickers close with it.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        setFocus(Qt::OtherFocusReason);
    }
}

void NuActionTreeWidget::forceRefreshOfCurrentIndex()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        update(current);
    viewport()->update();
}

void NuActionTreeWidget::editorUpdateSaveState()
{
    if (QWidget* editor = openEditor())
        itemDelegate()->setModelData(editor, model(), currentIndex());
}

void NuActionTreeWidget::editorUpdateCalculations()
{
    m_delegate->updateCalculations(openEditor());
}

void NuActionTreeWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Pickers of the editor are separate windows; they must not outlive it.
    if (editor) {
        static const char* const pickerOwners[] = { "contextLineEdit", "dateLineCalendarButton",
                                                    "protectionLevelPopUpButton", "repeatPopUpButton" };
        for (const char* name : pickerOwners) {
            if (QObject* owner = editor->findChild<QObject*>(QLatin1String(name)))
                QMetaObject::invokeMethod(owner, "closePicker");
        }
    }
    m_delegate->setState(0);
    setUniformRowHeights(true);
    QTreeView::closeEditor(editor, hint);
    setFocus();
    emit itemEditorClosed();
    emit activated(currentIndex());
}

void NuActionTreeWidget::keyPressEvent(QKeyEvent* event)
{
    const NuTaskTreeInput::Outcome outcome = m_input->keyPress(event);
    if (outcome == NuTaskTreeInput::RevertEditor)
        closeEditor(openEditor(), QAbstractItemDelegate::RevertModelCache);
    if (outcome != NuTaskTreeInput::ViewHandles)
        return;
    QTreeView::keyPressEvent(event);
    m_input->viewHandledKey(event);
}

void NuActionTreeWidget::focusInEvent(QFocusEvent* event)
{
    m_delegate->setMasterFocus(true);
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void NuActionTreeWidget::focusOutEvent(QFocusEvent* event)
{
    m_delegate->setMasterFocus(false);
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void NuActionTreeWidget::resizeEvent(QResizeEvent* event)
{
    m_delegate->setCurrentWidthForOptionRectWorkaround(float(viewport()->width()));
    QTreeView::resizeEvent(event);
    event->accept();
    m_delegate->closeAllPickers();
    // Word-wrapped titles take another height at another width; a change of height
    // alone leaves every row as it is.
    if (event->size().width() != event->oldSize().width())
        doItemsLayout();
}

QPixmap NuActionTreeWidget::composeDragIconForIndex(QModelIndex index)
{
    return NuTaskDragSource::composeDragIconForIndex(index, width());
}

void NuActionTreeWidget::checkEvent(QDropEvent* event)
{
    m_dropTarget->checkEvent(event);
}

bool NuActionTreeWidget::isInDragOperation() const
{
    return m_dropTarget->inDragOperation();
}

QModelIndex NuActionTreeWidget::currentDragTarget() const
{
    return m_dropTarget->dragTarget();
}

void NuActionTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragSource->mouseMoved(event, state() == QAbstractItemView::EditingState))
        QTreeView::mouseMoveEvent(event);
}

void NuActionTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeView::dragEnterEvent(event);
    m_dropTarget->dragEntered(event);
}

void NuActionTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event);
    m_dropTarget->dragMoved(event);
}

void NuActionTreeWidget::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    m_dropTarget->dragLeft();
}

void NuActionTreeWidget::dropEvent(QDropEvent* event)
{
    QTreeView::dropEvent(event);
    m_dropTarget->dropped(event);
    emit newItemDropped(event);
}
