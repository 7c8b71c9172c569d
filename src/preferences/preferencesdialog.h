#ifndef PREFERENCESDIALOG_H
#define PREFERENCESDIALOG_H

#include <QDialog>
#include <QPointer>

class QLabel;

// The preferences window. Not built yet: it only names the page asked for and
// changes no setting.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void selectPage(int page);
    int currentPage() const { return m_page; }
    void setMasterWidget(QWidget* widget);

signals:
    void databasePreferencesChanged();
    void reviewSettingsChanged();
    void iconSettingsChanged();
    void dropFrameSettingsChanged();
    void resetAllTablesRequested();
    void resetSyncWithPartnerRequested(QString syncPartnerUID, QWidget* confirmDialogAttachedTo);
    void fullPushSyncWithCloudRequested();
    void syncNowWithCloudRequested();

private:
    QPointer<QWidget> m_masterWidget;
    QLabel* m_pageLabel = nullptr;
    int m_page = 0;
};

#endif // PREFERENCESDIALOG_H
