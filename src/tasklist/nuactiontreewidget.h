#ifndef NUACTIONTREEWIDGET_H
#define NUACTIONTREEWIDGET_H

#include <QAbstractItemDelegate>
#include <QDropEvent>
#include <QModelIndex>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <QTreeView>

#include <memory>

#include "models/tasklistparams.h"
#include "tasklist/nutasktreeview.h"

class ActionModel;
class KyUndoRecord;
class NuActionDetailsViewDelegate;
class NuTaskCommands;
class NuTaskDragSource;
class NuTaskDropTarget;
class NuTaskTreeInput;
class QPainter;
class UndoRedoObject;

// What a task tree serves: the task list pane's list, or a dashboard tile's few rows.
enum NuActionTreeStyle { NuActionTreeListStyle = 0, NuActionTreeDashboardStyle = 1 };

// The task list view: the task rows of the current list, painted by the task row
// delegate, and a notice over an empty list.
class NuActionTreeWidget : public NuTaskTreeView
{
    Q_OBJECT
public:
    explicit NuActionTreeWidget(QWidget* parent = nullptr);
    ~NuActionTreeWidget() override;

    // Opens the parents of a row only down to a bounded depth: a row nested deeper
    // scrolls its deepest reachable ancestor into view instead.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    NuActionDetailsViewDelegate* actionDelegate() const override { return m_delegate; }

    QString currentProjectUID() const override { return m_currentProjectUID; }
    TaskListParams::Kind currentProjectListKind() const override { return m_currentProjectListKind; }
    void setCurrentProjectUID(const QString& uid, TaskListParams::Kind kind = TaskListParams::Kind::ProjectList);
    void setModel(QAbstractItemModel* model) override;
    // The dashboard style shows compact rows without their project, paints no empty-list
    // notice and neither starts drags nor takes drops.
    void setCurrentStyle(NuActionTreeStyle style);
    NuActionTreeStyle currentStyle() const { return m_currentStyle; }

    // The notice painted over an empty list; empty texts while the list has rows.
    QString emptyListTitle() const;
    QString emptyListText() const;
    // Where that notice's plate is painted in the viewport; empty without a notice.
    QRect emptyListNoticeRect() const;

    // The in-place editor open in the view, or nullptr.
    QWidget* openEditor() const override;

    void delSelectedItem();
    // Whether Delete would change anything: a current row whose task, or a sub-task
    // of it, is not deleted yet.
    bool canDeleteCurrentItem() const;
    void deselectCurrentIndex() override;
    void prepareModelChange() override;

    // Drag and drop (NuTaskDragSource, NuTaskDropTarget).
    QPixmap composeDragIconForIndex(QModelIndex index);
    void checkEvent(QDropEvent* event);
    // Drag state: whether a drag is over the tree, and the row under it (invalid: the whole list).
    bool isInDragOperation() const;
    QModelIndex currentDragTarget() const;

    // Where the last press, release or double click on the rows happened.
    QPoint mouseDownPos() const;
    // Shows the sub-tasks: expands the rows that have any, down to a bounded depth
    // (expandAll would keep a persistent index of every row, which each later insert
    // or removal walks through, and lays out an unbounded chain by recursion).
    void expandParentRows() override;
    // The same for the top-level rows first to last and below them (rows just added).
    void expandParentRows(int first, int last);
    // Measures one row again (its editor opened or closed) without laying out the others.
    void relayoutRow(const QModelIndex& index) override;

public slots:
    void forceRefreshOfCurrentIndex();
    void edit(const QModelIndex& index);
    void gotoSelectedItemsProject();
    void showContextMenu(const QPoint& point, bool actionWheelClicked = false);
    void toggleCompletedForIndex(const QModelIndex& index);
    void completeItemAtIndex(const QModelIndex& index, bool withSubtasks);
    void editorUpdateSaveState();
    void editorUpdateCalculations();
    void setContextModelInvalidated() { emit contextModelInvalidated(); }
    void scopeBarReloadForContexts() { emit scopeBarNeedsReloadForContexts(); }
    // Decides the empty-list notice again, and tells whether the list was read only in
    // part (shownListChecked); runs when the list or its rows change, never while painting.
    void refreshEmptyListNotice();

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void toggleQuicklook();
    void contextModelInvalidated();
    void scopeBarNeedsReloadForContexts();
    void newItemAsAction();
    void newItemAsInformation();
    void newItemAsDecision();
    void itemEditorClosed();
    void itemListNeedsReload();
    void goToProjectRequested(QString uid);
    void escapePressed();
    void newItemDropped(QDropEvent* event);
    // The list on show holds at least one task (after it loaded or gained rows).
    void shownListHasTasks();
    // After each look at the list on show: the list when it shows rows but could be read
    // only in part (its rows or their marks), null otherwise. Whoever lays the tree out
    // shows the failure above it (NuListFailureBar::showFailureOf).
    void shownListChecked(const ActionModel* partlyRead);

protected slots:
    // Rows appended at the end of a flat list (a list loading in batches) are added to
    // the laid-out rows; any other insertion lays out every row again, as QTreeView does.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    // Rows taken out of a flat list leave the other laid-out rows as they were (see
    // layOutAfterRemoval); any other removal lays out every row again, as QTreeView does.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    // An open editor whose row changed underneath (the context picker wrote) loads it again.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    // Open pickers of the row editor would stay behind while the rows move away.
    void scrollBarMoved(int value);
    void contextMenuDeleteSelectedItem() { delSelectedItem(); }

private:
    // Hands a change that Undo can take back to the window as the tree's record.
    void offerUndoStep(const KyUndoRecord& record);
    void paintEmptyListNotice(QPainter& painter);
    void composeEmptyListNotice() const;
    // Lays out the rows first to last just appended to a flat list; false (nothing
    // changed) where the view's full layout is needed.
    bool layOutAppendedRows(const QModelIndex& parent, int first, int last);
    // Whether the rows first to last of a flat list, laid out in full, can go without a
    // layout of the others.
    bool canKeepLaidOutRows(const QModelIndex& parent, int first, int last) const;
    // After a removal: the laid-out rows kept aside, without the rows taken out; else what
    // QTreeView does.
    void followRemovedRows(const QModelIndex& parent, int first, int last);
    bool layOutAfterRemoval(const QModelIndex& parent, int first, int last);
    QPair<QModelIndex, QModelIndex> changedRowsOnShow(const QModelIndex& topLeft, const QModelIndex& bottomRight) const;

    QString m_currentProjectUID;
    TaskListParams::Kind m_currentProjectListKind = TaskListParams::Kind::ProjectList;
    // Composed when painted or asked for: telling an empty list from a filtered one
    // counts the list's tasks, which is not worth doing for a list about to be filled.
    mutable QString m_noticeTitle;
    mutable QString m_noticeText;
    mutable bool m_noticeDue = false;
    mutable bool m_noticeIsFailure = false;   // the list could not be read
    mutable bool m_noticeIsSearching = false; // a search's rows are still to come
    NuActionDetailsViewDelegate* m_delegate = nullptr;
    NuTaskCommands* m_commands = nullptr;
    NuTaskTreeInput* m_input = nullptr;
    NuTaskDragSource* m_dragSource = nullptr;
    std::unique_ptr<NuTaskDropTarget> m_dropTarget;
    NuActionTreeStyle m_currentStyle = NuActionTreeListStyle;
    // The row laid out at the editor's height.
    QPersistentModelIndex m_expandedRow;
    // The laid-out rows while rows of a flat list are taken out.
    struct KeptRows;
    std::unique_ptr<KeptRows> m_keptRows;
};

#endif // NUACTIONTREEWIDGET_H
