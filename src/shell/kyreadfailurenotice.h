#ifndef KYREADFAILURENOTICE_H
#define KYREADFAILURENOTICE_H

#include "shell/kyfailurenotice.h"

class QEvent;

// Shows the user every read the database failed (a list, a count, the library,
// an inspector), so that a failure is never taken for missing data. A failure
// met while the window is still being built is shown once the window shows.
class KyReadFailureNotice : public KyFailureNotice
{
    Q_OBJECT
public:
    explicit KyReadFailureNotice(QWidget* window);

public slots:
    void showFailure(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QString m_pending;
};

#endif // KYREADFAILURENOTICE_H
