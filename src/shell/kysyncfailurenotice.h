#ifndef KYSYNCFAILURENOTICE_H
#define KYSYNCFAILURENOTICE_H

#include <QObject>
#include <QPointer>
#include <QString>

class KyMessageBox;
class QWidget;

// Tells the user that a WiFi sync with a device broke off and why, as a sheet
// on the window that does not stop the program; a further failure while it is
// open replaces its text.
class KySyncFailureNotice : public QObject
{
    Q_OBJECT
public:
    explicit KySyncFailureNotice(QWidget* window);

    // The open sheet, or nullptr when none is open.
    KyMessageBox* messageBox() const;

public slots:
    void showFailure(const QString& why);

private:
    QWidget* m_window;
    QPointer<KyMessageBox> m_box;
};

#endif // KYSYNCFAILURENOTICE_H
