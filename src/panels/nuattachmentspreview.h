#ifndef NUATTACHMENTSPREVIEW_H
#define NUATTACHMENTSPREVIEW_H

#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>

class ActionModel;
class NuPanelGeometry;
class QQuickWidget;

// The floating panel that shows the title and the attachments of the selected task:
// previews them from temporary copies, opens one through the main window, deletes one.
class NuAttachmentsPreview : public QWidget
{
    Q_OBJECT
public:
    explicit NuAttachmentsPreview(QWidget* parent = nullptr);
    ~NuAttachmentsPreview() override;

    void setMasterWidget(QWidget* widget);
    void loadItemFromUID(QString uid);
    void loadItemFromIndex(QModelIndex index);
    void displayItemFromUID(QString uid);
    void dbConnectionDidChange();

    QQuickWidget* view() const { return m_view; }

public slots:
    void Resize(QSize size);
    void ReviewDataChanged();
    void CloseButtonClicked();
    void startResizeTrigger(int x, int y);
    void resizeTrigger(int x, int y);
    void startMoveTrigger(int x, int y);
    void moveTrigger(int x, int y);
    void openExternalViewerForAttachment(QString uid);
    QVariant attachmentTempFileForUID(QString uid);
    void removeAttachment(QString uid);
    void hide();
    void show();
    void setVisible(bool visible) override;

signals:
    void openViewerForAttachment(QString uid);
    void attachmentsChangedForUID(QString uid);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setPanelProperty(const QString& name, const QVariant& value);
    void publishAttachments(const QList<QObject*>& records);
    void removeTemporaryFiles();
    static ActionModel* newTaskModel();

    QQuickWidget* m_view;
    QString m_taskUID;
    // Drag start: the panel's point, the window's place and size, and the pointer on screen.
    int m_startX;
    int m_startY;
    QPoint m_startWindowPos;
    QSize m_startWindowSize;
    QPoint m_startCursor;
    QPointer<QWidget> m_masterWidget;
    std::unique_ptr<ActionModel> m_taskModel;
    QStringList m_temporaryFiles;
    QList<QObject*> m_records;
    NuPanelGeometry* m_geometry = nullptr;
};

#endif // NUATTACHMENTSPREVIEW_H
