#ifndef NUPROJECTTREEWIDGET_H
#define NUPROJECTTREEWIDGET_H

#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

// The library tree: fixed entries, projects and contexts. This version shows the
// rows and writes the Project menu's flags; context menus and drag and drop are
// not built yet.
class KyStyledItemDelegate;

class NuProjectTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit NuProjectTreeWidget(QWidget* parent = nullptr);

    KyStyledItemDelegate* libraryDelegate() const { return m_delegate; }

    void showContextMenu(const QPoint& pos, bool wheel);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Writes one column of the current project row; only project rows change.
    void setSelectedProjectColumn(int column, const QString& value);

    KyStyledItemDelegate* m_delegate = nullptr;
};

#endif // NUPROJECTTREEWIDGET_H
