#ifndef KYWRITEFAILURENOTICE_H
#define KYWRITEFAILURENOTICE_H

#include <QObject>
#include <QPointer>
#include <QString>

class KyMessageBox;
class QWidget;

// Shows the writes the database refused in a sheet on one window. A burst of
// refusals shares one sheet, which shows the latest message; the sheet opens
// after the event that caused the refusal has finished (never inside a paint
// or a modal loop of its own).
class KyWriteFailureNotice : public QObject
{
    Q_OBJECT
public:
    explicit KyWriteFailureNotice(QWidget* window);

    // The sheet on screen, or null while none is shown.
    KyMessageBox* box() const;

public slots:
    void writeFailed(const QString& message);

private:
    void present();

    QPointer<QWidget> m_window;
    QPointer<KyMessageBox> m_box;
    QString m_latest;
    bool m_pending = false;
};

#endif // KYWRITEFAILURENOTICE_H
