#ifndef KYWRITEFAILURENOTICE_H
#define KYWRITEFAILURENOTICE_H

#include <QObject>
#include <QPointer>
#include <QString>

class KyMessageBox;
class QWidget;

// Shows the user every write the database refused (a task edit, a new task, a
// move), as a sheet on the window that does not stop the program. While the
// sheet is open, a further refusal replaces its text instead of stacking sheets.
class KyWriteFailureNotice : public QObject
{
    Q_OBJECT
public:
    explicit KyWriteFailureNotice(QWidget* window);

    // The open sheet, or nullptr when none is open.
    KyMessageBox* messageBox() const;

public slots:
    void showFailure(const QString& message);

private:
    QWidget* m_window;
    QPointer<KyMessageBox> m_box;
};

#endif // KYWRITEFAILURENOTICE_H
