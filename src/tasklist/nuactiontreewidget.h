#ifndef NUACTIONTREEWIDGET_H
#define NUACTIONTREEWIDGET_H

#include <QAbstractItemDelegate>
#include <QModelIndex>
#include <QString>
#include <QTreeView>

class NuActionDetailsViewDelegate;
class UndoRedoObject;

// The task list view. This version shows the task rows of the current list; the
// in-place editor, drag and drop and the row commands are not built yet.
class NuActionTreeWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit NuActionTreeWidget(QWidget* parent = nullptr);
    ~NuActionTreeWidget() override;

    NuActionDetailsViewDelegate* actionDelegate() const { return m_delegate; }

    QString currentProjectUID() const { return m_currentProjectUID; }
    void setCurrentProjectUID(const QString& uid);

    void delSelectedItem();
    void deselectCurrentIndex();
    void prepareModelChange();

public slots:
    void forceRefreshOfCurrentIndex();
    void editorUpdateSaveState();
    void editorUpdateCalculations();
    void currentListNeedsRecount();
    void setItemCountForContextUIDChanged(QString contextUID);
    void setContextModelInvalidated();
    void scopeBarReloadForContexts();

signals:
    void undoableActionTriggered(UndoRedoObject* undoObject);
    void toggleQuicklook();
    void itemCountInListChanged(QString uid);
    void itemCountForContextUIDChanged(QString contextUID);
    void contextModelInvalidated();
    void scopeBarNeedsReloadForContexts();
    void newItemAsAction();
    void newItemAsInformation();
    void newItemAsDecision();
    void itemEditorClosed();
    void goToProjectRequested(QString uid);
    void escapePressed();

protected:
    // An open editor whose row changed underneath (the context picker wrote) loads it again.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* openEditor() const;

    QString m_currentProjectUID;
    NuActionDetailsViewDelegate* m_delegate = nullptr;
};

#endif // NUACTIONTREEWIDGET_H
