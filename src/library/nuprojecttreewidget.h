#ifndef NUPROJECTTREEWIDGET_H
#define NUPROJECTTREEWIDGET_H

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QTreeView>

// The library tree: the fixed lists, projects and contexts. It handles its
// keys and right-click menus and writes a project's flag, folder type, status
// and run status; every other command leaves it by signal.
class KyStyledItemDelegate;
class QDropEvent;

class NuProjectTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit NuProjectTreeWidget(QWidget* parent = nullptr);
    ~NuProjectTreeWidget() override;

    // Opens the parents of a row only down to a bounded depth: a row nested deeper
    // scrolls its deepest reachable ancestor into view instead.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    KyStyledItemDelegate* libraryDelegate() const { return m_delegate; }

    // The display text of a column of the current row; empty without one.
    QString currentRowText(int column) const;
    // The in-place rename editor while one is open, else null.
    QWidget* openEditor() const;
    // Saves the name typed into an open rename editor and closes the editor.
    void commitOpenEditor();

    // Drag state: whether a drag is over the tree, and the row under it
    // (painted highlighted).
    bool isInDragOperation() const { return inDragOperation; }
    QModelIndex currentDragTarget() const { return dragTarget; }

    // The drag image of a row.
    virtual QPixmap composeDragIconForIndex(QModelIndex index);
    // Decides, for the row under the event, whether the drag is taken and how.
    virtual void checkEvent(QDropEvent* event);

public slots:
    // The menu of the row under pos (viewport coordinates); with
    // actionWheelClicked, the current row's menu at pos in screen coordinates.
    void showContextMenu(const QPoint& pos, bool actionWheelClicked = false);

    void setSelectedFolderTypeToggleFlagging();
    void setSelectedFolderTypeProject();
    void setSelectedFolderTypeFolder();
    void setSelectedFolderTypeMeeting();
    void setSelectedFolderStatusGreen();
    void setSelectedFolderStatusYellow();
    void setSelectedFolderStatusRed();
    void setSelectedFolderStatusActive();
    void setSelectedFolderStatusOnHold();
    void setSelectedFolderStatusCancelled();
    void setSelectedFolderStatusCompleted();

    // Menu entries that leave the tree by signal.
    void editSelectedItem();
    void addProjectSelected();
    void addContextSelected();
    void delSelectedItemFromContextMenu();
    void emptyTrashFromContextMenu();
    void moveAllCompletedToTrashFromContextMenu();

signals:
    void newItemDropped(QDropEvent* event);
    void toggleQuicklook();
    void emptyTrash();
    void moveAllCompletedToTrash();
    void delSelectedItem();
    void editCurrentItem();
    void addProject();
    void addContext();
    void projectStatusChanged(QModelIndex current, QModelIndex previous);
    void escapePressed();
    // The current row moved (by click, key or reload).
    void currentRowChanged(const QModelIndex& current);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QPoint _mouseDownPos;
    bool inDragOperation = false;
    QPersistentModelIndex dragTarget;

private:
    // Writes one column of the current row; only project rows take it.
    void setSelectedProjectColumn(int column, const QString& value);

    KyStyledItemDelegate* m_delegate = nullptr;
    // The uid of the current row when the button went down.
    QString m_shownBeforePress;
};

#endif // NUPROJECTTREEWIDGET_H
