#ifndef KYFAILURENOTICE_H
#define KYFAILURENOTICE_H

#include <QObject>
#include <QPointer>
#include <QString>

class KyMessageBox;
class QWidget;

// A failure told to the user as a sheet on the window that does not stop the
// program. While the sheet is open, a further failure replaces its text
// instead of stacking sheets.
class KyFailureNotice : public QObject
{
    Q_OBJECT
public:
    // The open sheet, or nullptr when none is open.
    KyMessageBox* messageBox() const;

protected:
    KyFailureNotice(QWidget* window, const QString& title);
    void showSheet(const QString& text);

private:
    QWidget* m_window;
    QString m_title;
    QPointer<KyMessageBox> m_box;
};

#endif // KYFAILURENOTICE_H
