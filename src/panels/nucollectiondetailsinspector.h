#ifndef NUCOLLECTIONDETAILSINSPECTOR_H
#define NUCOLLECTIONDETAILSINSPECTOR_H

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

class ContextModel;
class NuPanelGeometry;
class ProjectModel;
class QQuickWidget;

// The floating panel that shows and edits the project or context selected in the
// library: its QML panel reports each edited field, which goes to the library model and
// the database with its change-log row.
class NuCollectionDetailsInspector : public QWidget
{
    Q_OBJECT
public:
    explicit NuCollectionDetailsInspector(QWidget* parent = nullptr);
    ~NuCollectionDetailsInspector() override;

    void setModel(ProjectModel* model);
    ProjectModel* model() const;
    void setMasterWidget(QWidget* widget);
    void loadItemFromIndex(QModelIndex index);
    void displayItemFromIndex(QModelIndex index);
    void setEditorWindowTitle(QString title);
    // Saves what the field being typed in holds, as leaving the field does.
    void commitEditing();

    QQuickWidget* view() const { return m_view; }
    bool isPanelWired() const { return m_panelWired; }
    ContextModel* contextModel() const;

    // Columns the panel may change, per table; any other field name is refused.
    static const QStringList& editableProjectFields();
    static const QStringList& editableContextFields();

public slots:
    void show();
    void setVisible(bool visible) override;
    void hide();
    void CloseButtonClicked();
    void ReviewDataChangedForField(QString fieldid, QString value);
    void ReviewDataChanged();
    void setContextModelNeedsRefreshWithType(QString contextType);
    void contextAssignmentChanged();
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);
    void Resize(QSize size);

signals:
    void loadItemStarting();
    void itemTypeChanged();
    void activateFirstInputOnPanel();
    void projectStatusChanged(QModelIndex, QModelIndex);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setProperty(const QString& name, const QVariant& value);
    QVariant panelProperty(const QString& name) const;
    bool displayProject(const QString& uid);
    bool displayContext(const QString& uid);
    void setRoleProperties(const QString& uid);
    void echoProjectField(const QString& fieldid, const QString& value);

    QQuickWidget* m_view;
    QPointer<ProjectModel> m_model;
    // Persistent, so rows of a library model that has since been replaced read as invalid.
    QPersistentModelIndex m_selectedRow;
    QPersistentModelIndex m_displayedRow;
    QString m_displayedUID;
    QString m_itemType;
    int m_pressX;
    int m_pressY;
    QPointer<QWidget> m_masterWidget;
    bool m_loading;
    bool m_panelWired;
    QPointer<ContextModel> m_contextModel;
    NuPanelGeometry* m_geometry = nullptr;
};

#endif // NUCOLLECTIONDETAILSINSPECTOR_H
