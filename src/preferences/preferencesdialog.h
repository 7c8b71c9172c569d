#ifndef PREFERENCESDIALOG_H
#define PREFERENCESDIALOG_H

#include <QDialog>
#include <QPointer>

class CloudPage;
class GenericPage;
class QAction;
class QCloseEvent;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QtMacToolBar;
class SecurityPage;
class StoragePage;

// The preferences window: five pages (0 General, 1 Storage, 2 Cloud Sync,
// 3 Update, 4 Security) behind a toolbar with one button per page. The pages
// store their own settings; the window passes their signals on to the main
// window under its own names and creates new database files for the Storage page.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    int currentPage() const;
    void setMasterWidget(QWidget* widget);
    QWidget* masterWidget() const { return m_masterWidget; }

    GenericPage* generalPage() const { return m_generalPage; }
    StoragePage* storagePage() const { return m_storagePage; }
    // The main window attaches its cloud sync controller here.
    CloudPage* cloudPage() const { return m_cloudPage; }
    SecurityPage* securityPage() const { return m_securityPage; }
    QtMacToolBar* toolBar() const { return m_toolBar; }
    QAction* toolBarAction(int page) const;

public slots:
    void selectPage(int page);
    // Hides the window; nothing needs saving, the pages saved as they changed.
    bool close();
    void createDatabaseWithPath(QString path);
    void changePage(QListWidgetItem* current, QListWidgetItem* previous);

    void toolbarDialogSelectedGeneric();
    void toolbarDialogSelectedStorage();
    void toolbarDialogSelectedCloud();
    void toolbarDialogSelectedUpdate();
    void toolbarDialogSelectedSecurity();

    void defaultReviewSettingsChanged();
    void defaultIconSettingsChanged();
    void defaultDropFrameSettingsChanged();
    void defaultDatabaseChanged();
    void defaultResetAllTablesRequested();
    void defaultResetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void defaultFullPushSyncWithCloudRequested();
    void defaultSyncWithCloudRequested();

signals:
    void databasePreferencesChanged();
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QString toolBarIdentifier(int page);

    QListWidget* m_pageList = nullptr;
    QStackedWidget* m_pages = nullptr;
    GenericPage* m_generalPage = nullptr;
    StoragePage* m_storagePage = nullptr;
    CloudPage* m_cloudPage = nullptr;
    SecurityPage* m_securityPage = nullptr;
    QtMacToolBar* m_toolBar = nullptr;
    QAction* m_toolBarActions[5] = {};
    QPointer<QWidget> m_masterWidget;
};

#endif // PREFERENCESDIALOG_H
