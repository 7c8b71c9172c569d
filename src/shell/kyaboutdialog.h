#ifndef KYABOUTDIALOG_H
#define KYABOUTDIALOG_H

#include <QDialog>
#include <QString>

class QLabel;

// The about box: product picture with the version, rights notice and web link.
class KyAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KyAboutDialog(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* rightsLabel() const { return m_rightsLabel; }
    QLabel* webLabel() const { return m_webLabel; }
    static QString webSiteAddress();

public slots:
    void showWebSite(QString link);

private:
    QLabel* m_pictureLabel = nullptr;
    QLabel* m_rightsLabel = nullptr;
    QLabel* m_webLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
};

#endif // KYABOUTDIALOG_H
