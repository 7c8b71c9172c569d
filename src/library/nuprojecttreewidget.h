#ifndef NUPROJECTTREEWIDGET_H
#define NUPROJECTTREEWIDGET_H

#include <QDropEvent>
#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

// The library tree: fixed entries, projects and contexts. This version shows the
// rows and writes the Project menu's flags; context menus and drag and drop are
// not built yet.
class KyStyledItemDelegate;
class NuLibraryDragSource;
class NuLibraryDropTarget;

class NuProjectTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit NuProjectTreeWidget(QWidget* parent = nullptr);

    KyStyledItemDelegate* libraryDelegate() const { return m_delegate; }

    void showContextMenu(const QPoint& pos, bool wheel);

    // Drag and drop (NuLibraryDragSource, NuLibraryDropTarget).
    QPixmap composeDragIconForIndex(QModelIndex index);
    void checkEvent(QDropEvent* event);
    bool inDragOperation() const;
    QModelIndex dragTarget() const;

public slots:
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

signals:
    void toggleQuicklook();
    void emptyTrash();
    void moveAllCompletedToTrash();
    void delSelectedItem();
    void projectStatusChanged(QModelIndex current, QModelIndex previous);
    void escapePressed();
    void newItemDropped(QDropEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Writes one column of the current project row; only project rows change.
    void setSelectedProjectColumn(int column, const QString& value);

    KyStyledItemDelegate* m_delegate = nullptr;
    NuLibraryDragSource* m_dragSource = nullptr;
    NuLibraryDropTarget* m_dropTarget = nullptr;
};

#endif // NUPROJECTTREEWIDGET_H
